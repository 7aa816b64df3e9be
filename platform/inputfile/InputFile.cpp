// Input paths judged by kind and size before they are read, and read within their bound.
#include "platform/inputfile/InputFile.h"

#include "platform/inputfile/InputRecord.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Growth step of a read past the size the file had when it was opened.
constexpr std::size_t kReadStepBytes = 1 << 16;

InputStatus statusFromStat(const struct stat& info)
{
    InputStatus status;
    // The mode also carries permission bits; the mask leaves the file type alone.
    switch (info.st_mode & S_IFMT) {
    case S_IFREG:
        status.kind = InputKind::Regular;
        status.sizeBytes = static_cast<std::uint64_t>(info.st_size);
        break;
    case S_IFDIR:
        status.kind = InputKind::Folder;
        break;
    case S_IFIFO:
        status.kind = InputKind::Fifo;
        break;
    case S_IFCHR:
        status.kind = InputKind::CharacterDevice;
        break;
    case S_IFBLK:
        status.kind = InputKind::BlockDevice;
        break;
    default: // sockets, and any kind this system has no name for, are read by nobody
        status.kind = InputKind::Socket;
        break;
    }
    status.modifiedSecs = static_cast<std::int64_t>(info.st_mtime);
    return status;
}

InputStatus statusFromError(int error)
{
    InputStatus status;
    status.kind = (error == ENOENT || error == ENOTDIR) ? InputKind::Missing : InputKind::Inaccessible;
    status.error = error;
    return status;
}

void setStatus(InputStatus* out, const InputStatus& status)
{
    if (out)
        *out = status;
}

InputFile::Refusal refusalForKind(InputKind kind)
{
    switch (kind) {
    case InputKind::Missing:
        return InputFile::Refusal::Missing;
    case InputKind::Regular:
        return InputFile::Refusal::None;
    case InputKind::Folder:
        return InputFile::Refusal::Folder;
    case InputKind::Fifo:
        return InputFile::Refusal::Fifo;
    case InputKind::CharacterDevice:
        return InputFile::Refusal::CharacterDevice;
    case InputKind::BlockDevice:
        return InputFile::Refusal::BlockDevice;
    case InputKind::Socket:
        return InputFile::Refusal::Socket;
    // Leaves the switch for Unreadable below, where the errno tells the cause.
    case InputKind::Inaccessible:
        break;
    }
    return InputFile::Refusal::Unreadable;
}

std::string errorText(int error)
{
    return error != 0 ? std::strerror(error) : "unknown error";
}

// The overloads of resizeBytes() and bytesAt() let readInto() fill a vector or a string with the
// same code.
void resizeBytes(std::vector<std::uint8_t>& bytes, std::size_t size)
{
    bytes.resize(size);
}

void resizeBytes(std::string& bytes, std::size_t size)
{
    bytes.resize(size);
}

// The pointer holds only until the next resize, so readInto() asks for it anew before each read.
char* bytesAt(std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return reinterpret_cast<char*>(bytes.data()) + at;
}

char* bytesAt(std::string& bytes, std::size_t at)
{
    return bytes.data() + at;
}

} // namespace

InputStatus inputStatus(const char* path)
{
    // A null or empty path counts as Missing, and null never reaches stat().
    if (!path || !*path)
        return statusFromError(ENOENT);
    struct stat info = {};
    if (::stat(path, &info) != 0)
        return statusFromError(errno);
    return statusFromStat(info);
}

int openRegularInput(const char* path, InputStatus* status)
{
    // This first look only keeps other kinds from being opened. The path may be replaced before
    // the open, so the status of the descriptor decides below.
    const InputStatus before = inputStatus(path);
    if (before.kind != InputKind::Regular) {
        setStatus(status, before);
        return -1;
    }
    // O_NONBLOCK lets the open of a FIFO without a writer return at once; O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        setStatus(status, statusFromError(errno));
        return -1;
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0) {
        // Saved first, because close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        setStatus(status, statusFromError(error));
        return -1;
    }
    const InputStatus opened = statusFromStat(info);
    if (opened.kind != InputKind::Regular) {
        ::close(fd);
        setStatus(status, opened);
        return -1;
    }
    // Clears only O_NONBLOCK and keeps the other flags; when they cannot be read, the descriptor
    // stays as it is.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // Reached only once every check has passed, so refused paths are not recorded. The record
    // keeps its own duplicate, and the caller may close `fd` freely.
    recordInput(fd, path);
    setStatus(status, opened);
    return fd;
}

