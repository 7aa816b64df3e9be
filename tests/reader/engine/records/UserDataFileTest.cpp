// The per-book user-data file: its bytes, a round trip of bookmarks and object states into a
// fresh book, and crafted files that must be refused and set aside.
#include "reader/engine/records/FileCopy.h"
#include "reader/engine/records/UserDataFile.h"

#include "tests/reader/engine/records/RecordFilesFixture.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// A fixed clock for the backup names: 2026-03-04 12:34:56 local time.
std::time_t fixedNow()
{
    std::tm local {};
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 2 are March 2026.
    local.tm_year = 126;
    local.tm_mon = 2;
    local.tm_mday = 4;
    local.tm_hour = 12;
    local.tm_min = 34;
    local.tm_sec = 56;
    // Lets mktime work out whether summer time applies. A wrong fixed value could shift the hour
    // and with it the backup names.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// The tests put the full path of the backup file in place of %1.
const QString kRenamedMessage
    = QString::fromUtf8("ユーザーデータを読み込めません。\n%1 にリネームしました。");
const QString kNotRenamedMessage
    = QString::fromUtf8("ユーザーデータを読み込めません。\nリネームして保存できませんでした。");

// Gives the tests a fixed clock and a book with known information texts. The book is filled and
// written, then usually read into a second FakeStructuredBook made after the write, which is the
// one in force until it is destroyed.
class UserDataTest : public RecordFilesTest {
protected:
    void SetUp() override
    {
        // Backup names start with the time of day, so with this clock they begin with "123456",
        // followed by a three-digit counter.
        setBackupClock(fixedNow);
        // These texts go into the file and are compared on reading, so a book that is to accept
        // the file must have the same ones.
        book.bookInfo.texts = { "題名", "著者", "", "版元" };
    }
    // Takes the fixed clock out again, so that it does not stay set for later tests.
    void TearDown() override { setBackupClock(nullptr); }

    QString userFile() const { return path("story.udt"); }
    QString backupFile(int counter) const { return path("123456") + QString::asprintf("%03d.udt", counter); }

    static void setStamp(BookmarkRecord& record, const char* stamp)
    {
        // Clearing the whole field first leaves zeros behind a stamp shorter than the field.
        std::memset(record.dateStamp, 0, sizeof record.dateStamp);
        std::memcpy(record.dateStamp, stamp, std::min(std::strlen(stamp), std::size_t(kDateStampLength)));
    }
    static void addBookmark(FakeStructuredBook& into, int entry, int node, const char* stamp,
        const std::optional<QString>& title = std::nullopt)
    {
        // Appends at the current count, so the order of calls decides the kind: the first two
        // records are the automatic bookmarks and the later ones belong to the user. The caller
        // must keep within the table's size.
        BookmarkRecord& record = into.bookmarkTable.records[into.bookmarkTable.count++];
        record.position = JumpSlot { entry, node, 0 };
        setStamp(record, stamp);
        record.title = title;
    }

    // Three entries, two automatic and three user bookmarks, object states of the volume and of
    // two entries.
    void fillBook()
    {
        // The fields are kind, initial value, current value and name. "box" went from 0 to 1 and
        // counts as changed, while "still" is 1 in both.
        book.addEntry("ENT001").objectStates = { { 2, 0, 1, "box" }, { 2, 1, 1, "still" } };
        book.addEntry("ENT002");
        book.addEntry("ENT003").objectStates = { { 2, 1, 0, "gate" }, { 0, 0, 1, "blink" } };
        book.volumeStates = { { 2, 0, 1, "door" }, { 2, 1, 1, "lamp" }, { 0, 0, 1, "temp" } };
        addBookmark(book, 1, 12, "2026-01-02T03:04:05");
        // The negative node is there to show what the writer makes of it: the file and the book
        // read back hold 0.
        addBookmark(book, 0, -3, "2026-01-01T00:00:00");
        addBookmark(book, 2, 7, "2026-02-01T10:00:00", QString::fromUtf8("しおり甲"));
        addBookmark(book, 0, 1, "2026-02-02T10:00:00");
        // The title mixes Latin, Japanese and an emoji that takes two QString units, so a
        // conversion that loses characters would show.
        addBookmark(book, 1, 99, "2026-02-03T10:00:00", QString::fromUtf8("Zürich 栞 🌸"));
    }

    // A book with the same entries and volume states, nothing restored yet.
    static void fillFreshBook(FakeStructuredBook& fresh)
    {
        fresh.bookInfo.texts = { "題名", "著者", "", "版元" };
        fresh.addEntry("ENT001");
        fresh.addEntry("ENT002");
        fresh.addEntry("ENT003");
        // "door" starts at 0 here, so a 1 after the read comes from the file. The entries above
        // get no object states at all; the reader has to create them.
        fresh.volumeStates = { { 2, 0, 0, "door" }, { 2, 1, 1, "lamp" }, { 0, 0, 1, "temp" } };
    }

    // Writes the book in force and returns the file's bytes. Call it before constructing a second
    // book, or that one would be written.
    QByteArray written()
    {
        EXPECT_EQ(writeUserData(bookPath().c_str()), 1);
        return readAll(userFile());
    }
};

TEST_F(UserDataTest, MinimalFileBytes)
{
    const QByteArray bytes = written();
    // 149 is the 10-byte magic, 6 bytes of tag and length, and the 0x85 (133) bytes that the
    // length announces.
    ASSERT_EQ(bytes.size(), 149);
    // The date of writing is the one part that changes: "2026-01-02T03:04:05" in form.
    const QByteArray stamp = bytes.mid(22, 19);
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$")
                    .match(QString::fromLatin1(stamp))
                    .hasMatch());
    // The lengths nest here as well. 0x1e (30) is two empty bookmarks of 14 bytes, the user count
    // and a closing 0. 0x34 (52) is that section with its head (36), the volume's states (11) and
    // the entry count with its closing 0 (5).
    QByteArray expected = hex("52415a414449322e3030" // "RAZADI2.00"
                              "ff00 00000085 0000 0000 0013")
        + stamp
        + hex("ff01 0000002b 0009 73746f72792e627666 00000000 f0"
              "0006 e9a18ce5908d 0006 e89197e88085 0000 0006 e78988e58583 00"
              "ff02 00000034"
              "ff03 0000001e"
              "0000 000000000000 00000000 0000" // automatic bookmark 1, empty
              "0000 000000000000 00000000 0000" // automatic bookmark 2, empty
              "00 00"
              "ff41 00000005 00000000 00" // the volume's object states: none
              "00000000 00" // no entries; the section's closing 0
              "00");
    // The book-information texts are UTF-8: 題名, 著者, empty, 版元 (the fixture's).
    EXPECT_EQ(bytes.toHex(), expected.toHex());
    // No temporary or backup file may be left beside the user data.
    EXPECT_EQ(files(), QStringList { "story.udt" });
}

