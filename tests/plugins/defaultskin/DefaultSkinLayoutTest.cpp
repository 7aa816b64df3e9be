// The skin's layout and hit tests at every orientation and scale: window to layout state, every
// button's region (walked point by point, borders and outside included), the seek positions of
// the progress bar, and the text-cutting rule.
#include "plugins/defaultskin/DefaultSkin.h"

#include "GuiEnvironment.h"

#include <QPoint>
#include <QSize>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Landscape or portrait picks the low part of the layout index and the effect mode adds 2, so 240
// x 320 with the effect on gives 1 + 2 = 3. The x offset fits (width - 170 * scale) / 2: 320 gives
// 75, 640 gives (640 - 340) / 2 = 150.
TEST(DefaultSkinLayout, WindowSizeGivesLayoutScaleAndOffsets)
{
    struct Case {
        int width, height;
        bool isEffectOn;
        int layoutIndex, scale, xOffset, knobWidth, panelOffset;
    };
    // The panel offset follows the scaled base layout, not the window's own height: 800 x 600
    // gives 480 - 100 = 380, the same as 640 x 480. In the last row one pixel over 320 already
    // brings scale 2, and (321 - 340) / 2 is -9 because integer division drops the fraction
    // towards zero, so a negative offset is a valid result.
    static const Case cases[] = {
        { 320, 240, false, 0, 1, 75, 4, 190 },
        { 320, 240, true, 2, 1, 75, 4, 190 },
        { 240, 320, false, 1, 1, 35, 4, 270 },
        { 240, 320, true, 3, 1, 35, 4, 270 },
        { 640, 480, false, 0, 2, 150, 8, 380 },
        { 480, 640, true, 3, 2, 70, 8, 540 },
        // A desktop window: wider than the handheld, so scale 2, centred by the x offset.
        { 800, 600, false, 0, 2, 230, 8, 380 },
        { 321, 400, false, 1, 2, -9, 8, 540 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.isEffectOn ? " effect" : ""));
        // A new skin for each case keeps the layout index and scale of one row from leaking into
        // the next.
        DefaultSkin skin;
        skin.setEffectMode(c.isEffectOn, true, true);
        // The second argument is deliberately unlike the window. The other tests pass an empty
        // size or the window itself there, and the expected layout rests on the third argument
        // alone.
        skin.setWindowRect(0, QSize(1, 1), QSize(c.width, c.height));
        EXPECT_EQ(skin.layoutIndex(), c.layoutIndex);
        EXPECT_EQ(skin.scale(), c.scale);
        EXPECT_EQ(skin.xOffset(), c.xOffset);
        EXPECT_EQ(skin.knobWidth(), c.knobWidth);
        EXPECT_EQ(skin.panelOffset(), c.panelOffset);
    }
}

// The effect flag must set its part of the index, not add to it. Calling with the same value twice
// would otherwise give 1 + 2 + 2 = 5 going on, or drop below 0 going off.
TEST(DefaultSkinLayout, EffectModeMovesTheLayoutIndexOnce)
{
    DefaultSkin skin;
    // A skin that has not been given a window yet starts as portrait without the effect.
    EXPECT_EQ(skin.layoutIndex(), 1);
    skin.setEffectMode(true, false, false);
    skin.setEffectMode(true, false, false);
    EXPECT_EQ(skin.layoutIndex(), 3);
    // Turning to landscape must keep the effect part, so 3 becomes 2 and not 0.
    skin.setWindowRect(0, QSize(), QSize(320, 240));
    EXPECT_EQ(skin.layoutIndex(), 2);
    skin.setEffectMode(false, false, false);
    skin.setEffectMode(false, false, false);
    EXPECT_EQ(skin.layoutIndex(), 0);
}

