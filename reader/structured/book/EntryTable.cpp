// The entry table: building it at open, filling its items (all of a small book, only the current
// one of a large book), switching the current entry and the page indicator's position.
#include "reader/structured/book/EntryTable.h"

#include "reader/engine/records/BookOptionsFile.h"
#include "reader/engine/records/UserDataFile.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/FreeMemory.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/xml/DocumentTree.h"
#include "reader/engine/xml/XmlReader.h"
#include "reader/structured/book/PageLayoutState.h"
#include "reader/structured/book/StructuredBookState.h"
#include "reader/structured/container/BookContainer.h"
#include "reader/structured/document/MainDocumentLoader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// One-shot switch: `initEntryTable` clears it after each attempt that gets past the argument
// checks, so a single injected failure cannot spill into the open after it.
bool failNextAllocation = false;

// Looked up afresh through the book state on each call, so no pointer to the table is kept once
// the state is dropped. The accessors below turn a null result into their own neutral value.
EntryTable* table()
{
    StructuredBookState* state = bookState();
    return state ? state->entryTable.get() : nullptr;
}

BookVolume* volume()
{
    DocumentRoot* root = documentRoot();
    return root ? root->volume.get() : nullptr;
}

// Table items and volume entries share one index: item n describes the entry the volume gives for
// n. Null when no volume is loaded.
BookEntry* entryAt(int n)
{
    BookVolume* v = volume();
    return v ? v->entryAt(n) : nullptr;
}

// Copies a 6-character id and a NUL; an id that begins with a blank becomes empty when
// `blankIsEmpty`.
void copyId(const DocId& id, char* out, bool blankIsEmpty)
{
    // A null `out` is accepted, so a caller that wants only one of two ids can pass null for the
    // other.
    if (!out)
        return;
    if (blankIsEmpty && id[0] == ' ') {
        out[0] = 0;
        return;
    }
    std::memcpy(out, id.data(), kIdLength);
    out[kIdLength] = 0;
}

// Runs after the user data was read and before the first `selectEntry`, which takes `t.current`
// from here. Without a recent-book record both the pending position and the current entry keep the
// values they had.
void takeRememberedPosition(StructuredBookState& state, EntryTable& t)
{
    const RecentBookEntry* recent = engine().theViewState ? engine().theViewState->currentBookEntry : nullptr;
    if (!recent)
        return;
    const JumpSlot& slot = recent->jumpSlots[0];
    // The slot may come from a book that had more entries, so its index is checked against this
    // table. Negative node or offset values are raised to 0, the start of the entry or node.
    if (slot.entry >= 0 && slot.entry < t.count) {
        state.pending = BookPosition { slot.entry, std::max(slot.node, 0), std::max(slot.offset, 0) };
        t.current = slot.entry;
    } else {
        // A position in an entry the book no longer has means nothing in entry 0 either.
        state.pending = BookPosition {};
        t.current = 0;
    }
    BookmarkTable& marks = state.bookmarks;
    // Bookmarks already present win; the jump slots serve only as a fallback and are never mixed
    // in with them.
    if (marks.count != 0)
        return;
    for (int n = 0; n < 4; ++n) {
        const JumpSlot& jump = recent->jumpSlots[n];
        // The first `kAutoBookmarkCount` slots are taken even when their offset is -1; for the
        // later ones -1 marks an unused slot. Skipped slots leave no gap, because the record index
        // is the running count and not `n`.
        if (n >= kAutoBookmarkCount && jump.offset == -1)
            continue;
        BookmarkRecord& record = marks.records[marks.count];
        record = BookmarkRecord {};
        record.position = jump;
        ++marks.count;
    }
}

