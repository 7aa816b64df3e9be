// Finding the object and the action a char_id value names.
#include "reader/structured/links/CharIdLookup.h"

#include "reader/structured/masks/AreaPolygon.h"

#include <cstring>

namespace {

// Resolves a char_id value to an action by comparing its blank-padded key with the second ids of
// the link areas of an entry's objects. Objects are tried in order and the first with a matching
// area settles the result, even if it yields no action. This helper returns that area, or null so
// that the search goes on to the next object.
const LinkAreaNode* matchingArea(const PageObject& object, const DocId& id, int x, int y)
{
    for (const NodePtr& node : object.areas) {
        if (!node || node->kind != NodeKind::LinkArea)
            continue;
        const auto* area = static_cast<const LinkAreaNode*>(node.get());
        if (area->secondId == id && areaContainsPoint(area->points, x, y, nullptr))
            return area;
    }
    return nullptr;
}

} // namespace

DocId charIdKey(const char* value)
{
    DocId id = blankId();
    if (!value)
        return id;
    const std::size_t length = strnlen(value, kIdLength);
    std::memcpy(id.data(), value, length);
    return id;
}

CharIdTarget lookUpCharId(const BookEntry* entry, const DocId& id, int actionIndex, int x, int y)
{
    CharIdTarget target;
    // A blank id is refused, as it would otherwise match areas whose second id is blank.
    if (!entry || isBlankId(id) || actionIndex < 0)
        return target;
    for (const PageObject& object : entry->objects) {
        const LinkAreaNode* area = matchingArea(object, id, x, y);
        if (!area)
            continue;
        // Set before the index check, so an index past the end still reports the count; that check
        // also keeps front() below off an empty list.
        target.actionCount = static_cast<int>(object.actions.size());
        if (static_cast<std::size_t>(actionIndex) >= object.actions.size())
            return target;
        const CompiledNode* indexed = object.actions[static_cast<std::size_t>(actionIndex)].get();
        if (indexed && indexed->kind == NodeKind::Mask) {
            target.action = indexed;
            target.maskAtIndex = true;
            target.anchorId = static_cast<const MaskNode*>(indexed)->secondId;
            return target;
        }
        // Reached when the indexed action is no mask: for mask, jump, index 1 gives the mask at 0
        // with maskAtIndex left false.
        const CompiledNode* first = object.actions.front().get();
        if (!first)
            return target;
        target.action = first;
        if (first->kind == NodeKind::Jump) {
            const auto* jump = static_cast<const JumpNode*>(first);
            if (jump->targetText) {
                target.webAddress = jump->targetText;
            } else {
                target.entryId = jump->targetEntryId;
                target.anchorId = jump->anchorId;
            }
        } else if (first->kind != NodeKind::Object) {
            // An area that names its own target links there whatever its action does.
            target.entryId = area->targetId;
            target.anchorId = area->anchorId;
        }
        return target;
    }
    return target;
}
