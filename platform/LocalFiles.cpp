// File names kept as bytes, file kinds checked before opening, and whole-file replacement.
#include "platform/LocalFiles.h"

#include "platform/TextCodecs.h"
#include "platform/inputfile/InputFile.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextCodec>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Bytes 0x80..0xFF that are not UTF-8 stand as U+DC80..U+DCFF.
constexpr char16_t kEscapeBase = 0xDC00;
constexpr char16_t kEscapeFirst = 0xDC80;
constexpr char16_t kEscapeLast = 0xDCFF;
// Symbolic links followed before a chain is taken as a loop (the kernel's own limit).
constexpr int kMaxLinkHops = 40;
// "XXXXXX" of the temporary name, after its ".".
constexpr std::size_t kTempSuffixChars = kReplaceNameExtraBytes - 1;
// Fresh names tried before a save gives up (each taken name is one more try).
constexpr int kTempNameAttempts = 100;

// Length of the well-formed UTF-8 sequence at `p` (1..4; no overlong forms, no surrogates,
// nothing above U+10FFFF), or 0 when the bytes there do not begin one.
int utf8SequenceLength(const unsigned char* p, qsizetype left)
{
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return 1;
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (left < length || p[1] < low || p[1] > high)
        return 0;
    for (int i = 2; i < length; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    return length;
}

bool isEscape(char16_t unit)
{
    return unit >= kEscapeFirst && unit <= kEscapeLast;
}

void appendUtf8(QByteArray& out, char32_t code)
{
    if (code < 0x80) {
        out.append(static_cast<char>(code));
    } else if (code < 0x800) {
        out.append(static_cast<char>(0xC0 | (code >> 6)));
        out.append(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(static_cast<char>(0xE0 | (code >> 12)));
        out.append(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (code >> 18)));
        out.append(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// One "/"-separated part of a name for showing.
QString displayPart(const QByteArray& part)
{
    if (!hasUndecodedBytes(decodeFileName(part)))
        return QString::fromUtf8(part);
    if (QTextCodec* sjis = codecForName("Shift_JIS")) {
        QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
        const QString text = sjis->toUnicode(part.constData(), static_cast<int>(part.size()), &state);
        if (state.invalidChars == 0 && state.remainingChars == 0)
            return text;
    }
    return QString::fromUtf8(part);
}

// The kinds that are never opened as files to read are all one kind here.
FileStatus fileStatusOf(const InputStatus& input)
{
    FileStatus status;
    switch (input.kind) {
    case InputKind::Missing:
        status.kind = FileKind::Missing;
        break;
    case InputKind::Regular:
        status.kind = FileKind::Regular;
        break;
    case InputKind::Folder:
        status.kind = FileKind::Folder;
        break;
    case InputKind::Fifo:
    case InputKind::CharacterDevice:
    case InputKind::BlockDevice:
    case InputKind::Socket:
        status.kind = FileKind::Special;
        break;
    case InputKind::Inaccessible:
        status.kind = FileKind::Inaccessible;
        break;
    }
    status.sizeBytes = static_cast<std::int64_t>(input.sizeBytes);
    status.modifiedSecs = input.modifiedSecs;
    status.error = input.error;
    return status;
}

FileStatus statusFromError(int error)
{
    FileStatus status;
    status.kind = (error == ENOENT || error == ENOTDIR) ? FileKind::Missing : FileKind::Inaccessible;
    status.error = error;
    return status;
}

void setStatus(FileStatus* out, const FileStatus& status)
{
    if (out)
        *out = status;
}

// The folder part of a path ("." when it has none) and its last part.
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a chain of symbolic links at `path` ends at (which need not exist); `path` itself
// when it is no link.
std::string resolveLinks(const std::string& path)
{
    std::string current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info = {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::string target(static_cast<std::size_t>(PATH_MAX), '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size())
            return current;
        target.resize(static_cast<std::size_t>(n));
        if (target[0] != '/')
            target = folderOf(current) + "/" + target;
        current = target;
    }
    return current;
}

// The process's umask, read without changing it (umask(2) can only be read by setting it).
mode_t currentUmask()
{
    std::FILE* file = std::fopen("/proc/self/status", "re");
    mode_t mask = 022;
    if (!file)
        return mask;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        unsigned value = 0;
        if (std::sscanf(line, "Umask: %o", &value) == 1) {
            mask = static_cast<mode_t>(value & 0777);
            break;
        }
    }
    std::fclose(file);
    return mask;
}

bool writeAll(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool isLower(char c)
{
    return c >= 'a' && c <= 'z';
}

// Six letters and digits, not all of them lower-case letters: "backup" or "broken" beside a
// file is never taken for the fresh file of a save.
bool isTempSuffix(const char* suffix)
{
    if (std::strlen(suffix) != kTempSuffixChars)
        return false;
    bool onlyLower = true;
    for (std::size_t i = 0; i < kTempSuffixChars; ++i) {
        const char c = suffix[i];
        if (!((c >= 'A' && c <= 'Z') || isLower(c) || (c >= '0' && c <= '9')))
            return false;
        onlyLower = onlyLower && isLower(c);
    }
    return !onlyLower;
}

std::string freshSuffix()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix(kTempSuffixChars, 'a');
    while (!isTempSuffix(suffix.c_str())) {
        for (char& c : suffix)
            c = alphabet[QRandomGenerator::global()->bounded(static_cast<int>(sizeof alphabet - 1))];
    }
    return suffix;
}

// Removes the leftovers of saves of the files in `folder` whose names `target` matches; with
// `intoLinks`, also those beside the files that matching symbolic links point to.
int removeLeftoversIn(const std::string& folder, const QRegularExpression& target, bool intoLinks)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    std::vector<std::string> linkTargets;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const std::string full = folder + "/" + name;
        struct stat info = {};
        if (target.match(decodeFileName(QByteArray(name.c_str()))).hasMatch()) {
            if (intoLinks && ::lstat(full.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
                linkTargets.push_back(resolveLinks(full));
            continue;
        }
        const std::size_t stem = name.size() - std::min(name.size(), kTempSuffixChars + 1);
        if (stem == 0 || name[stem] != '.' || !isTempSuffix(name.c_str() + stem + 1)
            || !target.match(decodeFileName(QByteArray(name.c_str(), static_cast<qsizetype>(stem))))
                    .hasMatch())
            continue;
        if (::lstat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
            && ::unlink(full.c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    for (const std::string& linked : linkTargets) {
        const QRegularExpression name(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(decodeFileName(QByteArray(nameOf(linked).c_str())))));
        removed += removeLeftoversIn(folderOf(linked), name, false);
    }
    return removed;
}

// A modification time later than `previous` to the millisecond, and not before now.
struct timespec laterThan(const struct timespec& previous)
{
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t previousMs = std::int64_t(previous.tv_sec) * 1000 + previous.tv_nsec / 1000000;
    const std::int64_t nowMs = std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    if (nowMs > previousMs)
        return now;
    const std::int64_t ms = previousMs + 1;
    struct timespec later = {};
    later.tv_sec = static_cast<time_t>(ms / 1000);
    later.tv_nsec = static_cast<long>(ms % 1000) * 1000000;
    return later;
}

// The temporary file of one replacement: removed unless it was renamed into place.
class TempFile {
public:
    explicit TempFile(const std::string& target)
    {
        for (int attempt = 0; attempt < kTempNameAttempts && fd_ < 0; ++attempt) {
            path_ = target + "." + freshSuffix();
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd_ < 0 && errno != EEXIST)
                break;
        }
        // Nothing of ours to remove when no name could be taken.
        renamed_ = fd_ < 0;
    }
    ~TempFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!renamed_)
            ::unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return fd_; }
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    bool renameTo(const std::string& target)
    {
        renamed_ = ::rename(path_.c_str(), target.c_str()) == 0;
        return renamed_;
    }

private:
    std::string path_;
    int fd_ = -1;
    bool renamed_ = false;
};

bool fail(int* error, int value)
{
    if (error)
        *error = value;
    return false;
}

} // namespace

QString decodeFileName(const QByteArray& name)
{
    QString out;
    out.reserve(name.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(name.constData());
    const qsizetype size = name.size();
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < size) {
        const int length = utf8SequenceLength(bytes + i, size - i);
        if (length > 0) {
            i += length;
            continue;
        }
        out.append(QString::fromUtf8(name.constData() + runStart, i - runStart));
        out.append(QChar(static_cast<char16_t>(kEscapeBase + bytes[i])));
        runStart = ++i;
    }
    out.append(QString::fromUtf8(name.constData() + runStart, size - runStart));
    return out;
}

QByteArray encodeFileName(const QString& name)
{
    QByteArray out;
    out.reserve(name.size());
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = name.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(name.at(i + 1).unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, name.at(i + 1).unicode()));
            ++i;
        } else if (isEscape(unit)) {
            out.append(static_cast<char>(unit - kEscapeBase));
        } else if (QChar::isSurrogate(unit)) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

bool hasUndecodedBytes(const QString& name)
{
    // The low half of a surrogate pair (a character past U+FFFF) is no escape.
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = name.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(name.at(i + 1).unicode()))
            ++i;
        else if (isEscape(unit))
            return true;
    }
    return false;
}

