// Atomic whole-file writes with POSIX calls, so that each step's failure is seen: a temporary
// from mkostemp, a write loop, fsync, close, rename, then a flush of the folder entry.
#include "player/library/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

bool fail(QString* error, const char* step, int code)
{
    if (error)
        *error
            = QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(code)));
    return false;
}

// The temporary's descriptor and name; closes and removes it unless it was committed.
class Temporary {
public:
    explicit Temporary(QByteArray nameTemplate)
        : name_(std::move(nameTemplate))
    {
        fd_ = ::mkostemp(name_.data(), O_CLOEXEC);
    }
    ~Temporary()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!isCommitted_)
            ::unlink(name_.constData());
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    int fd() const { return fd_; }
    const QByteArray& name() const { return name_; }
    // Closes the descriptor; the close's own result (a delayed write error shows here on some
    // file systems).
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    void setCommitted() { isCommitted_ = true; }

private:
    QByteArray name_;
    int fd_ = -1;
    bool isCommitted_ = false;
};

bool writeAll(int fd, const QByteArray& content)
{
    const char* next = content.constData();
    qsizetype remaining = content.size();
    while (remaining > 0) {
        const ssize_t written = ::write(fd, next, size_t(remaining));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        next += written;
        remaining -= written;
    }
    return true;
}

} // namespace

bool writeFileAtomically(const QString& path, const QByteArray& content, QString* error)
{
    QFileInfo target(path);
    if (target.isSymLink()) {
        const QString resolved = target.canonicalFilePath(); // empty for a dangling link
        target = QFileInfo(resolved.isEmpty() ? target.symLinkTarget() : resolved);
    }
    const QString folder = target.absolutePath();
    const QByteArray targetName = QFile::encodeName(target.absoluteFilePath());

    Temporary temporary(
        QFile::encodeName(folder + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX")));
    if (temporary.fd() < 0)
        return fail(error, "create", errno);
    struct stat old;
    const mode_t mode = ::stat(targetName.constData(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (::fchmod(temporary.fd(), mode) != 0)
        return fail(error, "chmod", errno);
    if (!writeAll(temporary.fd(), content))
        return fail(error, "write", errno);
    if (::fsync(temporary.fd()) != 0)
        return fail(error, "fsync", errno);
    if (!temporary.close())
        return fail(error, "close", errno);
    if (::rename(temporary.name().constData(), targetName.constData()) != 0)
        return fail(error, "rename", errno);
    temporary.setCommitted();

    // The rename itself reaches the disk with the folder; a folder that cannot be synced still
    // holds the complete new file.
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}
