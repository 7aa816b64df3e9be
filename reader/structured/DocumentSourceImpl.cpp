// The parse passes' reads mapped onto the container reader and the open book's state.
#include "reader/structured/DocumentSourceImpl.h"

#include "reader/structured/book/BookOpen.h"
#include "reader/structured/book/EntryTable.h"
#include "reader/structured/book/StructuredBookState.h"
#include "reader/structured/container/BookContainer.h"

#include <algorithm>
#include <limits>

namespace {

// A value outside the range of int becomes -1 instead of being cut to its low bits: 0x100000003
// would otherwise turn into 3 and could name another container.
int handleOf(std::intptr_t container)
{
    return container >= 0 && container <= std::numeric_limits<int>::max() ? static_cast<int>(container) : -1;
}

} // namespace

int DocumentSourceImpl::bvfReadEntryAt(std::intptr_t container, const char* entryName, std::uint32_t offset,
    std::uint32_t length, std::uint32_t* count, void* buffer)
{
    const int handle = handleOf(container);
    const int size = bvfEntrySize(handle, entryName);
    if (size < 0)
        return size;
    // A read at or past the end delivers nothing and leaves the count alone.
    if (offset >= static_cast<std::uint32_t>(size) || length == 0)
        return 0;
    std::int64_t got = 0;
    const int status
        = ::bvfReadEntryAt(handle, entryName, offset, length, &got, static_cast<std::uint8_t*>(buffer));
    if (status < 0)
        return status;
    // The count is optional and is written on success alone; after a failed read the caller's
    // value stands as it was.
    if (count)
        *count = static_cast<std::uint32_t>(got);
    return status;
}

int DocumentSourceImpl::bvfReadEntry(
    std::intptr_t container, const char* entryName, void* buffer, std::size_t capacity)
{
    const int handle = handleOf(container);
    const int size = bvfEntrySize(handle, entryName);
    if (size < 0)
        return size;
    // The container's read below takes no capacity, so this check is what keeps an entry larger
    // than the buffer from being written past its end. The size is not negative here, so the cast
    // keeps its value.
    if (static_cast<std::size_t>(size) > capacity)
        return kBvfBadArgument;
    if (size == 0)
        return 0;
    const int status = ::bvfReadEntry(handle, entryName, static_cast<std::uint8_t*>(buffer));
    return status < 0 ? status : size;
}

std::intptr_t DocumentSourceImpl::openBookHandle()
{
    return ::openBookHandle();
}

const void* DocumentSourceImpl::currentEntryItem()
{
    return ::currentEntryItem();
}

const char* DocumentSourceImpl::entryItemName(const void* item)
{
    return ::entryItemName(static_cast<const EntryItem*>(item));
}

StructuredJumpRequest DocumentSourceImpl::takeJumpRequest()
{
    StructuredBookState* state = bookState();
    if (!state)
        return {};
    // A reference into the state, not a copy: the request has to be filled before the pending
    // position is reset below.
    const BookPosition& p = state->pending;
    StructuredJumpRequest request;
    request.word = p.entry;
    // Negative offsets are raised to 0 before the cast; -1 would otherwise become 4294967295.
    request.targetStartOffset = static_cast<std::uint32_t>(std::max(p.textOffset, 0));
    request.targetUnitIndex = static_cast<std::uint32_t>(std::max(p.charOffset, 0));
    // Taking the jump uses it up, so a second call finds a default position and not the same
    // target again.
    state->pending = BookPosition {};
    return request;
}

char* DocumentSourceImpl::takeBookInfoArea(std::size_t /*bytes*/)
{
    return nullptr;
}
