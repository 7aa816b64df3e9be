// rename(2) for a tool under test: a rename whose source lies in the folder LUMEN_HOLD_RENAME_IN
// names makes the file LUMEN_HOLD_MARKER and then waits for ever (until a signal ends the
// process); any other rename is the C library's. The test waits for the marker, so it knows the
// tool holds a whole temporary that it has not renamed, and sends its signal then.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

using RenameFunction = int (*)(const char*, const char*);

bool isHeld(const char* from)
{
    const char* folder = std::getenv("LUMEN_HOLD_RENAME_IN");
    if (folder == nullptr || *folder == '\0' || from == nullptr)
        return false;
    const std::size_t length = std::strlen(folder);
    return std::strncmp(from, folder, length) == 0 && from[length] == '/';
}

} // namespace

extern "C" int rename(const char* from, const char* to)
{
    if (isHeld(from)) {
        if (const char* marker = std::getenv("LUMEN_HOLD_MARKER")) {
            const int fd = ::open(marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (fd >= 0)
                ::close(fd);
        }
        for (;;)
            ::pause();
    }
    static const auto next = reinterpret_cast<RenameFunction>(::dlsym(RTLD_NEXT, "rename"));
    if (next == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return next(from, to);
}
