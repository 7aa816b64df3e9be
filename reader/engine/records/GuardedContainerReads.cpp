// The container lock: a mutex, so that a reader on the sound thread and one on the UI thread see
// each other's reads complete (a polled flag would let both in at once).
#include "reader/engine/records/GuardedContainerReads.h"

#include "reader/engine/bridges/StructuredServices.h"

#include <mutex>

namespace {

std::mutex containerBusy;

} // namespace

int readContainerEntryGuarded(std::intptr_t container, const char* entryName, std::uint32_t offset,
    std::uint32_t length, std::uint32_t* count, void* buffer)
{
    const std::lock_guard<std::mutex> hold(containerBusy);
    return structured().bvfReadEntryAt(container, entryName, offset, length, count, buffer);
}

int readContainerBlockGuarded(
    std::intptr_t container, const char* entryName, void* buffer, std::size_t capacity)
{
    const std::lock_guard<std::mutex> hold(containerBusy);
    return structured().bvfReadEntry(container, entryName, buffer, capacity);
}
