// The hidden-title file: decoding by size rather than by the count field, the 128-record limit,
// records that lack their terminator, the atomic write and the case-blind lookup.
#include "reader/ui/library/HiddenTitleList.h"

#include "tests/support/files/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

// Builds the 12 bytes before the records: the magic, then the count with its lowest byte first, so
// 99 becomes 63 00 00 00 in hex. The magic passed in must supply kHiddenTitleMagicSize bytes, its
// closing 0 byte included.
QByteArray header(quint32 count, const char* magic = kHiddenTitleMagic)
{
    QByteArray image(magic, kHiddenTitleMagicSize);
    for (int shift = 0; shift < 32; shift += 8)
        image.append(static_cast<char>((count >> shift) & 0xFF));
    return image;
}

// Pads the path with 0 bytes to the fixed record size: "/b/0.TXT" takes 8 bytes and gets 249
// zeros. Cutting first keeps the padding length from going negative.
QByteArray record(const QByteArray& path)
{
    QByteArray r = path.left(kHiddenTitleRecordSize);
    r.append(QByteArray(kHiddenTitleRecordSize - r.size(), '\0'));
    return r;
}

// The number of records and the count field are separate arguments so that a test can make them
// disagree.
QByteArray imageWith(int records, quint32 countField)
{
    QByteArray image = header(countField);
    for (int i = 0; i < records; ++i)
        image.append(record("/b/" + QByteArray::number(i) + ".TXT"));
    return image;
}

TEST(HiddenTitleList, CountComesFromTheSizeNotTheField)
{
    struct Case {
        const char* name;
        QByteArray image;
        int expected;
    };
    QByteArray wrongMagic = imageWith(2, 2);
    wrongMagic[3] = 'X';
    QByteArray partialRecord = imageWith(2, 2);
    // Two records make 12 + 2 * 257 = 526 bytes. Without the last 10, 504 bytes follow the header,
    // which is one whole record and 247 bytes that must be dropped.
    partialRecord.chop(10);
    // The size decides the count, so three records are read even when the field says 99. One
    // record above the limit makes fromImage give an empty list, not a shortened one.
    const Case cases[] = {
        { "three records, count says 99", imageWith(3, 99), 3 },
        { "header only", header(0), 0 },
        { "eleven bytes", header(0).left(11), 0 },
        { "empty", QByteArray(), 0 },
        { "wrong magic", wrongMagic, 0 },
        { "partial last record dropped", partialRecord, 1 },
        { "full list", imageWith(128, 128), 128 },
        { "more than 128 records", imageWith(129, 129), 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HiddenTitleList::fromImage(c.image).count(), c.expected) << c.name;
}

// The same 129-record image that fromImage turns into an empty list gives the first 128 titles
// when it is read from a file.
TEST(HiddenTitleList, FileBeyondTheLimitReadsTheFirst128)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lumenReaderH");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(imageWith(129, 129));
    // Closing flushes the buffered bytes; read() opens the file separately and could otherwise
    // find it short.
    file.close();
    HiddenTitleList list;
    ASSERT_TRUE(list.read(path));
    EXPECT_EQ(list.count(), 128);
}

TEST(HiddenTitleList, RecordWithoutTerminatorStopsAtItsOwnEnd)
{
    QByteArray image = header(2);
    // All 257 bytes are filled, so there is no 0 byte to stop at. Each title must end after 256
    // bytes and not run on into the next record.
    image.append(QByteArray(kHiddenTitleRecordSize, 'A'));
    image.append(QByteArray(kHiddenTitleRecordSize, 'B'));
    const HiddenTitleList list = HiddenTitleList::fromImage(image);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(0), QByteArray(256, 'A'));
    EXPECT_EQ(list.at(1), QByteArray(256, 'B'));
    // Written back, every record carries its terminator.
    const QByteArray out = list.toImage();
    ASSERT_EQ(out.size(), kHiddenTitleHeaderSize + 2 * kHiddenTitleRecordSize);
    // Offset 12 + 256 = 268 is the last byte of the first record, and 12 + 257 + 256 = 525 is the
    // last byte of the whole image.
    EXPECT_EQ(out[kHiddenTitleHeaderSize + 256], '\0');
    EXPECT_EQ(out[kHiddenTitleHeaderSize + kHiddenTitleRecordSize + 256], '\0');
}

TEST(HiddenTitleList, WriteThenReadRoundTrips)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lumenReaderH");
    HiddenTitleList list;
    EXPECT_TRUE(list.add("/home/u/Documents/Book_Files/A.TXT"));
    // A path is kept as raw bytes, so one outside ASCII must come back unchanged. The empty path
    // after it is refused and takes no record, which is why the file holds two.
    EXPECT_TRUE(list.add("/home/u/Documents/Book_Files/\xe6\x98\x9f.TXT"));
    EXPECT_FALSE(list.add(""));
    ASSERT_TRUE(list.write(path));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 12 + 2 * 257);
    // The lengths are explicit because both literals contain 0 bytes, which belong to the file
    // format.
    EXPECT_EQ(bytes.left(8), QByteArray("TTH1.00\0", 8));
    EXPECT_EQ(bytes.mid(8, 4), QByteArray("\x02\0\0\0", 4));

    HiddenTitleList again;
    ASSERT_TRUE(again.read(path));
    ASSERT_EQ(again.count(), 2);
    EXPECT_EQ(again.at(1), list.at(1));
    // Case is ignored but the whole path must match: one character less or one more finds nothing,
    // so hiding a book doesn't hide another whose name merely starts the same way.
    EXPECT_EQ(again.find("/HOME/U/documents/book_files/a.txt"), 0);
    EXPECT_EQ(again.find("/home/u/Documents/Book_Files/A.TX"), -1);
    EXPECT_EQ(again.find("/home/u/Documents/Book_Files/A.TXT2"), -1);
}

