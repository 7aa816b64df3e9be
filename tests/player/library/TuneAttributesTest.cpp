// The tune attribute store and its file: the round trip, the reader's table of damaged and older
// lines, the snapshot header, the read-once rule that keeps an unread store from wiping the file,
// play counting and the date text.
#include "player/library/TuneAttributes.h"

#include "player/core/FileListSelector.h"
#include "player/core/GlobalObj.h"
#include "player/core/TuneAttrStore.h"
#include "platform/LocalFiles.h"

#include "tests/support/player/CoreTestSupport.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <ctime>

namespace {

// Checks TuneAttrStore and the functions that read and write its file, mostly by filling one
// store, writing it out and comparing a second store read from the same path. record() builds
// records, readText() feeds hand-made lines through an in-memory device, and expectSameRecords()
// compares two record maps. A new store counts as unread, and writing it in that state reports
// success but leaves the disk alone, so tests that write a hand-filled store call
// setNeedsLoad(false) first. Tests of the library flags and of play counting run on a fixture that
// adds a global object.
MusicInfo record(int count, unsigned int date, int rate, const QString& comment)
{
    MusicInfo info;
    info.playCount = count;
    info.lastPlayDate = date;
    info.rate = static_cast<unsigned char>(rate);
    info.comment = comment;
    return info;
}

// Equal sizes plus finding each expected path means both stores hold the same set of paths. The
// snapshot is not compared here; tests that care about it check it themselves. A failed ASSERT
// returns only from this helper, and the calling test goes on.
void expectSameRecords(const TuneAttrStore& actual, const TuneAttrStore& expected)
{
    ASSERT_EQ(actual.records().size(), expected.records().size());
    for (const auto& [path, info] : expected.records()) {
        const MusicInfo* got = actual.get(path);
        // This has to be an ASSERT, because the lines below dereference the pointer.
        ASSERT_NE(got, nullptr) << path.toStdString();
        EXPECT_EQ(got->playCount, info.playCount) << path.toStdString();
        EXPECT_EQ(got->lastPlayDate, info.lastPlayDate) << path.toStdString();
        EXPECT_EQ(got->rate, info.rate) << path.toStdString();
        EXPECT_EQ(got->comment, info.comment) << path.toStdString();
    }
}

// The first line of the text is taken as the snapshot header, so callers put one in front of the
// records they want read.
void readText(const QByteArray& text, TuneAttrStore& store)
{
    QBuffer buffer;
    buffer.setData(text);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    readAttributeRecords(buffer, store);
}

class TuneAttributesTest : public ::testing::Test {
protected:
    QString attrPath() const { return home.path() + QStringLiteral("/.library.attr2"); }
    // The fixture is built anew for each test, so no attribute file is left over from the test
    // before.
    TempHome home;
};

TEST_F(TuneAttributesTest, FileReadsBackEqualWithJapanesePathsAndDatesAfter2038)
{
    TuneAttrStore written;
    // Without this the write below would still return true but leave no file, and the fault would
    // only show at the read.
    written.setNeedsLoad(false);
    StorageSnapshot& s = written.snapshot();
    s.countInternal = 12;
    s.countWmp = -1;
    s.countCf = 0;
    s.countSd = 2147483647;
    // Written as a subtraction because 2147483648 does not fit in an int, so a plain -2147483648
    // would have a wider type.
    s.countOther = -2147483647 - 1;
    s.freeInternal = 5000000000ull; // more than 32 bits of KiB
    s.freeCf = 0;
    // The largest unsigned 64-bit value, which a signed 64-bit conversion anywhere on the way
    // would lose.
    s.freeSd = 18446744073709551615ull;
    s.isCfPresent = false;
    s.isSdPresent = true;
    // The date is one more than 2147483647, the last second a signed 32-bit time can hold, so this
    // record and the next one show that dates stay unsigned.
    written.set(QStringLiteral("/home/u/Documents/Music_Files/日本語/さくら・ｻｸﾗ.mp3"),
        record(3, 2147483648u, 5, QStringLiteral("名曲")));
    written.set(QStringLiteral("/mnt/card/Music/2096.mp3"), record(2147483647, 4000000000u, 1, QString()));
    // Leading and trailing blanks belong to the comment and must not be trimmed.
    written.set(QStringLiteral("/home/u/never.mp3"), record(0, 0, 0, QStringLiteral("  blanks kept  ")));
    // A name that is not UTF-8 (テスト in Shift_JIS, from a card) keeps its bytes.
    written.set(
        platform::decodeFileName("/mnt/card/\x83\x65\x83\x58\x83\x67.mp3"), record(2, 0, 4, QString()));

    ASSERT_TRUE(writeAttributeFile(attrPath(), written));
    TuneAttrStore read;
    ASSERT_EQ(readAttributeFile(attrPath(), read), AttributeRead::Read);
    EXPECT_FALSE(read.needsLoad());
    EXPECT_EQ(read.snapshot(), written.snapshot());
    expectSameRecords(read, written);

    // Dates are unsigned on disk, so a reader of the plain numbers sees them too.
    const QByteArray bytes = readFileBytes(attrPath());
    // The header is ten TAB-separated fields, the two flags last as 0 or 1, and unlike a record
    // line it has no TAB before the line end.
    EXPECT_TRUE(
        bytes.startsWith("12\t-1\t0\t2147483647\t-2147483648\t5000000000\t0\t18446744073709551615\t0\t1\n"))
        << bytes.left(120).toStdString();
    // An empty comment still gets its closing TAB, hence two TABs before the line end.
    EXPECT_TRUE(bytes.contains("/mnt/card/Music/2096.mp3\t2147483647\t4000000000\t1\t\t\n"));
    EXPECT_TRUE(bytes.contains(QStringLiteral("さくら・ｻｸﾗ.mp3\t3\t2147483648\t5\t名曲\t\n").toUtf8()));
    EXPECT_TRUE(bytes.contains("\n/mnt/card/\x83\x65\x83\x58\x83\x67.mp3\t2\t0\t4\t\t\n"));
}

// One row of the record table. The record count is checked for each row, the expected record only
// when a path is given.
struct ReadCase {
    const char* name;
    QByteArray text; // after the header line
    QString path; // the record looked at; empty: the store must hold no record
    MusicInfo expected;
    size_t records;
};

TEST_F(TuneAttributesTest, RecordLinesReadAsTheirFieldsSay)
{
    const QString p = QStringLiteral("/m/a.mp3");
    // Ten bytes over the limit before its first TAB. If the reader only cut the line at the limit,
    // the rest, ten x and the numbers, would look like a record of its own; the expected count of
    // 1 catches that.
    const QByteArray overlong(MaxAttributeLineBytes + 10, 'x');
    // Bad fields are settled one by one and never cost the whole record. A signed date is taken
    // modulo 2^32: -294967296 + 4294967296 = 4000000000. A number must fill its field, so 12x
    // reads 0 and not 12, and a count that is too large reads 0 instead of being clipped. Only a
    // rate is clamped, to 0 to 5.
    const ReadCase cases[] = {
        { "all fields", "/m/a.mp3\t7\t100\t4\tnice\t\n", p, record(7, 100, 4, QStringLiteral("nice")), 1 },
        { "date written signed by an older writer", "/m/a.mp3\t1\t-294967296\t0\t\t\n", p,
            record(1, 4000000000u, 0, QString()), 1 },
        { "rate above 5 is 5", "/m/a.mp3\t1\t1\t9\t\t\n", p, record(1, 1, 5, QString()), 1 },
        { "negative rate is 0", "/m/a.mp3\t1\t1\t-3\t\t\n", p, record(1, 1, 0, QString()), 1 },
        { "rate that wraps in 8 bits is 5", "/m/a.mp3\t1\t1\t261\t\t\n", p, record(1, 1, 5, QString()), 1 },
        { "missing fields are 0 and empty", "/m/a.mp3\t7\n", p, record(7, 0, 0, QString()), 1 },
        { "no number reads 0", "/m/a.mp3\tabc\t12x\t\tc\t\n", p, record(0, 0, 0, QStringLiteral("c")), 1 },
        { "count beyond 32 bits reads 0", "/m/a.mp3\t99999999999\t1\t1\t\t\n", p, record(0, 1, 1, QString()),
            1 },
        { "date beyond 32 bits reads 0", "/m/a.mp3\t1\t4294967296\t1\t\t\n", p, record(1, 0, 1, QString()),
            1 },
        { "comment ends at the fifth TAB", "/m/a.mp3\t1\t2\t3\tone\ttwo\t\n", p,
            record(1, 2, 3, QStringLiteral("one")), 1 },
        { "last line without LF loses nothing", "/m/a.mp3\t1\t2\t3\tabc", p,
            record(1, 2, 3, QStringLiteral("abc")), 1 },
        { "the last of a repeated path wins", "/m/a.mp3\t1\t1\t1\t\t\n/m/a.mp3\t2\t2\t2\t\t\n", p,
            record(2, 2, 2, QString()), 1 },
        { "a line without TAB is no record", "/m/a.mp3\n", QString(), MusicInfo(), 0 },
        { "a line with an empty path is no record", "\t1\t2\t3\tc\t\n", QString(), MusicInfo(), 0 },
        { "empty lines are no records", "\n\n/m/a.mp3\t1\t1\t1\t\t\n\n", p, record(1, 1, 1, QString()), 1 },
        { "an overlong line is skipped whole", overlong + "\t1\t1\t1\t\t\n/m/a.mp3\t5\t5\t5\t\t\n", p,
            record(5, 5, 5, QString()), 1 },
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TuneAttrStore store;
        readText(QByteArray("1\t1\t1\t1\t1\t1\t1\t1\t1\t1\n") + c.text, store);
        EXPECT_EQ(store.records().size(), c.records);
        // For rows that expect nothing, the count of 0 above is the whole check.
        if (c.path.isEmpty())
            continue;
        // Rows with a path expect exactly one record, so a store holding just that one can go
        // through the shared comparison.
        TuneAttrStore expected;
        expected.set(c.path, c.expected);
        expectSameRecords(store, expected);
    }
}

TEST_F(TuneAttributesTest, HeaderReadingStopsAtTheFirstItemThatIsNoNumber)
{
    struct HeaderCase {
        const char* line;
        StorageSnapshot expected; // from a snapshot whose fields were all 9 and both flags true
    };
    // Starting from nines tells a field the parser left alone, still 9, from one it set to 0.
    StorageSnapshot nines;
    nines.countInternal = nines.countWmp = nines.countCf = nines.countSd = nines.countOther = 9;
    nines.freeInternal = nines.freeCf = nines.freeSd = 9;
    nines.isCfPresent = nines.isSdPresent = true;
    // Each row begins with a copy of nines and names only what its line changes. The lambda holds
    // nines by reference, so nines must not change before the table is built.
    const auto with = [&nines](std::function<void(StorageSnapshot&)> change) {
        StorageSnapshot s = nines;
        change(s);
        return s;
    };
    const HeaderCase cases[] = {
        { "1\t2\t3\t4\t5\t6\t7\t8\t1\t0", with([](StorageSnapshot& s) {
             s.countInternal = 1, s.countWmp = 2, s.countCf = 3, s.countSd = 4, s.countOther = 5;
             s.freeInternal = 6, s.freeCf = 7, s.freeSd = 8, s.isCfPresent = true, s.isSdPresent = false;
         }) },
        { "1\t2", with([](StorageSnapshot& s) {
             // Reading ends after the 2, so countCf and the numbers behind it keep their 9. The
             // flags do not keep their value: a flag that was not reached becomes false.
             s.countInternal = 1, s.countWmp = 2, s.isCfPresent = false, s.isSdPresent = false;
         }) },
        { "", with([](StorageSnapshot& s) { s.isCfPresent = false, s.isSdPresent = false; }) },
        { "1,2;3 4x5\t6\t7\t8\t2\t3",
            with([](StorageSnapshot& s) { // any one separator, blanks before numbers
                s.countInternal = 1, s.countWmp = 2, s.countCf = 3, s.countSd = 4, s.countOther = 5;
                // The flag items are 2 and 3 here, and both read as true.
                s.freeInternal = 6, s.freeCf = 7, s.freeSd = 8, s.isCfPresent = true, s.isSdPresent = true;
            }) },
        { "1\t2\t3\t4\t5\t-6\t7\t8\t1\t1", with([](StorageSnapshot& s) { // a free size is never negative
             // The five counts before -6 are taken. freeInternal keeps its 9, and the valid 7, 8,
             // 1 and 1 behind it are no longer looked at.
             s.countInternal = 1, s.countWmp = 2, s.countCf = 3, s.countSd = 4, s.countOther = 5;
             s.isCfPresent = false, s.isSdPresent = false;
         }) },
        { "1\t2147483648\t3", with([](StorageSnapshot& s) { // a count beyond 32 bits stops the reading
             // 2147483648 is one more than an int holds, so countWmp keeps its 9 and the 3 after
             // it is not reached.
             s.countInternal = 1, s.isCfPresent = false, s.isSdPresent = false;
         }) },
        { "1\t2\t3\t4\t5\t6\t7\t8\t1", with([](StorageSnapshot& s) {
             // With nine items only the last flag is missing: isCfPresent is read as true and
             // isSdPresent falls back to false.
             s.countInternal = 1, s.countWmp = 2, s.countCf = 3, s.countSd = 4, s.countOther = 5;
             s.freeInternal = 6, s.freeCf = 7, s.freeSd = 8, s.isCfPresent = true, s.isSdPresent = false;
         }) },
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.line);
        TuneAttrStore store;
        store.snapshot() = nines;
        store.parseHeader(QString::fromLatin1(c.line));
        EXPECT_EQ(store.snapshot(), c.expected);
    }
}

