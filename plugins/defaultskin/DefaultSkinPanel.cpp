// Drawing of the control panel's buttons, play state, play time, volume and of the digit texts.
#include "plugins/defaultskin/DefaultSkin.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>

using namespace skinlayout;

namespace {

// Unlit bars use the first colour; lit bars use the second for the lower seven tenths of the scale
// and the third above that.
const QColor kVolumeOff(63, 56, 63);
const QColor kVolumeLow(175, 255, 80);
const QColor kVolumeHigh(255, 0, 47);

// "mm:ss/mm:ss"; a negative time (unknown) shows as zero.
QString timeText(int totalSeconds, int elapsedSeconds)
{
    // Minutes are not carried into hours, so 3725 seconds reads "62:05". From 100 minutes on a
    // field grows to three digits, and the text becomes wider.
    const int total = std::max(totalSeconds, 0);
    const int elapsed = std::max(elapsedSeconds, 0);
    return QString::asprintf("%02d:%02d/%02d:%02d", elapsed / 60, elapsed % 60, total / 60, total % 60);
}

} // namespace

// The faces of buttons 0 and 6 depend on playState_[1] and playOrderMode_[1], so these must be
// stored before the call, as drawPlayMode does. The other buttons look the same in any state.
void DefaultSkin::drawButton(QPixmap* pixmap, int area, int buttonId, bool pressed, QRegion& region)
{
    // Id 8 leaves here too, before anything is cleared or added to the region.
    if (area != 1 || !pixmap || pixmap->isNull() || buttonId < 0 || buttonId >= kPanelButtonCount
        || buttonId == 8)
        return;
    const QRect button = panelButtonRect(buttonId);
    // One scale step wider and taller than the button, because a pressed face is drawn shifted by
    // that much. Clearing only the button would leave its right and bottom edge behind on release.
    const QRect cleared(button.x(), button.y(), button.width() + scale_, button.height() + scale_);
    QPainter painter(pixmap);
    drawBackground(&painter, area, cleared.x(), cleared.y(), cleared.width(), cleared.height());
    region += cleared;

    const int w = button.width();
    const int h = button.height();
    Picture sheet = PicPlay;
    QRect cell;
    switch (buttonId) {
    case 0:
        sheet = PicPlay;
        cell = QRect(0, playState_[1] == 1 ? h : 0, w, h);
        break;
    case 1:
        sheet = PicSkipWind;
        // This sheet stacks its faces in rows one button high: row 0 for id 4, row 1 for id 1 and
        // row 2 for id 5.
        cell = QRect(0, h, w, h);
        break;
    case 2:
        sheet = PicVolume;
        // Here the two faces stand side by side, id 3 in the left cell and id 2 in the right.
        cell = QRect(w, 0, w, h);
        break;
    case 3:
        sheet = PicVolume;
        cell = QRect(0, 0, w, h);
        break;
    case 4:
        sheet = PicSkipWind;
        cell = QRect(0, 0, w, h);
        break;
    case 5:
        sheet = PicSkipWind;
        cell = QRect(0, 2 * h, w, h);
        break;
    case 6:
        // No mark before a play-order mode is known, nor for one the sheet lacks.
        if (playOrderMode_[1] < 0 || playOrderMode_[1] >= kPlayOrderModes)
            return;
        sheet = PicPlayOrder;
        // The mode is the row number: mode 2 takes the cell that starts at 2 * h.
        cell = QRect(0, playOrderMode_[1] * h, w, h);
        break;
    case 7:
        sheet = PicDisplayOff;
        cell = QRect(0, 0, w, h);
        break;
    default:
        return;
    }
    const int shift = pressed ? scale_ : 0;
    painter.drawPixmap(QPoint(button.x() + shift, button.y() + shift), picture(sheet), cell);
}

void DefaultSkin::drawPlayState(QPixmap* pixmap, int area, int playState, QRegion& region)
{
    if (area != 1 || !pixmap || pixmap->isNull())
        return;
    const QRect icon = panelRect(PanelPlayState);
    QPainter painter(pixmap);
    drawBackground(&painter, area, icon.x(), icon.y(), icon.width(), icon.height());
    region += icon;
    // For any other state the icon's place stays cleared, which removes an icon drawn earlier.
    if (playState != 1 && playState != 2)
        return;
    const QRect cell(0, playState == 1 ? 0 : icon.height(), icon.width(), icon.height());
    painter.drawPixmap(icon.topLeft(), picture(PicPlayState), cell);
}

void DefaultSkin::drawPlayMode(QPixmap* pixmap, int area, int playState, int playOrderMode, QRegion& region)
{
    if (area != 0 && area != 1)
        return;
    // Stored before drawButton, which reads it to choose the face of button 0. For area 0 the
    // drawing calls below return at once, so only the two values are kept.
    playState_[area] = playState;
    drawButton(pixmap, area, 0, false, region);
    drawPlayState(pixmap, area, playState, region);
    playOrderMode_[area] = playOrderMode;
    drawButton(pixmap, area, 6, false, region);
}