TEST_F(UserDataTest, BookmarksAndObjectStatesRoundTrip)
{
    fillBook();
    const QByteArray bytes = written();
    // The automatic bookmarks carry their fixed names; a negative node is stored as 0.
    EXPECT_TRUE(
        bytes.contains(hex("0008 e887aae58b952031 454e54303032 0000000c 0013") + "2026-01-02T03:04:05"));
    EXPECT_TRUE(
        bytes.contains(hex("0008 e887aae58b952032 454e54303031 00000000 0013") + "2026-01-01T00:00:00"));
    // Only changed two-state objects: "door" of the volume, "box" and "gate" of the entries.
    EXPECT_TRUE(bytes.contains(hex("ff41 0000000f 00000001 0004 646f6f72 0001 31 00 00")));
    // The current value is stored as text, a string of length 1 holding "1" (0x31). The length
    // 0x0e covers the count (4), the name (2 + 3), the value (2 + 1) and two closing zeros.
    EXPECT_TRUE(bytes.contains(hex("ff41 0000000e 00000001 0003 626f78 0001 31 00 00")));
    EXPECT_TRUE(bytes.contains(hex("ff41 0000000f 00000001 0004 67617465 0001 30 00 00")));
    EXPECT_FALSE(bytes.contains("lamp"));
    EXPECT_FALSE(bytes.contains("blink"));
    // An entry without changed objects still has its section, with a count of 0.
    EXPECT_TRUE(bytes.contains(hex("ff40 00000012 454e54303032 ff41 00000005 00000000 00 00")));

    FakeStructuredBook fresh;
    fillFreshBook(fresh);
    ASSERT_EQ(readUserData(bookPath().c_str(), false), 1);
    EXPECT_TRUE(frontEndFake.warnings.empty());
    const BookmarkTable& table = fresh.bookmarkTable;
    ASSERT_EQ(table.count, 5);
    struct Expected {
        JumpSlot position;
        const char* stamp;
        std::optional<QString> title;
    };
    // The automatic bookmarks come back without a title although the file carries their fixed
    // names. A user bookmark saved without a title has none afterwards either.
    const Expected expected[] = {
        { { 1, 12, 0 }, "2026-01-02T03:04:05", std::nullopt },
        { { 0, 0, 0 }, "2026-01-01T00:00:00", std::nullopt },
        { { 2, 7, 0 }, "2026-02-01T10:00:00", QString::fromUtf8("しおり甲") },
        { { 0, 1, 0 }, "2026-02-02T10:00:00", std::nullopt },
        { { 1, 99, 0 }, "2026-02-03T10:00:00", QString::fromUtf8("Zürich 栞 🌸") },
    };
    for (int n = 0; n < 5; ++n) {
        const BookmarkRecord& record = table.records[static_cast<std::size_t>(n)];
        EXPECT_EQ(record.position.entry, expected[n].position.entry) << n;
        EXPECT_EQ(record.position.node, expected[n].position.node) << n;
        EXPECT_EQ(record.position.offset, 0) << n;
        EXPECT_STREQ(record.dateStamp, expected[n].stamp) << n;
        EXPECT_EQ(record.title, expected[n].title) << n;
    }
    EXPECT_EQ(fresh.volumeStates[0].currentValue, 1);
    // "lamp" is not in the file, so this is the value the fresh book already had: an object that
    // is not listed keeps its state.
    EXPECT_EQ(fresh.volumeStates[1].currentValue, 1);
    ASSERT_EQ(fresh.entries[0].objectStates.size(), 1u);
    EXPECT_EQ(fresh.entries[0].objectStates[0].name, "box");
    // The file carries no initial value. A state created by the reader gets 0xFF here, not the 0
    // that "box" had in the written book.
    EXPECT_EQ(fresh.entries[0].objectStates[0].initialValue, 0xFF);
    EXPECT_EQ(fresh.entries[0].objectStates[0].currentValue, 1);
    EXPECT_TRUE(fresh.entries[1].objectStates.empty());
    ASSERT_EQ(fresh.entries[2].objectStates.size(), 1u);
    EXPECT_EQ(fresh.entries[2].objectStates[0].name, "gate");
    EXPECT_EQ(fresh.entries[2].objectStates[0].currentValue, 0);
}