// A record holds 256 bytes of path: a longer path is refused, never kept cut (cut, it would hide
// the book at the shorter path, or none).
TEST(HiddenTitleList, PathsLongerThanARecordAreRefusedNotCut)
{
    // One slash and 255 letters make exactly 256 bytes, which leaves the last byte of the 257-byte
    // record for the terminator.
    const QByteArray fits = "/" + QByteArray(255, 'h');
    const struct {
        QByteArray path;
        bool isAdded;
    } cases[] = {
        { fits, true },
        { fits + "h", false },
        { QByteArray("/a\0b.TXT", 8), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.size());
        HiddenTitleList list;
        EXPECT_EQ(list.add(c.path), c.isAdded);
        // The trip through the image shows what a later run would load. A path with a 0 byte
        // inside would come back as "/a", so it must be refused like one that is too long.
        const HiddenTitleList again = HiddenTitleList::fromImage(list.toImage());
        ASSERT_EQ(again.count(), c.isAdded ? 1 : 0);
        if (c.isAdded) {
            EXPECT_EQ(again.at(0), c.path);
        }
    }
}

// A full list of 128 refuses a title until one is removed, since a 129th record would make the
// image unreadable to fromImage.
TEST(HiddenTitleList, FullListRefusesMore)
{
    HiddenTitleList list = HiddenTitleList::fromImage(imageWith(128, 128));
    EXPECT_FALSE(list.add("/x.TXT"));
    list.removeAt(0);
    EXPECT_TRUE(list.add("/x.TXT"));
}

TEST(HiddenTitleList, MissingFileIsEmptyAndWriteFailureLeavesNothing)
{
    QTemporaryDir dir;
    HiddenTitleList list;
    EXPECT_FALSE(list.read(dir.filePath("absent")));
    EXPECT_EQ(list.count(), 0);
    // A title is added so that there is something to save. The write then has to report failure,
    // as the target folder doesn't exist.
    list.add("/a.TXT");
    EXPECT_FALSE(list.write(dir.filePath("no/such/folder/lumenReaderH")));
}

} // namespace

namespace {

// The bytes of a regular file; empty for anything else (a FIFO is never opened).
QByteArray fileBytes(const QString& path)
{
    // The type is checked before opening because opening a FIFO for reading can block until a
    // writer appears.
    if (!QFileInfo(path).isFile())
        return QByteArray();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// System is needed for a FIFO to be listed, and Hidden for a leftover temporary file whose name
// starts with a dot.
QStringList entriesOf(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A file of another version, or one that cannot be read, is kept: nothing is written over it,
// and a change that cannot be saved is reported as a failed write.
TEST(HiddenTitleList, UnknownOrUnreadableFileIsKept)
{
    // make puts the obstacle at the given path and tells whether it succeeded; readable is the
    // result expected from read(). Another version counts as readable although none of its titles
    // are taken.
    struct Case {
        const char* name;
        std::function<bool(const QByteArray&)> make;
        bool readable;
    } cases[] = {
        { "version 1.01",
            [](const QByteArray& path) {
                QFile file(QString::fromLocal8Bit(path));
                QByteArray image = header(1, "TTH1.01");
                image.append(record("/b/A.TXT"));
                return file.open(QIODevice::WriteOnly) && file.write(image) == image.size();
            },
            true },
        { "a folder in its place",
            [](const QByteArray& path) { return ::mkdir(path.constData(), 0700) == 0; }, false },
        { "a FIFO in its place", [](const QByteArray& path) { return ::mkfifo(path.constData(), 0600) == 0; },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("lumenReaderH");
        ASSERT_TRUE(c.make(path.toLocal8Bit()));
        // Empty for the folder and the FIFO. If the later write put a list in their place, its
        // bytes would show up in the comparison.
        const QByteArray before = fileBytes(path);
        HiddenTitleList list;
        EXPECT_EQ(list.read(path), c.readable);
        EXPECT_EQ(list.count(), 0);
        EXPECT_TRUE(list.isFileKept());
        EXPECT_TRUE(list.write(path)) << "nothing changed, nothing lost";
        // The title is taken into the list in memory, so now there is a change to lose and write()
        // has to fail.
        list.add("/b/B.TXT");
        EXPECT_FALSE(list.write(path));
        EXPECT_EQ(fileBytes(path), before);
        EXPECT_EQ(entriesOf(dir), QStringList { "lumenReaderH" });
    }
}

// A full disk or a file-size limit: the write fails and the old file stays byte for byte (a
// buffered write used to report success and leave an empty file).
TEST(HiddenTitleList, WriteUnderAFileSizeLimitKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lumenReaderH");
    HiddenTitleList list;
    for (const char* book : { "/b/A.TXT", "/b/B.TXT", "/b/C.TXT" })
        list.add(book);
    ASSERT_TRUE(list.write(path));
    const QByteArray before = fileBytes(path);
    // 12 + 3 * 257 = 783 bytes, so all three titles are really in the old file before the limit is
    // set.
    ASSERT_EQ(before.size(), 783);

    list.add("/b/D.TXT");
    // Starts as true so that the check below can pass only through a false result from write().
    bool written = true;
    {
        // 100 bytes is less than a single record, so the new list can't be written whole. The
        // block keeps the limit object alive just for this write, and the checks run after it is
        // gone.
        const testfiles::FileSizeLimit limit(100);
        ASSERT_TRUE(limit.isSet());
        written = list.write(path);
    }

    EXPECT_FALSE(written);
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(entriesOf(dir), QStringList { "lumenReaderH" }) << "no temporary file left";
}

} // namespace
