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

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <limits>
#include <string>

namespace {

// The largest attribute file read: one record a tune, as the library file has one line a tune.
constexpr std::uint64_t kMaxAttributeFileBytes = kMaxLibraryFileBytes;

// A decimal field; `fallback` when it is no number or lies outside [min, max].
qint64 numberField(const QByteArray& field, qint64 min, qint64 max, qint64 fallback)
{
    bool isNumber = false;
    const qint64 value = field.toLongLong(&isNumber);
    return isNumber && value >= min && value <= max ? value : fallback;
}

// One record line: path TAB count TAB date TAB rate TAB comment [TAB ...]. Missing fields read
// as 0 or empty; a line without a TAB, or with an empty path, is no record (false).
bool parseRecord(const QByteArray& line, TuneAttrStore& store)
{
    const qsizetype pathEnd = line.indexOf('\t');
    if (pathEnd <= 0)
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
    // Decoding drops a byte-order mark before the path: what is left may be empty.
    const QString path = QString::fromUtf8(line.constData(), pathEnd);
    if (path.isEmpty())
        return false;
    store.set(path, info);
    return true;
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
    QByteArray line;
    bool isHeader = true;
    int skipped = 0;
    for (;;) {
        const BoundedLineReader::Result result = reader.next(line);
        if (result == BoundedLineReader::Result::End)
            break;
        if (result == BoundedLineReader::Result::Line) {
            if (isHeader)
                store.parseHeader(QString::fromLatin1(line));
            else if (!line.isEmpty() && !parseRecord(line, store))
                ++skipped;
        } else {
            ++skipped;
        }
        isHeader = false;
    }
    if (skippedLines)
        *skippedLines = skipped;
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
        QByteArray line = path.toUtf8();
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
    // A FIFO or a device in the file's place is never opened: it would block or never end.
    platform::InputFile input(
        platform::encodeFileName(path).constData(), { kMaxAttributeFileBytes, true, "an attribute file" });
    std::string bytes;
    if (!input.readAll(bytes)) {
        // Something there that cannot be read keeps the store unread, so that no write replaces
        // its records with nothing; a file that is not there has no records to lose. A file
        // larger than any attribute file is not read: once a copy of it is kept, this run's
        // records replace it.
        const platform::InputFile::Refusal refusal = input.refusal();
        bool isKept = refusal != platform::InputFile::Refusal::Missing;
        if (refusal == platform::InputFile::Refusal::TooLarge)
            isKept = platform::reportDamagedFile(path, platform::Damage::TooLarge, 0).mustStay();
        else if (isKept)
            platform::reportDamagedFile(path, platform::Damage::Unreadable);
        store.setNeedsLoad(isKept);
        return AttributeRead::Missing;
    }
    store.setNeedsLoad(false);
    QByteArray data = QByteArray::fromStdString(bytes);
    bytes = std::string();
    // Every save ends each line with its LF: a last line without one was cut short.
    const bool isCut = !data.isEmpty() && !data.endsWith('\n');
    if (isCut)
        data.truncate(data.lastIndexOf('\n') + 1);
    QBuffer file(&data);
    file.open(QIODevice::ReadOnly);
    int skippedLines = 0;
    readAttributeRecords(file, store, &skippedLines);
    if (isCut || skippedLines > 0) {
        const int kept = static_cast<int>(store.records().size());
        const platform::Damage damage = kept == 0 ? platform::Damage::NotItsFormat
            : isCut                               ? platform::Damage::Cut
                                                  : platform::Damage::JunkAfter;
        // Without a copy the file stays as it is: the store is left unread, so nothing replaces it.
        if (platform::reportDamagedFile(path, damage, kept).mustStay())
            store.setNeedsLoad(true);
    }
    return AttributeRead::Read;
}

bool writeAttributeFile(const QString& path, const TuneAttrStore& store)
{
    // An unread store would replace every record of the file with nothing.
    if (store.needsLoad())
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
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