// Adds `delta` to the big-endian u32 at `at`.
void adjustU32(QByteArray& bytes, int at, int delta)
{
    quint32 value = 0;
    // The cast to quint8 matters: where char is signed, a byte of 0x80 or more would otherwise set
    // the higher bits too.
    for (int k = 0; k < 4; ++k)
        value = value << 8 | static_cast<quint8>(bytes[at + k]);
    // Unsigned arithmetic wraps, so a negative delta also gives the right sum.
    value += static_cast<quint32>(delta);
    for (int k = 3; k >= 0; --k) {
        bytes[at + k] = static_cast<char>(value & 0xFF);
        value >>= 8;
    }
}

TEST_F(UserDataTest, ThirtyFiveUserBookmarksKeepThirty)
{
    book.addEntry("ENT001");
    // Names b0 and b1 go to the automatic records and b2 to b31 to the user, which fills the
    // user's 30 places.
    for (int n = 0; n < 2 + 30; ++n)
        addBookmark(book, 0, n, "2026-01-01T00:00:00", QString("b%1").arg(n));
    QByteArray bytes = written();
    const int bookmarks = bytes.indexOf(hex("ff03"));
    // Behind the subsection head, the two automatic records: "自動 n" (2 + 8), an identifier,
    // a node and a date (2 + 19).
    const int userCount = bookmarks + 6 + 2 * 41;
    // Finds the 0 that stands directly before the volume's ff41 section. That 0 closes the
    // bookmark subsection.
    const int closing = bytes.indexOf(hex("00 ff41"), bookmarks);
    // Five more user bookmarks before the subsection's closing 0.
    QByteArray extra;
    // An extra record has 17 bytes: the name (2 + 3), the identifier (6), the node (4) and an
    // empty date (2). Five of them make 85.
    for (int n = 0; n < 5; ++n)
        extra
            += hex("0003") + QByteArray("x") + QByteArray::number(n) + "y" + "ENT001" + hex("00000063 0000");
    // Confirms the computed offset before the count is overwritten. A change to the record layout
    // stops the test here.
    ASSERT_EQ(static_cast<quint8>(bytes[userCount]), 30);
    bytes[userCount] = 35;
    bytes.insert(closing, extra);
    // The 85 new bytes lie inside three nested sections, so all three lengths must grow, or the
    // read would fail for a reason this test is not about. The length fields stand before the
    // insertion point and have not moved.
    adjustU32(bytes, 12, extra.size());
    adjustU32(bytes, bytes.indexOf(hex("ff02")) + 2, extra.size());
    adjustU32(bytes, bookmarks + 2, extra.size());
    // Behind the entry count of 1 stands the position of that entry's section. The insertion moved
    // the section, so this value grows by the same amount.
    const int table = bytes.indexOf(hex("00000001"), bytes.indexOf(hex("ff41"))) + 4;
    adjustU32(bytes, table, extra.size());
    writeAll(userFile(), bytes);

    FakeStructuredBook fresh;
    fresh.bookInfo = book.bookInfo;
    fresh.addEntry("ENT001");
    ASSERT_EQ(readUserData(bookPath().c_str(), false), 1);
    EXPECT_EQ(fresh.bookmarkTable.count, 32);
    // The 30 user bookmarks kept are the first ones in the file. The five added behind b31 are
    // passed over without failing the read.
    EXPECT_EQ(fresh.bookmarkTable.records[31].title, QString("b31"));
}

