// A skin for the playing screen's tests and benchmark: records every call with its view and
// arguments, lays its hit areas out as fractions of the size the view last reported, and paints
// plain boxes and texts there, so that grabs of a view show where each element went. Header only.
#pragma once

#include "plugins/api/MediaInfo.h"
#include "plugins/api/TuneDeckSkin.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QStringList>

#include <vector>

// Painting and hit testing go through the same rectangle helpers, so a button, star or title line
// drawn into a grab is found by getButton at the same pixels. setWindowRect stores the size of a
// view, frac scales the helpers' fractions by it, and box paints the result and adds it to the
// caller's region. View 0 is the playing view and view 1 the strip, and until a size is reported
// the defaults in sizes apply. The overridden draw methods also append to calls, which count and
// last search afterwards, while hit tests leave no record.
class RecordingSkin : public TuneDeckSkin {
public:
    struct Call {
        QString name;
        int view;
        int a = 0; // first int argument (total seconds, state, button id, count ...)
        int b = 0; // second
    };

    // Nothing in this class empties the list, so counts run from construction or from the last
    // time the test cleared it.
    std::vector<Call> calls;
    QStringList lastTitles; // of the last drawNextFile or setNextTitle
    int lastRate = -1; // read from the MusicInfo of the last drawMediaInfo, -1 without one
    int effectDraws = 0;
    bool effectOn = false; // the effect picture is shown, and a tap on it is button 18
    int scrollRequest = 0; // what drawMediaInfo asks for: 100 when the texts must scroll
    QImage lastEffect;
    QSize sizes[2] = { QSize(480, 400), QSize(480, 50) };

