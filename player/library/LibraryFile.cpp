#include "player/library/LibraryFile.h"

#include "player/core/LibraryServices.h"
#include "platform/DamagedFiles.h"
#include "platform/LocalFiles.h"
#include "platform/inputfile/InputFile.h"
#include "player/library/BoundedLineReader.h"
#include "player/library/TuneAttributes.h"
#include "plugins/api/MediaInfo.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <optional>
#include <string>

namespace {

// Kinds 0 to 6 of the library views and limit items, each to the entry field it shows (0 the
// whole entry, 1 title, 2 artist, 3 album, 4 genre).
constexpr int libraryFieldByKind[] = { 0, 0, 1, 2, 3, 0, 4 };

// The n-th TAB-terminated field (0-based); a missing field is empty.
QString entryField(const LibraryEntry& entry, int n)
{
    int start = 0;
    for (int i = 0; i < n; ++i) {
        const int tab = entry.indexOf(QLatin1Char('\t'), start);
        if (tab < 0)
            return QString();
        start = tab + 1;
    }
    const int end = entry.indexOf(QLatin1Char('\t'), start);
    return end < 0 ? entry.mid(start) : entry.mid(start, end - start);
}

// A tag text as one field: TABs and line breaks would split the line or the field.
QString fieldText(const QString& text)
{
    QString out = tabsToSpaces(text);
    for (QChar& c : out) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return out;
}

// A path the library keeps holds no control character: a TAB or a line break would split its
// line, and the reader takes a path with another one for bytes that are no tune's (random bytes
// read as names, now that a name need not be UTF-8).
bool isStorableKey(const QString& key)
{
    if (key.isEmpty())
        return false;
    for (QChar c : key) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

bool holdsControlByte(const QByteArray& bytes)
{
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return true;
    }
    return false;
}

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

// UTF-8 text, a mark at its start kept as U+FEFF; false when it is not UTF-8.
bool decodeText(const QByteArray& bytes, QString& text)
{
    QStringDecoder decoder(QStringConverter::Utf8,
        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

// Appends a line that is a tune, keeping the first place of a path and the last entry text given
// for it; false for a line that is none.
bool addLine(const QByteArray& line, QStringList& keys, QMap<QString, LibraryEntry>& entries)
{
    if (line.contains('\0'))
        return false;
    const qsizetype tab = line.indexOf('\t');
    // Paths are absolute: a line whose path does not begin with "/" is no tune of a scan.
    if (tab <= 0 || line.at(0) != '/' || holdsControlByte(line.left(tab)))
        return false;
    // The path is the file's name as bytes: UTF-8, or the bytes of a name that is not.
    const QString key = platform::decodeFileName(line.left(tab));
    QString entry;
    if (!decodeText(line.mid(tab + 1), entry))
        return false;
    // A line cut short (a file cut in a write, or copied in part) lacks the TAB of its last
    // field: its fields would be read short. An empty entry text is what a key without an entry
    // is written with.
    const qsizetype tabs = entry.count(QLatin1Char('\t'));
    if (tabs < kLibraryEntryFields && !entry.isEmpty())
        return false;
    if (!entries.contains(key))
        keys.append(key);
    entries.insert(key, entry);
    return true;
}

} // namespace

QString libraryFilePath()
{
    return playerDataDir() + QStringLiteral("/.library");
}

namespace {

// Whether a last line without LF, of the library this program saves, begins as a tune's line: a
// path, no more TABs than a whole line has, UTF-8 text up to a character the end may have cut,
// no NUL byte.
bool beginsAsEntry(const QByteArray& line)
{
    if (!line.startsWith('/') || line.contains('\0') || line.count('\t') > 1 + kLibraryEntryFields)
        return false;
    QStringDecoder decoder(QStringConverter::Utf8); // keeps a character the end cut, without error
    const QString text = decoder.decode(line);
    return !text.isEmpty() && !decoder.hasError();
}

// The lines of a library into keys and entries, counted in `lines`. A last line without LF is
// taken as any other when `takeUnended`; else it is left out and described in lines.lastLine.
void readLibraryLines(BoundedLineReader& reader, QStringList& keys, QMap<QString, LibraryEntry>& entries,
    SavedLines& lines, bool takeUnended)
{
    QByteArray line;
    for (bool isFirst = true;; isFirst = false) {
        const BoundedLineReader::Result result = reader.next(line);
        if (result == BoundedLineReader::Result::End)
            break;
        if (result == BoundedLineReader::Result::Overlong) {
            lines.count(false);
            continue;
        }
        if (isFirst && line.startsWith(kByteOrderMark))
            line.remove(0, 3);
        if (!takeUnended && reader.isUnended()) {
            lines.lastLine
                = beginsAsEntry(line) ? SavedLines::LastLine::EntryCut : SavedLines::LastLine::Junk;
            break;
        }
        // Line ends of other systems; all of them, so a line reads back as it is written again.
        while (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        lines.count(line.size() <= kMaxLibraryLineBytes && addLine(line, keys, entries));
    }
}

} // namespace

void readLibrary(
    QIODevice& device, QStringList& keys, QMap<QString, LibraryEntry>& entries, LibraryReadReport* report)
{
    keys.clear();
    entries.clear();
    // Room for the longest line written and the CR of a CR LF line end; what is longer after its
    // CRs are dropped is skipped whole.
    BoundedLineReader reader(device, kMaxLibraryLineBytes + 1);
    SavedLines lines;
    readLibraryLines(reader, keys, entries, lines, true);
    if (report)
        *report = LibraryReadReport { lines.entries, lines.skipped };
}

bool loadLibrary(const QString& path, QStringList& keys, QMap<QString, LibraryEntry>& entries, QString* why,
    LibraryReadReport* report)
{
    keys.clear();
    entries.clear();
    if (report)
        *report = LibraryReadReport {};
    // A FIFO or a device at the library's place would block the read or never end.
    platform::InputFile input(platform::encodeFileName(path).constData(),
        { static_cast<std::uint64_t>(kMaxLibraryFileBytes), true, "a library file" });
    std::string bytes;
    if (!input.readAll(bytes)) {
        if (why)
            *why = QString::fromStdString(input.reason());
        return false;
    }
    QByteArray data = QByteArray::fromStdString(bytes);
    bytes = std::string();
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    readLibrary(buffer, keys, entries, report);
    if (why)
        why->clear();
    return true;
}

bool loadSavedLibrary(const QString& path, QStringList& keys, QMap<QString, LibraryEntry>& entries)
{
    keys.clear();
    entries.clear();
    // A file of any size opens: one larger than a library can be is read no further than that.
    // A FIFO or a device at the library's place would block the read or never end.
    platform::InputFile input(platform::encodeFileName(path).constData(),
        { std::numeric_limits<std::uint64_t>::max(), true, "a library file" });
    QFile file;
    if (!input.isOpen()
        || !file.open(input.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        if (input.refusal() != platform::InputFile::Refusal::Missing)
            platform::reportDamagedFile(path, platform::Damage::Unreadable);
        return false;
    }
    BoundedLineReader reader(file, kMaxLibraryLineBytes + 1, kMaxLibraryFileBytes);
    SavedLines lines;
    readLibraryLines(reader, keys, entries, lines, false);
    if (file.error() != QFileDevice::NoError) {
        keys.clear();
        entries.clear();
        platform::reportDamagedFile(path, platform::Damage::Unreadable);
        return false;
    }
    lines.isTooLarge = reader.isAtBound();
    // Once its copy is kept, a damaged file is written again with the tunes kept of it, so that
    // the next start finds it whole.
    if (const std::optional<platform::Damage> damage = lines.damage()) {
        if (!platform::reportDamagedFile(path, *damage, static_cast<int>(keys.size())).mustStay())
            saveLibrary(path, keys, entries);
    }
    return true;
}

void removeInterruptedLibrarySaves()
{
    const QFileInfo library(libraryFilePath());
    const QFileInfo attributes(attributeFilePath(library.filePath()));
    for (const QFileInfo& file : { library, attributes })
        platform::removeInterruptedSaves(file.path(), QRegularExpression::escape(file.fileName()));
}

QByteArray libraryFileBytes(const QStringList& keys, const QMap<QString, LibraryEntry>& entries)
{
    QByteArray bytes;
    for (const QString& key : keys) {
        if (!isStorableKey(key))
            continue;
        const QByteArray line = platform::encodeFileName(key) + '\t' + entries.value(key).toUtf8();
        if (line.size() > kMaxLibraryLineBytes || line.contains('\n'))
            continue;
        bytes += line;
        bytes += '\n';
    }
    return bytes;
}

bool saveLibrary(const QString& path, const QStringList& keys, const QMap<QString, LibraryEntry>& entries)
{
    return platform::replaceFileContents(path, libraryFileBytes(keys, entries));
}

bool clearLibrary(const QString& path, QStringList& keys, QMap<QString, LibraryEntry>& entries)
{
    std::remove(platform::encodeFileName(path).constData());
    keys.clear();
    entries.clear();
    return true;
}

qint32 secondsToEpoch(const QDateTime& localTime)
{
    const QDate epoch(1970, 1, 1);
    const qint64 days = epoch.toJulianDay() - localTime.date().toJulianDay();
    const qint64 seconds = days * 86400 - localTime.time().msecsSinceStartOfDay() / 1000;
    // Only equality matters: keep the low 32 bits, as the stored field does.
    return qint32(quint32(quint64(seconds) & 0xFFFFFFFFu));
}

QString stampText(const QDateTime& localTime)
{
    return QString::number(quint32(secondsToEpoch(localTime)));
}

quint32 entryStamp(const LibraryEntry& entry)
{
    if (entry.size() < 2 || !entry.endsWith(QLatin1Char('\t')))
        return 0;
    const int start = entry.lastIndexOf(QLatin1Char('\t'), entry.size() - 2) + 1;
    bool ok = false;
    const quint32 stamp = QStringView(entry).mid(start, entry.size() - 1 - start).toUInt(&ok);
    return ok ? stamp : 0;
}

QString tabsToSpaces(const QString& text)
{
    if (!text.contains(QLatin1Char('\t')))
        return text;
    QString out = text;
    out.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return out;
}

LibraryEntry makeLibraryEntry(const MediaInfo& info, const QDateTime& modified)
{
    const QChar tab = QLatin1Char('\t');
    return fieldText(info.title) + tab + fieldText(info.artist) + tab + fieldText(info.album) + tab
        + fieldText(info.genre) + tab + QString::number(info.playTime) + tab + QString::number(info.track)
        + tab + stampText(modified) + tab;
}

void parseLibraryTags(const LibraryEntry& entry, MediaInfo& info)
{
    info.title = entryField(entry, 0);
    info.artist = entryField(entry, 1);
    info.album = entryField(entry, 2);
    info.genre = entryField(entry, 3);
}

void parseLibraryEntry(const LibraryEntry& entry, MediaInfo& info)
{
    parseLibraryTags(entry, info);
    info.playTime = entryField(entry, 4).toInt();
    info.track = entryField(entry, 5).toInt();
}

QString libraryFieldForKind(const LibraryEntry& entry, int kind)
{
    const int n = kind >= 0 && kind < int(std::size(libraryFieldByKind)) ? libraryFieldByKind[kind] : 0;
    return n == 0 ? entry : entryField(entry, n - 1);
}
