// The new file is made with O_EXCL under a name of its own in the target's folder (a rename
// within one file system is atomic), with the permission bits the target had, or those the
// process's umask gives a new file.
#include "reader/codecs/kip/write/KipOutputFile.h"

#include <cerrno>
#include <cstdlib>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Carries one output file from its creation to its place at the target. The constructor opens an
// existing target that is neither a directory nor a regular file directly, leaving temporary_
// empty; otherwise it opens a new file in the folder of final_. The caller writes to the stream
// and then calls commit, which flushes, syncs, closes and renames in that order. A non-empty
// temporary_ means a file the destructor must still remove, so commit clears it once the rename
// has succeeded.
constexpr int kNameAttempts = 100;

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string randomSuffix()
{
    static thread_local std::mt19937_64 random { std::random_device {}() };
    static const char digits[] = "0123456789abcdef";
    std::string suffix;
    for (std::uint64_t bits = random(); suffix.size() < 12; bits >>= 4)
        suffix.push_back(digits[bits & 15]);
    return suffix;
}

} // namespace

KipOutputFile::KipOutputFile(const std::string& target)
    : final_(target)
{
    struct stat existing = {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        error_ = EISDIR;
        return;
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        stream_ = std::fopen(target.c_str(), "wb");
        if (stream_ == nullptr)
            error_ = errno;
        return;
    }
    if (exists) {
        // A rename onto a symbolic link would replace the link itself, so final_ becomes the file
        // it leads to; the new file's folder is then taken from there too.
        if (char* resolved = ::realpath(target.c_str(), nullptr)) {
            final_ = resolved;
            std::free(resolved);
        }
    }
    const std::string folder = folderOf(final_);
    int fd = -1;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
        temporary_ = (folder == "/" ? "" : folder) + "/.kipwrite-" + randomSuffix();
        fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already in use is worth another try; for other errors the loop ends with
        // errno still telling why.
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error_ = errno;
        temporary_.clear();
        return;
    }
    if (exists) {
        // The user's file keeps its permissions and, where this process may give it, its owner.
        (void)::fchmod(fd, existing.st_mode & 07777);
        if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())
            (void)::fchown(fd, existing.st_uid, existing.st_gid);
    }
    stream_ = ::fdopen(fd, "wb");
    if (stream_ == nullptr) {
        error_ = errno;
        ::close(fd);
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

KipOutputFile::~KipOutputFile()
{
    if (stream_ != nullptr)
        std::fclose(stream_);
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
}

bool KipOutputFile::fail()
{
    // The first failure wins, so a later failing step does not hide the cause; EIO stands in when
    // errno is 0, keeping error() nonzero.
    if (error_ == 0)
        error_ = errno != 0 ? errno : EIO;
    return false;
}

bool KipOutputFile::commit()
{
    if (stream_ == nullptr)
        return false;
    bool isWhole = std::fflush(stream_) == 0 || fail();
    // The bytes must be on the disk before the rename, or a crash could leave the target's name on
    // an incomplete file.
    if (isWhole && !temporary_.empty() && ::fsync(::fileno(stream_)) != 0)
        isWhole = fail();
    const int closed = std::fclose(stream_);
    // Cleared whatever fclose gave, so that the destructor does not close the stream a second
    // time.
    stream_ = nullptr;
    if (closed != 0 && isWhole)
        isWhole = fail();
    if (isWhole && !temporary_.empty()) {
        if (std::rename(temporary_.c_str(), final_.c_str()) != 0)
            isWhole = fail();
        else
            temporary_.clear();
    }
    return isWhole;
}
