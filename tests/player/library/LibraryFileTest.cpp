// The library file: what is written is read back equal, lines written elsewhere (no last LF, CR
// LF, overlong, without a TAB) are read as far as they can be, the stamp's known answers, and
// the entry fields the views read.
#include "player/library/LibraryFile.h"

#include "platform/LocalFiles.h"
#include "plugins/api/MediaInfo.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>

namespace {

using Entries = QMap<QString, LibraryEntry>;

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void readBytes(const QByteArray& bytes, QStringList& keys, Entries& entries)
{
    QBuffer buffer;
    buffer.setData(bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    readLibrary(buffer, keys, entries);
}

TEST(LibraryFileTest, SavedLibraryReadsBackEqual)
{
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/.library");
    const QString shortEntry = QStringLiteral("t\t\t\t\t1\t1\t0\t");
    // With its TAB and entry, a line of exactly the longest length kept.
    const QString longPath
        = QStringLiteral("/m/") + QString(kMaxLibraryLineBytes - 3 - 1 - 11, QLatin1Char('x'));
    const QStringList keys = { QStringLiteral("/home/u/Documents/Music_Files/日本語/曲.mp3"),
        QStringLiteral("/mnt/card/ａｂｃ/🎵.mp3"), QStringLiteral("/no/entry.mp3"), longPath };
    Entries entries;
    entries.insert(keys[0], QStringLiteral("曲\t歌手\t盤\tJ-Pop\t215\t1\t4294967286\t"));
    entries.insert(keys[1], QStringLiteral("🎵\t\t\t\t-1\t-1\t0\t"));
    entries.insert(longPath, shortEntry);
    ASSERT_EQ((longPath + QLatin1Char('\t') + entries.value(longPath)).toUtf8().size(), kMaxLibraryLineBytes);

    ASSERT_TRUE(saveLibrary(file, keys, entries));
    QStringList readKeys { QStringLiteral("stale") };
    Entries readEntries;
    ASSERT_TRUE(loadLibrary(file, readKeys, readEntries));
    EXPECT_EQ(readKeys, keys);
    Entries expected = entries;
    expected.insert(keys[2], QString()); // a key without an entry comes back with an empty one
    EXPECT_EQ(readEntries, expected);
    EXPECT_TRUE(fileBytes(file).endsWith("\t0\t\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({ ".library" }));

    EXPECT_FALSE(loadLibrary(dir.path() + QStringLiteral("/missing"), readKeys, readEntries));
    EXPECT_TRUE(readKeys.isEmpty());
    EXPECT_TRUE(readEntries.isEmpty());
}

TEST(LibraryFileTest, LinesWrittenElsewhereAreReadAsFarAsTheyCanBe)
{
    const QByteArray overlong = "/long/" + QByteArray(5000, 'y') + "\tz\t\t\t\t1\t1\t0\t\n";
    const QByteArray bytes = "/a.mp3\tA\t\t\t\t1\t1\t0\t\r\n" // CR LF
                             "no tab here\n"
                             "\tempty path\n"
        + overlong
        + "/b.mp3\tB\t\t\t\t2\t2\t0\t\n"
          "/a.mp3\tA2\t\t\t\t1\t1\t0\t\n" // again: first place, last text
          "/d.mp3\tD\t\t\t\t4\t4\t0\t\r\r\n" // CRs of a file converted twice
          "/c.mp3\tC\t\t\t\t3\t3\t5\t"; // no LF at the end
    QStringList keys;
    Entries entries;
    readBytes(bytes, keys, entries);
    EXPECT_EQ(keys, QStringList({ "/a.mp3", "/b.mp3", "/d.mp3", "/c.mp3" }));
    EXPECT_EQ(entries.value("/a.mp3"), QStringLiteral("A2\t\t\t\t1\t1\t0\t"));
    EXPECT_EQ(entries.value("/b.mp3"), QStringLiteral("B\t\t\t\t2\t2\t0\t"));
    EXPECT_EQ(entries.value("/c.mp3"), QStringLiteral("C\t\t\t\t3\t3\t5\t"));
    EXPECT_EQ(entries.value("/d.mp3"), QStringLiteral("D\t\t\t\t4\t4\t0\t"));
    EXPECT_EQ(entries.size(), 4);
    // What is read is written back as read.
    QStringList again;
    Entries againEntries;
    readBytes(libraryFileBytes(keys, entries), again, againEntries);
    EXPECT_EQ(again, keys);
    EXPECT_EQ(againEntries, entries);
}

// A line is a tune only when it has an absolute path before its TAB (the name's bytes, which need
// not be UTF-8) and all seven entry fields of UTF-8 text after it (or none); a mark of UTF-8 is the file's at
// its very start and part of the line anywhere else. The read counts the lines it skipped, so that a file of
// other bytes is told from a library.
TEST(LibraryFileTest, LinesThatAreNoTuneAreSkippedAndCounted)
{
    const QByteArray tune = "\tT\t\t\t\t1\t1\t1\t\n";
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList keys;
        int skipped;
    } cases[] = {
        { "a mark, then a TAB", "\xEF\xBB\xBF\tT\t\t\t\t1\t1\t1\t\t\n", {}, 1 },
        { "a mark before the first path", "\xEF\xBB\xBF/m/a.mp3" + tune, { "/m/a.mp3" }, 0 },
        { "a mark before a later path", "/m/a.mp3" + tune + "\xEF\xBB\xBF/m/b.mp3" + tune, { "/m/a.mp3" },
            1 },
        { "a relative path", "m/a.mp3" + tune + "/m/b.mp3" + tune, { "/m/b.mp3" }, 1 },
        { "Shift_JIS bytes in the path name their file", "/m/\x83\x65.mp3" + tune,
            { platform::decodeFileName("/m/\x83\x65.mp3") }, 0 },
        { "Shift_JIS bytes in the entry", "/m/a.mp3\t\x83\x65\t\t\t\t1\t1\t1\t\n", {}, 1 },
        { "a NUL byte in the entry", QByteArray("/m/a.mp3\tT\0\t\n", 13), {}, 1 },
        { "empty lines carry nothing", "\n\r\n/m/a.mp3" + tune + "\n", { "/m/a.mp3" }, 0 },
        { "an overlong line", "/m/" + QByteArray(5000, 'x') + tune, {}, 1 },
        // A file cut in a write ends inside its last line; a line missing a field's TAB has its
        // fields short, wherever it is.
        { "a last line cut in its title", "/m/a.mp3" + tune + "/m/b.mp3\tTi", { "/m/a.mp3" }, 1 },
        { "a last line cut before its last TAB", "/m/a.mp3" + tune + "/m/b.mp3\tT\t\t\t\t1\t1\t42",
            { "/m/a.mp3" }, 1 },
        { "a line short of fields", "/m/b.mp3\tT\t\t\t\t1\n/m/a.mp3" + tune, { "/m/a.mp3" }, 1 },
        { "a key written without an entry", "/m/a.mp3\t\n", { "/m/a.mp3" }, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer buffer;
        buffer.setData(c.bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        QStringList keys;
        Entries entries;
        LibraryReadReport report;
        readLibrary(buffer, keys, entries, &report);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(entries.size(), c.keys.size());
        EXPECT_EQ(report.entryLines, c.keys.size());
        EXPECT_EQ(report.skippedLines, c.skipped);
    }
}

// The library file is read only when it is a regular file no larger than a library can be; its
// name is bytes and need not be UTF-8.
TEST(LibraryFileTest, OnlyARegularFileOfALibrarysSizeIsRead)
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray sjis = folder + "/\x83\x65\x83\x58\x83\x67.library";
    {
        QFile file(QFile::decodeName(folder + "/plain.library"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("/m/a.mp3\tA\t\t\t\t1\t1\t0\t\n");
    }
    ASSERT_EQ(::rename((folder + "/plain.library").constData(), sjis.constData()), 0);
    const QByteArray fifo = folder + "/fifo.library";
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    const QByteArray sparse = folder + "/sparse.library";
    {
        QFile file(QFile::decodeName(sparse));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(kMaxLibraryFileBytes + 1));
    }
    const struct {
        QByteArray path;
        bool isRead;
        const char* why;
    } cases[] = {
        { sjis, true, "" },
        { fifo, false, "is a FIFO" },
        { "/dev/zero", false, "is a character device" },
        { folder, false, "is a folder" },
        { sparse, false, "more than a library file can be" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QStringList keys { QStringLiteral("stale") };
        Entries entries;
        QString why = QStringLiteral("stale");
        EXPECT_EQ(loadLibrary(platform::decodeFileName(c.path), keys, entries, &why), c.isRead);
        EXPECT_TRUE(why.contains(QLatin1String(c.why))) << why.toStdString();
        EXPECT_EQ(keys, c.isRead ? QStringList { "/m/a.mp3" } : QStringList());
    }
}

TEST(LibraryFileTest, PathsNoLineCanHoldAreNotWritten)
{
    const QStringList keys = { QStringLiteral("/tab\there.mp3"), QStringLiteral("/line\nbreak.mp3"),
        QString(), QStringLiteral("/") + QString(5000, QLatin1Char('z')), QStringLiteral("/ok.mp3") };
    Entries entries;
    entries.insert(QStringLiteral("/ok.mp3"), QStringLiteral("ok\t\t\t\t1\t1\t0\t"));
    EXPECT_EQ(libraryFileBytes(keys, entries), QByteArray("/ok.mp3\tok\t\t\t\t1\t1\t0\t\n"));
}

TEST(LibraryFileTest, StampsCountBackFromTheEpochInLocalTime)
{
    const struct {
        QDateTime when;
        QString stamp;
    } cases[] = {
        { QDateTime(QDate(1970, 1, 1), QTime(0, 0, 0)), QStringLiteral("0") },
        { QDateTime(QDate(1970, 1, 1), QTime(0, 0, 10)), QStringLiteral("4294967286") },
        { QDateTime(QDate(1970, 1, 2), QTime(0, 0, 0)), QStringLiteral("4294880896") },
        { QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59)), QStringLiteral("1") },
        // 2040-01-01 is 2208988800 s after the epoch: still told apart from its neighbours.
        { QDateTime(QDate(2040, 1, 1), QTime(0, 0, 0)), QStringLiteral("2085978496") },
        { QDateTime(QDate(2040, 1, 1), QTime(0, 0, 1)), QStringLiteral("2085978495") },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stampText(c.when), c.stamp) << c.when.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(
            entryStamp(QStringLiteral("t\t\t\t\t1\t1\t") + c.stamp + QLatin1Char('\t')), c.stamp.toUInt());
    }
    EXPECT_EQ(entryStamp(QStringLiteral("t\t\t\t\t1\t1\tx\t")), 0u);
    EXPECT_EQ(entryStamp(QString()), 0u);
}

TEST(LibraryFileTest, EntryFieldsForRecordsAndViews)
{
    MediaInfo tune;
    tune.title = QStringLiteral("a\tb");
    tune.artist = QStringLiteral("line\nbreak");
    tune.album = QStringLiteral("盤");
    tune.genre = QStringLiteral("G");
    tune.playTime = 61;
    tune.track = -1;
    const LibraryEntry entry = makeLibraryEntry(tune, QDateTime(QDate(1970, 1, 1), QTime(0, 0, 10)));
    EXPECT_EQ(entry, QStringLiteral("a b\tline break\t盤\tG\t61\t-1\t4294967286\t"));

    MediaInfo read;
    read.playTime = 9;
    parseLibraryEntry(entry, read);
    EXPECT_EQ(read.title, QStringLiteral("a b"));
    EXPECT_EQ(read.album, QStringLiteral("盤"));
    EXPECT_EQ(read.playTime, 61);
    EXPECT_EQ(read.track, -1);
    parseLibraryEntry(QStringLiteral("t\t\t\t\tnone\t"), read);
    EXPECT_EQ(read.playTime, 0);
    EXPECT_EQ(read.track, 0);

    // Kinds -1 to 7: title 2, artist 3, album 4, genre 6; every other kind the whole entry.
    const QString fields[] = { entry, entry, entry, QStringLiteral("a b"), QStringLiteral("line break"),
        QStringLiteral("盤"), entry, QStringLiteral("G"), entry };
    for (int kind = -1; kind <= 7; ++kind)
        EXPECT_EQ(libraryFieldForKind(entry, kind), fields[kind + 1]) << kind;
    EXPECT_EQ(tabsToSpaces(QStringLiteral("\tx\t")), QStringLiteral(" x "));
}

} // namespace
