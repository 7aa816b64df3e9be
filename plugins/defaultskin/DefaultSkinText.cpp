// Drawing of the tune texts (title ticker, comment), the rating marks and the upcoming titles.
// Every text is clipped to the rectangle that is cleared and reported for it, so nothing is left
// on screen that a later redraw would not clear.
#include "plugins/defaultskin/DefaultSkin.h"

#include "plugins/api/MediaInfo.h"
#include "plugins/api/NativePath.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegion>

using namespace skinlayout;

namespace {

const QColor kPanelTextInk(136, 214, 60);
const QColor kAreaTextInk(194, 255, 118);
const QColor kCommentInk(176, 192, 220);
const QColor kNextTitleInk(152, 200, 248);
const QColor kOtherTitleInk(100, 100, 100);
const QLatin1String kTickerSeparator("  ***  ");
const QLatin1String kFieldSeparator(" - ");

// Text sizes in pixels at scale 1. The tune's title is the largest; the smallest still shows
// kanji legibly.
constexpr int kTickerPixels = 12;
constexpr int kTitlePixels = 13;
constexpr int kArtistPixels = 10;
constexpr int kCommentPixels = 10;
constexpr int kNextTitlePixels = 10;
// Texts start this far right of their rectangle and have their baseline this far below its top.
constexpr int kTextInset = 12;
constexpr int kScrollRequestMs = 100;
constexpr int kScrollRestSteps = 10;

// The file name is shown decoded: a name that is not UTF-8 (Shift_JIS from a card) as its characters.
QString titleOrFileName(const MediaInfo& media)
{
    return media.title.isEmpty() ? nativepath::displayName(media.fileInfo.fileName()) : media.title;
}

// An upcoming-title entry: a title, a TAB and the tune's number (-1 without one).
struct TitleEntry {
    QString title;
    int number = -1;
};

TitleEntry splitEntry(const QString& entry)
{
    const int tab = entry.lastIndexOf(QLatin1Char('\t'));
    if (tab < 0)
        return { entry, -1 };
    bool isNumber = false;
    const int number = entry.mid(tab + 1).toInt(&isNumber);
    return { entry.left(tab), isNumber ? number : -1 };
}

} // namespace

QFont DefaultSkin::tuneTextFont(int area) const
{
    return pixelFont(area == 1 ? kTickerPixels : kTitlePixels);
}

void DefaultSkin::drawMediaInfo(QPixmap* pixmap, int area, MediaInfo& media, CodecInfo&, int& scrollRequest,
    QRegion& region, MusicInfo* music, bool commentFlag)
{
    scrollRequest = 0;
    if ((area != 0 && area != 1) || !pixmap || pixmap->isNull())
        return;
    const int slot = areaSlot(area);
    QString text = titleOrFileName(media);
    if (area == 1) {
        if (!media.artist.isEmpty())
            text += kFieldSeparator + media.artist;
        if (!media.album.isEmpty())
            text += kFieldSeparator + media.album;
    }
    const QFontMetrics metrics(tuneTextFont(area));
    tuneTextWidth_[slot] = metrics.horizontalAdvance(text);
    const int available = area == 1 ? panelRect(PanelTicker).width() : areaRect(AreaTitle).width();
    if (area == 1 && tuneTextWidth_[slot] > available) {
        scrollRequest = kScrollRequestMs;
        text += kTickerSeparator;
        tuneTextWidth_[slot] = metrics.horizontalAdvance(text);
        text += text;
    }
    tuneText_[slot] = text;
    scrollPosition_[slot] = 0;
    // The first step draws the title of area 0 too, in the title's font and ink.
    drawMediaInfoTimer(pixmap, area, region);
    if (area != 0)
        return;

    QPainter painter(pixmap);
    const int inset = kTextInset * scale_;
    const struct {
        AreaRect rect;
        const QString& text;
    } details[] = { { AreaArtist, media.artist }, { AreaAlbum, media.album } };
    painter.setFont(pixelFont(kArtistPixels));
    painter.setPen(kAreaTextInk);
    for (const auto& detail : details) {
        const QRect r = areaRect(detail.rect);
        if (r.isEmpty())
            continue;
        drawBackground(&painter, area, r.x(), r.y(), r.width(), r.height());
        region += r;
        painter.setClipRect(r);
        painter.drawText(r.x() + inset, r.y() + inset, detail.text);
        painter.setClipping(false);
    }

    const QRect comment = areaRect(AreaComment);
    drawBackground(&painter, area, comment.x(), comment.y(), comment.width(), comment.height());
    region += comment;
    if (commentFlag) {
        painter.setClipRect(comment);
        painter.setFont(pixelFont(kCommentPixels));
        painter.setPen(kCommentInk);
        painter.drawText(comment.x() + inset, comment.y() + inset, music ? music->comment : QString());
        painter.setClipping(false);
    }
    // A tune outside the library has no comment to show or edit: its line stays plain background,
    // with no mark over it, as this skin's background has no comment mark to hide.
    painter.end();
    drawRate(pixmap, music, region);
}

