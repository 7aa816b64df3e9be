// Tune paths as the decoder plug-in opens them. A Linux file name is bytes; the player keeps a
// name that is not UTF-8 (Shift_JIS names on an old FAT card) in a QString by the platform's rule
// (platform::decodeFileName in platform/LocalFiles.h): each byte that is not part of well-formed
// UTF-8 is the lone surrogate U+DC00 + byte (U+DC80..U+DCFF), a code unit decoded text never holds.
// A plug-in may not link the platform library, so toNative() here is a copy of
// platform::encodeFileName, and displayName() of platform::displayFileName, and each must stay the
// same as its original (tests/plugins/mp3decoder/NativePathTest.cpp holds them to it). Program
// code uses the platform's functions.
// Tunes are opened only when they are regular files: a FIFO would block the open (and the
// program) for ever, a device such as /dev/zero never ends, a folder holds no tune. The type is
// checked before opening, and again on what was opened, which is opened without waiting.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nativepath {

// Lone low surrogates U+DC80..U+DCFF stand for the bytes 0x80..0xFF.
constexpr char16_t RawByteBase = 0xDC00;

inline void appendUtf8(QByteArray& out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xc0 | (code >> 6));
        out += char(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += char(0xe0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3f));
        out += char(0x80 | (code & 0x3f));
    } else {
        out += char(0xf0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3f));
        out += char(0x80 | ((code >> 6) & 0x3f));
        out += char(0x80 | (code & 0x3f));
    }
}

// The bytes of a name: UTF-8 for the text, the escaped bytes as they were; any other lone
// surrogate becomes U+FFFD.
inline QByteArray toNative(const QString& path)
{
    QByteArray out;
    out.reserve(path.size());
    const qsizetype size = path.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = path.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(path.at(i + 1).unicode())) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, path.at(i + 1).unicode()));
            ++i;
        } else if (unit >= RawByteBase + 0x80 && unit <= RawByteBase + 0xff) {
            out += char(unit - RawByteBase);
        } else if (QChar::isSurrogate(unit)) {
            appendUtf8(out, 0xfffd);
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

// A name for showing, as platform::displayFileName makes it (and must stay the same): each
// "/"-separated part that holds escaped bytes decoded as Shift_JIS when it is valid Shift_JIS,
// else as UTF-8 with U+FFFD for those bytes. A skin shows a file name so.
inline QString displayName(const QString& name)
{
    const QList<QByteArray> parts = toNative(name).split('/');
    QString out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += QLatin1Char('/');
        const QByteArray& part = parts.at(i);
        // Escaped bytes are the ones that are not UTF-8: a part without them is its UTF-8 text.
        // (decode() converts only when its result is taken, which sets hasError().)
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString text = utf8.decode(part);
        if (!utf8.hasError()) {
            out += text;
            continue;
        }
        QStringDecoder sjis("Shift_JIS", QStringConverter::Flag::Stateless);
        if (sjis.isValid()) {
            const QString decoded = sjis.decode(part);
            if (!sjis.hasError()) {
                out += decoded;
                continue;
            }
        }
        out += text;
    }
    return out;
}

enum class FileKind { Missing, Regular, Folder, Special };

// The kind of file the path names (following symbolic links); Missing also when it cannot be
// looked at. `error` receives errno for Missing.
inline FileKind kindOf(const QString& path, int* error = nullptr)
{
    struct stat info = {};
    if (path.isEmpty() || ::stat(toNative(path).constData(), &info) != 0) {
        if (error)
            *error = path.isEmpty() ? ENOENT : errno;
        return FileKind::Missing;
    }
    if (S_ISREG(info.st_mode))
        return FileKind::Regular;
    return S_ISDIR(info.st_mode) ? FileKind::Folder : FileKind::Special;
}

// Why a path of this kind is no tune, for messages ("is a folder").
inline const char* refusalText(FileKind kind)
{
    switch (kind) {
    case FileKind::Folder:
        return "is a folder, not a file";
    case FileKind::Special:
        return "is not a regular file (a FIFO, a device or a socket)";
    default:
        return "";
    }
}

// Opens `file` (named by its fileName(), raw bytes kept) for reading when it is a regular file.
// On success the QFile reads through its own descriptor (its fileName() is then empty: keep the
// name for messages). On failure `why` (when given) says why in words.
inline bool openRegularFile(QFile& file, QString* why = nullptr)
{
    const auto refuse = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    const QString path = file.fileName();
    int error = 0;
    const FileKind kind = kindOf(path, &error);
    if (kind == FileKind::Missing)
        return refuse(QString::fromLocal8Bit(std::strerror(error)));
    if (kind != FileKind::Regular)
        return refuse(QString::fromLatin1(refusalText(kind)));
    // Without waiting, in case something else took the name since: then its type is seen below.
    const int fd = ::open(toNative(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return refuse(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info = {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0
        || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return refuse(QString::fromLatin1(refusalText(FileKind::Special)));
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(file.errorString());
    }
    return true;
}

} // namespace nativepath
