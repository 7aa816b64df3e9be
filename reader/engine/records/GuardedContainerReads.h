// Reads of the open book's container that take turns with the structured-book engine's sound
// thread: one lock serialises every guarded read, so the container never serves two at once.
// Any thread.
#pragma once

#include <cstddef>
#include <cstdint>

// Up to `length` bytes at `offset` of the named entry into `buffer` (room for `length` bytes)
// through the structured-book engine's entry read; the bytes read come back in `*count`. The
// read's status: negative on failure.
int readContainerEntryGuarded(std::intptr_t container, const char* entryName, std::uint32_t offset,
    std::uint32_t length, std::uint32_t* count, void* buffer);
// The whole named entry into `buffer` of `capacity` bytes: its byte count, or negative on failure.
int readContainerBlockGuarded(
    std::intptr_t container, const char* entryName, void* buffer, std::size_t capacity);