TEST_F(TuneAttributesTest, CommentsWithTabsAndLineBreaksKeepEveryRecordWhole)
{
    TuneAttrStore written;
    written.setNeedsLoad(false);
    // A TAB would end the comment field and a line feed the record. Each such character becomes
    // one blank, so the CR LF pair turns into the two blanks expected below.
    written.set(QStringLiteral("/m/a.mp3"), record(1, 1, 1, QStringLiteral("one\ttwo\nthree\r\nfour")));
    written.set(QStringLiteral("/m/b.mp3"), record(2, 2, 2, QStringLiteral("b")));
    // A record changed through get() holds what the caller wrote; the file still keeps its fields.
    written.get(QStringLiteral("/m/b.mp3"))->comment = QStringLiteral("x\ny");
    // get() hands out the stored record itself, so this value goes in unchecked; after the trip
    // through the file it is 5.
    written.get(QStringLiteral("/m/b.mp3"))->rate = 200;
    ASSERT_TRUE(writeAttributeFile(attrPath(), written));

    TuneAttrStore read;
    ASSERT_EQ(readAttributeFile(attrPath(), read), AttributeRead::Read);
    TuneAttrStore expected;
    expected.set(QStringLiteral("/m/a.mp3"), record(1, 1, 1, QStringLiteral("one two three  four")));
    expected.set(QStringLiteral("/m/b.mp3"), record(2, 2, 5, QStringLiteral("x y")));
    expectSameRecords(read, expected);
}

