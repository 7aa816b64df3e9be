// Standard input is judged by what its descriptor is (fstat), then read in steps: a redirected
// file by its size from where it stands, a pipe by reading one byte past the bound at most.
#include "StandardInput.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kReadStepBytes = 1 << 20;

// An empty result means the input may be read; regular files, pipes and sockets end up there.
std::string kindRefusal(const struct stat& info)
{
    if (S_ISDIR(info.st_mode))
        return "standard input is a folder, not a picture";
    // isatty only picks the wording: /dev/null is a character device too and is refused here.
    if (S_ISCHR(info.st_mode))
        return ::isatty(STDIN_FILENO) ? "standard input is a terminal, not a picture"
                                      : "standard input is a character device, not a picture";
    if (S_ISBLK(info.st_mode))
        return "standard input is a block device, not a picture";
    return std::string();
}

std::string tooLarge(std::uint64_t maxBytes)
{
    return "standard input holds more than a picture can be (at most " + std::to_string(maxBytes) + " bytes)";
}

} // namespace

// Every failure leaves `bytes` empty; success leaves `error` empty, as kindRefusal's result
// overwrites it.
bool readStandardInput(std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes, std::string& error)
{
    bytes.clear();
    struct stat info = {};
    if (::fstat(STDIN_FILENO, &info) != 0) {
        error = std::string("standard input cannot be read: ") + std::strerror(errno);
        return false;
    }
    error = kindRefusal(info);
    if (!error.empty())
        return false;
    if (S_ISREG(info.st_mode)) {
        const off_t at = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
        // With 100 bytes and the offset at 30, 70 are left. An offset at or past the end, or a
        // failed lseek (-1), counts as 0; the loop still applies the bound.
        const auto left = static_cast<std::uint64_t>(at >= 0 && at < info.st_size ? info.st_size - at : 0);
        if (left > maxBytes) {
            error = tooLarge(maxBytes);
            return false;
        }
    }
    for (;;) {
        const std::size_t at = bytes.size();
        bytes.resize(at + kReadStepBytes);
        const ssize_t got = ::read(STDIN_FILENO, bytes.data() + at, kReadStepBytes);
        // A signal came before any data: drop the unused step and read again.
        if (got < 0 && errno == EINTR) {
            bytes.resize(at);
            continue;
        }
        if (got < 0) {
            error = std::string("standard input cannot be read: ") + std::strerror(errno);
            bytes.clear();
            return false;
        }
        // A pipe may give less than a step. Trimming lets the next read append without a gap, and
        // at end of input removes the whole step, so empty input stays empty.
        bytes.resize(at + static_cast<std::size_t>(got));
        // Also catches a file that grew after fstat; exactly maxBytes passes.
        if (bytes.size() > maxBytes) {
            error = tooLarge(maxBytes);
            bytes.clear();
            return false;
        }
        if (got == 0)
            break;
    }
    if (bytes.empty()) {
        error = "standard input is empty, not a picture";
        return false;
    }
    return true;
}
