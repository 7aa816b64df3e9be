// The thin layer of plain functions through which the engine draws and asks for memory, so that
// the engine itself knows nothing of Qt. Drawing goes to currentDrawContext(). Rectangles are two
// inclusive corner points; colours are 0xRRGGBB. GUI thread only.
#pragma once

#include <cstdint>

class QPainter;
class QRect;

struct PagePoint {
    std::int16_t x = 0;
    std::int16_t y = 0;
};

// A press point on a page image of `width` x `height` pixels, turned into the layout's frame for
// `layoutMode`: mode 1 turns it half round, modes 2 and 3 a quarter; mode 0 leaves it.
PagePoint pressPointInLayout(PagePoint point, int layoutMode, int width, int height);

// Rectangle modes of paintPageRect.
inline constexpr int kPaintFill = 0;
inline constexpr int kPaintXor = 3;

// Nothing unless p1 <= p2 in both coordinates; mode 3 XOR-fills (selection, marks), any other
// mode fills.
void fillPageRect(PagePoint p1, PagePoint p2, std::uint32_t colour);
void paintPageRect(PagePoint p1, PagePoint p2, std::uint32_t colour, int mode);
void drawPageRectOutline(PagePoint p1, PagePoint p2, std::uint32_t colour);
void drawPageLine(PagePoint p1, PagePoint p2, std::uint32_t colour);
// Copies the page area p1..p2 moved by `shift`, filling the uncovered strip with the colour
// (automatic scrolling).
void blitPageImage(PagePoint p1, PagePoint p2, PagePoint shift, std::uint32_t colour);
// Turns a rectangle given in the reader's frame into screen coordinates for the layout mode, then
// paints it with paintPageRect in `paintMode`: layout mode 0 keeps the coordinates (the bottom
// edge one pixel lower); 1 turns the page by 180 degrees (x -> viewWidth - x - 1,
// y -> viewHeight - y - 1); 2 and 3 exchange the axes (x -> y - 1, y -> viewHeight - x - 1). The
// turned corners are put back in order, so the rectangle is painted in every mode.
void paintRectInLayout(
    PagePoint p1, PagePoint p2, std::uint32_t colour, int layoutMode, int paintMode = kPaintFill);

int scrollBarWidth();

// Available memory in bytes, 64 bits wide: a desktop often has more than 2 GiB free.
std::int64_t availableMemoryBytes();

// Character cell of font level n: width (n & 255) * 2, height (n & 255) * 4.
struct CellSize {
    int width = 0;
    int height = 0;
};
CellSize cellSizeForLevel(int level);

// True for a 16-bit character code above 0x7E that is not half-width katakana (U+FF61..U+FF9F).
bool isFullWidthUnit(std::uint16_t unit);

// Holdings of the current layout mode: portrait 0 or 3, landscape 1 or 2.
bool isPortraitHold();
bool isLandscapeHold();

// Page drawing for an exposed region, installed by the plain-text layout: it redraws `region` of
// the page through currentDrawContext(). Null leaves the page image as it is.
using PageRedrawHook = void (*)(const QRect& region);
void setPageRedrawHook(PageRedrawHook hook);
PageRedrawHook pageRedrawHook();

// The viewer frame's paint entry: when a book is loaded, redraws `region` of the page image
// through the hook; then, when `framePainter` is given, blits that region of the page image onto
// it at the same place. A frame that turns the page for a landscape holding passes no painter
// and blits the image itself.
void enginePaint(QPainter* framePainter, const QRect& region);