    // A negative view matches calls of every view, including setEffectMode, which is recorded with
    // view -1.
    int count(const QString& name, int view = -1) const
    {
        int n = 0;
        for (const Call& call : calls)
            n += call.name == name && (view < 0 || call.view == view);
        return n;
    }
    // Searches from the newest call backwards and compares the view exactly, so -1 is no wildcard
    // here. The pointer leads into calls: the next recorded call may reallocate the vector and
    // leave it dangling, so read the fields before drawing again.
    const Call* last(const QString& name, int view) const
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->name == name && it->view == view)
                return &*it;
        return nullptr;
    }

    // The playing view's areas.
    QRect progressRect() const { return frac(0, 0.05, 0.62, 0.90, 0.05); }
    QRect commentRect() const { return frac(0, 0.05, 0.48, 0.40, 0.07); }
    QRect rateRect(int star) const
    {
        // The step of 0.09 is wider than the star's 0.08, which leaves a gap that belongs to no
        // star. At 480 pixels wide, star 0 covers x 240 to 277 and star 1 starts at 283.
        return frac(0, 0.50 + star * 0.09, 0.48, 0.08, 0.07);
    } // 0..4 -> ids 13..17
    QRect nextTitleRect(int line) const { return frac(0, 0.05, 0.72 + line * 0.09, 0.90, 0.08); }
    QRect effectRect() const { return frac(0, 0.55, 0.05, 0.40, 0.33); }
    QRect titleRect(int view) const
    {
        return view == 0 ? frac(0, 0.05, 0.05, 0.45, 0.33) : frac(1, 0.66, 0.0, 0.24, 0.5);
    }
    // The strip's ten buttons side by side over its left two thirds.
    QRect buttonRect(int id) const { return frac(1, 0.066 * id, 0.1, 0.06, 0.8); }

    void setWindowRect(int view, const QSize& widgetSize, const QSize&) override
    {
        calls.push_back({ "setWindowRect", view, widgetSize.width(), widgetSize.height() });
        // Any other view is recorded but not stored, since sizes has room for views 0 and 1 only.
        if (view == 0 || view == 1)
            sizes[view] = widgetSize;
    }
    void drawPlayMode(QPixmap* pixmap, int view, int state, int order, QRegion& region) override
    {
        calls.push_back({ "drawPlayMode", view, state, order });
        const QRect r = view == 0 ? frac(0, 0.05, 0.40, 0.40, 0.06) : frac(1, 0.0, 0.0, 0.02, 0.1);
        box(pixmap, r, QColor(200, 230, 200), QStringLiteral("state %1 order %2").arg(state).arg(order),
            region);
    }
    void drawBackground(QPixmap* pixmap, int view) override
    {
        calls.push_back({ "drawBackground", view });
        // Fills the whole pixmap, so it has to come before the other draw calls or it wipes out
        // what they painted.
        pixmap->fill(view == 0 ? QColor(235, 235, 245) : QColor(60, 60, 80));
    }
    void drawButton(QPixmap* pixmap, int view, int id, bool pressed, QRegion& region) override
    {
        calls.push_back({ "drawButton", view, id, pressed ? 1 : 0 });
        box(pixmap, buttonRect(id), pressed ? QColor(250, 200, 80) : QColor(180, 180, 200),
            QString::number(id), region);
    }
    void drawMediaInfo(QPixmap* pixmap, int view, MediaInfo& media, CodecInfo&, int& scrollInterval,
        QRegion& region, MusicInfo* music, bool inLibrary) override
    {
        // Set before the call is recorded because the rate doubles as its first argument. With a
        // rate of 3, stars 0 to 2 are painted gold; with -1 or 0, none are.
        lastRate = music ? music->rate : -1;
        calls.push_back({ "drawMediaInfo", view, lastRate, inLibrary ? 1 : 0 });
        scrollInterval = scrollRequest;
        box(pixmap, titleRect(view), Qt::white, media.title + QLatin1Char('\n') + media.artist, region);
        if (view == 0) {
            for (int star = 0; star < 5; ++star)
                box(pixmap, rateRect(star), star < lastRate ? QColor(250, 210, 0) : QColor(220, 220, 220),
                    QString(), region);
            box(pixmap, commentRect(), QColor(240, 240, 200), music ? music->comment : QString(), region);
        }
    }
    void drawNextFile(QPixmap* pixmap, int view, QRegion& region, QStringList titles, bool nextTitleOn,
        bool randomMode, int markedLine) override
    {
        calls.push_back({ "drawNextFile", view, int(titles.size()), markedLine });
        (void)nextTitleOn;
        (void)randomMode;
        drawTitles(pixmap, region, titles, markedLine);
    }
    void setNextTitle(QPixmap* pixmap, int view, QRegion& region, QStringList titles, int markedLine) override
    {
        calls.push_back({ "setNextTitle", view, int(titles.size()), markedLine });
        drawTitles(pixmap, region, titles, markedLine);
    }
    void drawEffectImage(QPixmap* pixmap, int view, const QImage* image, QRegion& region, MediaInfo&) override
    {
        // A width of 0 in the record stands for a missing or null picture.
        calls.push_back({ "drawEffectImage", view, image && !image->isNull() ? image->width() : 0 });
        ++effectDraws;
        // A null pointer replaces the earlier picture with an empty one, so a test never mistakes
        // an old picture for the latest.
        lastEffect = image ? *image : QImage();
        QPainter painter(pixmap);
        painter.fillRect(effectRect(), Qt::darkGray);
        if (image && !image->isNull())
            painter.drawImage(effectRect(), *image);
        region += effectRect();
    }
    void drawEffectImageFull(QPainter& painter, const QImage* image, MediaInfo&) override
    {
        // Recorded as view 2 to keep it apart from the two widget views. It updates lastEffect but
        // not effectDraws, which counts drawEffectImage alone.
        calls.push_back({ "drawEffectImageFull", 2, image && !image->isNull() ? image->width() : 0 });
        lastEffect = image ? *image : QImage();
        painter.fillRect(painter.window(), Qt::black);
        if (image && !image->isNull())
            painter.drawImage(painter.window(), *image);
    }
    void setEffectMode(bool effect, bool, bool) override
    {
        calls.push_back({ "setEffectMode", -1 });
        effectOn = effect;
    }
    void drawMediaInfoTimer(QPixmap*, int view, QRegion&) override
    {
        calls.push_back({ "drawMediaInfoTimer", view });
    }
    void drawPlayTime(QPixmap* pixmap, int view, int total, int elapsed, QRegion& region) override
    {
        calls.push_back({ "drawPlayTime", view, total, elapsed });
        const QString text = QStringLiteral("%1:%2 / %3:%4")
                                 .arg(elapsed / 60)
                                 .arg(elapsed % 60, 2, 10, QLatin1Char('0'))
                                 .arg(total / 60)
                                 .arg(total % 60, 2, 10, QLatin1Char('0'));
        if (view == 0) {
            box(pixmap, progressRect(), QColor(200, 200, 255), QString(), region);
            // Guards the division below; with no total the bar stays empty.
            if (total > 0) {
                QRect done = progressRect();
                // Capping at total keeps the filled part inside the bar when elapsed runs past the
                // end. For a bar 432 pixels wide, 90 of 180 seconds fills 216.
                done.setWidth(done.width() * qMin(elapsed, total) / total);
                QPainter(pixmap).fillRect(done, QColor(60, 60, 200));
            }
            box(pixmap, frac(0, 0.55, 0.56, 0.40, 0.05), Qt::white, text, region);
        } else {
            box(pixmap, frac(1, 0.66, 0.5, 0.34, 0.5), QColor(60, 60, 80), text, region, Qt::white);
        }
    }
    void drawVolume(QPixmap* pixmap, int view, int volume, QRegion& region) override
    {
        calls.push_back({ "drawVolume", view, volume });
        box(pixmap, frac(1, 0.0, 0.9, 0.66 * volume / 100.0, 0.1), QColor(80, 200, 80), QString(), region);
    }
    void drawPlayIndex(QPixmap* pixmap, int view, int count, int current, QRegion& region) override
    {
        calls.push_back({ "drawPlayIndex", view, count, current });
        const QRect r = view == 0 ? frac(0, 0.55, 0.40, 0.40, 0.06) : frac(1, 0.90, 0.0, 0.1, 0.5);
        // The index counts from zero and is shown from one: current 0 of count 12 reads "1/12".
        box(pixmap, r, Qt::white, QStringLiteral("%1/%2").arg(current + 1).arg(count), region);
    }
    int getButton(int view, const QPoint& point) override
    {
        // The strip knows only its ten buttons, ids 0 to 9; a point in the gaps between them gives
        // -1. Every view other than 1 is tested against the playing view's areas below.
        if (view == 1) {
            for (int id = 0; id < 10; ++id)
                if (buttonRect(id).contains(point))
                    return id;
            return -1;
        }
        if (progressRect().contains(point))
            return 8;
        if (commentRect().contains(point))
            return 9;
        for (int line = 0; line < 3; ++line)
            if (nextTitleRect(line).contains(point))
                return 10 + line;
        for (int star = 4; star >= 0; --star)
            if (rateRect(star).contains(point))
                return 13 + star;
        // The picture's area answers only while effectOn is set, whether or not a picture has been
        // drawn there.
        if (effectOn && effectRect().contains(point))
            return 18;
        return -1;
    }
    int getProgressPos(int view, const QPoint& point) override
    {
        const QRect bar = progressRect();
        if (view != 0 || !bar.contains(point))
            return -1;
        // Dividing by width minus one makes both ends reachable, as QRect::contains accepts the
        // last pixel column. With the bar at x 24 and 432 wide, x 24 gives 0 and x 455 gives 431 *
        // 1000 / 431 = 1000.
        return (point.x() - bar.left()) * 1000 / (bar.width() - 1);
    }

