// rename(2) for a tool under test: a rename whose source lies in the folder LUMEN_HOLD_RENAME_IN
// names writes its source and target, a line each, into the file LUMEN_HOLD_MARKER and then
// waits for ever (until a signal ends the process); any other rename is the C library's. The test
// waits for the marker, so it knows the tool holds a whole temporary that it has not renamed, and
// sends its signal then.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

using RenameFunction = int (*)(const char*, const char*);

// The C library's rename.
RenameFunction next()
{
    static const auto function = reinterpret_cast<RenameFunction>(::dlsym(RTLD_NEXT, "rename"));
    return function;
}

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
            // Written whole under another name first, so that the marker, once there, is whole.
            const std::string part = std::string(marker) + ".part";
            const std::string text = std::string(from) + "\n" + (to ? to : "") + "\n";
            const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd >= 0) {
                const bool written
                    = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
                if (::close(fd) == 0 && written)
                    next()(part.c_str(), marker);
            }
        }
        for (;;)
            ::pause();
    }
    if (next() == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return next()(from, to);
}
