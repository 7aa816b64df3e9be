// The default skin of the playback screen: draws the background, panel buttons, play state and
// order, times, volume, rating, tune texts, upcoming titles and effect images from pictures in its
// own resources, and maps points to button ids and seek positions. Qt thread only.
//
// The layout (SkinLayout.h) is fixed for a 320 x 240 or 240 x 320 screen and multiplied by the
// scale: 1 for a window up to 320 wide, else 2. The playing area's texts are moved right by the
// x offset, which centres them on the window.
#pragma once

#include "plugins/api/TuneDeckSkin.h"
#include "plugins/defaultskin/SkinLayout.h"

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <array>
#include <memory>

class DefaultSkin : public TuneDeckSkin {
public:
    DefaultSkin();
    ~DefaultSkin() override;
    DefaultSkin(const DefaultSkin&) = delete;
    DefaultSkin& operator=(const DefaultSkin&) = delete;

    // The window size is the last argument; the first two are the player's and unused here.
    void setWindowRect(int view, const QSize& widgetSize, const QSize& windowSize) override;
    void setEffectMode(bool effectOn, bool musicNameOn, bool nextTitleOn) override;

    void drawBackground(QPixmap* pixmap, int area) override;
    void drawPlayMode(QPixmap* pixmap, int area, int playState, int playOrderMode, QRegion& region) override;
    void drawButton(QPixmap* pixmap, int area, int buttonId, bool pressed, QRegion& region) override;
    void drawMediaInfo(QPixmap* pixmap, int area, MediaInfo& media, CodecInfo& codec, int& scrollRequest,
        QRegion& region, MusicInfo* music, bool commentFlag) override;
    void drawMediaInfoTimer(QPixmap* pixmap, int area, QRegion& region) override;
    // With `showTitles` the entries are drawn; with `showMarker` (a random order) the marked line
    // gets the marker and the other lines grey.
    void drawNextFile(QPixmap* pixmap, int area, QRegion& region, QStringList titles, bool showTitles,
        bool showMarker, int markedLine) override;
    void setNextTitle(
        QPixmap* pixmap, int area, QRegion& region, QStringList titles, int markedLine) override;
    void drawEffectImage(
        QPixmap* pixmap, int area, const QImage* image, QRegion& region, MediaInfo& media) override;
    void drawEffectImageFull(QPainter& painter, const QImage* image, MediaInfo& media) override;
    void drawPlayTime(
        QPixmap* pixmap, int area, int totalSeconds, int elapsedSeconds, QRegion& region) override;
    void drawVolume(QPixmap* pixmap, int area, int volume, QRegion& region) override;
    void drawPlayIndex(QPixmap* pixmap, int area, int tuneCount, int currentIndex, QRegion& region) override;
    int getButton(int area, const QPoint& point) override;
    int getProgressPos(int area, const QPoint& point) override;

    // Drops the backgrounds and loads the one of the current layout.
    void loadBack();
    // Copies the background's part (x, y, w, h) to (x, y): for the control panel (area 1) from
    // the background's bottom rows, for the other areas from its top.
    void drawBackground(QPainter* painter, int area, int x, int y, int w, int h);
    // Five rating marks, set up to the tune's rating (none without attributes).
    void drawRate(QPixmap* pixmap, MusicInfo* music, QRegion& region);
    // The play-state icon of the control panel (area 1 only).
    void drawPlayState(QPixmap* pixmap, int area, int playState, QRegion& region);
    // Digits, "/" and ":" from the small or the large digit sheet, from (x, y) rightwards.
    void drawBitmapFont(QPainter* painter, int x, int y, const QString& text, bool isLarge);
    // Where to cut `text` so that it fits `width` units, a character below U+0100 weighing 1 and
    // any other 2: -1 when the whole text fits; else the number of characters to keep, stepped
    // back until at least `back` units are free (room for an ellipsis). Never cuts inside a
    // surrogate pair.
    static int getStrCutLength(const QString& text, int width, int back);

    const char* pluginName() const { return "DefaultSkin"; }
    double pluginVersion() const { return 1.0; }

    // The layout state, for the player's windows and for tests.
    int layoutIndex() const { return layoutIndex_; }
    int scale() const { return scale_; }
    int xOffset() const { return xOffset_; }
    int knobWidth() const { return knobWidth_; }
    int panelOffset() const { return panelOffset_; }
    bool isEffectOn() const { return effectOn_; }
    // The tune text of area 0 or 1 as last laid out (doubled when it scrolls) and the pixel width
    // of one copy.
    QString tuneText(int area) const { return tuneText_[areaSlot(area)]; }
    int tuneTextWidth(int area) const { return tuneTextWidth_[areaSlot(area)]; }
    // Rectangles in pixels at the current layout and scale.
    QRect panelButtonRect(int id) const;
    QRect panelRect(skinlayout::PanelRect index) const;
    QRect areaRect(skinlayout::AreaRect index) const;
    // A picture at the current scale (null when its resource is missing). Needs a GUI
    // application.
    const QPixmap& picture(skinlayout::Picture index);

private:
    static bool hasGuiApplication();
    static int areaSlot(int area) { return area == 1 ? 1 : 0; }
    skinlayout::Orientation orientation() const { return skinlayout::Orientation(layoutIndex_ & 1); }
    void loadPictures(int scale);
    const QPixmap& background();
    QFont tuneTextFont(int area) const;
    QFont pixelFont(int screenPixels) const;
    // Draws the upcoming-title lines of `titles`, clearing each line drawn; with `hasMarker` the
    // marked line gets the marker and the others grey, else all lines the upcoming colour.
    // The upcoming-titles label, drawn within the painter's clip.
    void drawNextLabel(QPainter& painter);
    void drawTitleLines(
        QPixmap* pixmap, QRegion& region, const QStringList& titles, bool hasMarker, int markedLine);

    std::array<std::unique_ptr<QPixmap>, skinlayout::kPictureCount> resImage_;
    int pictureScale_ = 0; // the scale resImage_ holds pictures of

    int windowWidth_ = 240;
    int windowHeight_ = 320;
    int layoutIndex_ = 1; // 0 landscape, 1 portrait; + 2 while the effect image is shown
    int scale_ = 1;
    int playState_[2] = { -1, -1 }; // areas 0 and 1, as last given to drawPlayMode
    int playOrderMode_[2] = { -1, -1 };
    int xOffset_ = 0;
    int knobWidth_ = skinlayout::kKnobWidth;
    int panelOffset_ = 0; // first background row shown in the control panel
    bool musicNameOn_ = false;
    bool effectOn_ = false;
    bool nextTitleOn_ = false;
    QString tuneText_[2];
    int tuneTextWidth_[2] = { 0, 0 };
    int scrollPosition_[2] = { 0, 0 }; // steps of the tune text's scroll
};