InputFile::InputFile(const char* path, const InputBound& bound)
    : path_(path ? path : "")
    , bound_(bound)
{
    InputStatus status;
    const int fd = openRegularInput(path, &status);
    if (fd < 0) {
        refuse(refusalForKind(status.kind), status.error);
        return;
    }
    // Stored before the checks because the TooLarge message prints it.
    sizeBytes_ = status.sizeBytes;
    // A file of exactly maxBytes passes. In this check and the next the local descriptor is closed
    // by hand: fd_ is still -1, so refuse() would not close it.
    if (sizeBytes_ > bound_.maxBytes) {
        ::close(fd);
        refuse(Refusal::TooLarge, 0);
        return;
    }
    if (sizeBytes_ == 0 && !bound_.isEmptyAllowed) {
        ::close(fd);
        refuse(Refusal::Empty, 0);
        return;
    }
    // Ownership starts here, after the last check; from now on the destructor closes the
    // descriptor.
    fd_ = fd;
}

InputFile::~InputFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// `error` is a copy, so callers can pass errno directly and the close below cannot change it.
void InputFile::refuse(Refusal refusal, int error)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    refusal_ = refusal;
    error_ = error;
}

// Goes by the refusal, not the descriptor, so the text is also empty after a successful readAll()
// or releaseStream().
std::string InputFile::reason() const
{
    switch (refusal_) {
    case Refusal::None:
        return std::string();
    case Refusal::Missing:
        return error_ == ENOTDIR ? "no such file (a part of the path is not a folder)" : "no such file";
    case Refusal::Folder:
        return "is a folder, not a readable file";
    case Refusal::Fifo:
        return "is a FIFO (named pipe), not a regular file";
    case Refusal::CharacterDevice:
        return "is a character device, not a regular file";
    case Refusal::BlockDevice:
        return "is a block device, not a regular file";
    case Refusal::Socket:
        return "is a socket, not a regular file";
    case Refusal::Unreadable:
        return "cannot be read: " + errorText(error_);
    case Refusal::Empty:
        return std::string("the file is empty, not ") + bound_.format;
    case Refusal::TooLarge:
        return "the file is " + std::to_string(sizeBytes_) + " bytes, more than " + bound_.format
            + " can be (at most " + std::to_string(bound_.maxBytes) + ")";
    }
    return std::string();
}

std::string InputFile::message() const
{
    return path_ + ": " + reason();
}

std::FILE* InputFile::releaseStream()
{
    if (fd_ < 0)
        return nullptr;
    std::FILE* stream = ::fdopen(fd_, "rb");
    if (!stream) {
        // A failed fdopen() leaves the descriptor open and still owned here; refuse() closes it.
        refuse(Refusal::Unreadable, errno);
        return nullptr;
    }
    // The stream owns the descriptor now; keeping it here would close it a second time in the
    // destructor.
    fd_ = -1;
    return stream;
}

// Starts with a buffer of the size seen at opening, reads until the end of the file and grows the
// buffer when it is full. Success also gives up the descriptor, so a second call returns false
// with `out` empty.
template <typename Bytes> bool InputFile::readInto(Bytes& out)
{
    out.clear();
    if (fd_ < 0)
        return false;
    // descriptor() lets a caller move the read position, so the start is sought explicitly.
    if (::lseek(fd_, 0, SEEK_SET) < 0) {
        refuse(Refusal::Unreadable, errno);
        return false;
    }
    // One byte past the bound tells a file that grew too large since it was opened.
    const std::uint64_t ceiling = bound_.maxBytes == UINT64_MAX ? UINT64_MAX : bound_.maxBytes + 1;
    // With a bound of 100 and a size of 40 the ceiling is 101: the buffer starts at 40 bytes and
    // grows to 101 once full. An unchanged file then ends at 40; one grown to 150 stops at 101 and
    // is refused.
    resizeBytes(out, static_cast<std::size_t>(std::min(sizeBytes_, ceiling)));
    std::size_t got = 0;
    for (;;) {
        // Growing must come before the read: a read of 0 bytes returns 0 and would pass for the
        // end of the file, also for a file whose size was 0.
        if (got == out.size()) {
            if (got >= ceiling)
                break;
            resizeBytes(
                out, static_cast<std::size_t>(std::min<std::uint64_t>(ceiling, got + kReadStepBytes)));
        }
        const ssize_t n = ::read(fd_, bytesAt(out, got), out.size() - got);
        // A signal interrupted the read before any byte arrived; it is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Kept before the clean-up, which could change errno.
            const int error = errno;
            out.clear();
            refuse(Refusal::Unreadable, error);
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    // Cuts off the part of the buffer that no read filled.
    resizeBytes(out, got);
    if (got > bound_.maxBytes) {
        out.clear();
        struct stat info = {};
        // The file may have shrunk again by now; taking at least `got` keeps the size in the
        // message above the bound.
        sizeBytes_ = ::fstat(fd_, &info) == 0 ? std::max<std::uint64_t>(got, info.st_size) : got;
        refuse(Refusal::TooLarge, 0);
        return false;
    }
    ::close(fd_);
    fd_ = -1;
    return true;
}

bool InputFile::readAll(std::vector<std::uint8_t>& out)
{
    return readInto(out);
}

bool InputFile::readAll(std::string& out)
{
    return readInto(out);
}

} // namespace platform
