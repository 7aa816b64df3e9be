#include "reader/engine/records/FileCopy.h"

#include "reader/engine/bridges/FrontEndBridge.h"

#include "platform/LocalFiles.h"

#include <QString>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kCopyBlockBytes = 512;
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

// Copies the streams block by block; false on a read error as on a write error, so that a
// damaged source never passes for a whole copy.
bool copyBlocks(std::FILE* from, std::FILE* to)
{
    char block[kCopyBlockBytes];
    for (;;) {
        const std::size_t got = std::fread(block, 1, sizeof block, from);
        if (got > 0 && std::fwrite(block, 1, got, to) != got)
            return false;
        if (got < sizeof block)
            return std::ferror(from) == 0;
    }
}

} // namespace

bool copyFile(const char* target, const char* source, const CopyOptions& options)
{
    // A file-size limit makes the write fail rather than end the program.
    platform::ignoreFileSizeSignal();
    std::FILE* from = platform::openRegularFileStream(source);
    std::FILE* to = from ? std::fopen(target, "wb") : nullptr;
    if (!from || !to) {
        if (from)
            std::fclose(from);
        if (options.warnWhenUnopened)
            frontEnd().showWarning(diskFullMessage());
        return false;
    }
    if (!options.quiet)
        frontEnd().showWarning(copyCautionNotice());
    frontEnd().setStatusText(
        options.moving ? QStringLiteral("移動しています...") : QStringLiteral("コピーしています..."));

    bool copied = copyBlocks(from, to);
    std::fclose(from);
    copied = std::fflush(to) == 0 && copied;
    copied = std::fclose(to) == 0 && copied;
    frontEnd().setStatusText(QString());
    if (!copied) {
        frontEnd().showWarning(diskFullMessage());
        ::unlink(target);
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
