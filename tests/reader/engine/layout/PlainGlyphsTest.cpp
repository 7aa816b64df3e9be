// Glyph placement of plain-text pages: rotation codes by layout mode, the corner placement of
// punctuation, small kana and quotes in vertical writing, and the mapping to the page image.
#include "LayoutFixture.h"

#include "reader/engine/layout/PlainGlyphs.h"

namespace layout_test {
namespace {

struct RotationCase {
    const char* ch;
    int mode;
    int rotation;
};

const RotationCase kRotationCases[] = {
    { "あ", 0, 0 },
    { "「", 0, 1 },
    { "ー", 0, 4 },
    { "～", 0, 4 }, // 0x8160, which the codecs decode as U+FF5E
    { "あ", 1, 3 },
    { "ー", 1, 3 },
    { "あ", 2, 3 },
    { "「", 2, 0 },
    { "ー", 2, 5 },
    { "あ", 3, 0 },
    { "「", 3, 0 },
};

TEST_F(LayoutTest, RotationCodesByMode)
{
    configure(PageSetup {});
    for (const RotationCase& c : kRotationCases) {
        const QString text = QString::fromUtf8(c.ch);
        int dx = 0;
        int dy = 0;
        EXPECT_EQ(glyphRotationFor(text.at(0), c.mode, &dx, &dy), c.rotation) << c.ch << " mode " << c.mode;
    }
}

TEST_F(LayoutTest, VerticalPlacementAt16And24Pixels)
{
    struct Case {
        const char* ch;
        int size;
        const char* glyph;
        int dx;
        int dy;
    };
    const Case cases[] = {
        { "。", 16, "。", 10, -10 },
        { "、", 24, "、", 14, -17 },
        { "ゃ", 16, "ゃ", 2, -3 },
        { "“", 16, "”", 8, 10 },
        { "”", 16, "“", -8, 0 },
        { "‘", 16, "’", 12, 10 },
        { "あ", 16, "あ", 0, 0 },
    };
    for (const Case& c : cases) {
        PageSetup setup;
        setup.fontSize = c.size;
        configure(setup);
        const GlyphPlacement place = placeCharInVertical(QString::fromUtf8(c.ch).at(0));
        EXPECT_EQ(QString(place.glyph).toStdString(), c.glyph) << c.ch;
        EXPECT_EQ(place.dx, c.dx) << c.ch;
        EXPECT_EQ(place.dy, c.dy) << c.ch;
    }
}

TEST_F(LayoutTest, LayoutToScreenByMode)
{
    struct Case {
        int mode;
        int x, y;
        int sx, sy;
    };
    // A 480 x 640 page image and 16-pixel glyphs.
    const Case cases[] = {
        { 0, 100, 200, 100, 200 },
        { 1, 100, 200, 480 - 101 - 16, 640 - 201 + 16 },
        { 2, 100, 200, 200 - 16, 640 - 101 },
        { 3, 100, 200, 200 - 16, 640 - 101 },
    };
    for (const Case& c : cases) {
        PageSetup setup;
        setup.layoutMode = c.mode;
        configure(setup);
        int x = c.x;
        int y = c.y;
        layoutToScreen(*currentDrawContext(), x, y);
        EXPECT_EQ(x, c.sx) << "mode " << c.mode;
        EXPECT_EQ(y, c.sy) << "mode " << c.mode;
    }
}

} // namespace
} // namespace layout_test
