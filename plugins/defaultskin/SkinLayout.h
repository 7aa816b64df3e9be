// The default skin's fixed layout: rectangles in units of the 320 x 240 (landscape) or 240 x 320
// (portrait) screen, used multiplied by the scale (1, or 2 for a screen wider than 320). Shared by
// the skin and by the generator that draws its pictures, so that the background's boxes and
// grooves sit under what the skin draws. Header only, no Qt.
#pragma once

namespace skinlayout {

struct LayoutRect {
    int x, y, w, h;
};

// Index of the tables' blocks; the effect-image layouts (2, 3) use the blocks of 0 and 1.
enum Orientation { Landscape = 0, Portrait = 1 };

inline constexpr int kScreenWidth[2] = { 320, 240 };
inline constexpr int kScreenHeight[2] = { 240, 320 };
// The control panel shows the bottom rows of the background.
inline constexpr int kPanelHeight = 50;
// The playing area's texts are centred on a strip this wide: x offset = (width - 170 s) / 2.
inline constexpr int kCentredStripWidth = 170;
inline constexpr int kKnobWidth = 4;

inline constexpr int xOffsetFor(int windowWidth, int scale)
{
    return (windowWidth - kCentredStripWidth * scale) / 2;
}

// Control-panel buttons, ids 0 to 9 (8 and 9 have no place).
inline constexpr int kPanelButtonCount = 10;
inline constexpr LayoutRect kPanelButtons[2][kPanelButtonCount] = {
    { { 155, 26, 36, 18 }, { 103, 29, 24, 15 }, { 286, 29, 8, 15 }, { 243, 29, 8, 15 }, { 129, 29, 24, 15 },
        { 193, 29, 24, 15 }, { 54, 32, 30, 12 }, { 20, 32, 23, 12 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
    { { 117, 26, 36, 18 }, { 65, 29, 24, 15 }, { 227, 29, 8, 15 }, { 184, 29, 8, 15 }, { 91, 29, 24, 15 },
        { 155, 29, 24, 15 }, { 31, 32, 30, 12 }, { 6, 32, 23, 12 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
};

// Other control-panel rectangles.
enum PanelRect { PanelTicker = 0, PanelPlayTime = 1, PanelVolume = 2, PanelPlayState = 3 };
inline constexpr LayoutRect kPanelRects[2][4] = {
    { { 40, 6, 190, 16 }, { 235, 8, 75, 12 }, { 253, 31, 30, 12 }, { 20, 8, 11, 11 } },
    { { 30, 6, 120, 16 }, { 160, 8, 75, 12 }, { 195, 31, 30, 12 }, { 10, 8, 11, 11 } },
};

// Playing-area rectangles. Those marked in kAreaRectMoved are moved right by the x offset.
enum AreaRect {
    AreaTitle = 0,
    AreaArtist = 1,
    AreaAlbum = 2,
    AreaTuneIndex = 4,
    AreaProgress = 6,
    AreaComment = 7,
    AreaNextTitle1 = 8,
    AreaNextTitle2 = 9,
    AreaNextTitle3 = 10,
    AreaRating = 11,
    AreaEffectImage = 12,
    AreaFullScreen = 13,
    AreaFullScreenName = 14,
    AreaNextLabel = 15,
};
inline constexpr int kAreaRectCount = 16;
inline constexpr LayoutRect kAreaRects[2][kAreaRectCount] = {
    { { -72, 32, 145, 18 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { -61, 10, 70, 16 },
        { 0, 0, 0, 0 }, { -58, 50, 130, 18 }, { -61, 68, 130, 18 }, { -72, 97, 145, 18 },
        { -72, 109, 145, 18 }, { -72, 121, 145, 18 }, { 105, 12, 16, 15 }, { 151, 10, 160, 120 },
        { 0, 0, 320, 240 }, { 160, 220, 320, 30 }, { -72, 85, 100, 17 } },
    { { -36, 147, 115, 18 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { -26, 125, 62, 16 },
        { 0, 0, 0, 0 }, { -18, 186, 210, 18 }, { -26, 165, 105, 18 }, { 78, 145, 120, 18 },
        { 78, 157, 120, 18 }, { 78, 169, 120, 18 }, { 73, 127, 16, 10 }, { 40, 3, 160, 120 },
        { 0, 0, 240, 320 }, { 120, 300, 240, 30 }, { 78, 132, 100, 17 } },
};
inline constexpr bool kAreaRectMoved[kAreaRectCount]
    = { true, true, true, true, true, true, true, true, true, true, true, false, false, false, false, true };

// Cells of the pictures, in screen units at scale 1.
inline constexpr int kSmallDigitWidth = 6;
inline constexpr int kSmallDigitHeight = 10;
inline constexpr int kLargeDigitWidth = 10;
inline constexpr int kLargeDigitHeight = 14;
inline constexpr int kDigitCells = 12; // 0-9, "/", ":"
inline constexpr int kDigitGap = 2; // around "/"
inline constexpr int kPlayOrderModes = 7;
inline constexpr int kRateMarkWidth = 7;
inline constexpr int kRateMarkHeight = 10;
inline constexpr int kNextMarkerWidth = 8;
inline constexpr int kNextMarkerHeight = 10;
inline constexpr int kNextLabelWidth = 64;
inline constexpr int kNextLabelHeight = 10;
inline constexpr int kKnobHeight = 18;

// The pictures by index, as "<folder>/<name>": the generator writes each as
// "scale<s>/<folder>/<name>.png" for s = 1 and 2, and the skin finds them in its resources under
// kResourceRoot at the same relative path.
enum Picture {
    PicBackLandscape = 0,
    PicBackPortrait = 1,
    PicBackLandscapeEffect = 2,
    PicBackPortraitEffect = 3,
    PicSmallDigits = 4,
    PicLargeDigits = 5,
    PicPlay = 6,
    PicKnob = 7,
    PicSkipWind = 8,
    PicPlayOrder = 9,
    PicVolume = 10,
    PicPlayState = 11,
    PicDisplayOff = 12,
    PicRate = 13,
    PicNoRate = 14,
    PicNextMarker = 15,
    PicNextLabel = 16,
};
inline constexpr int kPictureCount = 17;
inline constexpr const char* kPictureNames[kPictureCount] = { "tunedeck/back_he", "tunedeck/back_ve",
    "tunedeck/back_he", "tunedeck/back_ve", "tunedeck/sdigitalfont", "tunedeck/trackfont", "tunedeck/play",
    "tunedeck/knob", "tunedeck/ffrew", "tunedeck/rrbtn2", "tunedeck/vol", "tunedeck/state", "tunedeck/off",
    "tunedeck/rate", "tunedeck/norate", "tunedeck/nextmarker", "tunedeck/next_title" };
inline constexpr const char* kResourceRoot = ":/defaultskin";

} // namespace skinlayout
