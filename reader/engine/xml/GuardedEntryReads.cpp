// One lock for the container, shared by every thread that reads it.
#include "reader/engine/xml/GuardedEntryReads.h"

#include "reader/engine/bridges/DocumentSource.h"

#include <atomic>

namespace {

std::mutex containerMutex;
// Mirrors whether containerMutex is held, for containerBusy(); written only by the holder.
std::atomic<bool> containerHeld { false };

} // namespace

ContainerGuard::ContainerGuard()
    : lock_(containerMutex)
{
    containerHeld.store(true, std::memory_order_relaxed);
}

ContainerGuard::~ContainerGuard()
{
    containerHeld.store(false, std::memory_order_relaxed);
}

bool containerBusy() noexcept
{
    return containerHeld.load(std::memory_order_relaxed);
}

int readContainerEntryGuarded(std::intptr_t container, const char* entryName, std::uint32_t offset,
    std::uint32_t length, std::uint32_t* count, void* buffer)
{
    ContainerGuard guard;
    return documentSource().bvfReadEntryAt(container, entryName, offset, length, count, buffer);
}

int readContainerBlockGuarded(
    std::intptr_t container, const char* entryName, void* buffer, std::size_t capacity)
{
    ContainerGuard guard;
    return documentSource().bvfReadEntry(container, entryName, buffer, capacity);
}
