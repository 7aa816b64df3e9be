// The attribute file's reader and writer, and the record texts the lists and the limit show.
#include "player/library/TuneAttributes.h"

#include "player/core/DlgError.h"
#include "player/core/LibraryModel.h"
#include "player/core/TuneAttrStore.h"
#include "platform/DamagedFiles.h"
#include "platform/LocalFiles.h"
#include "platform/inputfile/InputFile.h"
#include "player/library/BoundedLineReader.h"
#include "player/library/LibraryFile.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

// The largest attribute file read: one record a tune, as the library file has one line a tune.
constexpr std::uint64_t kMaxAttributeFileBytes = kMaxLibraryFileBytes;

// Paths are absolute.
bool isPathStart(const QByteArray& line)
{
    return line.startsWith('/');
}

// A decimal field; `fallback` when it is no number or lies outside [min, max].
qint64 numberField(const QByteArray& field, qint64 min, qint64 max, qint64 fallback)
{
    bool isNumber = false;
    const qint64 value = field.toLongLong(&isNumber);
    return isNumber && value >= min && value <= max ? value : fallback;
}

// One record line: path TAB count TAB date TAB rate TAB comment [TAB ...]. Missing fields read
// as 0 or empty; a line without a TAB, or whose path is empty, not absolute or holds a NUL byte,
// is no record (false).
bool parseRecord(const QByteArray& line, TuneAttrStore& store)
{
    const qsizetype pathEnd = line.indexOf('\t');
    if (pathEnd <= 0 || !isPathStart(line) || QByteArrayView(line).first(pathEnd).contains('\0'))
        return false;
    qsizetype pos = pathEnd + 1;
    const auto nextField = [&line, &pos]() {
        if (pos > line.size())
            return QByteArray();
        qsizetype end = line.indexOf('\t', pos);
        if (end < 0)
            end = line.size();
        const QByteArray field = line.mid(pos, end - pos);
        pos = end + 1;
        return field;
    };
    const QByteArray count = nextField();
    const QByteArray date = nextField();
    const QByteArray rate = nextField();
    const QByteArray comment = nextField();

    MusicInfo info;
    info.playCount
        = int(numberField(count, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0));
    // Older writers printed dates from 2038 on as negative numbers: the same 32 bits.
    const qint64 seconds
        = numberField(date, std::numeric_limits<qint32>::min(), std::numeric_limits<quint32>::max(), 0);
    info.lastPlayDate = static_cast<unsigned int>(seconds < 0 ? seconds + (qint64(1) << 32) : seconds);
    info.rate = TuneAttrStore::storableRate(
        numberField(rate, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), 0));
    info.comment = QString::fromUtf8(comment);
    // The path as the file system names it (a name that is not UTF-8 as its own bytes), as the
    // library file keeps it. A byte-order mark before the path is dropped: what is left may be empty.
    QByteArray pathBytes = line.left(pathEnd);
    if (pathBytes.startsWith("\xEF\xBB\xBF"))
        pathBytes.remove(0, 3);
    const QString path = platform::decodeFileName(pathBytes);
    if (path.isEmpty())
        return false;
    store.set(path, info);
    return true;
}

// Whether a last line without LF begins as the header (numbers and TABs) or, after it, as a
// record (a path) does.
bool beginsAsLine(const QByteArray& line, bool isHeader)
{
    if (!isHeader)
        return isPathStart(line) && !line.contains('\0');
    for (char c : line) {
        if (!(c >= '0' && c <= '9') && c != '-' && c != '\t')
            return false;
    }
    return true;
}

// The header and the records of the file into the store, counted in `lines`. A last line without
// LF is taken as any other when `takeUnended`; else it is left out and described in
// lines.lastLine.
void readAttributeLines(BoundedLineReader& reader, TuneAttrStore& store, SavedLines& lines, bool takeUnended)
{
    QByteArray line;
    for (bool isHeader = true;; isHeader = false) {
        const BoundedLineReader::Result result = reader.next(line);
        if (result == BoundedLineReader::Result::End)
            break;
        if (result == BoundedLineReader::Result::Line && !takeUnended && reader.isUnended()) {
            lines.lastLine
                = beginsAsLine(line, isHeader) ? SavedLines::LastLine::EntryCut : SavedLines::LastLine::Junk;
            break;
        }
        if (result == BoundedLineReader::Result::Line && (isHeader || line.isEmpty())) {
            if (isHeader)
                store.parseHeader(QString::fromLatin1(line));
            continue;
        }
        lines.count(result == BoundedLineReader::Result::Line && parseRecord(line, store));
    }
}

} // namespace

QString attributeFilePath(const QString& libraryFilePath)
{
    return libraryFilePath + QStringLiteral(".attr2");
}

