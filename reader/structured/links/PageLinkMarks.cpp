// Spans, rectangles, link lines and masked cells while a structured page is drawn.
#include "reader/structured/links/PageLinkMarks.h"

#include "reader/engine/commands/UiBridge.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/structured/anim/PageAnimations.h"
#include "reader/structured/book/StructuredBookState.h"
#include "reader/structured/layout/PageDrawing.h"
#include "reader/structured/layout/StructuredPaging.h"
#include "reader/structured/links/CharIdActions.h"
#include "reader/structured/links/CharIdSpans.h"
#include "reader/structured/links/PageLinks.h"
#include "reader/structured/telop/OverlaySlots.h"
#include "reader/structured/telop/StructuredTelopPainter.h"
#include "reader/structured/trace/PenTrace.h"

#include <algorithm>
#include <limits>

namespace {

struct Rect {
    int x0, y0, x1, y1; // inclusive corners
};

// The page image's rectangle of an upright one: turned a quarter anticlockwise in the landscape
// holdings, as the page drawing puts it there.
Rect toImage(const PagingGeometry& g, int x, int y, int w, int h)
{
    if (!g.landscape)
        return { x, y, x + w - 1, y + h - 1 };
    const int top = engine().viewHeight - x - w;
    return { y, top, y + h - 1, top + w - 1 };
}

// The rectangle in the frame a press is given in: both corners through the engine's own
// conversion, then ordered.
Rect toPressFrame(const Rect& image, int layoutMode)
{
    PagePoint a;
    a.x = static_cast<std::int16_t>(image.x0);
    a.y = static_cast<std::int16_t>(image.y0);
    PagePoint b;
    b.x = static_cast<std::int16_t>(image.x1);
    b.y = static_cast<std::int16_t>(image.y1);
    touchToLayout(a, layoutMode);
    touchToLayout(b, layoutMode);
    return { std::min<int>(a.x, b.x), std::min<int>(a.y, b.y), std::max<int>(a.x, b.x),
        std::max<int>(a.y, b.y) };
}

std::uint16_t toU16(int value)
{
    return static_cast<std::uint16_t>(std::clamp(value, 0, int(std::numeric_limits<std::uint16_t>::max())));
}

std::int16_t toI16(int value)
{
    return static_cast<std::int16_t>(std::clamp(
        value, int(std::numeric_limits<std::int16_t>::min()), int(std::numeric_limits<std::int16_t>::max())));
}

} // namespace

PageLinkMarks::PageLinkMarks(const PagingGeometry& geometry, PageCanvas& canvas)
    : geometry_(geometry)
    , canvas_(canvas)
    , vertical_(geometry.layoutMode == 0 || geometry.layoutMode == 2)
{
    clearPageLinks(
        engine().theSettings ? static_cast<std::uint32_t>(engine().theSettings->textColour) & 0xFFFFFFu : 0);
    if (StructuredBookState* state = bookState()) {
        state->currentLinkNode = nullptr;
        state->currentObjectNode = nullptr;
    }
    if (!telopPainter())
        setTelopPainter(&structuredTelopPainter());
    overlayMarkAllStale();
    beginPageAnimations();
    beginTracePage();
}

PageLinkMarks::~PageLinkMarks()
{
    endSpan();
    overlayPurgeStale();
    endPageAnimations();
}

void PageLinkMarks::telop(const LineSpan& line, int across, int extent)
{
    TelopPlace place;
    place.linePosition = across;
    place.charSize = extent;
    place.lineStart = line.indent;
    place.pageLength = line.indent + line.room;
    overlayRegister(line.telop, place);
}

void PageLinkMarks::setLinePitch(int pitch)
{
    pageLinks().linePitch = pitch;
}

void PageLinkMarks::endSpan()
{
    if (!open_)
        return;
    CharIdWalk walk;
    walk.drawing = true;
    endCharIdSpan(walk);
    open_ = nullptr;
    linkColour_ = false;
}

bool PageLinkMarks::glyph(const FlowItem& item, int x, int y, int w, int h, std::uint32_t* colour)
{
    const DocNode* charId = item.style.charId;
    const Rect image = toImage(geometry_, x, y, w, h);
    const Rect cell = toPressFrame(image, geometry_.layoutMode);
    recordTraceCell({ cell.x0, cell.y0, cell.x1, cell.y1, image.x0, image.y0, image.x1 - image.x0 + 1,
        image.y1 - image.y0 + 1, item.unit, false });
    if (charId != open_) {
        endSpan();
        if (charId) {
            CharIdWalk walk;
            walk.drawing = true;
            // The span starts at the outer edge of its first line.
            walk.linePosition = cell.x1;
            open_ = charId;
            linkColour_ = registerCharIdSpan(charId, true, walk);
        }
    }
    if (!open_)
        return true;
    const PageLinks& page = pageLinks();
    // A span past the page's limit, or one whose value names no object, is not recorded: it must
    // not stretch the span recorded before it. A mask found by the value alone still hides it.
    const bool linkLine = page.insideCharId && markCharIdCell(cell.x0, cell.y0, cell.y1, false);
    if (page.maskActive) {
        canvas_.box(x, y, w, h, page.maskColour);
        return false;
    }
    if (!page.insideCharId)
        return true;
    if (linkColour_ && engine().theSettings)
        *colour = textColourTable[std::min<int>(engine().theSettings->linkColour, kTextColourCount - 1)];
    if (linkLine) {
        // Under the character in horizontal writing, beside it (away from the ruby) in vertical.
        if (vertical_)
            canvas_.box(x, y, 1, h, *colour);
        else
            canvas_.box(x, y + h - 1, w, 1, *colour);
    }
    return true;
}

void PageLinkMarks::object(const DocNode* node, int x, int y, int w, int h, bool magnified)
{
    // The page's first picture is what the object command (87) opens enlarged.
    StructuredBookState* state = bookState();
    if (state && !state->currentObjectNode && imageTypeOf(node) != 0)
        state->currentObjectNode = node;
    const Rect image = toImage(geometry_, x, y, w, h);
    LinkArea area;
    area.node = node;
    area.x = toI16(image.x0);
    area.y = toI16(image.y0);
    area.width = toU16(image.x1 - image.x0);
    area.height = toU16(image.y1 - image.y0);
    area.magnified = magnified;
    addLinkArea(area);
}