// The caller has checked that `textEntryName` is set. The size is asked with the whole name,
// before the item's copy is cut to `kEntryItemNameMax`. A size of zero or less is stored as 0, so
// it cannot turn into a huge unsigned number in the sums. The id needs no explicit NUL, since the
// array is zeroed and longer than the id.
void fillItem(EntryItem& item, const BookEntry& entry, int handle)
{
    const int size = bvfEntrySize(handle, entry.textEntryName->c_str());
    item.textSize = size > 0 ? static_cast<std::uint32_t>(size) : 0;
    std::memcpy(item.id, entry.record.identifier, kIdLength);
    item.name = entry.textEntryName->substr(0, kEntryItemNameMax);
}

// A tree-building pass over the beginning of a large entry: the bytes before its first segment,
// or that segment.
void parseEntryBeginning(StructuredBookState& state, const BookEntry& entry)
{
    if (entry.segments.empty())
        return;
    const ContentSegment& first = entry.segments.front();
    xmlSetCallbacks(&state.xmlState, onTreeStartElement, onTreeEndElement, onTreeCharacters, 1);
    // With a first segment at 300, bytes 0 to 299 are parsed and need no prefix. With a first
    // segment at 0 nothing stands before it, so the segment itself is parsed, after its own prefix
    // text.
    const int ready = first.start != 0 ? beginTreeParseFull(0, first.start, nullptr)
                                       : beginTreeParseFull(first.start, first.length, first.prefix.c_str());
    if (!ready)
        return;
    xmlParse(nullptr);
    layoutAfterPass();
}

} // namespace

void injectEntryTableAllocationFailure(bool fail)
{
    failNextAllocation = fail;
}

int initEntryTable(int handle, const char* path, int count)
{
    StructuredBookState* state = bookState();
    if (!state || count < 0)
        return 0;
    // The table is built aside and handed to the state only when complete, so running out of
    // memory leaves the state's handle and former table untouched.
    std::unique_ptr<EntryTable> made;
    if (!failNextAllocation) {
        try {
            made = std::make_unique<EntryTable>();
            // One spare item beyond the count means the vector is never empty, even for a book
            // without entries.
            made->items.resize(static_cast<std::size_t>(count) + 1);
        } catch (const std::bad_alloc&) {
            made.reset();
        }
    }
    failNextAllocation = false;
    if (!made)
        return 0;
    EntryTable& t = *made;
    if (path)
        t.bookPath = path;
    t.count = count;
    // The state must own the table before the steps below, since `selectEntry` and
    // `prepareEntries` find it through `bookState()`. The reference `t` stays valid, because
    // moving the pointer does not move the table.
    state->containerHandle = handle;
    state->entryTable = std::move(made);

    if (path) {
        // Read before the remembered position is taken, because bookmarks loaded here stop the
        // jump slots from being copied.
        readUserData(path, true);
        readBookOptions(path);
    }
    takeRememberedPosition(*state, t);
    selectEntry(t.current);
    // A large book always gets here with a total of 0, since `prepareEntries` sums only small
    // ones. A small book gets here when its last entry could not be filled or its texts have no
    // size. The estimate is 85.5 % of the book size: 1,000,000 gives 855,000.
    if (t.count == 0 || t.items[static_cast<std::size_t>(t.count - 1)].name.empty() || t.totalSize == 0) {
        const std::uint32_t bookSize
            = engine().theSettings ? static_cast<std::uint32_t>(engine().theSettings->bookSize) : 0;
        t.totalSize = static_cast<std::uint32_t>(static_cast<double>(bookSize) * 0.9 * 0.95);
    }
    return 1;
}

