// A skin as the playback screen uses it; called on the Qt thread only. The area argument of the
// drawing operations is 0 for the playing area, 1 for the control panel and 2 for the full
// screen. Every drawing operation paints into the given pixmap and adds what it painted to the
// given region, which the caller then copies to the screen. The plug-in owns the skin.
#pragma once

#include <QStringList>

class QImage;
class QPainter;
class QPixmap;
class QPoint;
class QRegion;
class QSize;
struct CodecInfo;
struct MediaInfo;
struct MusicInfo;

class TuneDeckSkin {
public:
    virtual ~TuneDeckSkin() = default;

    virtual void setWindowRect(int view, const QSize& widgetSize, const QSize& screenSize) = 0;
    virtual void drawPlayMode(QPixmap* pixmap, int area, int playState, int playOrderMode, QRegion& region)
        = 0;
    virtual void drawBackground(QPixmap* pixmap, int area) = 0;
    virtual void drawButton(QPixmap* pixmap, int area, int buttonId, bool pressed, QRegion& region) = 0;
    // scrollRequest (out): 100 when the text must scroll, else 0.
    virtual void drawMediaInfo(QPixmap* pixmap, int area, MediaInfo& media, CodecInfo& codec,
        int& scrollRequest, QRegion& region, MusicInfo* music, bool commentFlag)
        = 0;
    // Each title is a display text, a TAB and the play-queue index of that tune; fills
    // nextTitleIndex.
    virtual void drawNextFile(QPixmap* pixmap, int area, QRegion& region, QStringList titles,
        bool nextTitleOn, bool randomMode, int markedLine)
        = 0;
    virtual void setNextTitle(QPixmap* pixmap, int area, QRegion& region, QStringList titles, int markedLine)
        = 0;
    virtual void drawEffectImage(
        QPixmap* pixmap, int area, const QImage* image, QRegion& region, MediaInfo& media)
        = 0;
    virtual void drawEffectImageFull(QPainter& painter, const QImage* image, MediaInfo& media) = 0;
    virtual void setEffectMode(bool effectOn, bool musicNameOn, bool nextTitleOn) = 0;
    virtual void drawMediaInfoTimer(QPixmap* pixmap, int area, QRegion& region) = 0;
    virtual void drawPlayTime(
        QPixmap* pixmap, int area, int totalSeconds, int elapsedSeconds, QRegion& region)
        = 0;
    virtual void drawVolume(QPixmap* pixmap, int area, int volume, QRegion& region) = 0;
    virtual void drawPlayIndex(QPixmap* pixmap, int area, int tuneCount, int currentIndex, QRegion& region)
        = 0;
    // Button id under the point, -1 for none.
    virtual int getButton(int area, const QPoint& point) = 0;
    // Position on the progress bar in thousandths, -1 outside.
    virtual int getProgressPos(int area, const QPoint& point) = 0;

    // For the three next-title lines: the play-queue index that follows the last TAB of the
    // line's entry, or -1 when the line is empty. Written by drawNextFile and setNextTitle; the
    // playing view reads them to know which tune a tapped line shows.
    int nextTitleIndex[3] = { -1, -1, -1 };
};
