// Drawing a scrolling telop's band on the structured page.
#include "reader/structured/telop/StructuredTelopPainter.h"

#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/structured/layout/PageDrawing.h"
#include "reader/structured/layout/StructuredPaging.h"
#include "reader/structured/telop/TelopLines.h"

namespace {

// The upright corner of a cell of `size` at `along` on the band's line (as the page drawing
// places its characters).
void place(const PagingGeometry& g, const OverlayBand& band, int along, int size, int* x, int* y)
{
    // Example across the lines, with originAcross 10, acrossStart 100, acrossEnd 124 and a 16
    // pixel character: in the horizontal modes y is 10 + 100 + 24 - 16 = 118, so characters of
    // every size stand on the band's lower edge at 134. In modes 0 and 2 the lines run from right
    // to left, so x is counted back from the view's right edge and `size` plays no part.
    const int across = band.acrossStart;
    const int extent = band.acrossEnd - band.acrossStart;
    if (g.layoutMode == 0 || g.layoutMode == 2) {
        *x = g.viewWidth - g.originAcross - across - extent;
        *y = g.originAlong + along;
    } else {
        *x = g.originAlong + along;
        *y = g.originAcross + across + extent - size;
    }
}

} // namespace

StructuredTelopPainter& structuredTelopPainter()
{
    // Built on the first call and kept until the program ends, so the plain pointer that
    // setTelopPainter stores can refer to it.
    static StructuredTelopPainter painter;
    return painter;
}

int StructuredTelopPainter::measureTelop(const DocNode* telop)
{
    const PagingState* state = pagingState();
    // Without a paging state the length is 0, which overlayRegister takes as a telop that needs no
    // scrolling.
    return state ? telopLength(state->flow, telop, state->geometry.rules.charGap) : 0;
}

int StructuredTelopPainter::drawTelopLine(const DocNode* telop, const OverlayBand& band, int lineStart)
{
    const PagingState* state = pagingState();
    // Returning the start unchanged makes overlayStep record a drawn length of 0, the same as
    // before the first step.
    if (!state)
        return lineStart;
    const PagingGeometry& g = state->geometry;
    const int extent = band.acrossEnd - band.acrossStart;
    const int length = band.alongEnd - band.alongStart;
    currentDrawContext()->begin();
    const std::unique_ptr<PageCanvas> canvas = contextCanvasFor(g);
    int x = 0;
    int y = 0;
    // Passing the whole extent as the size gives the corner of the band itself rather than of a
    // character in it.
    place(g, band, band.alongStart, extent, &x, &y);
    const bool vertical = g.layoutMode == 0 || g.layoutMode == 2;
    // The whole band is cleared on each step, which wipes the characters drawn at their previous
    // places.
    canvas->box(
        x, y, vertical ? extent : length, vertical ? length : extent, engine().currentBackgroundColour);
    int along = lineStart;
    for (const FlowItem& item : state->flow.items) {
        if (item.kind != FlowKind::Char || item.style.telop != telop)
            continue;
        // The gap counts as part of the character, as in telopLength, so it has to fit inside the
        // band too.
        const int advance = charAdvance(item.unit, item.style.charSize) + g.rules.charGap;
        // Only whole characters inside the band: nothing spills over the page's margins.
        if (along >= band.alongStart && along + advance <= band.alongEnd) {
            place(g, band, along, item.style.charSize, &x, &y);
            canvas->glyph(x, y, item.style.charSize, item.unit, item.style.colour, item.style.bold);
        }
        // Skipped characters advance the place as well, so the result is the end of the whole
        // text. overlayStep takes its length from that to know when the text has passed. With a
        // band of 0 to 400 and an advance of 16, a start at 392 draws nothing, while a start at
        // 384 draws the first character.
        along += advance;
    }
    currentDrawContext()->end(true);
    return along;
}