TEST_F(TuneAttributesTest, AnUnreadStoreNeverWritesOverTheFile)
{
    TuneAttrStore first;
    first.setNeedsLoad(false);
    first.set(QStringLiteral("/m/a.mp3"), record(40, 1000, 5, QStringLiteral("keep me")));
    ASSERT_TRUE(writeAttributeFile(attrPath(), first));
    const QByteArray before = readFileBytes(attrPath());

    // A run that closes before the library (and so the attribute file) was ever loaded.
    TuneAttrStore unread;
    unread.set(QStringLiteral("/m/b.mp3"), record(1, 1, 1, QString()));
    // Refusing to write is not reported as a failure, so only the unchanged bytes below show that
    // nothing was written.
    EXPECT_TRUE(writeAttributeFile(attrPath(), unread));
    EXPECT_EQ(readFileBytes(attrPath()), before);

    // Read once per run: a second read leaves the records the run has changed.
    TuneAttrStore store;
    ASSERT_EQ(readAttributeFile(attrPath(), store), AttributeRead::Read);
    // The file still says 40, so a second read that really loaded it would undo this change.
    store.get(QStringLiteral("/m/a.mp3"))->playCount = 41;
    EXPECT_EQ(readAttributeFile(attrPath(), store), AttributeRead::Skipped);
    EXPECT_EQ(store.get(QStringLiteral("/m/a.mp3"))->playCount, 41);
}

