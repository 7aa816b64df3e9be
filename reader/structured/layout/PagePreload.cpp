// Finding and loading the next page's first picture.
#include "reader/structured/layout/PagePreload.h"

#include "reader/structured/anim/PageAnimations.h"
#include "reader/structured/image/PageImageCache.h"
#include "reader/structured/layout/StructuredPaging.h"

namespace {

// The one slot the functions below share: a probe replaces it, and a load or a clear empties it.
PendingPageImage pending;

} // namespace

void probeNextPage(const PagingState& p)
{
    // Emptied before the search, so that a return without a find leaves no picture from an earlier
    // probe.
    pending = PendingPageImage {};
    const std::size_t count = p.flow.items.size();
    if (p.page.next >= count)
        return;
    const PageLayout next = layoutPage(p.flow, p.page.next, p.geometry.rules, p.geometry.frame);
    for (const LineSpan& line : next.lines) {
        for (std::size_t i = line.begin; i < line.end && i < count; ++i) {
            const FlowItem& item = p.flow.items[i];
            // An object passed over here or below does not end the search; a later one on the page
            // can still be taken.
            if (item.kind != FlowKind::Object || !item.node || isFlipAnimation(item.node))
                continue;
            const int type = imageTypeOf(findAttribute(item.node, "type", "t"));
            const char* src = findAttribute(item.node, "src", "s");
            if (type == kImageNone || !src || !*src)
                continue;
            pending.type = type;
            pending.name = src;
            return;
        }
    }
}

// Refers to the slot itself, so what the caller sees changes with the next probe, load or clear.
const PendingPageImage& pendingPageImage()
{
    return pending;
}

bool loadPendingPageImage()
{
    if (pending.name.empty())
        return false;
    // Copied out and emptied before decoding, so a picture that fails is not tried again until
    // another probe finds it.
    const PendingPageImage picture = pending;
    pending = PendingPageImage {};
    // Loaded as the page's drawing asks for it, so that the drawing finds this very entry.
    const PageImageCacheEntry* entry = pageImageCache().load(
        picture.type, picture.name.c_str(), -1, -1, false, true, false, currentImageContext());
    return entry && entry->image;
}

void clearPendingPageImage()
{
    pending = PendingPageImage {};
}
