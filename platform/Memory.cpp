/*
 * Takes the figure from the environment when set there, else scans /proc/meminfo for its line.
 */
#include "platform/Memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

std::int64_t availableMemoryKb()
{
    // Set but empty or not a number, it gives 0, as an unreadable file does.
    if (const char* forced = std::getenv("PLATFORM_MEMAVAILABLE_KB"))
        return std::strtoll(forced, nullptr, 10);
    std::FILE* file = std::fopen("/proc/meminfo", "r");
    if (!file)
        return 0;
    char line[256];
    long long kb = 0;
    while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, "MemAvailable:", 13) == 0) {
            // strtoll skips the padding and stops at the unit: "MemAvailable:   2048 kB" gives
            // 2048.
            kb = std::strtoll(line + 13, nullptr, 10);
            break;
        }
    }
    std::fclose(file);
    return kb;
}

} // namespace platform
