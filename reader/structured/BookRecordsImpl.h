// The open structured book's records as its per-book files store them: the entry table, the
// volume's object states, the bookmarks and the book's display layer, from the book's state;
// book-information texts from the container file named. Without an open book there is nothing.
// GUI thread only.
#pragma once

#include "reader/engine/bridges/BookRecords.h"

class BookRecordsImpl final : public BookRecords {
public:
    int bvfBookInfoByPath(const char* path, BvfBookTexts& info) override;
    int entryCount() override;
    EntryRecord* entryRecordAt(int n) override;
    EntryRecord* findObjectInCurrentVolume(const char* identifier) override;
    int objectEntryIndex(const char* identifier) override;
    ObjectStateList* pageObjectData(bool volume, int n) override;
    BookmarkTable* bookmarks() override;
    BookDisplayLayer* bookDisplayLayer() override;
    // The document's own lists are not kept apart from the book's defaults: null.
    const std::uint16_t* documentLineStartForbidden() override;
    const std::uint16_t* documentLineEndForbidden() override;
    const std::uint16_t* defaultLineStartForbidden() override;
    const std::uint16_t* defaultLineEndForbidden() override;
};
