// The free-memory check, on the system's own figure (platform::availableMemoryKb).
#include "reader/engine/state/FreeMemory.h"

#include "platform/Memory.h"

int ensureFreeMemory(std::int64_t requestBytes, int /*flag*/)
{
    constexpr std::int64_t reserveBytes = 4LL * 1024 * 1024;
    return platform::availableMemoryKb() * 1024 > requestBytes + reserveBytes ? 1 : 0;
}
