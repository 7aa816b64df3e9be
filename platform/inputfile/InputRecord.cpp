// The recorded inputs: a short list (a tool reads a handful of files) under one mutex. Each keeps a
// descriptor of its file open for the life of the process: an inode is not reused while it is
// referenced, so a file made after an input was deleted is never taken for that input.
#include "platform/inputfile/InputRecord.h"

#include <atomic>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

struct RecordedInput {
    std::uint64_t device;
    std::uint64_t inode;
    std::string name;
};

std::atomic<bool> isRecording { false };
std::mutex recordMutex;
std::vector<RecordedInput> recorded; // guarded by recordMutex

// Keeps `fd` (a descriptor of the process's own, closed here when the file is known already).
void record(int fd, const char* name)
{
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    const auto device = static_cast<std::uint64_t>(info.st_dev);
    const auto inode = static_cast<std::uint64_t>(info.st_ino);
    const std::lock_guard<std::mutex> lock(recordMutex);
    for (const RecordedInput& input : recorded) {
        if (input.device == device && input.inode == inode) {
            ::close(fd);
            return;
        }
    }
    recorded.push_back({ device, inode, name && *name ? name : "(unnamed)" });
}

} // namespace

void startRecordingInputs()
{
    isRecording.store(true);
}

void recordInput(int fd, const char* name)
{
    if (!isRecording.load() || fd < 0)
        return;
    const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (kept >= 0)
        record(kept, name);
}

void recordInputPath(const char* path)
{
    if (!isRecording.load() || !path)
        return;
    // A reference to the file, neither read nor opened as one (no right to read it is needed).
    const int kept = ::open(path, O_PATH | O_CLOEXEC);
    if (kept >= 0)
        record(kept, path);
}

std::string recordedInputName(std::uint64_t device, std::uint64_t inode)
{
    if (!isRecording.load())
        return std::string();
    const std::lock_guard<std::mutex> lock(recordMutex);
    for (const RecordedInput& input : recorded)
        if (input.device == device && input.inode == inode)
            return input.name;
    return std::string();
}

} // namespace platform