// Every button's region as (left, top, right, bottom), in the order the skin tests them; the
// first region holding a point wins. Area 1 is the control panel (its own coordinates), area 0
// the playing area; id 18 (the effect image) only counts with the effect image shown.
struct Region {
    // All four edges are inclusive, so a region is right - left + 1 pixels wide: 155 to 190 is 36.
    // Doubling the scale therefore takes a right edge r to 2r + 1, as in 190 to 381, while a left
    // edge simply doubles, 155 to 310.
    int width, height, area, id, left, top, right, bottom;
};
// Row order within a window size is part of the expectation, because regions overlap. At 320 x
// 240, ids 10 and 11 share rows 109 to 114, so the point (50, 110) belongs to 10. Sorting the rows
// by id would also change which of 13 to 18 wins.
static const Region kRegions[] = {
    // 320 x 240: scale 1, x offset 75
    { 320, 240, 1, 0, 155, 26, 190, 43 },
    { 320, 240, 1, 1, 103, 29, 126, 43 },
    { 320, 240, 1, 2, 286, 29, 293, 43 },
    { 320, 240, 1, 3, 243, 29, 250, 43 },
    { 320, 240, 1, 4, 129, 29, 152, 43 },
    { 320, 240, 1, 5, 193, 29, 216, 43 },
    { 320, 240, 1, 6, 54, 32, 83, 43 },
    { 320, 240, 1, 7, 20, 32, 42, 43 },
    { 320, 240, 0, 8, 17, 50, 146, 67 },
    { 320, 240, 0, 9, 14, 68, 143, 85 },
    { 320, 240, 0, 10, 3, 97, 147, 114 },
    { 320, 240, 0, 11, 3, 109, 147, 126 },
    { 320, 240, 0, 12, 3, 121, 147, 138 },
    { 320, 240, 0, 17, 88, 12, 103, 26 },
    { 320, 240, 0, 16, 105, 12, 120, 26 },
    { 320, 240, 0, 15, 122, 12, 137, 26 },
    { 320, 240, 0, 14, 139, 12, 154, 26 },
    { 320, 240, 0, 13, 156, 12, 171, 26 },
    { 320, 240, 0, 18, 151, 10, 310, 129 },
    // 240 x 320: scale 1, x offset 35
    { 240, 320, 1, 0, 117, 26, 152, 43 },
    { 240, 320, 1, 1, 65, 29, 88, 43 },
    { 240, 320, 1, 2, 227, 29, 234, 43 },
    { 240, 320, 1, 3, 184, 29, 191, 43 },
    { 240, 320, 1, 4, 91, 29, 114, 43 },
    { 240, 320, 1, 5, 155, 29, 178, 43 },
    { 240, 320, 1, 6, 31, 32, 60, 43 },
    { 240, 320, 1, 7, 6, 32, 28, 43 },
    { 240, 320, 0, 8, 17, 186, 226, 203 },
    { 240, 320, 0, 9, 9, 165, 113, 182 },
    { 240, 320, 0, 10, 113, 145, 232, 162 },
    { 240, 320, 0, 11, 113, 157, 232, 174 },
    { 240, 320, 0, 12, 113, 169, 232, 186 },
    { 240, 320, 0, 17, 56, 127, 71, 136 },
    { 240, 320, 0, 16, 73, 127, 88, 136 },
    { 240, 320, 0, 15, 90, 127, 105, 136 },
    { 240, 320, 0, 14, 107, 127, 122, 136 },
    { 240, 320, 0, 13, 124, 127, 139, 136 },
    { 240, 320, 0, 18, 40, 3, 199, 122 },
    // 640 x 480: scale 2, x offset 150
    { 640, 480, 1, 0, 310, 52, 381, 87 },
    { 640, 480, 1, 1, 206, 58, 253, 87 },
    { 640, 480, 1, 2, 572, 58, 587, 87 },
    { 640, 480, 1, 3, 486, 58, 501, 87 },
    { 640, 480, 1, 4, 258, 58, 305, 87 },
    { 640, 480, 1, 5, 386, 58, 433, 87 },
    { 640, 480, 1, 6, 108, 64, 167, 87 },
    { 640, 480, 1, 7, 40, 64, 85, 87 },
    { 640, 480, 0, 8, 34, 100, 293, 135 },
    { 640, 480, 0, 9, 28, 136, 287, 171 },
    { 640, 480, 0, 10, 6, 194, 295, 229 },
    { 640, 480, 0, 11, 6, 218, 295, 253 },
    { 640, 480, 0, 12, 6, 242, 295, 277 },
    { 640, 480, 0, 17, 193, 24, 224, 53 },
    { 640, 480, 0, 16, 210, 24, 241, 53 },
    { 640, 480, 0, 15, 227, 24, 258, 53 },
    { 640, 480, 0, 14, 244, 24, 275, 53 },
    { 640, 480, 0, 13, 261, 24, 292, 53 },
    { 640, 480, 0, 18, 302, 20, 621, 259 },
    // 480 x 640: scale 2, x offset 70
    { 480, 640, 1, 0, 234, 52, 305, 87 },
    { 480, 640, 1, 1, 130, 58, 177, 87 },
    { 480, 640, 1, 2, 454, 58, 469, 87 },
    { 480, 640, 1, 3, 368, 58, 383, 87 },
    { 480, 640, 1, 4, 182, 58, 229, 87 },
    { 480, 640, 1, 5, 310, 58, 357, 87 },
    { 480, 640, 1, 6, 62, 64, 121, 87 },
    { 480, 640, 1, 7, 12, 64, 57, 87 },
    { 480, 640, 0, 8, 34, 372, 453, 407 },
    { 480, 640, 0, 9, 18, 330, 227, 365 },
    { 480, 640, 0, 10, 226, 290, 465, 325 },
    { 480, 640, 0, 11, 226, 314, 465, 349 },
    { 480, 640, 0, 12, 226, 338, 465, 373 },
    { 480, 640, 0, 17, 129, 254, 160, 273 },
    { 480, 640, 0, 16, 146, 254, 177, 273 },
    { 480, 640, 0, 15, 163, 254, 194, 273 },
    { 480, 640, 0, 14, 180, 254, 211, 273 },
    { 480, 640, 0, 13, 197, 254, 228, 273 },
    { 480, 640, 0, 18, 80, 6, 399, 245 },
};

