// Glyph placement of plain-text pages: rotation codes by layout mode, the corner placement of
// punctuation, small kana and quotes in vertical writing, and the mapping to the page image.
#include "LayoutFixture.h"

#include "reader/engine/layout/PlainGlyphs.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <string>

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

std::string boxText(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+"
        + std::to_string(r.y());
}

// Brackets, corner quotes and the long vowel mark of a system outline font, drawn as a page draws
// them (anti-aliased, not bold) in each layout mode: every inked pixel lies in the character's cell,
// the glyph is whole (as many pixels inked as the glyph drawn upright and unclipped), the square the
// glyph is painted in does not reach beyond the cell, and the long vowel mark and the wave dash sit
// in the middle of a vertical line. In the portrait holdings the characters of a line stand upright
// on their baseline, so a cell is the em square above it (the font's ascent high); in the landscape
// holdings each character is drawn into the square the layout gives it, the font size high above y.
TEST_F(LayoutTest, OutlineMarksStayWholeInTheMiddleOfTheirCellInEveryMode)
{
    constexpr QRgb kPageColour = 0x00FF00; // no anti-aliased black on white comes out green
    const char* const families[] = { "IPAMincho", "IPAGothic" };
    const char* const marks[] = { "「", "」", "『", "』", "［", "］", "（", "）", "【", "】", "ー", "～" };
    const auto isInk = [](QRgb pixel) {
        pixel &= 0xFFFFFF;
        return pixel != 0xFFFFFF && pixel != kPageColour;
    };
    for (const char* family : families) {
        for (const int size : { 16, 24 }) {
            for (const int mode : { 0, 1, 2, 3 }) {
                PageSetup setup;
                setup.width = 200;
                setup.height = 200;
                setup.fontSize = size;
                setup.layoutMode = mode;
                configure(setup);
                currentDrawContext()->applyFont(QString::fromLatin1(family), size, 0, 0, false);
                const QFont font = currentDrawContext()->font();
                ASSERT_EQ(QFontInfo(font).family(), QString::fromLatin1(family))
                    << "the font is not installed";
                int x = 80;
                int y = 100;
                layoutToScreen(*currentDrawContext(), x, y);
                const bool landscape = mode == 1 || mode == 2;
                const QRect cell(x, y - (landscape ? size : QFontMetrics(font).ascent()), size, size);
                for (const char* mark : marks) {
                    const QChar character = QString::fromUtf8(mark).at(0);
                    SCOPED_TRACE(std::string(family) + " " + std::to_string(size) + " px, mode "
                        + std::to_string(mode) + ", " + mark);
                    QImage upright(3 * size, 3 * size, QImage::Format_RGB32);
                    upright.fill(Qt::white);
                    {
                        QPainter painter(&upright);
                        painter.setFont(font);
                        painter.setPen(Qt::black);
                        painter.drawText(size, 2 * size, QString(character));
                    }
                    int wholeInk = 0;
                    for (int row = 0; row < upright.height(); ++row)
                        for (int col = 0; col < upright.width(); ++col)
                            wholeInk += isInk(upright.pixel(col, row)) ? 1 : 0;

                    page.fill(kPageColour);
                    drawCharCode(*currentDrawContext(), 80, 100, character, nullptr);
                    currentDrawContext()->end(true);
                    QRect ink;
                    QRect painted;
                    int inkCount = 0;
                    double acrossSum = 0;
                    for (int row = 0; row < page.height(); ++row) {
                        for (int col = 0; col < page.width(); ++col) {
                            const QRgb pixel = page.pixel(col, row);
                            if ((pixel & 0xFFFFFF) != kPageColour)
                                painted |= QRect(col, row, 1, 1);
                            if (!isInk(pixel))
                                continue;
                            ink |= QRect(col, row, 1, 1);
                            ++inkCount;
                            acrossSum += mode == 0 ? col : row;
                        }
                    }
                    EXPECT_TRUE(cell.contains(ink))
                        << "ink " << boxText(ink) << " outside the cell " << boxText(cell);
                    EXPECT_TRUE(cell.contains(painted))
                        << "painted " << boxText(painted) << " beyond the cell " << boxText(cell);
                    EXPECT_EQ(inkCount, wholeInk) << "a part of the glyph is cut off";
                    if ((mode == 0 || mode == 2) && (character == u'ー' || character == u'～')) {
                        const double middle = (mode == 0 ? cell.left() : cell.top()) + (size - 1) / 2.0;
                        EXPECT_NEAR(acrossSum / std::max(inkCount, 1), middle, 1.0)
                            << "off the middle of the line";
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace layout_test
