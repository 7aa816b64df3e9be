// Recording char_id spans while a page is drawn.
#include "reader/structured/links/CharIdSpans.h"

#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/xml/DocNode.h"
#include "reader/structured/book/EntryTable.h"
#include "reader/structured/book/StructuredBookState.h"
#include "reader/structured/links/CharIdLookup.h"
#include "reader/structured/links/PageLinks.h"
#include "reader/structured/masks/MaskObjects.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Keeps the char_id spans of the page being drawn in the shared page links. A walk registers a
// span at its element, marks each character cell drawn inside it, then ends it; the inside, nested
// and mask flags carry the state between these calls. Span coordinates are 16-bit, so this helper
// clamps: 40000 is stored as 32767 instead of wrapping negative.
std::int16_t toI16(int value)
{
    return static_cast<std::int16_t>(std::clamp(
        value, int(std::numeric_limits<std::int16_t>::min()), int(std::numeric_limits<std::int16_t>::max())));
}

} // namespace

bool registerCharIdSpan(const DocNode* node, bool start, const CharIdWalk& walk)
{
    PageLinks& page = pageLinks();
    const char* value = node ? findAttribute(node, "char_id", "c") : nullptr;
    if (!walk.drawing || !value || page.spans.size() >= static_cast<std::size_t>(kMaxCharIdSpans))
        return false;
    const DocId id = charIdKey(value);
    const CharIdTarget target = lookUpCharId(currentBookEntry(), id, 0, -1, -1);
    if (!target.action) {
        if (const MaskNode* mask = findMaskObjectById(id))
            applyMaskObject(*mask, false);
        return false;
    }
    bool linkColour = false;
    if (!walk.penTrace) {
        // Without `start` the newest span goes on growing, and a new one is made only if the page
        // has none.
        if (start || page.spans.empty()) {
            CharIdSpan span;
            span.node = node;
            span.startX = toI16(walk.linePosition + walk.leftOffset + walk.charSize);
            page.spans.push_back(span);
        }
        linkColour = true;
    }
    const bool wasInside = page.insideCharId;
    page.insideCharId = true;
    StructuredBookState* state = bookState();
    if (state && !state->currentLinkNode && !target.webAddress)
        state->currentLinkNode = node;
    // A mask covering another id leaves this text visible: the span is then just the link that
    // flips it.
    if (target.action->kind == NodeKind::Mask && target.anchorId == id)
        applyMaskObject(*static_cast<const MaskNode*>(target.action), false);
    if (wasInside)
        page.nestedCharId = true;
    return linkColour;
}

bool endCharIdSpan(const CharIdWalk& walk)
{
    if (!walk.drawing)
        return false;
    PageLinks& page = pageLinks();
    page.maskActive = false;
    // Read before the flags are cleared. With one span inside another, the inner end only drops
    // the nested flag; the outer end then restores the colour.
    const bool restoreColour = !walk.penTrace && !page.nestedCharId;
    if (!page.nestedCharId)
        page.insideCharId = false;
    page.nestedCharId = false;
    return restoreColour;
}

bool markCharIdCell(int acrossInner, int alongStart, int alongEnd, bool measuring)
{
    if (measuring)
        return false;
    PageLinks& page = pageLinks();
    if (!page.spans.empty()) {
        CharIdSpan& span = page.spans.back();
        // The start is set once while the end follows each cell: cells 10 to 33 and 34 to 57 leave
        // 10 and 57.
        if (span.startY == -1)
            span.startY = toI16(alongStart);
        span.endX = toI16(acrossInner);
        span.endY = toI16(alongEnd);
    }
    // Tested after the span has grown, so masked text can still be tapped though it gets no link
    // line.
    if (page.maskActive)
        return false;
    return !(engine().theSettings && engine().theSettings->linkUnderlineOff != 0);
}
