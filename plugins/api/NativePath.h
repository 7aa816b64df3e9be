// Tune paths between the player, its plug-ins and its tools. A Linux file name is bytes; Qt
// decodes it as UTF-8 and loses every byte that is not (Shift_JIS names on an old FAT card), after
// which the file cannot be named again. Paths here travel in a QString with those bytes kept: each
// byte of an invalid UTF-8 sequence becomes the lone surrogate U+DC80..U+DCFF (a code unit that
// decoding valid UTF-8 never gives), and toNative() turns them back into the same bytes. A path
// without such bytes is the QString Qt itself would make.
// Tunes are opened only when they are regular files: a FIFO would block the open (and the
// program) for ever, a device such as /dev/zero never ends, a folder holds no tune. The type is
// checked before opening, and again on what was opened, which is opened without waiting.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nativepath {

// Lone low surrogates U+DC80..U+DCFF stand for the bytes 0x80..0xFF.
constexpr char16_t RawByteBase = 0xDC00;

inline QString fromNative(const QByteArray& bytes)
{
    const QString decoded = QFile::decodeName(bytes);
    if (QFile::encodeName(decoded) == bytes)
        return decoded;
    QString out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            out += QChar(char16_t(lead));
            ++i;
            continue;
        }
        int length = 0;
        char32_t code = 0;
        char32_t smallest = 0;
        if ((lead & 0xe0) == 0xc0) {
            length = 2;
            code = lead & 0x1f;
            smallest = 0x80;
        } else if ((lead & 0xf0) == 0xe0) {
            length = 3;
            code = lead & 0x0f;
            smallest = 0x800;
        } else if ((lead & 0xf8) == 0xf0) {
            length = 4;
            code = lead & 0x07;
            smallest = 0x10000;
        }
        bool valid = length > 0 && n - i >= length;
        for (int k = 1; valid && k < length; ++k) {
            valid = (p[i + k] & 0xc0) == 0x80;
            code = (code << 6) | (p[i + k] & 0x3f);
        }
        valid = valid && code >= smallest && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
        if (!valid) {
            out += QChar(char16_t(RawByteBase + lead));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            out += QChar(QChar::highSurrogate(code));
            out += QChar(QChar::lowSurrogate(code));
        } else {
            out += QChar(char16_t(code));
        }
        i += length;
    }
    return out;
}

// Whether the path holds bytes that are not UTF-8 (lone surrogates U+DC80..U+DCFF).
inline bool holdsRawBytes(const QString& path)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (c.isHighSurrogate() && i + 1 < path.size() && path.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.unicode() >= RawByteBase + 0x80 && c.unicode() <= RawByteBase + 0xff)
            return true;
    }
    return false;
}

inline QByteArray toNative(const QString& path)
{
    if (!holdsRawBytes(path))
        return QFile::encodeName(path);
    QByteArray out;
    out.reserve(path.size() * 3);
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (c.isHighSurrogate() && i + 1 < path.size() && path.at(i + 1).isLowSurrogate()) {
            out += path.mid(i, 2).toUtf8();
            ++i;
        } else if (c.unicode() >= RawByteBase + 0x80 && c.unicode() <= RawByteBase + 0xff) {
            out += char(c.unicode() - RawByteBase);
        } else {
            out += QString(c).toUtf8();
        }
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

inline bool exists(const QString& path)
{
    return kindOf(path) != FileKind::Missing;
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
