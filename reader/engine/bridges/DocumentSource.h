// The open structured book as the engine's XML parse passes read it: the entries of its
// container, the entry being read, the jump a pass is to find and the book-information text area.
// Declared here, implemented by the structured-book engine and installed by the program; until
// then a stand-in holds no container (every read fails) and no jump.
// The entry reads may come from the sound thread too; they go through the guarded reads
// (xml/GuardedEntryReads.h), which take turns. Everything else is GUI-thread only.
#pragma once

#include <cstddef>
#include <cstdint>

// A jump the structured-book engine asks the next tree-building pass to find: `word` is its own,
// `targetStartOffset` a byte offset in the entry's text, `targetUnitIndex` a unit inside the text
// run that holds it (0 for none).
struct StructuredJumpRequest {
    std::int32_t word = 0;
    std::uint32_t targetStartOffset = 0;
    std::uint32_t targetUnitIndex = 0;
};

class DocumentSource {
public:
    virtual ~DocumentSource() = default;

    // Reads up to `length` bytes at `offset` of the named entry of `container` (the open book's
    // handle, openBookHandle()) into `buffer` (room for `length` bytes); the bytes read come back
    // in `*count`, which a read at or past the entry's end leaves unchanged. Negative on failure.
    virtual int bvfReadEntryAt(std::intptr_t container, const char* entryName, std::uint32_t offset,
        std::uint32_t length, std::uint32_t* count, void* buffer)
        = 0;
    // Reads the whole named entry into `buffer` of `capacity` bytes: the entry's byte count, or
    // negative on failure (also when the entry is larger than `capacity`).
    virtual int bvfReadEntry(
        std::intptr_t container, const char* entryName, void* buffer, std::size_t capacity)
        = 0;
    // The container handle of the open (or opening) structured book; -1 when there is none (0 is
    // a handle like any other).
    virtual std::intptr_t openBookHandle() = 0;
    // The current entry's item, and the container entry that holds an item's XML text (null when
    // there is none).
    virtual const void* currentEntryItem() = 0;
    virtual const char* entryItemName(const void* item) = 0;
    // The pending jump of the open book (a target byte offset in the entry's text and a unit index
    // inside the text run there), handed over once: the request is cleared whole as it is taken.
    virtual StructuredJumpRequest takeJumpRequest() = 0;
    // The next `bytes` bytes of the book-information text area (the area then advances past them);
    // null when no area is open or it has no room left.
    virtual char* takeBookInfoArea(std::size_t bytes) = 0;
};

DocumentSource& documentSource();
// Null puts the stand-in back.
void setDocumentSource(DocumentSource* source);