TEST_F(UserDataTest, MajorVersionOneIsReadLikeTwo)
{
    fillBook();
    struct Case {
        char version;
        char minor;
        int result;
    };
    for (const Case& c :
        { Case { '1', '7', 1 }, Case { '2', '9', 1 }, Case { '3', '0', 0 }, Case { '0', '0', 0 } }) {
        // Written anew from the fixture's book in each round. This relies on the previous round's
        // fresh book being gone, which its scope ensures.
        QByteArray bytes = written();
        // Offset 6 is the digit before the dot of "RAZADI2.00" and offset 9 the last digit. The
        // first must be 1 or 2, while the second does not affect the result.
        bytes[6] = c.version;
        bytes[9] = c.minor;
        writeAll(userFile(), bytes);
        FakeStructuredBook fresh;
        fillFreshBook(fresh);
        EXPECT_EQ(readUserData(bookPath().c_str(), false), c.result) << c.version;
    }
}

// The file of another book of the same name is not applied.
TEST_F(UserDataTest, OtherBookInformationFailsTheRead)
{
    fillBook();
    written();
    FakeStructuredBook other;
    fillFreshBook(other);
    // One differing text out of four is enough to refuse the file.
    other.bookInfo.texts[3] = "別の版元";
    EXPECT_EQ(readUserData(bookPath().c_str(), false), 0);
    // A book that cannot supply its information is refused as well, since there is nothing to
    // compare with.
    other.hasBookInfo = false;
    EXPECT_EQ(readUserData(bookPath().c_str(), false), 0);
}

TEST_F(UserDataTest, EntryCountMismatchIsSetAsideWithItsName)
{
    fillBook();
    const QByteArray bytes = written();
    FakeStructuredBook fresh;
    fillFreshBook(fresh);
    // The file lists three entries, but the book now reports two.
    fresh.reportedEntryCount = 2;
    EXPECT_EQ(readUserData(bookPath().c_str(), false), 0);
    ASSERT_EQ(frontEndFake.warnings.size(), 1u);
    EXPECT_EQ(frontEndFake.warnings[0].text, kRenamedMessage.arg(backupFile(0)));
    EXPECT_EQ(readAll(backupFile(0)), bytes);
    // Setting aside makes a copy. The user-data file itself stays in place with its bytes
    // unchanged, which is why the next read fails again.
    EXPECT_EQ(readAll(userFile()), bytes);
    // The next failure in the same second takes the next name.
    EXPECT_EQ(readUserData(bookPath().c_str(), false), 0);
    EXPECT_EQ(frontEndFake.warnings.back().text, kRenamedMessage.arg(backupFile(1)));
}

TEST_F(UserDataTest, NoFreeBackupNameGivesTheSecondMessage)
{
    fillBook();
    written();
    // Takes the names 000 to 998. The name with 999 is still free, but the search ends before it.
    for (int counter = 0; counter < 999; ++counter)
        writeAll(backupFile(counter), "taken");
    FakeStructuredBook fresh;
    fillFreshBook(fresh);
    fresh.reportedEntryCount = 4;
    EXPECT_EQ(readUserData(bookPath().c_str(), false), 0);
    ASSERT_EQ(frontEndFake.warnings.size(), 1u);
    EXPECT_EQ(frontEndFake.warnings[0].text, kNotRenamedMessage);
    // The 999 taken names and the user-data file: the failed attempt added nothing.
    EXPECT_EQ(files().size(), 1000);
}

