// The book's answer to what a char_id element's text is on the page.
#include "reader/structured/links/CharIdRoles.h"

#include "reader/engine/xml/DocNode.h"
#include "reader/structured/book/EntryTable.h"
#include "reader/structured/links/CharIdLookup.h"
#include "reader/structured/masks/MaskObjects.h"

namespace {

void applyMask(const MaskNode& mask, std::uint32_t pageTextColour, CharIdRole* role)
{
    if (const std::optional<std::uint32_t> colour = maskCellColour(mask, pageTextColour)) {
        role->masked = true;
        role->maskColour = *colour;
    }
}

} // namespace

CharIdRole BookCharIdRoles::roleOf(const DocNode* node) const
{
    CharIdRole role;
    const char* value = node ? findAttribute(node, "char_id", "c") : nullptr;
    if (!value)
        return role;
    const DocId id = charIdKey(value);
    const CharIdTarget target = lookUpCharId(currentBookEntry(), id, 0, -1, -1);
    if (!target.action) {
        // A value that names no object is no link, but a mask found by the value alone still
        // hides its text.
        if (const MaskNode* mask = findMaskObjectById(id))
            applyMask(*mask, pageTextColour_, &role);
        return role;
    }
    role.link = true;
    role.webAddress = target.webAddress.has_value();
    if (target.action->kind == NodeKind::Mask && target.anchorId == id)
        applyMask(*static_cast<const MaskNode*>(target.action), pageTextColour_, &role);
    return role;
}
