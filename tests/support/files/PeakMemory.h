// How much a piece of code raises the peak of the process's resident memory: measured in a forked
// child (so the test process keeps its own peak), whose peak is first brought down to what it
// holds ("5" to /proc/self/clear_refs), then read back (VmHWM) after the code ran. Tells a read
// that takes a whole large file into memory from one that reads a bounded part of it, without
// any timing. Header only, Linux only; call it while the process has a single thread.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testfiles {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1.
inline long long memoryStatusKb(const char* field)
{
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (!status)
        return -1;
    char line[256];
    long long value = -1;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            value = std::atoll(line + length + 1);
            break;
        }
    }
    std::fclose(status);
    return value;
}

// The growth of the peak in bytes while `body` ran in a child, or -1 when it could not be measured
// (the child failed or the kernel does not reset the peak).
template <typename Body> long long peakMemoryGrowthBytes(Body body)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        long long growth = -1;
        const int clear = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
        const long long before = memoryStatusKb("VmRSS");
        if (clear >= 0 && ::write(clear, "5", 1) == 1 && before >= 0) {
            body();
            const long long peak = memoryStatusKb("VmHWM");
            if (peak >= 0)
                growth = (peak > before ? peak - before : 0) * 1024;
        }
        if (::write(pipeFds[1], &growth, sizeof growth) != static_cast<ssize_t>(sizeof growth))
            ::_exit(2);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    long long growth = -1;
    if (child < 0 || ::read(pipeFds[0], &growth, sizeof growth) != static_cast<ssize_t>(sizeof growth))
        growth = -1;
    ::close(pipeFds[0]);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, 0);
    return growth;
}

} // namespace testfiles
