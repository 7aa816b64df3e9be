// A structured book held in memory, standing in for the document source of the structured-book
// engine: its container is a map from entry name to bytes, read by the guarded entry reads; the
// current entry, the jump request and a book-information area are fields the test sets. Reads
// can be made to fail from a chosen offset on. Installs itself; restores the stand-in when it goes
// out of scope.
#pragma once

#include "reader/engine/bridges/DocumentSource.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

class InMemoryBook final : public DocumentSource {
public:
    InMemoryBook() { setDocumentSource(this); }
    ~InMemoryBook() override { setDocumentSource(nullptr); }
    InMemoryBook(const InMemoryBook&) = delete;
    InMemoryBook& operator=(const InMemoryBook&) = delete;

    static constexpr std::intptr_t kHandle = 0x5eed;

    std::map<std::string, std::string> entries;
    std::string currentEntry; // the entry of the current entry item ("" for none)
    StructuredJumpRequest jump;
    std::vector<char> bookInfoArea; // handed out by takeBookInfoArea
    std::size_t bookInfoUsed = 0;
    std::int64_t failReadsFrom = -1; // a read at or past this entry offset fails (-1: never)
    // Reads may come from two threads (the parse and the sound thread): counted, and any two
    // that overlap in time are noted.
    std::atomic<int> entryReads { 0 };
    std::atomic<int> readsInside { 0 };
    std::atomic<bool> readsOverlapped { false };

    void setEntry(const std::string& name, const std::string& bytes) { entries[name] = bytes; }

    int bvfReadEntryAt(std::intptr_t container, const char* entryName, std::uint32_t offset,
        std::uint32_t length, std::uint32_t* count, void* buffer) override
    {
        ++entryReads;
        const std::string* bytes = find(container, entryName);
        if (!bytes || !count || !buffer)
            return -1;
        if (failReadsFrom >= 0 && offset >= failReadsFrom)
            return -3;
        if (offset >= bytes->size())
            return 0;
        const std::size_t n = std::min<std::size_t>(length, bytes->size() - offset);
        std::memcpy(buffer, bytes->data() + offset, n);
        *count = static_cast<std::uint32_t>(n);
        return 0;
    }
    int bvfReadEntry(
        std::intptr_t container, const char* entryName, void* buffer, std::size_t capacity) override
    {
        ++entryReads;
        const std::string* bytes = find(container, entryName);
        if (!bytes || !buffer || bytes->size() > capacity || failReadsFrom >= 0)
            return -1;
        std::memcpy(buffer, bytes->data(), bytes->size());
        return static_cast<int>(bytes->size());
    }
    std::intptr_t openBookHandle() override { return kHandle; }
    const void* currentEntryItem() override { return currentEntry.empty() ? nullptr : &currentEntry; }
    const char* entryItemName(const void* item) override
    {
        return item ? static_cast<const std::string*>(item)->c_str() : nullptr;
    }
    StructuredJumpRequest takeJumpRequest() override
    {
        const StructuredJumpRequest taken = jump;
        jump = StructuredJumpRequest {};
        return taken;
    }
    char* takeBookInfoArea(std::size_t bytes) override
    {
        if (bytes > bookInfoArea.size() - bookInfoUsed)
            return nullptr;
        char* at = bookInfoArea.data() + bookInfoUsed;
        bookInfoUsed += bytes;
        return at;
    }

private:
    struct ReadScope {
        explicit ReadScope(InMemoryBook& book)
            : book_(book)
        {
            ++book_.entryReads;
            if (book_.readsInside.fetch_add(1) != 0)
                book_.readsOverlapped = true;
        }
        ~ReadScope() { --book_.readsInside; }
        InMemoryBook& book_;
    };

    const std::string* find(std::intptr_t container, const char* entryName) const
    {
        if (container != kHandle || !entryName)
            return nullptr;
        const auto it = entries.find(entryName);
        return it == entries.end() ? nullptr : &it->second;
    }
};
