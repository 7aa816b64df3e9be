/*
 * Evaluates the condition nodes of a loaded book, finds its entries and anchors, and drops parsed
 * state again. A group calls evaluate on its children down to the comparisons, which read a
 * variable's current value through a pointer into a variable list. The return value tells whether
 * a node could be evaluated; the truth value goes out through the result pointer.
 */
#include "reader/structured/document/DocumentModel.h"

#include <cstring>

DocId blankId()
{
    DocId id {};
    std::memset(id.data(), ' ', kIdLength);
    id[kIdLength] = '\0';
    return id;
}

DocId idFromBytes(const char* bytes)
{
    DocId id {};
    // Copies six bytes whatever they hold, so the source needs six readable bytes even after a
    // NUL.
    std::memcpy(id.data(), bytes, kIdLength);
    id[kIdLength] = '\0';
    return id;
}

bool isBlankId(const DocId& id)
{
    return std::memcmp(id.data(), "      ", kIdLength) == 0;
}

namespace {

// Anchors are keyed by their id up to its first NUL, at most 6 bytes.
std::string anchorKey(const char* id)
{
    // Blanks count as part of the key: "p1" followed by NULs gives "p1", but "p1" padded with four
    // blanks is a different key.
    std::size_t length = 0;
    while (length < std::size_t(kIdLength) && id[length] != '\0')
        ++length;
    return std::string(id, length);
}

} // namespace

int CompiledNode::evaluate(int* /*result*/) const
{
    return 1;
}

int ComparisonNode::evaluate(int* result) const
{
    // The result stays untouched here, so callers must check the status before using it.
    if (result == nullptr || variable == nullptr)
        return 1;
    const std::int32_t value = variable->currentValue;
    bool holds = false;
    switch (op) {
    case 0:
        holds = value == constant;
        break;
    case 1:
        holds = value != constant;
        break;
    case 2:
        holds = value < constant;
        break;
    case 3:
        holds = value <= constant;
        break;
    case 4:
        holds = value > constant;
        break;
    case 5:
        holds = value >= constant;
        break;
    default:
        return 1;
    }
    *result = holds ? 1 : 0;
    return 0;
}

int GroupNode::evaluate(int* result) const
{
    if (result == nullptr || (kind != NodeKind::AnyOf && kind != NodeKind::AllOf))
        return 1;
    // Any of: 0 until a child gives 1. All of: 1 until a child gives 0. A child that cannot be
    // evaluated counts as not holding.
    const bool anyOf = kind == NodeKind::AnyOf;
    *result = anyOf ? 0 : 1;
    // With no children the starting value stands: any of gives 0, all of gives 1.
    for (const NodePtr& child : children) {
        int childResult = 0;
        if (child == nullptr || child->evaluate(&childResult) != 0)
            childResult = 0;
        if (anyOf && childResult == 1) {
            *result = 1;
            break;
        }
        if (!anyOf && childResult != 1) {
            *result = 0;
            break;
        }
    }
    return 0;
}

void BookEntry::releasePage()
{
    // An empty name is what makes isParsed() false; variablesRead and the page's reference stay as
    // they are.
    textEntryName.reset();
    textLength = 0;
    segments.clear();
    objects.clear();
    displayValue = 0;
    areas.clear();
    actions.clear();
    anchors.clear();
}

bool BookEntry::addAnchor(const EntryAnchor& anchor)
{
    return anchors.emplace(anchorKey(anchor.id.data()), anchor).second;
}

const EntryAnchor* BookEntry::findAnchor(const char* id) const
{
    if (id == nullptr)
        return nullptr;
    const auto it = anchors.find(anchorKey(id));
    // The pointer leads into the map, so it holds only until releasePage() clears the anchors.
    return it == anchors.end() ? nullptr : &it->second;
}

BookEntry* BookVolume::entryAt(int index) const
{
    if (index < 0 || std::size_t(index) >= entries.size())
        return nullptr;
    return entries[std::size_t(index)].get();
}

int BookVolume::indexOf(const BookEntry* entry) const
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].get() == entry)
            return int(i);
    }
    return -1;
}

BookEntry* BookVolume::findById(const char* id6) const
{
    if (id6 == nullptr)
        return nullptr;
    for (const auto& entry : entries) {
        // Compares all six bytes, with no stop at a NUL as in findAnchor.
        if (std::memcmp(entry->record.identifier, id6, kIdLength) == 0)
            return entry.get();
    }
    return nullptr;
}

void DocumentRoot::reset()
{
    // Entries' nodes point into the variable lists: drop the volume before the globals.
    volume.reset();
    currentVolumeIndex = -1;
    handle = -1;
    globals.clear();
    toc.clear();
    // The index holds raw pointers into refCache, so it goes first.
    refIndex.clear();
    refCache.clear();
    bookInfoEntryName.clear();
    contentEntryName.clear();
    displayRecord.reset();
}
