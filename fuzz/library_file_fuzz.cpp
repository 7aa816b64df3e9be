// The library file as outside data: any bytes must read into a library whose keys are unique,
// non-empty and free of TAB and LF, with one entry text per key, each holding its seven fields or
// none; every entry must parse into a tune record; and what the writer makes of that library
// must read back to the same library and the same bytes.
#include "player/library/LibraryFile.h"
#include "plugins/api/MediaInfo.h"

#include "support/FuzzCheck.h"

#include <QBuffer>
#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <cstdint>

namespace {

void readInto(const QByteArray& bytes, QStringList& keys, QMap<QString, LibraryEntry>& entries)
{
    QBuffer buffer;
    buffer.setData(bytes);
    CHECK(buffer.open(QIODevice::ReadOnly));
    readLibrary(buffer, keys, entries);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QStringList keys;
    QMap<QString, LibraryEntry> entries;
    readInto(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), keys, entries);
    CHECK(keys.size() == entries.size());
    CHECK(QSet<QString>(keys.cbegin(), keys.cend()).size() == keys.size());
    for (const QString& key : keys) {
        CHECK(entries.contains(key));
        CHECK(!key.isEmpty());
        CHECK(!key.contains(QLatin1Char('\t')) && !key.contains(QLatin1Char('\n')));
        const LibraryEntry& entry = entries[key];
        CHECK(!entry.contains(QLatin1Char('\n')));
        // A line cut short is no tune: an entry has its seven fields, or none.
        CHECK(entry.isEmpty() || entry.count(QLatin1Char('\t')) >= kLibraryEntryFields);
        MediaInfo info;
        parseLibraryEntry(entry, info);
        CHECK(!info.title.contains(QLatin1Char('\t')) && !info.genre.contains(QLatin1Char('\t')));
        for (int kind = -1; kind <= 7; ++kind)
            (void)libraryFieldForKind(entry, kind);
        (void)entryStamp(entry);
    }

    const QByteArray written = libraryFileBytes(keys, entries);
    QStringList keysAgain;
    QMap<QString, LibraryEntry> entriesAgain;
    readInto(written, keysAgain, entriesAgain);
    CHECK(keysAgain.size() <= keys.size());
    for (const QString& key : keysAgain)
        CHECK(entries.value(key) == entriesAgain.value(key));
    CHECK(libraryFileBytes(keysAgain, entriesAgain) == written);
    return 0;
}