void DefaultSkin::drawPlayTime(
    QPixmap* pixmap, int area, int totalSeconds, int elapsedSeconds, QRegion& region)
{
    if (!pixmap || pixmap->isNull())
        return;
    QPainter painter(pixmap);
    if (area == 1) {
        const QRect text = panelRect(PanelPlayTime);
        drawBackground(&painter, area, text.x(), text.y(), text.width(), text.height());
        region += text;
        // Keeps a text widened by long times inside the rectangle that was cleared and reported.
        painter.setClipRect(text);
        drawBitmapFont(&painter, text.x(), text.y() + scale_, timeText(totalSeconds, elapsedSeconds), false);
        return;
    }
    const QRect bar = areaRect(AreaProgress);
    drawBackground(&painter, area, bar.x(), bar.y(), bar.width(), bar.height());
    region += bar;
    // Without a known length there is no position to show.
    if (totalSeconds <= 0)
        return;
    const int elapsed = std::clamp(elapsedSeconds, 0, totalSeconds);
    // The knob travels the bar's width less its own, so at the end its right edge meets the bar's.
    // With a 200 pixel bar and a 10 pixel knob, 60 of 120 seconds gives an offset of 95. The
    // 64-bit product cannot overflow on long tunes.
    const int x = bar.left() + int(qint64(bar.width() - knobWidth_) * elapsed / totalSeconds);
    painter.setClipRect(bar);
    painter.drawPixmap(x, bar.top(), picture(PicKnob));
}

void DefaultSkin::drawVolume(QPixmap* pixmap, int area, int volume, QRegion& region)
{
    if (area != 1 || !pixmap || pixmap->isNull())
        return;
    const QRect bars = panelRect(PanelVolume);
    QPainter painter(pixmap);
    painter.fillRect(bars, Qt::black);
    region += bars;
    // Rounds down to whole bars: volume 75 lights 7 of 10 bars at scale 1 and 15 of 20 at scale 2.
    const int lit = std::clamp(volume, 0, 100) * scale_ / 10;
    const int barCount = 10 * scale_;
    const int bottom = bars.bottom();
    for (int i = 0; i < barCount; ++i) {
        // Heights rise evenly from a base of two scale steps; the last bar fills the whole
        // rectangle.
        const int height = (i + 1) * (bars.height() - 2 * scale_) / barCount + 2 * scale_;
        const QColor& colour = lit < i + 1 ? kVolumeOff : (i < 7 * scale_ ? kVolumeLow : kVolumeHigh);
        // Two pixels of bar and one of gap at either scale: scale 2 doubles the number of bars,
        // not their width.
        const int x = bars.left() + 3 * i;
        painter.fillRect(QRect(x, bottom - height + 1, 2, height), colour);
    }
}

void DefaultSkin::drawPlayIndex(QPixmap* pixmap, int area, int tuneCount, int currentIndex, QRegion& region)
{
    if (area == 1 || !pixmap || pixmap->isNull())
        return;
    const QRect index = areaRect(AreaTuneIndex);
    QPainter painter(pixmap);
    drawBackground(&painter, area, index.x(), index.y(), index.width(), index.height());
    region += index;
    painter.setClipRect(index);
    // The index counts from zero and is shown from one: index 4 of 12 tunes reads "0005/0012".
    const QString text = QString::asprintf("%04d/%04d", currentIndex + 1, tuneCount);
    drawBitmapFont(
        &painter, index.x(), index.y() + (index.height() - kSmallDigitHeight * scale_) / 2, text, false);
}

// Sets no clip of its own, so callers that need the text kept within a rectangle set one on the
// painter first.
void DefaultSkin::drawBitmapFont(QPainter* painter, int x, int y, const QString& text, bool isLarge)
{
    if (!hasGuiApplication())
        return;
    const QPixmap& sheet = picture(isLarge ? PicLargeDigits : PicSmallDigits);
    const int cellWidth = (isLarge ? kLargeDigitWidth : kSmallDigitWidth) * scale_;
    const int cellHeight = (isLarge ? kLargeDigitHeight : kSmallDigitHeight) * scale_;
    const int gap = kDigitGap * scale_;
    for (const QChar c : text) {
        int cell = -1;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            cell = c.unicode() - '0';
        } else if (c == QLatin1Char('/')) {
            // The slash is drawn here rather than below because it needs a gap on both sides; its
            // own cell width is added at the end of the loop.
            x += gap;
            painter->drawPixmap(x, y, sheet, 10 * cellWidth, 0, cellWidth, cellHeight);
            x += gap;
        } else if (c == QLatin1Char(':')) {
            cell = 11;
        }
        // A character without a cell draws nothing but still takes up one cell's width.
        if (cell >= 0)
            painter->drawPixmap(x, y, sheet, cell * cellWidth, 0, cellWidth, cellHeight);
        x += cellWidth;
    }
}
