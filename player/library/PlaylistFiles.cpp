// Playlist files: the format's reader and writer, and the file operations of the playlist folder.
#include "player/library/PlaylistFiles.h"

#include "platform/TextCodecs.h"
#include "player/core/DlgError.h"
#include "player/core/LibraryServices.h"
#include "player/core/SystemHelpers.h"
#include "platform/DamagedFiles.h"
#include "platform/LocalFiles.h"
#include "platform/inputfile/InputFile.h"
#include "player/library/BoundedLineReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

bool playlistModified = false;

const char* const ByteOrderMark = "\xEF\xBB\xBF";

QTextCodec* eucJpCodec()
{
    static QTextCodec* const codec = platform::codecForName("EUC-JP");
    return codec;
}

void makePlaylistFolder()
{
    platform::makeFolders(playlistDir());
}

QString playlistPath(const QString& name)
{
    return playlistDir() + name + QStringLiteral(".m3u");
}

// True when the text holds a C1 control character (U+0080..U+009F). The EUC-JP converter takes
// the bytes 0x80-0x8D alone as those and gives them back, and they begin most Shift_JIS kana
// (テ is 0x83 0x65): no name in EUC-JP holds one.
bool hasC1Control(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9F)
            return true;
    }
    return false;
}

// EUC-JP when the bytes are EUC-JP (they convert back to themselves, without C1 controls), else the bytes as
// a file name (platform::decodeFileName): UTF-8 where they are UTF-8, and a name that is not (Shift_JIS from
// a card, which is no text of the file's encoding) as its own bytes, so that it still names its file.
// Japanese text in UTF-8 is hardly ever valid EUC-JP (kana carry the bytes 0x81-0x83, which no EUC-JP
// character holds), so playlists of other programs in UTF-8 read right too; the writer checks each line it
// writes with this.
QString decodeLine(const QByteArray& bytes, bool isUtf8File)
{
    // decodeFileName is UTF-8 where the bytes are UTF-8; a byte-order mark inside the file is
    // part of its line.
    QTextCodec* codec = eucJpCodec();
    if (!isUtf8File && codec) {
        const QString euc = codec->toUnicode(bytes);
        if (codec->fromUnicode(euc) == bytes && !hasC1Control(euc))
            return euc;
    }
    return platform::decodeFileName(bytes);
}

// The line that reads back as `path`, or a null array when no line can hold it.
QByteArray encodeLine(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('#')))
        return QByteArray();
    // The reader takes a line with a control character for one of no path.
    for (QChar c : path) {
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F)
            return QByteArray();
    }
    QTextCodec* codec = eucJpCodec();
    QByteArray line = codec ? codec->fromUnicode(path) : QByteArray();
    // A name that is not UTF-8 has no text to convert: its own bytes are the line.
    if (line.isEmpty() || decodeLine(line, false) != path)
        line = platform::encodeFileName(path);
    if (line.size() > MaxPlaylistLineBytes || decodeLine(line, false) != path)
        return QByteArray();
    return line;
}

// No file name holds a NUL byte, and none that a playlist keeps holds another control character
// but TAB (a CR before the LF is the line end of another system).
bool isPathLine(const QByteArray& line)
{
    for (char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7F)
            return false;
    }
    return true;
}

// The paths of a playlist's lines into `list`, counted in `lines`. A last line without LF is
// taken as any other: other programs write such files.
void readPlaylistLines(BoundedLineReader& reader, QStringList& list, SavedLines& lines)
{
    QByteArray line;
    bool isFirst = true;
    bool isUtf8File = false;
    for (;;) {
        const BoundedLineReader::Result result = reader.next(line);
        if (result == BoundedLineReader::Result::End)
            break;
        if (isFirst && line.startsWith(ByteOrderMark)) {
            isUtf8File = true;
            line.remove(0, 3);
        }
        isFirst = false;
        if (result == BoundedLineReader::Result::Line) {
            if (line.endsWith('\r'))
                line.chop(1);
            if (line.isEmpty() || line.startsWith('#'))
                continue;
        }
        const bool taken = result == BoundedLineReader::Result::Line && isPathLine(line);
        if (taken)
            list.append(decodeLine(line, isUtf8File));
        lines.count(taken);
    }
}

} // namespace

void setPlaylistModified(bool modified)
{
    playlistModified = modified;
}

bool isPlaylistModified()
{
    return playlistModified;
}

