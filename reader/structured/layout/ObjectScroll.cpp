// Scrolling through a picture larger than the page.
#include "reader/structured/layout/ObjectScroll.h"

#include "reader/structured/layout/StructuredPaging.h"

#include <algorithm>

namespace {

int viewAcross(const PagingGeometry& g)
{
    return std::max(1, g.frame.vertical ? g.viewWidth : g.viewHeight);
}

// The size across of the page's picture when it passes the view, else 0.
int tallExtent(const PagingState& state)
{
    const PageLayout& page = state.page;
    if (page.lines.size() != 1 || page.lines[0].mark != FlowKind::Object || page.lines[0].floatOnly)
        return 0;
    const PagingGeometry& g = state.geometry;
    const int across = page.extents[0] - page.lines[0].before - g.frame.lineGap;
    return across > viewAcross(g) ? across : 0;
}

} // namespace

int tallObjectScroll(const PagingState& state)
{
    const int extent = tallExtent(state);
    if (state.scrolledEntry != state.entry || state.scrolledStart != state.pageStart || extent == 0)
        return 0;
    // Kept within the picture when the view has grown since it was scrolled.
    return std::clamp(state.objectScroll, 0, extent - viewAcross(state.geometry));
}

bool scrollTallObject(PagingState& state, int direction)
{
    const int extent = tallExtent(state);
    if (extent == 0)
        return false;
    const int step = viewAcross(state.geometry);
    const int scroll = tallObjectScroll(state);
    const int last = extent - step;
    const int next = direction > 0 ? std::min(scroll + step, last) : std::max(scroll - step, 0);
    if (next == scroll)
        return false;
    state.objectScroll = next;
    state.scrolledEntry = state.entry;
    state.scrolledStart = state.pageStart;
    return true;
}

void forgetObjectScroll(PagingState& state)
{
    state.objectScroll = 0;
    state.scrolledEntry = -1;
}