TEST_F(UserDataTest, ObjectStateCountsAreBoundedByTheirSection)
{
    fillBook();
    const QByteArray good = written();
    const int volume = good.indexOf(hex("ff41"));
    // The first ff41 behind the first ff40 is the state section of ENT001, which really holds one
    // object, as the volume's does.
    const int entry = good.indexOf(hex("ff41"), good.indexOf(hex("ff40")));
    for (const int section : { volume, entry }) {
        // The largest positive count, one more than the section holds, and one that is negative as
        // a signed number. The replacement has the same size, so the lengths around it stay right.
        for (const QByteArray& count : { hex("7fffffff"), hex("00000002"), hex("80000000") }) {
            QByteArray bytes = good;
            bytes.replace(section + 6, 4, count);
            writeAll(userFile(), bytes);
            FakeStructuredBook fresh;
            fillFreshBook(fresh);
            EXPECT_EQ(readUserData(bookPath().c_str(), false), 0)
                << section << " " << count.toHex().constData();
        }
    }
}

TEST_F(UserDataTest, EveryPrefixFailsCleanly)
{
    fillBook();
    const QByteArray good = written();
    for (int length = 1; length < good.size(); ++length) {
        writeAll(userFile(), good.left(length));
        FakeStructuredBook fresh;
        fillFreshBook(fresh);
        EXPECT_EQ(readUserData(bookPath().c_str(), false), 0) << length;
        // Frees the name with counter 000 again. Otherwise the rounds would use up the counters
        // and copies would pile up in the folder.
        QFile::remove(backupFile(0));
    }
    // An empty file is not ours to set aside.
    writeAll(userFile(), QByteArray());
    EXPECT_EQ(readUserData(bookPath().c_str(), false), 0);
    // One warning for each length from 1 to size - 1. The empty file failed without adding
    // another.
    EXPECT_EQ(frontEndFake.warnings.size(), static_cast<std::size_t>(good.size() - 1));
}

// A book whose entry table has a gap cannot be written whole: the old file stays.
TEST_F(UserDataTest, MissingEntryRecordFailsTheWriteAndKeepsTheOldFile)
{
    fillBook();
    const QByteArray old = written();
    // The book claims four entries but has three records, so the writer fails on the fourth.
    book.reportedEntryCount = 4;
    EXPECT_EQ(writeUserData(bookPath().c_str()), 0);
    EXPECT_EQ(readAll(userFile()), old);
    // The abandoned write must not leave a partly written file either.
    EXPECT_EQ(files(), QStringList { "story.udt" });
}

TEST_F(UserDataTest, MissingFileIsSilent)
{
    // Without a file the result is 0 as for a broken one, but there is neither a warning nor a
    // backup.
    EXPECT_EQ(readUserData(bookPath().c_str(), false), 0);
    EXPECT_TRUE(frontEndFake.warnings.empty());
    EXPECT_EQ(files(), QStringList {});
}

TEST_F(UserDataTest, DeleteRemovesBothFiles)
{
    written();
    writeAll(path("story.cop"), "x");
    // Another book's file in the same folder must survive the deletion.
    writeAll(path("other.udt"), "x");
    EXPECT_TRUE(deleteUserData(bookPath().c_str()));
    EXPECT_EQ(files(), QStringList { "other.udt" });
    // With both files gone there is nothing left to delete, and the result says so.
    EXPECT_FALSE(deleteUserData(bookPath().c_str()));
}

TEST_F(UserDataTest, AutomaticBookmarksMoveDownAndObjectsReset)
{
    fillBook();
    // The new position takes record 0 and the old record 0, node 12, moves to record 1 with its
    // date. The old record 1 drops out, so the count stays at 5.
    storeAutoBookmark(JumpSlot { 2, 40, 0 });
    EXPECT_EQ(book.bookmarkTable.records[0].position.node, 40);
    EXPECT_EQ(book.bookmarkTable.records[1].position.node, 12);
    EXPECT_STREQ(book.bookmarkTable.records[1].dateStamp, "2026-01-02T03:04:05");
    EXPECT_EQ(std::strlen(book.bookmarkTable.records[0].dateStamp), 19u);
    EXPECT_EQ(book.bookmarkTable.count, 5);

    // "gate" stands at 0 with an initial value of 1 and "blink" at 1 with an initial value of 0,
    // so a reset of either would be visible.
    resetObjectEntries(&book.entries[2]);
    EXPECT_EQ(book.entries[2].objectStates[0].currentValue, 0); // kind 2 keeps its state
    EXPECT_EQ(book.entries[2].objectStates[1].currentValue, 0); // kind 0 back to its initial value
}

} // namespace