void DefaultSkin::drawMediaInfoTimer(QPixmap* pixmap, int area, QRegion& region)
{
    if (!pixmap || pixmap->isNull())
        return;
    const int slot = areaSlot(area);
    const QRect r = area == 1 ? panelRect(PanelTicker) : areaRect(AreaTitle);
    QPainter painter(pixmap);
    drawBackground(&painter, area, r.x(), r.y(), r.width(), r.height());
    region += r;

    const int step = scrollPosition_[slot];
    const int x = step <= kScrollRestSteps ? r.left() : r.left() - step + kScrollRestSteps;
    const int inset = area == 1 ? 0 : kTextInset * scale_;
    painter.setClipRect(r);
    painter.setFont(tuneTextFont(area));
    painter.setPen(area == 1 ? kPanelTextInk : kAreaTextInk);
    painter.drawText(x + inset, r.top() + kTextInset * scale_, tuneText_[slot]);
    // The text rests for the first steps, then moves one pixel a step until one copy has passed;
    // the second copy then stands where the first started.
    ++scrollPosition_[slot];
    if (r.left() - x >= tuneTextWidth_[slot])
        scrollPosition_[slot] = 0;
}

void DefaultSkin::drawRate(QPixmap* pixmap, MusicInfo* music, QRegion& region)
{
    if (!pixmap || pixmap->isNull())
        return;
    const int rating = music ? music->rate : 0;
    const QPixmap& set = picture(PicRate);
    const QPixmap& unset = picture(PicNoRate);
    const int markWidth = set.isNull() ? kRateMarkWidth * scale_ : set.width();
    const int markHeight = set.isNull() ? kRateMarkHeight * scale_ : set.height();
    const QRect r = areaRect(AreaRating);
    // All five marks, their gaps included, so a lowered rating leaves no part of a mark behind.
    const QRect cleared(r.x(), r.y(), 5 * markWidth + 4, std::max(r.height(), markHeight));
    QPainter painter(pixmap);
    drawBackground(&painter, 0, cleared.x(), cleared.y(), cleared.width(), cleared.height());
    region += cleared;
    for (int i = 0; i < 5; ++i)
        painter.drawPixmap(r.x() + i * (markWidth + 1), r.y(), i < rating ? set : unset);
}

void DefaultSkin::drawTitleLines(
    QPixmap* pixmap, QRegion& region, const QStringList& titles, bool hasMarker, int markedLine)
{
    // The lines overlap (each reaches below the next one's baseline), so all are cleared before
    // any is drawn.
    constexpr AreaRect kLines[3] = { AreaNextTitle1, AreaNextTitle2, AreaNextTitle3 };
    TitleEntry entries[3];
    int lineCount = 0;
    for (; lineCount < 3 && lineCount < titles.size(); ++lineCount) {
        entries[lineCount] = splitEntry(titles.at(lineCount));
        if (entries[lineCount].title.isEmpty())
            break;
    }
    QPainter painter(pixmap);
    QRegion cleared;
    for (int line = 0; line < lineCount; ++line) {
        nextTitleIndex[line] = entries[line].number;
        const QRect r = areaRect(kLines[line]);
        drawBackground(&painter, 0, r.x(), r.y(), r.width(), r.height());
        cleared += r;
    }
    region += cleared;
    // The first line reaches into the label's rows: give back what of the label it cleared.
    if (nextTitleOn_ && !cleared.isEmpty()) {
        painter.setClipRegion(cleared);
        drawNextLabel(painter);
    }
    const int inset = kTextInset * scale_;
    const QPixmap& marker = picture(PicNextMarker);
    painter.setFont(pixelFont(kNextTitlePixels));
    for (int line = 0; line < lineCount; ++line) {
        const QRect r = areaRect(kLines[line]);
        painter.setClipRect(r);
        int x = r.x() + inset;
        if (hasMarker && line == markedLine) {
            painter.drawPixmap(x, r.y() + scale_, marker);
            x += marker.width();
        }
        painter.setPen(hasMarker && line != markedLine ? kOtherTitleInk : kNextTitleInk);
        painter.drawText(x, r.y() + inset, entries[line].title);
    }
}

void DefaultSkin::drawNextLabel(QPainter& painter)
{
    const QRect label = areaRect(AreaNextLabel);
    painter.drawPixmap(label.x() + kTextInset * scale_, label.y() + 6 * scale_, picture(PicNextLabel));
}

void DefaultSkin::setNextTitle(QPixmap* pixmap, int area, QRegion& region, QStringList titles, int markedLine)
{
    if (area != 0 || !pixmap || pixmap->isNull())
        return;
    drawTitleLines(pixmap, region, titles, true, markedLine);
}

void DefaultSkin::drawNextFile(QPixmap* pixmap, int area, QRegion& region, QStringList titles,
    bool showTitles, bool showMarker, int markedLine)
{
    if (!nextTitleOn_ || area != 0 || !pixmap || pixmap->isNull())
        return;
    {
        QPainter painter(pixmap);
        const QRect label = areaRect(AreaNextLabel);
        drawBackground(&painter, area, label.x(), label.y(), label.width(), label.height());
        region += label;
        for (AreaRect line : { AreaNextTitle1, AreaNextTitle2, AreaNextTitle3 }) {
            const QRect r = areaRect(line);
            drawBackground(&painter, area, r.x(), r.y(), r.width(), r.height());
            region += r;
        }
        painter.setClipRect(label);
        drawNextLabel(painter);
    }
    nextTitleIndex[0] = nextTitleIndex[1] = nextTitleIndex[2] = -1;
    if (showTitles)
        drawTitleLines(pixmap, region, titles, showMarker, markedLine);
}
