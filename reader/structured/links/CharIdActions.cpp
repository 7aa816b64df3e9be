// Taps on char_id spans and objects, the link commands and what a char_id value does.
#include "reader/structured/links/CharIdActions.h"

#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/draw/PortLayer.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/xml/DocNode.h"
#include "reader/structured/book/BookPositions.h"
#include "reader/structured/book/EntryTable.h"
#include "reader/structured/book/StructuredBookState.h"
#include "reader/structured/links/PageLinks.h"
#include "reader/structured/masks/MaskObjects.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Turns a tap or a link command into an action. A tap finds a span or picture on the shown page,
// the char_id value of its element is looked up among the current entry's objects, and the first
// action decides: masks flip, a web address goes to the browser, an event object goes to the
// handler kept here, and other actions open an entry. Taps and the link command push the history
// before acting; an entry jump also pushes a return position.
EventObjectHandler eventObjectHandler = nullptr;

const char* charIdValue(const DocNode* node)
{
    return node ? findAttribute(node, "char_id", "c") : nullptr;
}

// Every mask the value names flips; the page is drawn again to show or hide the text.
void toggleMasks(const DocId& id, const CharIdTarget& first, int dx, int dy)
{
    toggleMaskObject(*static_cast<const MaskNode*>(first.action));
    for (int i = 1; i < first.actionCount; ++i) {
        const CharIdTarget next = lookUpCharId(currentBookEntry(), id, i, dx, dy);
        if (!next.action)
            break;
        // When action i is no mask, the lookup falls back to the object's first action with
        // maskAtIndex false. For mask, jump, mask, index 1 yields the first mask again; flipping
        // it here would undo the flip above.
        if (next.maskAtIndex)
            toggleMaskObject(*static_cast<const MaskNode*>(next.action));
    }
    redrawPage(0);
}

// "AB12" padded with two blanks comes out as "AB12"; for blanks alone npos + 1 wraps to 0, so the
// whole text is erased.
std::string idText(const DocId& id)
{
    std::string text(id.data(), kIdLength);
    // The records pad short ids with blanks; an anchor of blanks is none.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

} // namespace

int imageTypeOf(const DocNode* node)
{
    const char* type = node ? findAttribute(node, "type", "t") : nullptr;
    if (!type)
        return 0;
    if (std::strcmp(type, "image/png") == 0)
        return 1;
    if (std::strcmp(type, "image/jpeg") == 0)
        return 2;
    if (std::strcmp(type, "image/x-ccf") == 0)
        return 3;
    return 0;
}

void setEventObjectHandler(EventObjectHandler handler)
{
    eventObjectHandler = handler;
}

void runCharIdAction(const char* value, int dx, int dy)
{
    const DocId id = charIdKey(value);
    const CharIdTarget target = lookUpCharId(currentBookEntry(), id, 0, dx, dy);
    if (!target.action)
        return;
    if (target.action->kind == NodeKind::Mask) {
        toggleMasks(id, target, dx, dy);
        return;
    }
    if (target.webAddress) {
        frontEnd().openInBrowser(target.webAddress->c_str());
        return;
    }
    if (target.action->kind == NodeKind::Object) {
        // An animation or a sound starts in place: no jump, so nothing to come back to.
        if (eventObjectHandler)
            eventObjectHandler(*static_cast<const ObjectNode*>(target.action));
        return;
    }
    const std::string entryId = idText(target.entryId);
    const int entry = entryId.empty() ? -1 : findEntryByName(entryId.c_str());
    if (entry < 0)
        return;
    // Pushed only once the entry is known to exist, and before openEntryAt changes the place to
    // return to.
    pushReturnPosition();
    forgetPageLinks();
    openEntryAt(entry, idText(target.anchorId).c_str());
    redrawPage(0);
}

bool jumpToCharId(const DocNode* node, int dx, int dy)
{
    const char* value = charIdValue(node);
    if (!value)
        return false;
    pushPositionHistory();
    runCharIdAction(value, dx, dy);
    // true says that the node carries a value, even when that value names nothing on this entry.
    return true;
}

bool followCurrentLink()
{
    const StructuredBookState* state = bookState();
    if (!state || !state->currentLinkNode)
        return false;
    return jumpToCharId(state->currentLinkNode, -1, -1);
}

bool hitTestPageObjects(int layoutX, int layoutY, int screenX, int screenY)
{
    const PageRegions& page = shownPageRegions();
    const int pitch = page.linePitch > 0 ? page.linePitch : engine().pageMetrics.lineStep;
    for (const CharIdSpan& span : page.spans) {
        if (spanContainsPoint(span, layoutX, layoutY, pitch))
            return jumpToCharId(span.node, -1, -1);
    }
    const LinkArea* area = findLinkAreaAt(page, screenX, screenY);
    if (!area)
        return false;
    const DocNode* charId = area->node;
    while (charId && charId->type != kDocCharId)
        charId = charId->parent;
    if (!charId)
        return false;
    int dx = screenX - area->x;
    int dy = screenY - area->y;
    // The image holds the picture turned a quarter anticlockwise, so the offset is turned back to
    // upright: with area height 99, a tap at (10, 30) becomes (69, 10).
    if (isLandscapeHold()) {
        const int turnedX = area->height - dy;
        dy = dx;
        dx = turnedX;
    }
    if (area->magnified) {
        // The settings file may hold 0; a factor below 1 leaves the offsets as they are.
        const int factor = std::max(1, engine().theSettings ? int(engine().theSettings->imageEnlarge) : 1);
        // Link shapes are tested in the unenlarged picture's units: at factor 2 an offset of 150
        // becomes 75.
        dx /= factor;
        dy /= factor;
    }
    return jumpToCharId(charId, dx, dy);
}