private:
    // The view indexes sizes directly and must be 0 or 1. Each value is cut down to a whole pixel
    // on its own, so neighbouring areas can leave a gap but do not overlap.
    QRect frac(int view, double x, double y, double w, double h) const
    {
        const QSize s = sizes[view];
        return QRect(int(x * s.width()), int(y * s.height()), int(w * s.width()), int(h * s.height()));
    }
    void box(QPixmap* pixmap, const QRect& r, const QColor& fill, const QString& text, QRegion& region,
        const QColor& ink = Qt::black)
    {
        QPainter painter(pixmap);
        painter.fillRect(r, fill);
        painter.setPen(ink);
        QFont font = painter.font();
        // Taken from the playing view's height for both views, so the strip's texts have the same
        // size: 400 / 30 gives 13 pixels. The floor of 8 keeps the size valid for a very low view.
        font.setPixelSize(qMax(8, sizes[0].height() / 30));
        painter.setFont(font);
        painter.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
        region += r;
    }
    void drawTitles(QPixmap* pixmap, QRegion& region, const QStringList& titles, int markedLine)
    {
        lastTitles = titles;
        // All three lines are written each time, so a shorter list clears the texts and indexes
        // left by a longer one.
        for (int line = 0; line < 3; ++line) {
            const QString entry = line < titles.size() ? titles.at(line) : QString();
            const int tab = entry.lastIndexOf(QLatin1Char('\t'));
            // An entry may carry its index after the last tab: "Song\t7" shows "Song" and stores
            // 7. Without a tab the line number is stored, for an empty entry -1, and text after
            // the tab that is no number gives 0.
            nextTitleIndex[line] = entry.isEmpty() ? -1 : (tab >= 0 ? entry.mid(tab + 1).toInt() : line);
            box(pixmap, nextTitleRect(line), line == markedLine ? QColor(255, 240, 200) : Qt::white,
                entry.left(tab >= 0 ? tab : entry.size()), region);
        }
    }
};