int prepareEntries(int n)
{
    EntryTable* t = table();
    DocumentRoot* root = documentRoot();
    StructuredBookState* state = bookState();
    if (!t || !root || !state || !root->volume)
        return 0;
    ContainerEntrySource source(state->containerHandle);
    const bool large = t->isLarge();
    // A small book's total is summed anew on each call, counting items filled earlier as well, so
    // repeated calls do not add up. A large book's total is left alone, which preserves the
    // estimate made at open.
    if (!large)
        t->totalSize = 0;
    const int first = large ? n : 0;
    const int last = large ? n : t->count - 1;
    int result = 1;
    for (int i = first; i <= last; ++i) {
        if (i < 0 || i >= t->count)
            continue;
        EntryItem& item = t->items[static_cast<std::size_t>(i)];
        // An empty name is the mark for "not filled", so entries already prepared are not parsed
        // again. One that fails makes the result 0, but the loop goes on and fills the others.
        if (item.name.empty()) {
            BookEntry* entry = root->volume->entryAt(i);
            if (!entry || ensureParsed(*root, source, *entry) != kDocOk || !entry->textEntryName) {
                result = 0;
                continue;
            }
            fillItem(item, *entry, state->containerHandle);
        }
        if (!large)
            t->totalSize += item.textSize;
    }
    // Other entries are released only after entry n was prepared. Clearing the name makes a later
    // visit parse the entry again; `textSize` and `id` stay, so the size remains known and
    // `findEntryByName` still matches the id.
    if (large) {
        for (int i = 0; i < t->count; ++i) {
            EntryItem& item = t->items[static_cast<std::size_t>(i)];
            if (i == n || item.name.empty())
                continue;
            item.name.clear();
            if (BookEntry* entry = root->volume->entryAt(i))
                entry->releasePage();
        }
    }
    return result;
}

// Succeeds for an index in range even when the entry's page could not be parsed, as the result of
// `prepareEntries` is not passed on.
int selectEntry(int n)
{
    EntryTable* t = table();
    StructuredBookState* state = bookState();
    if (!t || !state || n < 0 || n >= t->count)
        return 0;
    t->current = n;
    if (DocumentRoot* root = documentRoot(); root && root->volume)
        root->volume->current = root->volume->entryAt(n);
    // Called before `prepareEntries`, which is the step that may parse pages and take memory.
    ensureFreeMemory(0, 0);
    prepareEntries(n);
    // In a large book this sum covers just the entries visited so far, as the rest still have size
    // 0; `structuredPagePosition` therefore uses equal shares there instead.
    std::uint32_t before = 0;
    for (int i = 0; i < n; ++i)
        before += t->items[static_cast<std::size_t>(i)].textSize;
    t->sizeBeforeCurrent = before;
    t->currentSize = t->items[static_cast<std::size_t>(n)].textSize;
    // Must precede the parse below: the laid-out page points into the old entry's tree, which that
    // pass replaces.
    resetPageLayoutState();
    if (t->currentSize > kPartialParseBytes) {
        if (const BookEntry* entry = entryAt(n))
            parseEntryBeginning(*state, *entry);
    }
    return 1;
}

int entryCount()
{
    const EntryTable* t = table();
    return t ? t->count : 0;
}

int currentEntryIndex()
{
    const EntryTable* t = table();
    return t ? t->current : 0;
}

bool isLastEntry()
{
    // False for a book without entries, where `current` is 0 and 0 + 1 differs from the count.
    const EntryTable* t = table();
    return t && t->current + 1 == t->count;
}

std::uint32_t entriesTotalSize()
{
    const EntryTable* t = table();
    return t ? t->totalSize : 0;
}

std::uint32_t currentEntrySize()
{
    const EntryTable* t = table();
    return t ? t->currentSize : 0;
}

// The limit is `count` and not the vector's size, so the spare last item is never handed out.
EntryItem* entryItemAt(int i)
{
    EntryTable* t = table();
    if (!t || i < 0 || i >= t->count)
        return nullptr;
    return &t->items[static_cast<std::size_t>(i)];
}

EntryItem* currentEntryItem()
{
    const EntryTable* t = table();
    return t ? entryItemAt(t->current) : nullptr;
}

const char* entryItemName(const EntryItem* item)
{
    return item && !item->name.empty() ? item->name.c_str() : nullptr;
}

BookEntry* currentBookEntry()
{
    const EntryTable* t = table();
    return t ? entryAt(t->current) : nullptr;
}

