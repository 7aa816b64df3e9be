// The port layer: page rectangles, outlines, lines and copies with inclusive corners, the layout
// mode mapping in both holdings, memory in 64 bits, and the paint entry's page-drawing hook.
#include "reader/engine/draw/PortLayer.h"

#include "DrawingFixture.h"
#include "reader/engine/state/ReaderEngine.h"

#include <QPainter>

#include <cstdlib>

using namespace drawing_test;

namespace {

// Draws on a small page through the port layer and compares the resulting pixels with rectangles
// worked out by hand. Corners are 16-bit points built by pt, and both corners belong to the shape.
// Drawing goes through one shared draw context, which has to be ended before the page is read;
// expectPainted does this itself, while tests that look at single pixels call end first. The
// remaining tests cover answers that depend on settings or the environment, and the path from a
// paint request through the redraw hook to a frame.
PagePoint pt(int x, int y)
{
    PagePoint p;
    p.x = static_cast<std::int16_t>(x);
    p.y = static_cast<std::int16_t>(y);
    return p;
}

class PortLayerTest : public DrawingTest {
protected:
    void TearDown() override
    {
        // The hook and the variable outlive a test, so they are removed here lest the next one
        // inherit them.
        setPageRedrawHook(nullptr);
        ::unsetenv("PLATFORM_MEMAVAILABLE_KB");
        DrawingTest::TearDown();
    }
    // The set of painted pixels equals `expected`.
    void expectPainted(const QRect& expected, QRgb colour)
    {
        currentDrawContext()->end(true);
        int wrong = 0;
        for (int y = 0; y < kPageHeight; ++y)
            for (int x = 0; x < kPageWidth; ++x)
                if ((pixel(x, y) == colour) != expected.contains(x, y))
                    ++wrong;
        EXPECT_EQ(wrong, 0) << "expected " << expected.x() << "," << expected.y() << " " << expected.width()
                            << "x" << expected.height();
    }
};

// Inclusive corners make the width 19 - 10 + 1 = 10 and the height 24 - 20 + 1 = 5. Equal corners
// still paint one pixel, but one reversed axis is enough to paint nothing.
TEST_F(PortLayerTest, RectanglesUseInclusiveCornersAndSkipReversedOnes)
{
    struct Case {
        PagePoint p1, p2;
        QRect painted;
        const char* name;
    };
    const Case cases[] = {
        { pt(10, 20), pt(19, 24), QRect(10, 20, 10, 5), "ordered" },
        { pt(7, 7), pt(7, 7), QRect(7, 7, 1, 1), "one pixel" },
        { pt(19, 20), pt(10, 24), QRect(), "x reversed" },
        { pt(10, 24), pt(19, 20), QRect(), "y reversed" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.fill(Qt::white);
        fillPageRect(c.p1, c.p2, 0x0000FF);
        expectPainted(c.painted, 0x0000FF);
    }
}

TEST_F(PortLayerTest, XorModeInvertsAndOtherModesFill)
{
    paintPageRect(pt(0, 0), pt(9, 9), 0xFFFFFF, kPaintXor);
    expectPainted(QRect(0, 0, 10, 10), 0x000000);
    // The page is deliberately not cleared: inverting the 5 x 5 corner a second time restores
    // white there, while (5, 5) keeps the black of the first pass.
    paintPageRect(pt(0, 0), pt(4, 4), 0xFFFFFF, kPaintXor);
    currentDrawContext()->end(true);
    EXPECT_EQ(pixel(0, 0), kPaper);
    EXPECT_EQ(pixel(5, 5), kInk);
    page.fill(Qt::white);
    paintPageRect(pt(0, 0), pt(9, 9), 0x00FF00, 1);
    expectPainted(QRect(0, 0, 10, 10), 0x00FF00);
}

TEST_F(PortLayerTest, OutlineAndLineCoverExactlyTheirPixels)
{
    drawPageRectOutline(pt(10, 10), pt(19, 15), 0xFF0000);
    currentDrawContext()->end(true);
    for (int y = 8; y < 18; ++y) {
        for (int x = 8; x < 22; ++x) {
            // The outline's box is 10 x 6 pixels. The scanned window extends two pixels beyond it
            // on each side, so a line that is too thick or misplaced is caught.
            const bool edge
                = QRect(10, 10, 10, 6).contains(x, y) && (x == 10 || x == 19 || y == 10 || y == 15);
            ASSERT_EQ(pixel(x, y) == 0xFF0000u, edge) << x << "," << y;
        }
    }
    page.fill(Qt::white);
    drawPageLine(pt(30, 40), pt(39, 40), 0x00FF00);
    expectPainted(QRect(30, 40, 10, 1), 0x00FF00);
}

TEST_F(PortLayerTest, BlitLeftFillsTheStripAtTheRightEdge)
{
    page.fill(Qt::white);
    // The temporary painter ends with this statement, so the page is free again before the blit.
    QPainter(&page).fillRect(60, 10, 20, 20, Qt::black);
    // Each target pixel comes from 10 columns further right: 50 to 69 receive the black square and
    // 70 to 79 white paper. Columns 80 to 89 have no source inside the rectangle and take the fill
    // colour.
    blitPageImage(pt(50, 10), pt(89, 29), pt(-10, 0), 0x00FF00);
    currentDrawContext()->end(true);
    EXPECT_EQ(pixel(50, 15), kInk); // the black square moved 10 left
    EXPECT_EQ(pixel(69, 15), kInk);
    EXPECT_EQ(pixel(70, 15), kPaper);
    EXPECT_EQ(pixel(79, 15), kPaper);
    for (int x = 80; x <= 89; ++x)
        EXPECT_EQ(pixel(x, 20), 0x00FF00u) << x;
    EXPECT_EQ(pixel(90, 20), kPaper);
}

// On this page mode 1 gives columns 90 to 109 and rows 71 to 75. Modes 2 and 3 both give columns
// 19 to 23 and rows 66 to 85, so the 20 x 5 rectangle becomes 5 x 20.
TEST_F(PortLayerTest, LayoutModesMapRectanglesToTheScreen)
{
    // The reader's frame rectangle (10,20)-(29,24) on a 120 x 96 page.
    struct Case {
        int layoutMode;
        QRect painted;
    };
    const Case cases[] = {
        { 0, QRect(QPoint(10, 20), QPoint(29, 25)) }, // bottom edge one pixel lower
        { 1,
            QRect(QPoint(120 - 29 - 1, 96 - 24 - 1),
                QPoint(120 - 10 - 1, 96 - 20 - 1)) }, // mirrored through the centre
        { 2, QRect(QPoint(20 - 1, 96 - 29 - 1), QPoint(24 - 1, 96 - 10 - 1)) }, // axes exchanged
        { 3, QRect(QPoint(20 - 1, 96 - 29 - 1), QPoint(24 - 1, 96 - 10 - 1)) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layoutMode);
        page.fill(Qt::white);
        paintRectInLayout(pt(10, 20), pt(29, 24), 0x0000FF, c.layoutMode);
        expectPainted(c.painted, 0x0000FF);
    }
}

// Exactly one of the two answers holds for each mode. Modes 2 and 3 map rectangles alike but count
// as different holdings.
TEST_F(PortLayerTest, HoldingsFollowTheLayoutMode)
{
    static const struct {
        int layoutMode;
        bool portrait;
        bool landscape;
    } cases[] = { { 0, true, false }, { 1, false, true }, { 2, false, true }, { 3, true, false } };
    for (const auto& c : cases) {
        engine().theSettings->layoutMode = c.layoutMode;
        EXPECT_EQ(isPortraitHold(), c.portrait) << c.layoutMode;
        EXPECT_EQ(isLandscapeHold(), c.landscape) << c.layoutMode;
    }
}

TEST_F(PortLayerTest, SmallServices)
{
    ::setenv("PLATFORM_MEMAVAILABLE_KB", "4194304", 1);
    // 4194304 KB is 2^32 bytes, which would wrap to 0 in 32 bits.
    EXPECT_EQ(availableMemoryBytes(), std::int64_t { 4 } << 30);
    EXPECT_GT(availableMemoryBytes(), 0);
    EXPECT_EQ(scrollBarWidth(), 26);
    const CellSize cell = cellSizeForLevel(0x110);
    EXPECT_EQ(cell.width, 0x20);
    EXPECT_EQ(cell.height, 0x40);
    // The values sit on both sides of each boundary: 0x7E is the last half-width one before 0x7F,
    // and the range 0xFF61 to 0xFF9F is half-width between full-width neighbours.
    static const struct {
        std::uint16_t unit;
        bool full;
    } units[] = { { 0x41, false }, { 0x7E, false }, { 0x7F, true }, { 0x3042, true }, { 0xFF61, false },
        { 0xFF9F, false }, { 0xFF60, true }, { 0xFFA0, true } };
    for (const auto& u : units)
        EXPECT_EQ(isFullWidthUnit(u.unit), u.full) << std::hex << u.unit;
}

TEST_F(PortLayerTest, PaintRedrawsTheRegionThroughTheHookAndBlitsIt)
{
    // A static can be used by the hook without a capture. It is reset because it keeps its value
    // if the test runs again.
    static QRect seen;
    seen = QRect();
    setPageRedrawHook([](const QRect& region) {
        seen = region;
        currentDrawContext()->fillRect(region.x(), region.y(), region.width(), region.height(), 0xFF00FF);
    });
    QImage frame(kPageWidth, kPageHeight, QImage::Format_RGB32);
    frame.fill(Qt::black);
    const QRect region(5, 6, 20, 10);

    engine().theSettings->bookSize = 0; // no book: the hook is not called
    {
        QPainter framePainter(&frame);
        enginePaint(&framePainter, region);
    }
    EXPECT_TRUE(seen.isNull());
    // The black frame has turned to paper, so the page is copied even when no hook ran.
    EXPECT_EQ(frame.pixel(5, 6) & 0xFFFFFF, kPaper);

    engine().theSettings->bookSize = 100;
    {
        QPainter framePainter(&frame);
        enginePaint(&framePainter, region);
    }
    EXPECT_EQ(seen, region);
    EXPECT_EQ(frame.pixel(5, 6) & 0xFFFFFF, 0xFF00FFu);
    // The region ends at column 5 + 20 - 1 = 24 and row 6 + 10 - 1 = 15, which makes this its last
    // pixel.
    EXPECT_EQ(frame.pixel(24, 15) & 0xFFFFFF, 0xFF00FFu);
    EXPECT_EQ(frame.pixel(25, 15) & 0xFFFFFF, 0x000000u); // outside the region: not blitted
}

} // namespace
