// The hidden-title file: decoding by size rather than by the count field, the 128-record limit,
// records that lack their terminator, the atomic write and the case-blind lookup.
#include "reader/ui/HiddenTitleList.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray header(quint32 count, const char* magic = kHiddenTitleMagic)
{
    QByteArray image(magic, kHiddenTitleMagicSize);
    for (int shift = 0; shift < 32; shift += 8)
        image.append(static_cast<char>((count >> shift) & 0xFF));
    return image;
}

QByteArray record(const QByteArray& path)
{
    QByteArray r = path.left(kHiddenTitleRecordSize);
    r.append(QByteArray(kHiddenTitleRecordSize - r.size(), '\0'));
    return r;
}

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
    partialRecord.chop(10);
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

TEST(HiddenTitleList, FileBeyondTheLimitReadsTheFirst128)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lumenReaderH");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(imageWith(129, 129));
    file.close();
    HiddenTitleList list;
    ASSERT_TRUE(list.read(path));
    EXPECT_EQ(list.count(), 128);
}

TEST(HiddenTitleList, RecordWithoutTerminatorStopsAtItsOwnEnd)
{
    QByteArray image = header(2);
    image.append(QByteArray(kHiddenTitleRecordSize, 'A'));
    image.append(QByteArray(kHiddenTitleRecordSize, 'B'));
    const HiddenTitleList list = HiddenTitleList::fromImage(image);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(0), QByteArray(256, 'A'));
    EXPECT_EQ(list.at(1), QByteArray(256, 'B'));
    // Written back, every record carries its terminator.
    const QByteArray out = list.toImage();
    ASSERT_EQ(out.size(), kHiddenTitleHeaderSize + 2 * kHiddenTitleRecordSize);
    EXPECT_EQ(out[kHiddenTitleHeaderSize + 256], '\0');
    EXPECT_EQ(out[kHiddenTitleHeaderSize + kHiddenTitleRecordSize + 256], '\0');
}

TEST(HiddenTitleList, WriteThenReadRoundTrips)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lumenReaderH");
    HiddenTitleList list;
    EXPECT_TRUE(list.add("/home/u/Documents/Book_Files/A.TXT"));
    EXPECT_TRUE(list.add("/home/u/Documents/Book_Files/\xe6\x98\x9f.TXT"));
    EXPECT_FALSE(list.add(""));
    ASSERT_TRUE(list.write(path));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 12 + 2 * 257);
    EXPECT_EQ(bytes.left(8), QByteArray("TTH1.00\0", 8));
    EXPECT_EQ(bytes.mid(8, 4), QByteArray("\x02\0\0\0", 4));

    HiddenTitleList again;
    ASSERT_TRUE(again.read(path));
    ASSERT_EQ(again.count(), 2);
    EXPECT_EQ(again.at(1), list.at(1));
    EXPECT_EQ(again.find("/HOME/U/documents/book_files/a.txt"), 0);
    EXPECT_EQ(again.find("/home/u/Documents/Book_Files/A.TX"), -1);
    EXPECT_EQ(again.find("/home/u/Documents/Book_Files/A.TXT2"), -1);
}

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
    list.add("/a.TXT");
    EXPECT_FALSE(list.write(dir.filePath("no/such/folder/lumenReaderH")));
}

} // namespace
