// Entry reads of the open book's container that take turns with the sound thread. The container
// may be read by one thread at a time: the UI thread (book text, images, fonts) and the sound
// thread (sound entries) both go through these reads, or hold a ContainerGuard around their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

// Held for the length of one container read. Blocks while another thread holds it.
class ContainerGuard {
public:
    ContainerGuard();
    ~ContainerGuard();
    ContainerGuard(const ContainerGuard&) = delete;
    ContainerGuard& operator=(const ContainerGuard&) = delete;

private:
    std::unique_lock<std::mutex> lock_;
};

// True while some thread holds the container (a snapshot, for tests and diagnostics).
bool containerBusy() noexcept;

// Reads up to `length` bytes at `offset` of the named entry into `buffer` (room for `length`
// bytes) under the guard; the bytes read come back in `*count`. The container's status: negative
// on failure.
int readContainerEntryGuarded(std::intptr_t container, const char* entryName, std::uint32_t offset,
    std::uint32_t length, std::uint32_t* count, void* buffer);
// Reads the whole named entry into `buffer` of `capacity` bytes under the guard: its byte count,
// or negative on failure.
int readContainerBlockGuarded(
    std::intptr_t container, const char* entryName, void* buffer, std::size_t capacity);