TEST_F(TuneAttributesTest, HeaderOnlyFileRestoresTheSnapshotWithNoRecords)
{
    writeFileBytes(attrPath(), "3\t4\t5\t6\t7\t8\t9\t10\t1\t1\n");
    TuneAttrStore store;
    // Reading must replace what the store held. If it merged instead, this record would still be
    // there afterwards.
    store.set(QStringLiteral("/m/stale.mp3"), record(1, 1, 1, QString()));
    ASSERT_EQ(readAttributeFile(attrPath(), store), AttributeRead::Read);
    EXPECT_TRUE(store.records().empty());
    EXPECT_EQ(store.snapshot().countInternal, 3);
    EXPECT_EQ(store.snapshot().freeSd, 10u);
    EXPECT_TRUE(store.snapshot().isSdPresent);
}

// The members of the base class are built first and destroyed last, so the temporary home exists
// for the whole life of the global object.
class GlobalAttributesTest : public TuneAttributesTest {
protected:
    GlobalObj& global() { return *scope.global; }
    GlobalScope scope;
};

TEST_F(GlobalAttributesTest, MissingFileMarksTheLibraryForUpdateOnce)
{
    // This overload returns true on the call that finds the file missing and sets
    // libraryNeedsUpdate.
    EXPECT_TRUE(readAttributeFile(attrPath(), global().attrStore(), global()));
    EXPECT_TRUE(global().libraryNeedsUpdate);
    EXPECT_TRUE(global().attrStore().records().empty());
    // Cleared by hand, so that the second call would be seen if it set the flag again.
    global().libraryNeedsUpdate = false;
    EXPECT_FALSE(readAttributeFile(attrPath(), global().attrStore(), global()));
    EXPECT_FALSE(global().libraryNeedsUpdate);
}

