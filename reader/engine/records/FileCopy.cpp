#include "reader/engine/records/FileCopy.h"

#include "reader/engine/bridges/FrontEndBridge.h"

#include "platform/FileDescriptor.h"
#include "platform/LocalFiles.h"

#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Large blocks: a whole book crosses to a card in few system calls.
constexpr std::size_t kCopyBlockBytes = 256 * 1024;
constexpr int kBackupNameCount = 999;

BackupClock backupClock = nullptr;

QString diskFullMessage()
{
    return QStringLiteral("空き容量が不足しています。");
}

QString copyCautionNotice()
{
    return QStringLiteral(
        "          ＜ご注意＞\r作品の全部または一部を無断で\r複製することは禁じられています。\r"
        "個人利用の目的以外で複製しますと\r著作権法等で処罰されますので\rご注意ください。");
}

// Copies everything `from` holds into `to`; false on a read error as on a write error, and when
// fewer bytes arrived than the source had, so that a damaged source never passes for a whole copy.
bool copyBytes(int from, int to)
{
    struct stat info { };
    if (::fstat(from, &info) != 0)
        return false;
    std::vector<char> block(kCopyBlockBytes);
    std::int64_t copied = 0;
    for (;;) {
        const ssize_t got = ::read(from, block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (!platform::writeAll(to, block.data(), static_cast<std::size_t>(got)))
            return false;
        copied += got;
    }
    return copied >= static_cast<std::int64_t>(info.st_size);
}

// Creates a fresh file beside `target` to copy into: in the target's folder, so that the finished
// copy is renamed into place, and named with a leading "." so that the book list leaves it out
// meanwhile. Created as any new file is (0666 less the umask). -1 when none could be created.
int createTemporaryBeside(const std::string& target, std::string& temporary)
{
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::uint32_t seed = static_cast<std::uint32_t>(::getpid()) * 2654435761u;
    for (int attempt = 0; attempt < 100; ++attempt) {
        seed = seed * 1664525u + 1013904223u + static_cast<std::uint32_t>(std::time(nullptr));
        std::string name = folder + ".copying.";
        std::uint32_t bits = seed;
        for (int i = 0; i < 6; ++i, bits /= 62)
            name += letters[bits % 62];
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temporary = std::move(name);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

} // namespace

bool copyFile(const char* target, const char* source, const CopyOptions& options)
{
    // A file-size limit makes the write fail rather than end the program.
    platform::ignoreFileSizeSignal();
    platform::FileDescriptor from(platform::openRegularFile(source));
    std::string temporary;
    platform::FileDescriptor to(from.get() >= 0 ? createTemporaryBeside(target, temporary) : -1);
    if (from.get() < 0 || to.get() < 0) {
        if (options.warnWhenUnopened)
            frontEnd().showWarning(diskFullMessage());
        return false;
    }
    if (!options.quiet)
        frontEnd().showWarning(copyCautionNotice());
    frontEnd().setStatusText(
        options.moving ? QStringLiteral("移動しています...") : QStringLiteral("コピーしています..."));

    // The copy counts only once every byte was read and written, is on the medium, and the file
    // closed without error; only then does it take the target's name, so that a full card, an I/O
    // error or a removed card never leaves a part of a book under the book's name.
    bool copied = copyBytes(from.get(), to.get());
    copied = ::fsync(to.get()) == 0 && copied;
    copied = to.close() && copied;
    copied = copied && ::rename(temporary.c_str(), target) == 0;
    frontEnd().setStatusText(QString());
    if (!copied) {
        ::unlink(temporary.c_str());
        frontEnd().showWarning(diskFullMessage());
    }
    return copied;
}

bool makeBackupName(const std::string& prefix, const std::string& suffix, std::string& out)
{
    const std::time_t now = backupClock ? backupClock() : std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char time[16];
    std::snprintf(time, sizeof time, "%02d%02d%02d", local.tm_hour, local.tm_min, local.tm_sec);
    const std::string base = prefix + time;
    for (int counter = 0; counter < kBackupNameCount; ++counter) {
        char number[8];
        std::snprintf(number, sizeof number, "%03d", counter);
        std::string name = base + number + suffix;
        // Anything there, even a dangling link, takes the name.
        struct stat info { };
        if (::lstat(name.c_str(), &info) != 0) {
            out = std::move(name);
            return true;
        }
    }
    return false;
}

void setBackupClock(BackupClock clock)
{
    backupClock = clock;
}
