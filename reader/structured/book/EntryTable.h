// The table of the open book's entries: for each entry the size and name of the container entry
// that holds its XML text, and the running sizes the page indicator and the scroll bar need.
// Built at open, it switches the current entry and keeps the memory rule of large books (more
// than kSmallBookEntries entries: only the current entry stays parsed, and the book's total text
// size is an estimate). UI thread.
#pragma once

#include "reader/engine/bridges/StructuredBookRecords.h"
#include "reader/structured/document/DocumentModel.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kSmallBookEntries = 20;
inline constexpr std::uint32_t kPartialParseBytes = 8192;
inline constexpr std::size_t kEntryItemNameMax = 255;

struct EntryItem {
    std::uint32_t textSize = 0;
    char id[kIdLength + 2] = {};
    std::string name; // empty: not filled, or released
};

class EntryTable {
public:
    std::string bookPath; // whole: the per-book files are written beside it
    std::uint32_t totalSize = 0;
    int count = 0;
    int current = 0;
    std::uint32_t sizeBeforeCurrent = 0;
    std::uint32_t currentSize = 0;
    std::vector<EntryItem> items; // count + 1, the last one spare

    bool isLarge() const { return count > kSmallBookEntries; }
};

// Builds the table at open: reads the per-book user-data and option files, takes the remembered
// position and, when the user data brought none, the bookmarks of the settings' jump slots, and
// selects the remembered entry. 0 when memory runs out.
int initEntryTable(int handle, const char* path, int count);
// Fills the items entry n needs; 0 when a page could not be parsed.
int prepareEntries(int n);
// Makes entry n current; 0 when n is out of range.
int selectEntry(int n);

int entryCount();
int currentEntryIndex();
bool isLastEntry();
std::uint32_t entriesTotalSize();
std::uint32_t currentEntrySize();
EntryItem* entryItemAt(int i);
EntryItem* currentEntryItem();
// The item's text entry name; null when the item is empty.
const char* entryItemName(const EntryItem* item);
// The current entry of the compiled document; null when there is none.
BookEntry* currentBookEntry();

// Index of the first entry whose id equals `id`; -1 when none or no volume is loaded.
int findEntryByName(const char* id);
EntryRecord* entryRecordAt(int n);
// The type byte of the current entry; 255 when there is none.
int currentEntryType();
EntryRecord* findObjectInCurrentVolume(const char* id6);
int objectEntryIndex(const char* id6);

// The target entry id and anchor id (each 6 characters and a NUL; an anchor beginning with a
// blank comes back empty) of contents item i; false when there is no such item.
bool tocItemTarget(int i, char* entryId, char* anchorId);
// The target of the first object of entry n with a link area whose first action is no mask;
// 1 when found.
int firstLinkTarget(int n, char* entryId, char* anchorId);
// Segment i of the current entry: its prefix text (null when out of range) and its start, length
// and flag.
const char* segmentAt(int i, std::uint32_t* start, std::uint32_t* length, std::uint8_t* flag);
// The start of the segment among 1..n-1 that holds `offset`, with its index and length; else
// index 1 and 0; -1 when no volume is loaded.
std::int64_t segmentOfOffset(std::uint32_t offset, int* index, std::uint32_t* length);
// The start of the anchor with this id in the current entry; -1 when absent.
std::int64_t anchorSegmentStart(const char* id);
// The object of the current entry whose link area with this id holds (x, y): waits for the page
// objects; none for now.
const CompiledNode* findLinkedObject(const char* id, char* entryId, char* anchorId, int* number, int* mode,
    int actionIndex, int x, int y, int* hit);
// The page indicator's position in the book's text, never above total - 1; the total through
// `total`.
std::uint32_t structuredPagePosition(std::uint32_t* total);

// Fails the next table allocation (tests).
void injectEntryTableAllocationFailure(bool fail);