// A plain linear search that serves as the reference for getButton. It knows just the four window
// sizes and areas 0 and 1 of the table; anything else gives -1, which would read as "no button
// here".
int expectedButton(int width, int height, int area, bool isEffectOn, const QPoint& p)
{
    for (const Region& r : kRegions) {
        if (r.width != width || r.height != height || r.area != area || (r.id == 18 && !isEffectOn))
            continue;
        if (p.x() >= r.left && p.x() <= r.right && p.y() >= r.top && p.y() <= r.bottom)
            return r.id;
    }
    return -1;
}

// Compares getButton with the table over a whole area, so a shifted edge, a gap or a changed test
// order shows up at the exact pixel.
TEST(DefaultSkinLayout, EveryPointHitsTheFirstRegionHoldingIt)
{
    for (const QSize window : { QSize(320, 240), QSize(240, 320), QSize(640, 480), QSize(480, 640) }) {
        for (const bool isEffectOn : { false, true }) {
            DefaultSkin skin;
            skin.setEffectMode(isEffectOn, false, false);
            skin.setWindowRect(0, window, window);
            for (const int area : { 0, 1 }) {
                SCOPED_TRACE(testing::Message() << window.width() << "x" << window.height() << " area "
                                                << area << (isEffectOn ? " effect" : ""));
                const int panelHeight = 50 * skin.scale();
                // The panel takes the bottom 50 * scale pixels, and area 1 counts from its top. At
                // 320 x 240 the panel is walked to y = 51 and the playing area to y = 191, each
                // one past its limit.
                const int lastY = area == 1 ? panelHeight : window.height() - panelHeight;
                int mismatches = 0;
                // Starting at -2 and ending one past the limit covers points outside the area,
                // which must give -1. Both loops also stop after five mismatches, since one
                // shifted region could otherwise report thousands of points. The count starts
                // again for each area.
                for (int y = -2; y <= lastY + 1 && mismatches < 5; ++y) {
                    for (int x = -2; x <= window.width() + 1 && mismatches < 5; ++x) {
                        const QPoint p(x, y);
                        const int expected
                            = expectedButton(window.width(), window.height(), area, isEffectOn, p);
                        const int got = skin.getButton(area, p);
                        if (got != expected) {
                            ADD_FAILURE()
                                << "at (" << x << ", " << y << "): " << got << ", expected " << expected;
                            ++mismatches;
                        }
                    }
                }
            }
        }
    }
}

// Spells out single points by hand, independent of the region table, so an error in the table or
// in its lookup cannot hide here. It also covers area 2, which the table does not have.
TEST(DefaultSkinLayout, HandPickedTaps)
{
    struct Case {
        int width, height, area, x, y;
        bool isEffectOn;
        int id;
    };
    // The first four rows sit on the corners of button 0 at scale 2: (310, 52) and (381, 87) are
    // its first and last pixels, and one step further right or down misses.
    static const Case cases[] = {
        { 640, 480, 1, 310, 52, false, 0 },
        { 640, 480, 1, 381, 87, false, 0 },
        { 640, 480, 1, 382, 87, false, -1 },
        { 640, 480, 1, 310, 88, false, -1 },
        { 240, 320, 1, 120, 30, false, 0 },
        { 240, 320, 1, 0, 0, false, -1 },
        // The effect image answers only while it is shown.
        { 320, 240, 0, 250, 100, false, -1 },
        { 320, 240, 0, 250, 100, true, 18 },
        // The rating zones overlap the effect image's left edge and are tested first.
        { 320, 240, 0, 156, 12, true, 13 },
        // The full-screen area hit-tests as the panel does.
        { 320, 240, 2, 160, 30, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
            << c.width << "x" << c.height << " area " << c.area << " (" << c.x << ", " << c.y << ")");
        DefaultSkin skin;
        skin.setEffectMode(c.isEffectOn, false, false);
        skin.setWindowRect(0, QSize(), QSize(c.width, c.height));
        EXPECT_EQ(skin.getButton(c.area, QPoint(c.x, c.y)), c.id);
    }
}