QString musicInfoToText(const MusicInfo& info)
{
    return QString::asprintf(
               "%d\t%u\t%d\t", info.playCount, info.lastPlayDate, int(TuneAttrStore::storableRate(info.rate)))
        + TuneAttrStore::storableComment(info.comment) + QLatin1Char('\t');
}

QString dateText(const MusicInfo& info)
{
    if (info.lastPlayDate == 0)
        return QString();
    const QDate date = QDateTime::fromSecsSinceEpoch(qint64(info.lastPlayDate)).date();
    return QString::asprintf("%04d/%02d/%02d", date.year(), date.month(), date.day());
}

void readAttributeRecords(QIODevice& device, TuneAttrStore& store, int* skippedLines)
{
    BoundedLineReader reader(device, MaxAttributeLineBytes);
    SavedLines lines;
    readAttributeLines(reader, store, lines, true);
    if (skippedLines)
        *skippedLines = lines.skipped;
}

QByteArray attributeFileText(const TuneAttrStore& store)
{
    QByteArray text = store.headerText().toLatin1();
    text += '\n';
    for (const auto& [path, info] : store.records()) {
        // A path with a TAB or LF cannot be a record's key; such a record stays in memory only.
        if (path.isEmpty() || path.contains(QLatin1Char('\t')) || path.contains(QLatin1Char('\n'))) {
            qWarning(
                "Attributes: not saved for a path with a TAB or line break (%s)", qPrintable(path.left(200)));
            continue;
        }
        QByteArray line = platform::encodeFileName(path);
        line += '\t';
        line += musicInfoToText(info).toUtf8();
        if (line.size() > MaxAttributeLineBytes) {
            qWarning("Attributes: record too long to save (%s)", qPrintable(path.left(200)));
            continue;
        }
        text += line;
        text += '\n';
    }
    return text;
}

AttributeRead readAttributeFile(const QString& path, TuneAttrStore& store)
{
    if (!store.needsLoad())
        return AttributeRead::Skipped;
    store.clear();
    // A FIFO or a device in the file's place is never opened: it would block or never end. A
    // file of any size opens: one larger than any attribute file is read no further than that.
    platform::InputFile input(platform::encodeFileName(path).constData(),
        { std::numeric_limits<std::uint64_t>::max(), true, "an attribute file" });
    QFile file;
    if (!input.isOpen()
        || !file.open(input.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        // Something there that cannot be read keeps the store unread, so that no write replaces
        // its records with nothing; a file that is not there has no records to lose.
        const bool isThere = input.refusal() != platform::InputFile::Refusal::Missing;
        if (isThere)
            platform::reportDamagedFile(path, platform::Damage::Unreadable);
        store.setNeedsLoad(isThere);
        return AttributeRead::Missing;
    }
    BoundedLineReader reader(file, MaxAttributeLineBytes, static_cast<qint64>(kMaxAttributeFileBytes));
    SavedLines lines;
    readAttributeLines(reader, store, lines, false);
    if (file.error() != QFileDevice::NoError) {
        store.clear();
        platform::reportDamagedFile(path, platform::Damage::Unreadable);
        store.setNeedsLoad(true);
        return AttributeRead::Missing;
    }
    store.setNeedsLoad(false);
    lines.isTooLarge = reader.isAtBound();
    if (const std::optional<platform::Damage> damage = lines.damage()) {
        // Without a copy the file stays as it is: the store is left unread, so nothing replaces it.
        if (platform::reportDamagedFile(path, *damage, static_cast<int>(store.records().size())).mustStay())
            store.setNeedsLoad(true);
    }
    return AttributeRead::Read;
}

bool writeAttributeFile(const QString& path, const TuneAttrStore& store)
{
    // An unread store would replace every record of the file with nothing.
    if (store.needsLoad())
        return true;
    platform::makeFolders(platform::absoluteFileName(path).section(QLatin1Char('/'), 0, -2));
    QString error;
    if (!platform::replaceFileContents(path, attributeFileText(store), &error)) {
        qWarning("Error: Unable to write the attribute file (%s): %s", qPrintable(path), qPrintable(error));
        DlgError::showErrorArg(DlgError::UnableToSave, path);
        return false;
    }
    return true;
}

bool readAttributeFile(const QString& path, TuneAttrStore& store, LibraryModel& library)
{
    switch (readAttributeFile(path, store)) {
    case AttributeRead::Skipped:
        return false;
    case AttributeRead::Missing:
        library.libraryNeedsUpdate = true;
        return true;
    case AttributeRead::Read:
        return true;
    }
    return true;
}

bool removeAttributeFile(const QString& path, TuneAttrStore& store)
{
    QFile::remove(path);
    store.clear();
    return true;
}
