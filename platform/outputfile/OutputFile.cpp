// The writer: judge the path, write a temporary made with O_EXCL under a fresh name in the target's
// folder (a rename within one file system is atomic), commit by rename.
#include "platform/outputfile/OutputFile.h"

#include "platform/inputfile/InputRecord.h"
#include "platform/outputfile/TemporaryNames.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Symbolic links followed before a chain is taken as a loop (the kernel's own limit).
constexpr int kMaxLinkHops = 40;
// Fresh names tried before an output gives up (each taken name is one more try).
constexpr int kNameAttempts = 100;

// For "a.txt" the result is ".", for "/a.txt" it is "/", and for "/tmp/a.txt" it is "/tmp".
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::string outputTarget(const std::string& path)
{
    std::string current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info = {};
        // lstat() looks at the link itself. A name that does not exist yet ends the chain too, so
        // a dangling link yields the file it would make.
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        // readlink() adds no terminator and cuts without an error, so a result that fills the
        // buffer may be incomplete and is not used.
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size())
            return current;
        target.resize(static_cast<std::size_t>(n));
        // A relative link counts from the folder it lies in: /a/b naming c.txt leads to /a/c.txt.
        if (target[0] != '/')
            target = folderOf(current) + "/" + target;
        current = target;
    }
    // A loop ends here with one of its own links; stat() in judge() then fails with ELOOP and the
    // output is refused.
    return current;
}