QString displayFileName(const QString& name)
{
    if (!hasUndecodedBytes(name))
        return name;
    const QList<QByteArray> parts = encodeFileName(name).split('/');
    QString out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out.append(QLatin1Char('/'));
        out.append(displayPart(parts.at(i)));
    }
    return out;
}

FileStatus fileStatus(const QString& name)
{
    return fileStatus(encodeFileName(name).constData());
}

FileStatus fileStatus(const char* path)
{
    return fileStatusOf(inputStatus(path));
}

int openRegularFile(const char* path, FileStatus* status)
{
    InputStatus opened;
    const int fd = openRegularInput(path, &opened);
    setStatus(status, fileStatusOf(opened));
    return fd;
}

std::FILE* openRegularFileStream(const char* path, FileStatus* status)
{
    const int fd = openRegularFile(path, status);
    if (fd < 0)
        return nullptr;
    std::FILE* stream = ::fdopen(fd, "rb");
    if (!stream) {
        const int error = errno;
        ::close(fd);
        setStatus(status, statusFromError(error));
    }
    return stream;
}

bool readRegularFile(const char* path, std::size_t limitBytes, QByteArray& out, FileStatus* status)
{
    out.clear();
    FileStatus opened;
    const int fd = openRegularFile(path, &opened);
    if (fd < 0) {
        setStatus(status, opened);
        return false;
    }
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(
        std::min<std::int64_t>(opened.sizeBytes, static_cast<std::int64_t>(limitBytes))));
    std::size_t got = 0;
    // The size may change while reading: read to the end or the limit, whichever comes first.
    while (got < limitBytes) {
        if (got == static_cast<std::size_t>(bytes.size()))
            bytes.resize(static_cast<qsizetype>(std::min(limitBytes, got + 4096)));
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<std::size_t>(bytes.size()) - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            FileStatus failed = opened;
            failed.kind = FileKind::Inaccessible;
            failed.error = error;
            setStatus(status, failed);
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(static_cast<qsizetype>(got));
    out = bytes;
    setStatus(status, opened);
    return true;
}

