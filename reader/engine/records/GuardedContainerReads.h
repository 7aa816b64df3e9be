// Reads of the open book's container that take turns with the structured-book engine's sound
// thread: one lock serialises every guarded read, so the container never serves two at once.
// Any thread.
#pragma once

#include <cstdint>
#include <vector>

// Up to `length` bytes at `offset` of the named entry into `buffer` through the structured-book
// engine's entry read; the number read comes back in `count`. The read's status: negative on
// failure.
int readContainerEntryGuarded(std::intptr_t container, const char* entryName, std::int64_t offset,
    std::int64_t length, std::int64_t& count, void* buffer);
// The whole named entry into `out`; negative on failure.
int readContainerBlockGuarded(std::intptr_t container, const char* entryName, std::vector<std::uint8_t>& out);