// Ids are filled in on demand from the compiled records, without parsing any page, so entries of a
// large book that were never visited are found too.
int findEntryByName(const char* id)
{
    EntryTable* t = table();
    if (!t || !id || !volume())
        return -1;
    for (int i = 0; i < t->count; ++i) {
        EntryItem& item = t->items[static_cast<std::size_t>(i)];
        if (item.id[0] == 0) {
            if (const BookEntry* entry = entryAt(i))
                std::memcpy(item.id, entry->record.identifier, kIdLength);
        }
        if (std::strcmp(item.id, id) == 0)
            return i;
    }
    return -1;
}

EntryRecord* entryRecordAt(int n)
{
    BookEntry* entry = entryAt(n);
    return entry ? &entry->record : nullptr;
}

int currentEntryType()
{
    const BookEntry* entry = currentBookEntry();
    return entry ? entry->entryType : 255;
}

EntryRecord* findObjectInCurrentVolume(const char* id6)
{
    BookVolume* v = volume();
    BookEntry* entry = v && id6 ? v->findById(id6) : nullptr;
    return entry ? &entry->record : nullptr;
}

// An unknown id gives 0, which is also the index of the first entry; a caller that must tell them
// apart has to use `findObjectInCurrentVolume`.
int objectEntryIndex(const char* id6)
{
    BookVolume* v = volume();
    const BookEntry* entry = v && id6 ? v->findById(id6) : nullptr;
    return entry ? std::max(v->indexOf(entry), 0) : 0;
}

bool tocItemTarget(int i, char* entryId, char* anchorId)
{
    const DocumentRoot* root = documentRoot();
    if (!root || i < 0 || static_cast<std::size_t>(i) >= root->toc.size())
        return false;
    const TocItem& item = root->toc[static_cast<std::size_t>(i)];
    copyId(item.targetEntryId, entryId, false);
    copyId(item.anchorId, anchorId, true);
    return true;
}

// The outputs are written only when 1 is returned.
int firstLinkTarget(int n, char* entryId, char* anchorId)
{
    const BookEntry* entry = entryAt(n);
    if (!entry)
        return 0;
    for (const PageObject& object : entry->objects) {
        const bool hasLink = std::any_of(object.areas.begin(), object.areas.end(),
            [](const NodePtr& node) { return node && node->kind == NodeKind::LinkArea; });
        // Only the front action decides. An object whose first action is missing, a mask, or
        // neither a jump nor a link area is passed over, and the search goes on with the next
        // object.
        if (!hasLink || object.actions.empty() || !object.actions.front()
            || object.actions.front()->kind == NodeKind::Mask)
            continue;
        const CompiledNode& action = *object.actions.front();
        if (action.kind == NodeKind::Jump) {
            const auto& jump = static_cast<const JumpNode&>(action);
            copyId(jump.targetEntryId, entryId, false);
            copyId(jump.anchorId, anchorId, true);
            return 1;
        }
        if (action.kind == NodeKind::LinkArea) {
            const auto& link = static_cast<const LinkAreaNode&>(action);
            copyId(link.targetId, entryId, false);
            copyId(link.anchorId, anchorId, true);
            return 1;
        }
    }
    return 0;
}

// When the index is out of range the three outputs keep their former values. The returned text
// belongs to the segment, so it is usable only as long as the entry keeps its segments.
const char* segmentAt(int i, std::uint32_t* start, std::uint32_t* length, std::uint8_t* flag)
{
    const BookEntry* entry = currentBookEntry();
    if (!entry || i < 0 || static_cast<std::size_t>(i) >= entry->segments.size())
        return nullptr;
    const ContentSegment& segment = entry->segments[static_cast<std::size_t>(i)];
    if (start)
        *start = segment.start;
    if (length)
        *length = segment.length;
    if (flag)
        *flag = segment.flag;
    return segment.prefix.c_str();
}

