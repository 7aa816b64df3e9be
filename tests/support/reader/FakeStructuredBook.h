// A stand-in for the structured-book engine: an in-memory container (entry name to bytes), a
// small table of entries with their object states, the volume's object states, the bookmarks,
// the book's display layer and its book-information texts, and where the reader is. It installs
// itself as the structured services, the document source and the book records while it lives, and
// puts back what it replaced.
// Container reads may come from any thread; everything else belongs to the test's thread.
#pragma once

#include "reader/engine/bridges/BookRecords.h"
#include "reader/engine/bridges/DocumentSource.h"
#include "reader/engine/bridges/StructuredServices.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

class FakeStructuredBook : public StructuredServices, public DocumentSource, public BookRecords {
public:
    FakeStructuredBook()
        : replaced_(&structured())
        , replacedSource_(&documentSource())
        , replacedRecords_(&bookRecords())
    {
        setStructuredServices(this);
        setDocumentSource(this);
        setBookRecords(this);
    }
    ~FakeStructuredBook() override
    {
        setStructuredServices(replaced_);
        setDocumentSource(replacedSource_);
        setBookRecords(replacedRecords_);
    }
    FakeStructuredBook(const FakeStructuredBook&) = delete;
    FakeStructuredBook& operator=(const FakeStructuredBook&) = delete;

    // Adds an entry with the given 6-character identifier; returns it.
    EntryRecord& addEntry(const char* identifier)
    {
        EntryRecord entry;
        std::memcpy(entry.identifier, identifier, std::min<std::size_t>(std::strlen(identifier), 6));
        entries.push_back(entry);
        return entries.back();
    }

    // ---- Container ----
    std::intptr_t handle = 7;
    std::map<std::string, std::vector<std::uint8_t>> container;
    std::atomic<bool> failReads { false };
    // Reads that ran at the same time as another (the container must never see one).
    std::atomic<int> readsInProgress { 0 };
    std::atomic<int> overlappingReads { 0 };
    std::atomic<int> readCount { 0 };

    std::intptr_t openBookHandle() override { return handle; }
    // No entry is being parsed here: no item, no jump, no book-information area.
    const void* currentEntryItem() override { return nullptr; }
    const char* entryItemName(const void*) override { return nullptr; }
    StructuredJumpRequest takeJumpRequest() override { return {}; }
    char* takeBookInfoArea(std::size_t) override { return nullptr; }

    // ---- Where the reader is ----
    JumpSlot here { 0, 0, 0 };
    JumpSlot bookmarkPositionHere() override { return here; }

    int bvfReadEntry(
        std::intptr_t containerHandle, const char* name, void* buffer, std::size_t capacity) override
    {
        const ReadScope scope(*this);
        const auto found = container.find(name ? name : "");
        if (failReads || containerHandle != handle || found == container.end()
            || found->second.size() > capacity)
            return -1;
        if (!found->second.empty())
            std::memcpy(buffer, found->second.data(), found->second.size());
        return static_cast<int>(found->second.size());
    }

    int bvfReadEntryAt(std::intptr_t containerHandle, const char* name, std::uint32_t offset,
        std::uint32_t length, std::uint32_t* count, void* buffer) override
    {
        const ReadScope scope(*this);
        const auto found = container.find(name ? name : "");
        if (failReads || containerHandle != handle || found == container.end())
            return -1;
        const std::size_t size = found->second.size();
        if (offset >= size)
            return 0;
        *count = static_cast<std::uint32_t>(std::min<std::size_t>(length, size - offset));
        std::memcpy(buffer, found->second.data() + offset, *count);
        return 0;
    }

    // ---- Book information ----
    bool hasBookInfo = true;
    BvfBookTexts bookInfo;
    int bvfBookInfoByPath(const char* /*path*/, BvfBookTexts& info) override
    {
        if (!hasBookInfo)
            return -1;
        info = bookInfo;
        return 0;
    }

    // ---- Entries, object states, bookmarks, display layer ----
    std::vector<EntryRecord> entries;
    ObjectStateList volumeStates;
    BookmarkTable bookmarkTable;
    BookDisplayLayer displayLayer;
    // Answered by entryCount when not negative (a book whose table and count disagree).
    int reportedEntryCount = -1;

    int entryCount() override
    {
        return reportedEntryCount >= 0 ? reportedEntryCount : static_cast<int>(entries.size());
    }
    EntryRecord* entryRecordAt(int n) override
    {
        return n >= 0 && n < static_cast<int>(entries.size()) ? &entries[static_cast<std::size_t>(n)]
                                                              : nullptr;
    }
    EntryRecord* findObjectInCurrentVolume(const char* identifier) override
    {
        const int n = indexOf(identifier);
        return n >= 0 ? &entries[static_cast<std::size_t>(n)] : nullptr;
    }
    int objectEntryIndex(const char* identifier) override { return std::max(indexOf(identifier), 0); }
    ObjectStateList* pageObjectData(bool volume, int n) override
    {
        if (volume)
            return &volumeStates;
        EntryRecord* entry = entryRecordAt(n);
        return entry ? &entry->objectStates : nullptr;
    }
    BookmarkTable* bookmarks() override { return &bookmarkTable; }
    BookDisplayLayer* bookDisplayLayer() override { return &displayLayer; }

    // ---- Forbidden-character lists (0-terminated when not empty) ----
    std::vector<std::uint16_t> documentTop, documentEnd, defaultTop, defaultEnd;
    const std::uint16_t* documentLineStartForbidden() override { return listOrNull(documentTop); }
    const std::uint16_t* documentLineEndForbidden() override { return listOrNull(documentEnd); }
    const std::uint16_t* defaultLineStartForbidden() override { return listOrNull(defaultTop); }
    const std::uint16_t* defaultLineEndForbidden() override { return listOrNull(defaultEnd); }

private:
    StructuredServices* replaced_;
    DocumentSource* replacedSource_;
    BookRecords* replacedRecords_;

    struct ReadScope {
        explicit ReadScope(FakeStructuredBook& book)
            : book_(book)
        {
            if (book_.readsInProgress.fetch_add(1) != 0)
                book_.overlappingReads.fetch_add(1);
            book_.readCount.fetch_add(1);
        }
        ~ReadScope() { book_.readsInProgress.fetch_sub(1); }
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;
        FakeStructuredBook& book_;
    };

    int indexOf(const char* identifier) const
    {
        for (std::size_t n = 0; n < entries.size(); ++n) {
            if (std::memcmp(entries[n].identifier, identifier, kEntryIdentifierLength) == 0)
                return static_cast<int>(n);
        }
        return -1;
    }
    static const std::uint16_t* listOrNull(const std::vector<std::uint16_t>& list)
    {
        return list.empty() ? nullptr : list.data();
    }
};