namespace {

OutputFile::Refusal refusalForKind(mode_t mode)
{
    // The kinds are values of one field, not separate flags, so the masked field is compared
    // whole.
    switch (mode & S_IFMT) {
    case S_IFREG:
        return OutputFile::Refusal::None;
    case S_IFDIR:
        return OutputFile::Refusal::Folder;
    case S_IFIFO:
        return OutputFile::Refusal::Fifo;
    case S_IFCHR:
        return OutputFile::Refusal::CharacterDevice;
    case S_IFBLK:
        return OutputFile::Refusal::BlockDevice;
    default: // sockets, and any kind this system has no name for
        return OutputFile::Refusal::Socket;
    }
}

std::int64_t nanoseconds(const struct timespec& time)
{
    // The cast comes before the multiplication, so that a narrow time_t cannot overflow.
    return std::int64_t(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// A modification time later than `previousNs` to the millisecond, and not before now.
struct timespec laterThan(std::int64_t previousNs)
{
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t previousMs = previousNs / 1000000;
    // Whole milliseconds are compared: with an old time of 5.0001 s and a clock at 5.0009 s both
    // give 5000, and the result is 5.001 s.
    if (nanoseconds(now) / 1000000 > previousMs)
        return now;
    const std::int64_t ms = previousMs + 1;
    struct timespec later = {};
    later.tv_sec = static_cast<time_t>(ms / 1000);
    later.tv_nsec = static_cast<long>(ms % 1000) * 1000000;
    return later;
}

// pwrite() may take fewer bytes than asked, so the loop goes on from where it stopped. The
// descriptor's own position never moves, which lets write() and writeAt() mix freely.
bool writeAllAt(int fd, const unsigned char* data, std::size_t size, std::uint64_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // A result of 0 sets no errno. ENOSPC gives the caller's fail() something to report, and
        // leaving here keeps the loop from spinning.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

} // namespace

OutputFile::OutputFile(const char* path, const OutputOptions& options)
    : path_(path ? path : "")
    , options_(options)
{
    ignoreFileSizeSignal();
    // judge() has stored the refusal, and fd_ is still -1, so isOpen() is false.
    if (!judge())
        return;
    for (int attempt = 0; attempt < kNameAttempts && fd_ < 0; ++attempt) {
        temporary_ = freshTemporaryPath(target_);
        // A replaced file's bits are given below, once the file is ours alone; a new one takes
        // the umask's.
        fd_ = held_.create(temporary_.c_str(), replaces_ ? 0600 : 0666);
        // Only a taken name is worth another try; an error such as a folder without write
        // permission would meet the next name too.
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        // No file of ours bears this name. Were it kept, fail() would unlink whatever another
        // process has made under it.
        temporary_.clear();
        fail(Refusal::NotWritable, errno);
        return;
    }
    if (!replaces_)
        return;
    // The owner is set before the bits, because fchown() may clear the set-user-ID and
    // set-group-ID bits. It may fail, as for a process without the privilege; the temporary then
    // keeps the owner it has.
    if (owner_ != ::geteuid() || group_ != ::getegid())
        (void)!::fchown(fd_, owner_, group_);
    if (::fchmod(fd_, static_cast<mode_t>(mode_)) != 0)
        fail(Refusal::NotWritable, errno);
}

OutputFile::~OutputFile()
{
    // After a commit or a failure the descriptor, the stream and the temporary's name are already
    // reset, so nothing is removed twice.
    discard();
}

// The first check that fails decides the refusal. The replaced file's details are stored only when
// an existing file passes them all; for a new file replaces_ stays false.
bool OutputFile::judge()
{
    if (path_.empty())
        return fail(Refusal::NotWritable, ENOENT);
    // The temporary's folder and the rename both go by target_; renaming over path_ would replace
    // a symbolic link instead of its file.
    target_ = outputTarget(path_);
    struct stat existing = {};
    if (::stat(target_.c_str(), &existing) != 0) {
        // Nothing there yet (a link may name a file still to be made).
        return errno == ENOENT || fail(Refusal::NotWritable, errno);
    }
    const Refusal kind = refusalForKind(existing.st_mode);
    if (kind != Refusal::None)
        return fail(kind, 0);
    // The look-up goes by device and inode, so a hard link to an input is found as well.
    inputName_ = recordedInputName(existing.st_dev, existing.st_ino);
    if (!inputName_.empty())
        return fail(Refusal::Input, 0);
    // rename() asks for write permission on the folder only, so without this check a read-only
    // file would be replaced.
    if (::access(target_.c_str(), W_OK) != 0)
        return fail(Refusal::NotWritable, errno);
    replaces_ = true;
    // The mask drops the file type and keeps the permission, set-ID and sticky bits: 0100644
    // becomes 0644.
    mode_ = existing.st_mode & 07777;
    owner_ = existing.st_uid;
    group_ = existing.st_gid;
    replacedMtimeNs_ = nanoseconds(existing.st_mtim);
    return true;
}

// The result is false in every case, so callers can return it directly. They pass errno by value,
// before the clean-up below can change it.
bool OutputFile::fail(Refusal refusal, int error)
{
    // The first refusal stands; a later failure does not overwrite it.
    if (refusal_ == Refusal::None) {
        refusal_ = refusal;
        error_ = error;
    }
    closeTemporary();
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
    // The name leaves the list only after the unlink, so a termination signal in between still
    // finds it.
    held_.release();
    return false;
}

void OutputFile::closeTemporary()
{
    if (stream_) {
        // fclose() closes the descriptor under the stream too. Closing fd_ as well could hit a
        // descriptor another thread has just been given.
        std::fclose(stream_);
        stream_ = nullptr;
        fd_ = -1;
    } else if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool OutputFile::write(const void* data, std::size_t size)
{
    // This is a plain false without fail(): an output whose stream was taken stays open and can
    // still be committed.
    if (fd_ < 0 || stream_)
        return false;
    if (!writeAllAt(fd_, static_cast<const unsigned char*>(data), size, end_))
        return fail(Refusal::WriteFailed, errno);
    // The end moves only after all the bytes are written.
    end_ += size;
    return true;
}

// end_ is left alone: after 100 appended bytes, 8 bytes written at offset 0 leave the next write()
// at 100.
bool OutputFile::writeAt(std::uint64_t offset, const void* data, std::size_t size)
{
    if (fd_ < 0 || stream_)
        return false;
    if (!writeAllAt(fd_, static_cast<const unsigned char*>(data), size, offset))
        return fail(Refusal::WriteFailed, errno);
    return true;
}

std::FILE* OutputFile::stream()
{
    if (stream_ || fd_ < 0)
        return stream_;
    // fdopen() does not truncate. The stream starts at byte 0 even after write(), since pwrite()
    // leaves the descriptor's position there.
    stream_ = ::fdopen(fd_, "wb");
    if (!stream_)
        fail(Refusal::WriteFailed, errno);
    return stream_;
}

bool OutputFile::commit()
{
    // A second commit ends here as well, because the first one reset both handles.
    if (!isOpen())
        return false;
    // ferror() catches an earlier failed write that a successful last flush would hide; errno may
    // be 0 by then, hence EIO.
    if (stream_ && (std::fflush(stream_) != 0 || std::ferror(stream_)))
        return fail(Refusal::WriteFailed, errno != 0 ? errno : EIO);
    // A file system that cannot sync (EINVAL, ENOTSUP) has nothing more to flush.
    if (options_.isSynced && ::fsync(fd_ < 0 ? ::fileno(stream_) : fd_) != 0 && errno != EINVAL
        && errno != ENOTSUP)
        return fail(Refusal::WriteFailed, errno);
    // The time is set after the last flush, since a later write would change it again. UTIME_OMIT
    // leaves the access time alone.
    if (replaces_) {
        const struct timespec times[2] = { { 0, UTIME_OMIT }, laterThan(replacedMtimeNs_) };
        // Best effort: only caching readers gain from it.
        ::futimens(stream_ ? ::fileno(stream_) : fd_, times);
    }
    // Some file systems report a failed write only at close, so the result is checked before the
    // rename.
    const int closed = stream_ ? std::fclose(stream_) : ::close(fd_);
    // Both are reset before the check, so that fail() does not close the same handle again.
    stream_ = nullptr;
    fd_ = -1;
    if (closed != 0)
        return fail(Refusal::WriteFailed, errno);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        return fail(Refusal::WriteFailed, errno);
    // The old name is free for others now, and discard() must not unlink it.
    temporary_.clear();
    held_.release();
    if (options_.isSynced) {
        // The rename reaches the disk with the folder; a folder that cannot be synced is no
        // failure of the write.
        const int folder = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }
    return true;
}

// No refusal is recorded: refusal() keeps its value, while isOpen() turns false and a later
// commit() returns false.
void OutputFile::discard()
{
    closeTemporary();
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
    held_.release();
}

int OutputFile::errorNumber() const
{
    switch (refusal_) {
    case Refusal::None:
        return 0;
    case Refusal::Folder:
        return EISDIR;
    case Refusal::Fifo:
    case Refusal::CharacterDevice:
    case Refusal::BlockDevice:
    case Refusal::Socket:
    case Refusal::Input:
        return EINVAL;
    case Refusal::NotWritable:
    case Refusal::WriteFailed:
        break;
    }
    // A failure that brought no errno counts as EIO, so a refusal is never reported as 0.
    return error_ != 0 ? error_ : EIO;
}

std::string OutputFile::reason() const
{
    switch (refusal_) {
    case Refusal::None:
        return std::string();
    case Refusal::Folder:
        return "is a folder, not a file to write";
    case Refusal::Fifo:
        return "is a FIFO (named pipe), not a regular file";
    case Refusal::CharacterDevice:
        return "is a character device, not a regular file";
    case Refusal::BlockDevice:
        return "is a block device, not a regular file";
    case Refusal::Socket:
        return "is a socket, not a regular file";
    case Refusal::Input:
        return "is the same file as the input " + inputName_ + ", which is kept";
    case Refusal::NotWritable:
    case Refusal::WriteFailed:
        break;
    }
    // strerror(0) would describe a success, so EIO stands in here too.
    return std::strerror(error_ != 0 ? error_ : EIO);
}

std::string OutputFile::message() const
{
    return "cannot write " + path_ + ": " + reason();
}

bool writeWholeFile(
    const char* path, const void* data, std::size_t size, std::string* message, const OutputOptions& options)
{
    OutputFile output(path, options);
    // With size 0 write() is skipped, so `data` may be null, and commit() puts an empty file in
    // place. A refused output fails in either call.
    if ((size == 0 || output.write(data, size)) && output.commit()) {
        if (message)
            message->clear();
        return true;
    }
    if (message)
        *message = output.message();
    return false;
}

void ignoreFileSizeSignal()
{
    static std::once_flag once;
    // Running once means that an action the program sets later is not overridden by the next
    // output.
    std::call_once(once, [] {
        struct sigaction current = {};
        // sa_handler may share its storage with sa_sigaction, so it is meaningful only while
        // SA_SIGINFO is unset.
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL
            && !(current.sa_flags & SA_SIGINFO))
            std::signal(SIGXFSZ, SIG_IGN);
    });
}

} // namespace platform