TEST_F(TuneAttributesTest, SomethingUnreadableInThePlaceOfTheFileIsNeverWrittenOver)
{
    // A folder at the path can neither be read as the file nor replaced by it. The store stays
    // unread, and that is what keeps the later write from touching the folder.
    ASSERT_TRUE(QDir().mkpath(attrPath()));
    TuneAttrStore store;
    EXPECT_EQ(readAttributeFile(attrPath(), store), AttributeRead::Missing);
    EXPECT_TRUE(store.needsLoad());
    store.set(QStringLiteral("/m/a.mp3"), record(1, 1, 1, QString()));
    EXPECT_TRUE(writeAttributeFile(attrPath(), store));
    EXPECT_TRUE(QFileInfo(attrPath()).isDir());
}

TEST_F(GlobalAttributesTest, RemovedLibraryClosesWithOnlyTheHeaderLine)
{
    global().attrStore().setNeedsLoad(false);
    global().attrStore().set(QStringLiteral("/m/a.mp3"), record(1, 1, 1, QString()));
    ASSERT_TRUE(writeAttributeFile(attrPath(), global().attrStore()));
    // Removing also empties the records but leaves the store writable, so the next write produces
    // a file again instead of being skipped.
    EXPECT_TRUE(removeAttributeFile(attrPath(), global().attrStore()));
    EXPECT_FALSE(QFileInfo::exists(attrPath()));
    EXPECT_TRUE(global().attrStore().records().empty());
    ASSERT_TRUE(writeAttributeFile(attrPath(), global().attrStore()));
    // headerText() carries no line end; the writer adds it.
    EXPECT_EQ(readFileBytes(attrPath()), global().attrStore().headerText().toLatin1() + '\n');
}

