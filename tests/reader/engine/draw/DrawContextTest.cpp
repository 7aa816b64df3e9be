// The drawing context on a page image: font selection, strings by layout mode, runs, XOR fills,
// copies with their uncovered strip, images with alpha, and the off-screen mode.
#include "reader/engine/draw/DrawContext.h"

#include "DrawingFixture.h"

#include "reader/engine/draw/PortLayer.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/TextConversion.h"

#include <QFontMetrics>
#include <QPainter>

#include <cstdlib>

using namespace drawing_test;

namespace {

// Red is twice x, green twice y, blue a constant, so each page pixel has its own colour and a
// pixel shifted by even one place is noticed. On a 120 by 96 page the largest values are 238 and
// 190, so neither overflows its byte. The top byte stays 0, to compare directly with pixel(),
// which masks alpha off.
QRgb patternAt(int x, int y)
{
    return static_cast<QRgb>((x * 2) << 16 | (y * 2) << 8 | 0x40);
}

class DrawContextTest : public DrawingTest {
protected:
    void SetUp() override
    {
        // The base goes first: it installs the font substitutions and gives the engine its
        // settings block, which the tests below read through applyFont.
        DrawingTest::SetUp();
        engine().fontFamilyName = QString::fromLatin1(platform::kDeviceFontFamily);
    }
    void TearDown() override
    {
        ::unsetenv("PLATFORM_MEMAVAILABLE_KB");
        // The hook outlives a test unless cleared, and would then run in a later one. The base
        // tear-down goes last because it takes the settings away from the engine.
        setPageRedrawHook(nullptr);
        DrawingTest::TearDown();
    }
    // The registered family at its native size, chosen the way the font dialog chooses it.
    void selectTestFont()
    {
        // The family name has to match the catalogue entry written by registerTestFont, so that
        // must have succeeded first. Index 1 is the slot it fills; index 0 stands for a family
        // that is not registered.
        currentDrawContext()->applyFont(QStringLiteral("DrawTest"), kTecSize, 0, 0, false);
        ASSERT_EQ(currentDrawContext()->fontIndex(), 1);
        ASSERT_EQ(engine().theSettings->fontChoice, 1);
        ASSERT_EQ(engine().actualPixelSize, kTecSize);
    }
    void fillPattern()
    {
        for (int y = 0; y < kPageHeight; ++y)
            for (int x = 0; x < kPageWidth; ++x)
                page.setPixel(x, y, 0xFF000000 | patternAt(x, y));
    }
};

TEST_F(DrawContextTest, FontSizesFollowTheRequest)
{
    // A request for size 0 ends as 16, which is also the fontSize the fixture starts with. The 7
    // is handed back unchanged by fontInfo as the caller value.
    currentDrawContext()->applyFont(engine().fontFamilyName, 0, 1, 7, false);
    EXPECT_EQ(engine().theSettings->fontSize, 16);
    EXPECT_EQ(engine().theSettings->bold, 1);
    // The settings keep this fixed name for the device family, while fontInfo reports the real
    // one.
    EXPECT_STREQ(engine().theSettings->fontFamily, "lcfont");
    QString family;
    int actual = 0, requested = 0, bold = 0, caller = 0;
    currentDrawContext()->fontInfo(&family, &actual, &requested, &bold, &caller);
    EXPECT_EQ(family, engine().fontFamilyName);
    EXPECT_EQ(actual, 16);
    EXPECT_EQ(requested, 16);
    EXPECT_EQ(bold, 1);
    EXPECT_EQ(caller, 7);
    EXPECT_EQ(currentDrawContext()->fontIndex(), 0);

    // A size below the minimum is raised, not refused: 3 becomes 5, and the requested size is
    // reported as 5 too.
    currentDrawContext()->applyFont(engine().fontFamilyName, 3, 0, 0, false);
    EXPECT_EQ(currentDrawContext()->font().pixelSize(), 5);
    EXPECT_EQ(engine().actualPixelSize, 5);
    EXPECT_EQ(engine().requestedPixelSize, 5);
}

// Here the size and weight come from the settings instead of arguments, and the cell becomes a
// square of the font size.
TEST_F(DrawContextTest, ApplyCurrentFontSizeSetsTheCell)
{
    engine().theSettings->fontSize = 20;
    engine().theSettings->bold = 1;
    applyCurrentFontSize();
    EXPECT_EQ(currentDrawContext()->font().pixelSize(), 20);
    EXPECT_EQ(engine().fontCellWidth, 20);
    EXPECT_EQ(engine().fontCellHeight, 20);
    EXPECT_EQ(currentDrawContext()->glyphState().bold, 1);
}

TEST_F(DrawContextTest, StringRotationFollowsTheLayoutMode)
{
    ASSERT_GE(registerTestFont(), 0);
    selectTestFont();
    const QString text = QString::fromUtf8("亜");
    struct Case {
        int layoutMode;
        int rotation; // -1: nothing drawn
    };
    // Modes on both sides of the valid range, 4 and -1, must leave the page blank.
    static const Case cases[] = { { 0, kRotationClockwise }, { 1, kRotationCounterClockwise },
        { 2, kRotationUpright }, { 3, kRotationUpright }, { 4, -1 }, { -1, -1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layoutMode);
        page.fill(Qt::white);
        currentDrawContext()->drawString(c.layoutMode, 20, 40, text);
        currentDrawContext()->end(true);
        QImage expected(kPageWidth, kPageHeight, QImage::Format_RGB32);
        expected.fill(Qt::white);
        if (c.rotation >= 0) {
            // The expected page is made by drawGlyph directly, with a fresh state and the glyph's
            // code instead of text, so that drawString is checked against the lower layer. The
            // test glyph is asymmetric, so a wrong turn cannot match.
            GlyphDrawState state;
            QPainter painter(&expected);
            drawGlyph(state, &painter, 20, 40, QString(), QFont(), 1, c.rotation, false, kFullWidthCode);
        }
        EXPECT_EQ(page, expected);
        // Two blank pages would also be equal, so the ink count makes sure that modes 0 to 3 did
        // draw.
        EXPECT_EQ(inkCount(page.rect()) > 0, c.rotation >= 0);
    }
}

TEST_F(DrawContextTest, HorizontalRunAdvancesByHalfCells)
{
    ASSERT_GE(registerTestFont(), 0);
    selectTestFont();
    currentDrawContext()->drawTextRun(false, 10, 40, 2, "AA");
    currentDrawContext()->end(true);
    // The y given is the bottom of the glyph: rows cover 24 to 39 for y = 40. The second "A"
    // starts at 10 + 8 = 18.
    for (int glyph = 0; glyph < 2; ++glyph)
        for (int row = 0; row < kTecSize; ++row)
            for (int col = 0; col < kTecSize / 2; ++col)
                ASSERT_EQ(
                    pixel(10 + glyph * 8 + col, 40 - kTecSize + row), halfWidthInk(col, row) ? kInk : kPaper);
    EXPECT_EQ(currentDrawContext()->charWidth("AA"), kTecSize);
}

TEST_F(DrawContextTest, CharacterFromAStoredUnitHonoursTheClipCell)
{
    ASSERT_GE(registerTestFont(), 0);
    selectTestFont();
    // The text origin also sets the left edge of the clip cell. With the origin at 24 and the
    // glyph at 20, columns 0 to 3 are cut, which removes the whole bar in column 0.
    currentDrawContext()->setTextOrigin(24, 40);
    currentDrawContext()->drawChar(20, 40, storedUnitFromCode(u'亜'), nullptr, kRotationUpright);
    currentDrawContext()->end(true);
    for (int row = 0; row < kTecSize; ++row)
        for (int col = 0; col < kTecSize; ++col)
            ASSERT_EQ(
                pixel(20 + col, 40 - kTecSize + row), col >= 4 && fullWidthInk(col, row) ? kInk : kPaper)
                << col << "," << row;
}

TEST_F(DrawContextTest, OutlineStringInksItsCells)
{
    currentDrawContext()->applyFont(engine().fontFamilyName, 20, 0, 0, false);
    currentDrawContext()->drawString(2, 10, 40, QString::fromUtf8("亜亜"));
    currentDrawContext()->end(true);
    // Strokes may reach below the baseline at 40, so the areas are extended by the descent. The
    // last check compares the whole page with both cells together: no ink may fall outside them.
    const int descent = QFontMetrics(currentDrawContext()->font()).descent();
    EXPECT_GT(inkCount(QRect(10, 20, 20, 20 + descent)), 20);
    EXPECT_GT(inkCount(QRect(30, 20, 20, 20 + descent)), 20);
    EXPECT_EQ(inkCount(page.rect()), inkCount(QRect(10, 20, 40, 20 + descent)));
}

TEST_F(DrawContextTest, XorFillTwiceRestoresThePage)
{
    fillPattern();
    const QImage before = page.copy();
    currentDrawContext()->xorFillRect(5, 6, 30, 20, 0x00FF00);
    currentDrawContext()->end(true);
    // At (5, 6) the pattern is 0x0A0C40, which turns into 0x0AF340. Column 35 is the first one
    // right of the fill, since 5 + 30 = 35.
    EXPECT_EQ(pixel(5, 6), (patternAt(5, 6) ^ 0x00FF00));
    EXPECT_EQ(pixel(35, 6), patternAt(35, 6));
    currentDrawContext()->xorFillRect(5, 6, 30, 20, 0x00FF00);
    currentDrawContext()->end(true);
    EXPECT_EQ(page, before);
}

TEST_F(DrawContextTest, CopyFillsTheUncoveredStrip)
{
    struct Case {
        int dx, dy;
        QRect strip; // filled with the colour; empty for none
    };
    const int x = 30, y = 30, w = 40, h = 30;
    // The strip is the part of the source rectangle that the moved copy no longer covers. With dx
    // = 10 the source columns 30 to 69 land on 40 to 79, leaving 30 to 39 to be filled.
    const Case cases[] = {
        { 10, 0, QRect(x, y, 10, h) },
        { -10, 0, QRect(x + w - 10, y, 10, h) },
        { 0, 10, QRect(x, y, w, 10) },
        { 0, -10, QRect(x, y + h - 10, w, 10) },
        { 0, 0, QRect() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dx " << c.dx << " dy " << c.dy);
        fillPattern();
        currentDrawContext()->bitBlt(x, y, w, h, c.dx, c.dy, 0xFF0000, true);
        for (int py = 0; py < kPageHeight; ++py) {
            for (int px = 0; px < kPageWidth; ++px) {
                QRgb want = patternAt(px, py);
                // Source and target overlap, so this also catches a copy that reads pixels it has
                // already overwritten: with dx = 10, (45, 30) must show the pattern of (35, 30).
                // Outside target and strip the page must be untouched.
                if (QRect(x + c.dx, y + c.dy, w, h).contains(px, py))
                    want = patternAt(px - c.dx, py - c.dy);
                if (c.strip.contains(px, py))
                    want = 0xFF0000;
                ASSERT_EQ(pixel(px, py), want) << px << "," << py;
            }
        }
    }
}

TEST_F(DrawContextTest, ImageWithAlphaIsComposedOverTheBackground)
{
    page.fill(QColor(0xFF, 0, 0));
    engine().currentBackgroundColour = 0x0000FF;
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(0, 0, qRgba(0, 0xFF, 0, 0xFF));
    image.setPixel(1, 0, qRgba(0xFF, 0xFF, 0xFF, 0x80));
    currentDrawContext()->drawImage(10, 10, image);
    currentDrawContext()->end(true);
    EXPECT_EQ(pixel(10, 10), 0x00FF00u);
    EXPECT_EQ(pixel(12, 10), 0x0000FFu); // transparent: the background, not the page under it
    // White at alpha 0x80 over the blue background gives red near 0x80 and full blue; over the red
    // page it would be the reverse. The tolerance of 2 allows for rounding.
    const QRgb half = pixel(11, 10);
    EXPECT_NEAR(qRed(half), 0x80, 2);
    EXPECT_NEAR(qBlue(half), 0xFF, 2);
    // The first column right of the four-pixel image keeps the page's red.
    EXPECT_EQ(pixel(14, 10), 0xFF0000u);

    // A one-bit image is drawn through its own colour table, not in the engine's text and
    // background colours.
    QImage mono(8, 1, QImage::Format_Mono);
    mono.setColor(0, qRgb(0x12, 0x34, 0x56));
    mono.setColor(1, qRgb(0xAB, 0xCD, 0xEF));
    mono.fill(1);
    currentDrawContext()->drawImage(10, 20, mono);
    currentDrawContext()->end(true);
    EXPECT_EQ(pixel(10, 20), 0xABCDEFu);
}

TEST_F(DrawContextTest, OffscreenModeDivertsDrawingUntilFlushed)
{
    // When asked to switch off, the call returns whether the mode was on; when asked to switch on,
    // whether it is now on.
    EXPECT_FALSE(currentDrawContext()->setOffscreen(false));
    EXPECT_FALSE(currentDrawContext()->isOffscreen());

    ::setenv("PLATFORM_MEMAVAILABLE_KB", "4194304", 1);
    ASSERT_TRUE(currentDrawContext()->setOffscreen(true));
    EXPECT_TRUE(currentDrawContext()->isOffscreen());
    currentDrawContext()->fillRect(0, 0, 10, 10, 0x00FF00);
    currentDrawContext()->end(true); // keeps the off-screen painter
    EXPECT_EQ(pixel(0, 0), kPaper);
    currentDrawContext()->flushOffscreen();
    EXPECT_EQ(pixel(0, 0), 0x00FF00u);
    // Still true after the flush: flushing copies the drawing to the page but does not leave the
    // mode.
    EXPECT_TRUE(currentDrawContext()->setOffscreen(false));
    EXPECT_FALSE(currentDrawContext()->setOffscreen(false));
}

TEST_F(DrawContextTest, OffscreenRefusedForLackOfMemoryFallsBackToDirectDrawing)
{
    ::setenv("PLATFORM_MEMAVAILABLE_KB", "1", 1);
    // Drops any surface kept from earlier, so that the request has to obtain a new one under the
    // tiny memory figure.
    currentDrawContext()->releaseOffscreen();
    EXPECT_FALSE(currentDrawContext()->setOffscreen(true));
    EXPECT_FALSE(currentDrawContext()->isOffscreen());
    // Stands in for the page drawing and marks the corner of the region it is given, so ink at (0,
    // 0) shows that the redraw ran, began at the page's corner and reached the page without a
    // flush.
    setPageRedrawHook(
        [](const QRect& region) { currentDrawContext()->fillRect(region.x(), region.y(), 5, 5, 0x123456); });
    currentDrawContext()->redrawPageOffscreen();
    currentDrawContext()->end(true);
    EXPECT_EQ(pixel(0, 0), 0x123456u);
}

TEST_F(DrawContextTest, NoDeviceDrawsNothingAndDoesNotCrash)
{
    currentDrawContext()->setDevice(nullptr);
    currentDrawContext()->fillRect(0, 0, 10, 10, 0);
    currentDrawContext()->drawString(0, 10, 10, QStringLiteral("x"));
    currentDrawContext()->bitBlt(0, 0, 10, 10, 5, 0, 0, true);
    currentDrawContext()->eraseAll();
    EXPECT_EQ(currentDrawContext()->painter(), nullptr);
    // The page image still exists and is only detached from the context, so it can show that none
    // of the calls reached it.
    EXPECT_EQ(inkCount(page.rect()), 0);
}

} // namespace