std::int64_t segmentOfOffset(std::uint32_t offset, int* index, std::uint32_t* length)
{
    if (!volume())
        return -1;
    const BookEntry* entry = currentBookEntry();
    if (entry) {
        // Segment 0 is left out of the search, so an offset inside it gets the fallback answer
        // below.
        for (std::size_t i = 1; i < entry->segments.size(); ++i) {
            const ContentSegment& segment = entry->segments[i];
            // Added in 64 bits so that a start near the 32-bit limit cannot wrap. The end is
            // exclusive: start 1000 with length 500 holds 1000 to 1499, and 1500 belongs to a
            // segment starting there.
            const std::uint64_t end = static_cast<std::uint64_t>(segment.start) + segment.length;
            if (segment.start <= offset && offset < end) {
                if (index)
                    *index = static_cast<int>(i);
                if (length)
                    *length = segment.length;
                return segment.start;
            }
        }
    }
    // The fallback leaves `length` unchanged, so a caller must set it beforehand if it reads it
    // either way.
    if (index)
        *index = 1;
    return 0;
}

std::int64_t anchorSegmentStart(const char* id)
{
    DocumentRoot* root = documentRoot();
    BookEntry* entry = currentBookEntry();
    StructuredBookState* state = bookState();
    if (!root || !entry || !state || !id)
        return -1;
    ContainerEntrySource source(state->containerHandle);
    // The current entry may not be parsed yet, for instance after a failed `prepareEntries`, and
    // its anchors are looked up only once parsing succeeded.
    if (ensureParsed(*root, source, *entry) != kDocOk)
        return -1;
    const EntryAnchor* anchor = entry->findAnchor(id);
    return anchor ? anchor->start : -1;
}

const CompiledNode* findLinkedObject(const char* /*id*/, char* /*entryId*/, char* /*anchorId*/, int* number,
    int* /*mode*/, int /*actionIndex*/, int /*x*/, int /*y*/, int* hit)
{
    if (number)
        *number = 0;
    if (hit)
        *hit = 0;
    return nullptr;
}

std::uint32_t structuredPagePosition(std::uint32_t* total)
{
    const EntryTable* t = table();
    if (!t) {
        if (total)
            *total = 0;
        return 0;
    }
    const std::uint64_t all = t->totalSize;
    if (total)
        *total = t->totalSize;
    // Small book with sizes 100, 200 and 300, entry 2 current: the base is 300. Large book with 40
    // entries and total 855,000: the share is 21,375, so entry 3 starts at 64,125. Halfway through
    // its 50,000 bytes, 25,000 scales to 10,687 and the position is 74,812.
    std::uint64_t base = t->sizeBeforeCurrent;
    const std::uint64_t share = t->count > 0 ? t->totalSize / static_cast<std::uint32_t>(t->count) : 0;
    if (t->isLarge())
        base = static_cast<std::uint64_t>(t->current) * share;
    std::uint64_t offset = 0;
    if (const PageLayoutState* layout = pageLayoutState()) {
        offset = static_cast<std::uint64_t>(std::max(layout->currentTextOffset, 0));
        if (layout->currentNodeIsText)
            offset += 4;
    }
    // An offset at or past the end is pulled back to two below the size, so 100 in a text of 100
    // becomes 98. Being below the size also keeps the scaled offset below the share, so an entry
    // never reaches into the next one's range.
    if (offset >= t->currentSize)
        offset = t->currentSize >= 2 ? t->currentSize - 2 : 0;
    // A large book gives every entry an equal share of its estimated total; the entry's own
    // offsets are scaled into that share, so that a page further on never stands before one
    // already read, however much longer than the share its entry is.
    if (t->isLarge() && t->currentSize > 0)
        offset = offset * share / t->currentSize;
    // Sizes and estimate need not agree, so the sum is capped at total - 1; a total of 0 gives
    // position 0. The 64-bit arithmetic keeps the product of offset and share from overflowing
    // before the division.
    std::uint64_t position = base + offset;
    if (position >= all)
        position = all > 0 ? all - 1 : 0;
    return static_cast<std::uint32_t>(position);
}
