// The open structured book as the engine's parse passes read it: its container through the
// container reader, its current entry and its pending jump from the book's state. No
// book-information area is handed out here. The entry reads also come from the sound thread (the
// engine's guarded reads take turns); the rest is GUI-thread only.
#pragma once

#include "reader/engine/bridges/DocumentSource.h"

class DocumentSourceImpl final : public DocumentSource {
public:
    int bvfReadEntryAt(std::intptr_t container, const char* entryName, std::uint32_t offset,
        std::uint32_t length, std::uint32_t* count, void* buffer) override;
    int bvfReadEntry(
        std::intptr_t container, const char* entryName, void* buffer, std::size_t capacity) override;
    std::intptr_t openBookHandle() override;
    const void* currentEntryItem() override;
    const char* entryItemName(const void* item) override;
    StructuredJumpRequest takeJumpRequest() override;
    char* takeBookInfoArea(std::size_t bytes) override;
};