bool isPlaylistName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
        && !name.contains(QChar(0));
}

void readPlaylist(QIODevice& device, QStringList& list, int* skippedLines)
{
    BoundedLineReader reader(device, MaxPlaylistLineBytes);
    SavedLines lines;
    readPlaylistLines(reader, list, lines);
    if (skippedLines)
        *skippedLines = lines.skipped;
}

QByteArray playlistText(const QStringList& list)
{
    QByteArray text("#EXTM3U\n");
    for (const QString& path : list) {
        const QByteArray line = encodeLine(path);
        if (line.isNull()) {
            qWarning("Playlist: a path no line can hold is left out (%s)", qPrintable(path.left(200)));
            continue;
        }
        text += line;
        text += '\n';
    }
    return text;
}

bool readPlaylistFile(const QString& path, QStringList& list)
{
    playlistModified = false;
    list.clear();
    makePlaylistFolder();
    // Only a regular file is opened (a device or a pipe could block the reader); one larger than
    // any playlist is read no further than that.
    platform::InputFile input(platform::encodeFileName(path).constData(),
        { std::numeric_limits<std::uint64_t>::max(), true, "a playlist" });
    QFile file;
    if (!input.isOpen()
        || !file.open(input.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        if (input.refusal() != platform::InputFile::Refusal::Missing)
            platform::reportDamagedFile(path, platform::Damage::Unreadable);
        return false;
    }
    BoundedLineReader reader(file, MaxPlaylistLineBytes, static_cast<qint64>(MaxPlaylistFileBytes));
    SavedLines lines;
    readPlaylistLines(reader, list, lines);
    if (file.error() != QFileDevice::NoError) {
        list.clear();
        platform::reportDamagedFile(path, platform::Damage::Unreadable);
        return false;
    }
    lines.isTooLarge = reader.isAtBound();
    // A damaged playlist whose copy is kept is written again with the paths kept of it, so that
    // the next start finds it whole.
    if (const std::optional<platform::Damage> damage = lines.damage()) {
        if (!platform::reportDamagedFile(path, *damage, static_cast<int>(list.size())).mustStay())
            platform::replaceFileContents(path, playlistText(list));
    }
    return true;
}

bool writePlaylistFile(const QString& path, const QStringList& list)
{
    if (!playlistModified)
        return true;
    makePlaylistFolder();
    QString error;
    if (!platform::replaceFileContents(path, playlistText(list), &error)) {
        qWarning("Error: Unable to write playlist(%s): %s", qPrintable(path), qPrintable(error));
        DlgError::showErrorArg(DlgError::UnableToSave, path);
        return false;
    }
    return true;
}

bool createDefaultPlaylist(const QString& nameFormat, QString& currentPlaylist)
{
    playlistModified = false;
    makePlaylistFolder();
    QString name = nameFormat;
    name.replace(QLatin1String("%1"), QString());
    const QString path = playlistDir() + name;
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        (void)file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    }
    if (currentPlaylist.isEmpty())
        currentPlaylist = path;
    return true;
}

QString findExistingPlaylist()
{
    QDir folder(playlistDir());
    if (!folder.exists()) {
        makePlaylistFolder();
        return QLatin1String("");
    }
    const QStringList names = folder.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        if (QFileInfo(name).suffix().compare(QLatin1String("m3u"), Qt::CaseInsensitive) == 0)
            return playlistDir() + name;
    }
    return QLatin1String("");
}

QString createPlaylistFile(const QString& name)
{
    if (!isPlaylistName(name))
        return QString();
    makePlaylistFolder();
    const QString path = playlistPath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QString();
    return path;
}

bool removePlaylistFile(const QString& path)
{
    return QFile::remove(path);
}

QString renamePlaylistFile(const QString& currentPlaylist, const QString& newName)
{
    if (!isPlaylistName(newName))
        return QString();
    const QString target = playlistPath(newName);
    if (QFileInfo::exists(target))
        return QString();
    const QString source = playlistPath(baseNameOf(currentPlaylist));
    if (!QFile::rename(source, target))
        return QString();
    return target;
}

QString nextPlaylistName()
{
    makePlaylistFolder();
    const QString word = QCoreApplication::translate("TuneDeck", "Playlist");
    for (int n = 2; n < std::numeric_limits<int>::max(); ++n) {
        const QString name = word + QString::number(n);
        if (!QFileInfo::exists(playlistPath(name)))
            return name;
    }
    return QString();
}