bool listFolder(const char* folder, std::vector<FolderEntry>& entries)
{
    entries.clear();
    if (!folder || !*folder)
        return false;
    DIR* dir = ::opendir(folder);
    if (!dir)
        return false;
    std::string prefix = folder;
    if (prefix.back() != '/')
        prefix += '/';
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        FolderEntry item;
        item.name = QByteArray(entry->d_name);
        item.status = fileStatus((prefix + entry->d_name).c_str());
        entries.push_back(std::move(item));
    }
    ::closedir(dir);
    return true;
}

bool replaceFileContents(const char* path, const void* data, std::size_t size, int* error)
{
    if (!path || !*path || (!data && size > 0))
        return fail(error, EINVAL);
    ignoreFileSizeSignal();
    const std::string target = resolveLinks(path);
    struct stat old = {};
    const bool exists = ::lstat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return fail(error, errno);
    mode_t mode = 0666 & ~currentUmask();
    if (exists) {
        if (S_ISDIR(old.st_mode))
            return fail(error, EISDIR);
        if (!S_ISREG(old.st_mode))
            return fail(error, EINVAL);
        // A file the user made read-only is not replaced behind his back.
        if (::access(target.c_str(), W_OK) != 0)
            return fail(error, errno);
        mode = old.st_mode & 07777;
    }

    TempFile temp(target);
    if (temp.fd() < 0)
        return fail(error, errno);
    if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
        (void)!::fchown(temp.fd(), old.st_uid, old.st_gid);
    if (::fchmod(temp.fd(), mode) != 0 || !writeAll(temp.fd(), static_cast<const unsigned char*>(data), size))
        return fail(error, errno);
    // A file system that cannot sync (EINVAL, ENOTSUP) has nothing more to flush.
    if (::fsync(temp.fd()) != 0 && errno != EINVAL && errno != ENOTSUP)
        return fail(error, errno);
    if (exists) {
        const struct timespec times[2] = { { 0, UTIME_OMIT }, laterThan(old.st_mtim) };
        ::futimens(temp.fd(), times); // best effort: only caching readers gain from it
    }
    if (!temp.close())
        return fail(error, errno);
    if (!temp.renameTo(target))
        return fail(error, errno);
    // The rename itself reaches the disk with the folder; a folder that cannot be synced is no
    // failure of the write.
    const int folder = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

bool replaceFileContents(const QString& path, const QByteArray& contents, QString* errorText)
{
    int error = 0;
    const bool replaced = replaceFileContents(encodeFileName(path).constData(), contents.constData(),
        static_cast<std::size_t>(contents.size()), &error);
    if (errorText)
        *errorText = replaced ? QString()
                              : path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    return replaced;
}

int removeInterruptedSaves(const QString& folder, const QString& targetPattern)
{
    const QRegularExpression target(QRegularExpression::anchoredPattern(targetPattern));
    if (!target.isValid())
        return 0;
    const QByteArray path = encodeFileName(folder.isEmpty() ? QStringLiteral(".") : folder);
    return removeLeftoversIn(
        std::string(path.constData(), static_cast<std::size_t>(path.size())), target, true);
}

void ignoreFileSizeSignal()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current = {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            std::signal(SIGXFSZ, SIG_IGN);
    });
}

} // namespace platform
