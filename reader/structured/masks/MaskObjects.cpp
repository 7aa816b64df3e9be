// Mask objects: their variables and the page's mask state.
#include "reader/structured/masks/MaskObjects.h"

#include "reader/structured/book/EntryTable.h"
#include "reader/structured/book/StructuredBookState.h"

namespace {

std::uint32_t packedColour(const std::array<std::uint8_t, 3>& rgb)
{
    // The bytes 0x12, 0x34, 0x56 give 0x123456; the top byte stays 0.
    return (std::uint32_t(rgb[0]) << 16) | (std::uint32_t(rgb[1]) << 8) | rgb[2];
}

// Declared ahead because the two finders call each other to descend into nested blocks.
const MaskNode* findInList(const NodeList& list, const DocId& id);

const MaskNode* findInNode(const CompiledNode* node, const DocId& id)
{
    if (!node)
        return nullptr;
    if (node->kind == NodeKind::Mask) {
        const auto* mask = static_cast<const MaskNode*>(node);
        return mask->secondId == id ? mask : nullptr;
    }
    if (node->kind != NodeKind::ConditionalBlock)
        return nullptr;
    // Follows the chain of alternatives and looks into both lists of each block without evaluating
    // any condition, so a mask in a branch that does not apply now is found too.
    for (auto* block = static_cast<const ConditionalBlockNode*>(node); block; block = block->next.get()) {
        if (const MaskNode* found = findInList(block->thenList, id))
            return found;
        if (block->otherwise)
            if (const MaskNode* found = findInList(*block->otherwise, id))
                return found;
    }
    return nullptr;
}

const MaskNode* findInList(const NodeList& list, const DocId& id)
{
    for (const NodePtr& node : list)
        if (const MaskNode* found = findInNode(node.get(), id))
            return found;
    return nullptr;
}

} // namespace

VariableList* pageObjectData(bool global, int entryIndex)
{
    if (global) {
        DocumentRoot* root = documentRoot();
        return root ? &root->globals : nullptr;
    }
    // The global case has returned by now, so entryIndex matters only for an entry's own
    // variables.
    EntryRecord* record = entryRecordAt(entryIndex);
    return record ? &record->objectStates : nullptr;
}

bool toggleVariable(bool global, const MaskNode& mask, bool toggle)
{
    VariableList* list = pageObjectData(global, currentEntryIndex());
    if (!list)
        return false;
    for (VariableRecord& variable : *list) {
        if (variable.name != mask.variableName)
            continue;
        // The first variable with the mask's name decides; a later one of the same name is never
        // reached.
        if (!toggle)
            return variable.currentValue != 0;
        // Any non-zero value counts as set: 5 becomes 0, and the next flip makes it 1.
        if (mask.toggle == 1)
            variable.currentValue = variable.currentValue == 0 ? 1 : 0;
        return false;
    }
    return false;
}

void toggleMaskObject(const MaskNode& mask)
{
    toggleVariable(mask.scope == 1, mask, true);
}

std::optional<std::uint32_t> maskCellColour(const MaskNode& mask, std::uint32_t pageTextColour)
{
    // A variable that is missing reads as zero, so the text shows.
    if (!toggleVariable(mask.scope == 1, mask, false))
        return std::nullopt;
    return mask.hasColour == 1 ? packedColour(mask.colour) : pageTextColour;
}

const MaskNode* findMaskObjectById(const DocId& id)
{
    const BookEntry* entry = currentBookEntry();
    if (!entry)
        return nullptr;
    // The entry's own actions come before those of its objects, which settles which mask wins when
    // an id occurs twice.
    if (const MaskNode* found = findInList(entry->actions, id))
        return found;
    for (const PageObject& object : entry->objects)
        if (const MaskNode* found = findInList(object.actions, id))
            return found;
    return nullptr;
}
