// The records of the open structured book that its per-book files (records/UserDataFile.h,
// records/BookOptionsFile.h) store and restore: its entries with their object states, the
// volume's object states, the bookmarks, the book's own display layer and forbidden-character
// lists, and the book-information texts of a container file. Declared here, implemented by the
// structured-book engine and installed by the program; until then a stand-in holds no book (no
// entries, no bookmarks, no object states). GUI thread only.
#pragma once

#include "reader/engine/bridges/StructuredBookRecords.h"

#include <cstdint>

class BookRecords {
public:
    virtual ~BookRecords() = default;

    // The book-information texts of the container file at `path`; negative on failure.
    virtual int bvfBookInfoByPath(const char* path, BvfBookTexts& info) = 0;
    virtual int entryCount() = 0;
    virtual EntryRecord* entryRecordAt(int n) = 0;
    // The entry whose identifier is these 6 bytes, or null.
    virtual EntryRecord* findObjectInCurrentVolume(const char* identifier) = 0;
    // The index of the entry with these 6 identifier bytes; 0 when none.
    virtual int objectEntryIndex(const char* identifier) = 0;
    // The object states of the volume (volume set) or of entry n; null when there are none.
    virtual ObjectStateList* pageObjectData(bool volume, int n) = 0;
    virtual BookmarkTable* bookmarks() = 0;
    virtual BookDisplayLayer* bookDisplayLayer() = 0;
    // Line-start and line-end forbidden characters (0-terminated 16-bit codes): the current
    // document's, and the book's defaults used when the document has none. Null when absent.
    virtual const std::uint16_t* documentLineStartForbidden() = 0;
    virtual const std::uint16_t* documentLineEndForbidden() = 0;
    virtual const std::uint16_t* defaultLineStartForbidden() = 0;
    virtual const std::uint16_t* defaultLineEndForbidden() = 0;
};

BookRecords& bookRecords();
// Null puts the stand-in back.
void setBookRecords(BookRecords* records);
