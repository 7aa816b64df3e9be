// The engine's port layer: page drawing through the drawing context, memory, cell sizes and the
// viewer frame's paint entry.
#include "reader/engine/draw/PortLayer.h"

#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/state/EngineState.h"

#include "platform/Memory.h"
#include "reader/engine/state/ReaderEngine.h"

#include <QPainter>
#include <QRect>

#include <algorithm>

namespace {

// Converts pairs of inclusive corners into the origin, width and height that the current drawing
// context takes, and answers small questions about layout, cells and characters. Rectangle fills
// meet in paintPageRect: fillPageRect enters it directly, paintRectInLayout after turning the
// corners. enginePaint lets the installed hook redraw the page image before copying that image to
// the frame. The hook is the one piece of state held here; the layout mode is read from the
// settings at each question.
PageRedrawHook installedPageRedraw = nullptr;

bool inOrder(PagePoint p1, PagePoint p2)
{
    return p1.x <= p2.x && p1.y <= p2.y;
}

PagePoint point(int x, int y)
{
    PagePoint p;
    p.x = static_cast<std::int16_t>(x);
    p.y = static_cast<std::int16_t>(y);
    return p;
}

// Counts as mode 0 while there are no settings, so isPortraitHold then answers true.
int currentLayoutMode()
{
    return engine().theSettings ? engine().theSettings->layoutMode : 0;
}

} // namespace

void fillPageRect(PagePoint p1, PagePoint p2, std::uint32_t colour)
{
    paintPageRect(p1, p2, colour, kPaintFill);
}

void paintPageRect(PagePoint p1, PagePoint p2, std::uint32_t colour, int mode)
{
    if (!inOrder(p1, p2))
        return;
    // Both corners belong to the rectangle: x from 10 to 19 is 10 pixels wide, and equal corners
    // give a single pixel.
    const int width = p2.x - p1.x + 1;
    const int height = p2.y - p1.y + 1;
    DrawContext* context = currentDrawContext();
    if (mode == kPaintXor)
        context->xorFillRect(p1.x, p1.y, width, height, colour);
    else
        context->fillRect(p1.x, p1.y, width, height, colour);
}

void drawPageRectOutline(PagePoint p1, PagePoint p2, std::uint32_t colour)
{
    if (!inOrder(p1, p2))
        return;
    currentDrawContext()->drawRect(p1.x, p1.y, p2.x - p1.x + 1, p2.y - p1.y + 1, colour);
}

void drawPageLine(PagePoint p1, PagePoint p2, std::uint32_t colour)
{
    currentDrawContext()->drawLine(p1.x, p1.y, p2.x, p2.y, colour);
}

void blitPageImage(PagePoint p1, PagePoint p2, PagePoint shift, std::uint32_t colour)
{
    if (!inOrder(p1, p2))
        return;
    currentDrawContext()->bitBlt(
        p1.x, p1.y, p2.x - p1.x + 1, p2.y - p1.y + 1, shift.x, shift.y, colour, true);
}

void paintRectInLayout(PagePoint p1, PagePoint p2, std::uint32_t colour, int layoutMode, int paintMode)
{
    int x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
    switch (layoutMode) {
    case 0:
        y2 += 1;
        break;
    case 1:
        // With a viewWidth of 480, x 10..19 becomes 469..460, so left and right change places.
        x1 = engine().viewWidth - p1.x - 1;
        y1 = engine().viewHeight - p1.y - 1;
        x2 = engine().viewWidth - p2.x - 1;
        y2 = engine().viewHeight - p2.y - 1;
        break;
    case 2:
    case 3:
        // The reader's y becomes the screen's x, less one, and x runs up the screen: with a
        // viewHeight of 640, x 10..19 becomes y 629..620.
        x1 = p1.y - 1;
        y1 = engine().viewHeight - p1.x - 1;
        x2 = p2.y - 1;
        y2 = engine().viewHeight - p2.x - 1;
        break;
    default:
        break;
    }
    // Turning the page reverses the corners' order; put them back so the rectangle is painted.
    paintPageRect(point(std::min(x1, x2), std::min(y1, y2)), point(std::max(x1, x2), std::max(y1, y2)),
        colour, paintMode);
}

int scrollBarWidth()
{
    return 26;
}

std::int64_t availableMemoryBytes()
{
    return platform::availableMemoryKb() * 1024;
}

CellSize cellSizeForLevel(int level)
{
    // Only the low byte counts: level 12 gives 24 by 48, level 256 an empty cell.
    const int n = level & 255;
    return CellSize { n * 2, n * 4 };
}

bool isFullWidthUnit(std::uint16_t unit)
{
    return unit > 0x7E && !(unit >= 0xFF61 && unit <= 0xFF9F);
}

bool isPortraitHold()
{
    const int mode = currentLayoutMode();
    return mode == 0 || mode == 3;
}

bool isLandscapeHold()
{
    const int mode = currentLayoutMode();
    return mode == 1 || mode == 2;
}

void setPageRedrawHook(PageRedrawHook hook)
{
    installedPageRedraw = hook;
}

PageRedrawHook pageRedrawHook()
{
    return installedPageRedraw;
}

void enginePaint(QPainter* framePainter, const QRect& region)
{
    DrawContext* context = currentDrawContext();
    const bool bookLoaded = engine().theSettings && engine().theSettings->bookSize != 0;
    // An offscreen context skips the hook, but the image from device() is still copied below.
    if (bookLoaded && installedPageRedraw && !context->isOffscreen()) {
        context->begin();
        installedPageRedraw(region);
        context->end(true);
    }
    const QImage* page = context->device();
    if (framePainter && framePainter->isActive() && page && !page->isNull())
        framePainter->drawImage(region, *page, region);
}

// Expects a point inside the image. With 480 by 640 pixels, (10, 20) becomes (469, 619) in mode 1
// and (619, 10) in modes 2 and 3.
PagePoint pressPointInLayout(PagePoint point, int layoutMode, int width, int height)
{
    const int x = point.x;
    const int y = point.y;
    switch (layoutMode) {
    case 1:
        return { static_cast<std::int16_t>(width - x - 1), static_cast<std::int16_t>(height - y - 1) };
    case 2:
    case 3:
        return { static_cast<std::int16_t>(height - y - 1), static_cast<std::int16_t>(x) };
    default:
        return point;
    }
}