// Stands in for the media list and notes which rows it was asked to redraw, in order.
class RecordingSelector : public FileListSelector {
public:
    bool refreshItem(const QString& path) override
    {
        refreshed << path;
        return true;
    }
    QStringList refreshed;
};

TEST_F(GlobalAttributesTest, PlaysCountOnlyForLibraryTunes)
{
    RecordingSelector selector;
    // The global object keeps a plain pointer to this local selector, so it is set back to null
    // before the test ends.
    global().mediaSelector = &selector;
    const QString tune = QStringLiteral("/m/曲.mp3");
    global().libraryKeys << tune;
    global().libraryEntries.insert(tune, QStringLiteral("曲\t\t\t\t10\t1\t0\t"));
    TuneAttrStore& store = global().attrStore();

    // A tune outside the library gets neither a record nor a list refresh.
    store.notePlayed(QStringLiteral("/m/outside.mp3"));
    EXPECT_EQ(store.get(QStringLiteral("/m/outside.mp3")), nullptr);
    EXPECT_TRUE(selector.refreshed.isEmpty());

    // The second in which notePlayed() reads the clock is unknown, so the stored date is checked
    // against the time before and after the call.
    const auto before = static_cast<unsigned int>(QDateTime::currentSecsSinceEpoch());
    store.notePlayed(tune);
    const auto after = static_cast<unsigned int>(QDateTime::currentSecsSinceEpoch());
    MusicInfo* first = store.get(tune);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->playCount, 1);
    EXPECT_EQ(first->rate, 0);
    EXPECT_TRUE(first->comment.isEmpty());
    EXPECT_GE(first->lastPlayDate, before);
    EXPECT_LE(first->lastPlayDate, after);

    // Set between the two plays, to show that counting a play leaves the user's rating and comment
    // alone.
    first->rate = 4;
    first->comment = QStringLiteral("c");
    store.notePlayed(tune);
    EXPECT_EQ(store.get(tune), first); // the same record, counted again
    EXPECT_EQ(first->playCount, 2);
    EXPECT_EQ(first->rate, 4);
    EXPECT_EQ(first->comment, QStringLiteral("c"));
    EXPECT_EQ(selector.refreshed, QStringList({ tune, tune }));
    global().mediaSelector = nullptr;
}

TEST(TuneAttrDateText, LocalDateOfTheLastPlay)
{
    // The expected days hold for one time zone only. The C library takes up a changed TZ when
    // tzset() is called, so the two calls belong together, here and at the end.
    qputenv("TZ", "Asia/Tokyo");
    tzset();
    struct DateCase {
        unsigned int seconds;
        const char* expected;
    };
    // 0 means never played and gives no text, while 1 is already a real date. The last row is the
    // largest 32-bit date.
    const DateCase cases[] = {
        { 0, "" },
        { 1, "1970/01/01" },
        { 2147468400u, "2038/01/19" }, // 2038-01-18 23:00 UTC is the next morning in Tokyo
        { 4000000000u, "2096/10/02" },
        { 4294967295u, "2106/02/07" },
    };
    for (const DateCase& c : cases)
        EXPECT_EQ(dateText(record(1, c.seconds, 0, QString())), QString::fromLatin1(c.expected)) << c.seconds;
    qunsetenv("TZ");
    tzset();
}

} // namespace
