// Available memory as the system reports it (MemAvailable of /proc/meminfo), in 64 bits so that
// a desktop with gigabytes free never wraps to a negative figure.
// PLATFORM_MEMAVAILABLE_KB overrides the figure, so that low-memory paths can be tested.
#pragma once

#include <cstdint>

namespace platform {

// Kilobytes of available memory; 0 when it cannot be read.
std::int64_t availableMemoryKb();

} // namespace platform