// The expected values fit (x - left - knob / 2) * 1000 / (bar width - knob), rounded down and held
// within 0 to 1000, so the knob's centre follows the finger. For x = 83 at 320 x 240 that is (83 -
// 17 - 2) * 1000 / (130 - 4) = 507.
TEST(DefaultSkinLayout, ProgressPositionsAlongTheBar)
{
    struct Case {
        int width, height, area, x, position;
    };
    // Both ends of the bar count as inside: 17 and 147 give a position, 16 and 148 give -1. The
    // half knob at either end is flat, so 17 to 19 all give 0 and 145 to 147 all give 1000. The
    // panel, area 1, has no bar and gives -1.
    static const Case cases[] = {
        // 320 x 240: bar 17..147, knob 4.
        { 320, 240, 0, 16, -1 },
        { 320, 240, 0, 17, 0 },
        { 320, 240, 0, 19, 0 },
        { 320, 240, 0, 20, 7 },
        { 320, 240, 0, 83, 507 },
        { 320, 240, 0, 145, 1000 },
        { 320, 240, 0, 147, 1000 },
        { 320, 240, 0, 148, -1 },
        { 320, 240, 1, 83, -1 },
        { 320, 240, 2, 83, 507 },
        // 640 x 480: bar 34..294, knob 8.
        { 640, 480, 0, 33, -1 },
        { 640, 480, 0, 34, 0 },
        { 640, 480, 0, 38, 0 },
        { 640, 480, 0, 39, 3 },
        { 640, 480, 0, 164, 500 },
        { 640, 480, 0, 290, 1000 },
        { 640, 480, 0, 295, -1 },
        // Portrait: bar 17..227 at scale 1, 34..454 at scale 2.
        { 240, 320, 0, 122, 500 },
        { 240, 320, 0, 228, -1 },
        { 480, 640, 0, 244, 500 },
        { 480, 640, 0, 454, 1000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " area " << c.area << " x " << c.x);
        DefaultSkin skin;
        skin.setWindowRect(0, QSize(), QSize(c.width, c.height));
        // Only x counts.
        for (const int y : { -50, 0, 58, 1000 })
            EXPECT_EQ(skin.getProgressPos(c.area, QPoint(c.x, y)), c.position);
    }
}

// The result is how many UTF-16 units to keep, or -1 when the whole text fits the width. The
// expected values fit this rule: find the first character that passes the width, then step back
// from it over at least one character, and on until the weight removed reaches back.
TEST(DefaultSkinLayout, CutLengthCountsWideCharactersTwice)
{
    struct Case {
        const char* text;
        int width, back, keep;
    };
    // With "abcdefgh", width 5 and back 3, f is the first to overflow at index 5, and removing e,
    // d and c leaves 2. With five wide characters, width 6 and back 3, the fourth overflows at
    // index 3; removing one frees just 2, so a second goes and 1 stays. The last text is written
    // as two literals because c and d are hex digits and would be read as part of the escape
    // before them.
    static const Case cases[] = {
        { "", 0, 0, -1 },
        { "abc", 3, 0, -1 },
        { "abc", 3, 3, -1 },
        { "abcdef", 3, 0, 2 },
        { "abcdefgh", 5, 3, 2 },
        { "\xc3\xa9t\xc3\xa9s", 3, 0, 2 }, // Latin-1 letters weigh 1
        { "日本語です", 5, 0, 1 },
        { "日本語です", 6, 3, 1 },
        { "日本語です", 10, 0, -1 },
        { "a日b", 1, 0, 0 },
        // A first character already too wide keeps nothing (rather than claim the text fits).
        { "日", 1, 0, 0 },
        { "日本", 1, 3, 0 },
        // A pair of surrogates (one character outside the basic plane) is never split.
        { "ab\xf0\x9f\x8e\xb5", 3, 0, 1 },
        { "ab\xf0\x9f\x8e\xb5"
          "cd",
            6, 1, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DefaultSkin::getStrCutLength(QString::fromUtf8(c.text), c.width, c.back), c.keep);
    }
}

} // namespace
