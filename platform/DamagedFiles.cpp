// Damaged saved files: the copy kept beside each and the reports waiting for the program.
#include "platform/DamagedFiles.h"

#include "platform/FileDescriptor.h"
#include "platform/LocalFiles.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

Q_LOGGING_CATEGORY(lcDamagedFiles, "lumen.platform.files", QtWarningMsg)

namespace {

// The block a copy moves at a time: the copy of a file of any size costs this much memory.
constexpr std::size_t kCopyBlockBytes = 64 * 1024;

struct Registry {
    QMutex mutex;
    QList<DamagedFile> waiting; // guarded by mutex
    QList<DamagedFile> reported; // every report of the run, by path; guarded by mutex
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

std::string copyName(const std::string& path, int n)
{
    std::string name = path + kDamagedCopySuffix;
    if (n > 1)
        name += "-" + std::to_string(n);
    return name;
}

bool exists(const std::string& path)
{
    struct stat info = {};
    return ::lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

// Copies the regular file at `source` block by block into a fresh temporary beside it and
// returns the temporary's path once it is whole and on the disk; empty on any failure, with
// nothing left.
std::string copyToTemporary(const std::string& source)
{
    FileStatus status;
    FileDescriptor from(openRegularFile(source.c_str(), &status));
    if (from.get() < 0)
        return {};
    std::string tempPath;
    FileDescriptor to(createSaveTemporary(source.c_str(), tempPath));
    if (to.get() < 0)
        return {};
    struct stat info = {};
    bool copied = ::fstat(from.get(), &info) == 0 && ::fchmod(to.get(), info.st_mode & 07777) == 0;
    std::vector<char> block(kCopyBlockBytes);
    while (copied) {
        const ssize_t n = ::read(from.get(), block.data(), block.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            copied = n == 0;
            break;
        }
        copied = writeAll(to.get(), block.data(), static_cast<std::size_t>(n));
    }
    copied = copied && (::fsync(to.get()) == 0 || errno == EINVAL || errno == ENOTSUP);
    copied = to.close() && copied;
    if (!copied) {
        ::unlink(tempPath.c_str());
        return {};
    }
    return tempPath;
}

// Gives `from` the name `to` only when nothing has it: false with errno EEXIST when something has.
bool renameWithoutReplacing(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: the name is checked first (a race with another program
    // naming the same copy meanwhile is the only loss, and it is not ours to lose).
    if (exists(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

const char* damageText(Damage damage)
{
    switch (damage) {
    case Damage::Cut:
        return "cut short";
    case Damage::JunkAfter:
        return "followed by bytes that belong to nothing";
    case Damage::JunkBetween:
        return "holding bytes that belong to nothing between its entries";
    case Damage::NotItsFormat:
        return "not of its format";
    case Damage::TooLarge:
        return "larger than it can be";
    case Damage::Unreadable:
        return "unreadable";
    }
    return "damaged";
}

} // namespace

QString keepDamagedCopy(const QString& path)
{
    const QByteArray encoded = encodeFileName(path);
    const std::string source(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    // A second name costs nothing and cannot be cut short; a file system without hard links
    // (a card's) gets a copy.
    std::string temp;
    for (int n = 1; n <= kMaxDamagedCopies; ++n) {
        const std::string name = copyName(source, n);
        if (temp.empty()) {
            // A symbolic link's target is what is damaged, and what a save replaces.
            if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                return decodeFileName(QByteArray::fromStdString(name));
            if (errno == EEXIST)
                continue;
            temp = copyToTemporary(source);
            if (temp.empty())
                return {};
        }
        if (renameWithoutReplacing(temp, name))
            return decodeFileName(QByteArray::fromStdString(name));
        if (errno != EEXIST)
            break;
    }
    if (!temp.empty())
        ::unlink(temp.c_str());
    return {};
}

DamagedFile reportDamagedFile(const QString& path, Damage damage, int keptItems)
{
    Registry& r = registry();
    {
        const QMutexLocker lock(&r.mutex);
        for (const DamagedFile& earlier : r.reported)
            if (earlier.path == path)
                return earlier;
    }
    DamagedFile report;
    report.path = path;
    report.damage = damage;
    report.keptItems = keptItems;
    if (damage != Damage::Unreadable)
        report.copyPath = keepDamagedCopy(path);
    if (damage == Damage::Unreadable)
        qCWarning(lcDamagedFiles, "%s is unreadable: it is left as it is and not written over",
            qUtf8Printable(displayFileName(path)));
    else if (report.copyPath.isEmpty())
        qCWarning(lcDamagedFiles, "%s is %s, and no copy of it could be kept: it is not written over",
            qUtf8Printable(displayFileName(path)), damageText(damage));
    else
        qCWarning(lcDamagedFiles, "%s is %s: a copy is kept as %s", qUtf8Printable(displayFileName(path)),
            damageText(damage), qUtf8Printable(displayFileName(report.copyPath)));
    const QMutexLocker lock(&r.mutex);
    for (const DamagedFile& earlier : r.reported)
        if (earlier.path == path)
            return earlier;
    r.reported.append(report);
    r.waiting.append(report);
    return report;
}

bool mustStayAsItIs(const QString& path)
{
    Registry& r = registry();
    const QMutexLocker lock(&r.mutex);
    for (const DamagedFile& earlier : r.reported)
        if (earlier.path == path)
            return earlier.mustStay();
    return false;
}

QList<DamagedFile> takeDamagedFileReports()
{
    Registry& r = registry();
    const QMutexLocker lock(&r.mutex);
    QList<DamagedFile> reports;
    reports.swap(r.waiting);
    return reports;
}

} // namespace platform
