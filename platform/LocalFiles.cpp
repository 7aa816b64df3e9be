// File names kept as bytes, file kinds checked before opening, and whole-file replacement.
#include "platform/LocalFiles.h"

#include "platform/DamagedFiles.h"
#include "platform/inputfile/InputFile.h"
#include "platform/outputfile/OutputFile.h"
#include "platform/outputfile/TemporaryNames.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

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
// A save's fresh file is "<target>.XXXXXX", or a hidden name no longer than that for a long one.
static_assert(
    kReplaceNameExtraBytes == kTemporarySuffixChars + 1, "a save's fresh file is at most 7 bytes longer");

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

// One "/"-separated part of a name for showing. The converter's decoder reports every byte that
// is no Shift_JIS, a lead byte at the end among them (the codec's state counts neither, and drops
// such a byte: the name would show as another one).
QString displayPart(const QByteArray& part)
{
    if (!hasUndecodedBytes(decodeFileName(part)))
        return QString::fromUtf8(part);
    QStringDecoder sjis("Shift_JIS", QStringConverter::Flag::Stateless);
    if (sjis.isValid()) {
        const QString text = sjis.decode(part);
        if (!sjis.hasError())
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

// Where a save of `path` writes, and whether a name's suffix is that of a save's fresh file: the
// output writer's rules (platform/outputfile), by which the leftovers of cut saves are found.
std::string resolveLinks(const std::string& path)
{
    return outputTarget(path);
}

// Whether the folder entry `name` is what a save cut short left of a file whose name `target`
// matches: "<name>.XXXXXX", or for a long name its hidden form, whose first bytes must be those
// of a name `target` could match.
bool isLeftoverOf(const std::string& name, const QRegularExpression& target)
{
    const std::string stem = temporaryStem(name);
    if (!stem.empty() && target.match(decodeFileName(QByteArray::fromStdString(stem))).hasMatch())
        return true;
    const std::string cut = cutTemporaryStem(name);
    if (cut.empty())
        return false;
    const QRegularExpressionMatch match = target.match(
        decodeFileName(QByteArray::fromStdString(cut)), 0, QRegularExpression::PartialPreferCompleteMatch);
    return match.hasMatch() || match.hasPartialMatch();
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
        if (!isLeftoverOf(name, target))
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

} // namespace

int createSaveTemporary(const char* target, std::string& tempPath)
{
    // Names are random: a clash with a file already there is rare, and tried again a few times.
    constexpr int kAttempts = 100;
    int fd = -1;
    for (int attempt = 0; attempt < kAttempts && fd < 0; ++attempt) {
        tempPath = freshTemporaryPath(target);
        fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        tempPath.clear();
    return fd;
}

QString decodeFileName(const QByteArray& name)
{
    QString out;
    out.reserve(name.size());
    const auto* bytes = reinterpret_cast<const unsigned char*>(name.constData());
    const qsizetype size = name.size();
    // A byte-order mark is a character of the name like any other: QString::fromUtf8 would drop
    // one that begins a run.
    QStringDecoder utf8(QStringConverter::Utf8,
        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const auto appendRun = [&](qsizetype start, qsizetype end) {
        out.append(utf8.decode(QByteArrayView(name.constData() + start, end - start)));
    };
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < size) {
        const int length = utf8SequenceLength(bytes + i, size - i);
        if (length > 0) {
            i += length;
            continue;
        }
        appendRun(runStart, i);
        out.append(QChar(static_cast<char16_t>(kEscapeBase + bytes[i])));
        runStart = ++i;
    }
    appendRun(runStart, size);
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

QString absoluteFileName(const QString& name)
{
    if (name.isEmpty())
        return QString();
    if (name.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(name);
    // The working folder by its bytes: QDir::currentPath() would change one that is not UTF-8.
    std::vector<char> folder(PATH_MAX);
    while (!::getcwd(folder.data(), folder.size())) {
        if (errno != ERANGE)
            return QDir::cleanPath(name);
        folder.resize(folder.size() * 2);
    }
    return QDir::cleanPath(decodeFileName(QByteArray(folder.data())) + QLatin1Char('/') + name);
}

QString canonicalFileName(const QString& name)
{
    if (name.isEmpty())
        return QString();
    char* resolved = ::realpath(encodeFileName(name).constData(), nullptr);
    if (!resolved)
        return QString();
    const QString out = decodeFileName(QByteArray(resolved));
    std::free(resolved);
    return out;
}

bool isListableFolder(const QString& name)
{
    const QByteArray bytes = encodeFileName(name);
    return !name.isEmpty() && fileStatus(bytes.constData()).kind == FileKind::Folder
        && ::access(bytes.constData(), R_OK | X_OK) == 0;
}

bool makeFolders(const QString& name, int* error)
{
    const auto fail = [error](int number) {
        if (error)
            *error = number;
        return false;
    };
    const QByteArray path = encodeFileName(name);
    if (path.isEmpty())
        return fail(ENOENT);
    // Each folder from the top down, the way a shell's "mkdir -p" goes: one there already is kept.
    for (qsizetype end = path.indexOf('/', 1);; end = path.indexOf('/', end + 1)) {
        const QByteArray part = end < 0 ? path : path.left(end);
        if (::mkdir(part.constData(), 0777) != 0) {
            const int failure = errno;
            // A folder there already is what is wanted; anything else fails here or further down.
            if (failure != EEXIST && fileStatus(part.constData()).kind != FileKind::Folder)
                return fail(failure);
        }
        if (end < 0)
            break;
    }
    const FileStatus made = fileStatus(path.constData());
    if (made.kind != FileKind::Folder)
        return fail(made.kind == FileKind::Missing ? made.error : ENOTDIR);
    return true;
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

bool listFolder(const QString& folder, std::vector<NamedFolderEntry>& entries)
{
    entries.clear();
    std::vector<FolderEntry> listed;
    if (!listFolder(encodeFileName(folder).constData(), listed))
        return false;
    std::vector<std::pair<QString, NamedFolderEntry>> sorted;
    sorted.reserve(listed.size());
    for (const FolderEntry& entry : listed) {
        const QString name = decodeFileName(entry.name);
        sorted.push_back({ name.toLower(), NamedFolderEntry { name, entry.status } });
    }
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        const int folded = a.first.compare(b.first);
        return folded != 0 ? folded < 0 : a.second.name < b.second.name;
    });
    entries.reserve(sorted.size());
    for (auto& [folded, entry] : sorted)
        entries.push_back(std::move(entry));
    return true;
}

bool replaceFileContents(const char* path, const void* data, std::size_t size, int* error)
{
    if (!path || !*path || (!data && size > 0)) {
        if (error)
            *error = EINVAL;
        return false;
    }
    // A file found unreadable, or damaged with no copy kept, still holds what the user has.
    if (mustStayAsItIs(decodeFileName(QByteArray(path)))) {
        if (error)
            *error = EPERM;
        return false;
    }
    OutputFile output(path);
    if ((size == 0 || output.write(data, size)) && output.commit())
        return true;
    if (error)
        *error = output.errorNumber();
    return false;
}

bool replaceFileContents(const QString& path, const QByteArray& contents, QString* errorText)
{
    if (mustStayAsItIs(path)) {
        if (errorText)
            *errorText = path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EPERM));
        return false;
    }
    OutputFile output(encodeFileName(path).constData());
    const bool replaced
        = (contents.isEmpty()
              || output.write(contents.constData(), static_cast<std::size_t>(contents.size())))
        && output.commit();
    if (errorText)
        *errorText = replaced ? QString()
                              : path + QStringLiteral(": ") + QString::fromLocal8Bit(output.reason().c_str());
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

} // namespace platform
