// The library limit over a handful of library tunes: every item and match type, AND and OR with
// their early stops, tunes without an attribute record, and the held form of a play count.
#include "player/core/LibraryLimit.h"

#include "player/core/GlobalObj.h"
#include "plugins/api/MediaInfo.h"
#include "tests/support/player/CoreTestSupport.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

// Attribute records by path; counts the look-ups.
struct RecordStore {
    // Returns a pointer into the hash, or null when the path has no record. It stays usable only
    // while the records are left unchanged. A miss counts as a look-up too.
    const MusicInfo* get(const QString& path)
    {
        ++lookups;
        auto it = records.constFind(path);
        return it == records.constEnd() ? nullptr : &it.value();
    }

    QHash<QString, MusicInfo> records;
    int lookups = 0;
};

// Both texts are UTF-8 literals and go through QString::fromUtf8 before use.
struct Tune {
    const char* path;
    const char* entry; // title, artist, album, genre, play time, track, stamp; each ended by a TAB
};

// Dates at noon UTC, so that the local date is the same in every zone from -11 to +11 hours.
constexpr unsigned int May1st2004 = 1083412800u;
// Read as a signed 32-bit number this would be -2095007296, a day in 1903, and the "after
// 2039/01/01" row would fail.
constexpr unsigned int September18th2039 = 2199960000u; // past 2^31 seconds

// The five tunes differ in what they lack. This one has all its tags and a record; the next has a
// record but no artist, album or genre; the third has tags but no record; the fourth has neither a
// folder, an album nor a record; the last has a record with a late date.
const Tune loved { "/m/Pops/Love Song.mp3", "Love Song\tThe Band\tFirst\tPop\t200\t1\t4294967000\t" };
const Tune untagged { "/m/日本/夜明け.mp3", "夜明け\t\t\t\t180\t-1\t0\t" };
const Tune fresh { "/m/x/new.mp3", "new\tArtist\tAlbum\tRock\t90\t2\t4294960000\t" };
const Tune loose { "loose.mp3", "loose\tSolo\t\tFolk\t60\t-1\t0\t" };
const Tune future { "/m/later.mp3", "Later\tSomeone\tThen\tPop\t10\t1\t0\t" };

// Fills the four fields the limit's conditions look at and leaves the others at their defaults. A
// last play date of 0 stands for never played. The rate is narrowed to one byte, so it must be
// within 0 to 255.
MusicInfo record(int playCount, unsigned int lastPlayDate, int rate, const QString& comment)
{
    MusicInfo info;
    info.playCount = playCount;
    info.lastPlayDate = lastPlayDate;
    info.rate = static_cast<unsigned char>(rate);
    info.comment = comment;
    return info;
}

class LibraryLimitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only three of the five tunes get a record. The other two make the store return null,
        // which the "no record" rows depend on.
        store.records.insert(
            QString::fromUtf8(loved.path), record(12, May1st2004, 4, QStringLiteral("favourite")));
        store.records.insert(QString::fromUtf8(untagged.path), record(3, 0, 0, QString()));
        store.records.insert(
            QString::fromUtf8(future.path), record(1, September18th2039, 5, QStringLiteral("x")));
    }
    // Runs the limit on one tune through the counting store. The last argument is the text that
    // empty artist, album and genre tags are compared as.
    bool matches(
        const LibraryLimit& limit, const Tune& tune, const QString& unknown = QStringLiteral("Unknown"))
    {
        // Wraps the store in a callback, so a look-up happens, and is counted, only when the limit
        // asks for the record.
        const TuneRecordLookup records = [this](const QString& path) { return store.get(path); };
        return limit.matches(QString::fromUtf8(tune.path), QString::fromUtf8(tune.entry), records, unknown);
    }

    RecordStore store;
};

// Item and match type are plain ints so that the table can also hold numbers with no meaning, such
// as item 12 or match types 8 and -1.
struct Condition {
    int item;
    const char* value;
    int matchType;
};

struct MatchCase {
    const char* name;
    // The array index is the slot number, and the order matters: a date condition on a tune
    // without a record ends the match at its slot.
    Condition conditions[3];
    // True joins the conditions with OR, false with AND.
    bool isAny;
    const Tune* tune;
    bool expected;
};

// Shorthands for the table: one used condition in slot 0, the others off.
constexpr Condition off { 0, "", 0 };

TEST_F(LibraryLimitTest, ConditionsTable)
{
    // Items: 1 file name, 2 title, 3 artist, 4 album, 5 comment, 6 genre, 7 play count, 8 last
    // play, 9 rate; 0 switches a slot off. Match types: 0 contains, 1 equals, 2 begins with, 3
    // does not contain, 4 on or before, 5 on or after, 6 at least, 7 at most. Padding makes text
    // order agree with number order: 12 plays against 5 compares "000000012" with "000000005",
    // while the bare "12" would sort before "5" and fail "at least 5".
    const MatchCase cases[] = {
        // File name: the path after its last "/", or the whole path without one.
        { "file name contains", { { 1, "Love", 0 }, off, off }, false, &loved, true },
        { "file name leaves out the folder", { { 1, "Pops", 0 }, off, off }, false, &loved, false },
        { "file name of a path without a folder", { { 1, "loose.mp3", 1 }, off, off }, false, &loose, true },
        // Title: as stored, case-sensitive.
        { "contain is case-sensitive", { { 2, "love", 0 }, off, off }, false, &loved, false },
        { "title begins", { { 2, "Love", 2 }, off, off }, false, &loved, true },
        { "title equals exactly", { { 2, "Love Song", 1 }, off, off }, false, &loved, true },
        { "title equal is not contain", { { 2, "Love", 1 }, off, off }, false, &loved, false },
        { "Japanese title", { { 2, "夜明", 2 }, off, off }, false, &untagged, true },
        // Artist, album, genre: empty tags read as the "Unknown" text.
        { "empty artist is Unknown", { { 3, "Unknown", 1 }, off, off }, false, &untagged, true },
        { "empty artist is not empty", { { 3, "", 1 }, off, off }, false, &untagged, false },
        { "artist out", { { 3, "Band", 3 }, off, off }, false, &loved, false },
        { "artist out of another", { { 3, "Band", 3 }, off, off }, false, &fresh, true },
        { "empty album is Unknown", { { 4, "Unknown", 1 }, off, off }, false, &untagged, true },
        { "album begins", { { 4, "Fir", 2 }, off, off }, false, &loved, true },
        { "genre equals", { { 6, "Pop", 1 }, off, off }, false, &loved, true },
        { "empty genre contains Unk", { { 6, "Unk", 0 }, off, off }, false, &untagged, true },
        { "empty album of a path without a folder", { { 4, "Unknown", 1 }, off, off }, false, &loose, true },
        // Comment: the record's; empty without a record.
        { "comment contains", { { 5, "fav", 0 }, off, off }, false, &loved, true },
        { "no record: empty comment", { { 5, "", 1 }, off, off }, false, &fresh, true },
        { "no record: comment out", { { 5, "x", 3 }, off, off }, false, &fresh, true },
        // Play count, held and compared as nine digits: 5 or more, 0 or less.
        { "12 plays former 5", { { 7, "5", 6 }, off, off }, false, &loved, true },
        { "3 plays former 5", { { 7, "5", 6 }, off, off }, false, &untagged, false },
        { "no record former 5", { { 7, "5", 6 }, off, off }, false, &fresh, false },
        { "no record follow 0", { { 7, "0", 7 }, off, off }, false, &fresh, true },
        { "3 plays follow 0", { { 7, "0", 7 }, off, off }, false, &untagged, false },
        { "12 plays equal 12", { { 7, "12", 1 }, off, off }, false, &loved, true },
        { "12 plays follow 100", { { 7, "100", 7 }, off, off }, false, &loved, true },
        // Last play: yyyy/mm/dd, both ends included; never played reads empty; no record never
        // matches.
        { "played on the day before it", { { 8, "2004/05/01", 4 }, off, off }, false, &loved, true },
        { "played on the day after it", { { 8, "2004/05/01", 5 }, off, off }, false, &loved, true },
        { "played before a later day", { { 8, "2004/05/02", 5 }, off, off }, false, &loved, false },
        { "played on the day equals", { { 8, "2004/05/01", 1 }, off, off }, false, &loved, true },
        { "never played is before", { { 8, "2004/05/01", 4 }, off, off }, false, &untagged, true },
        { "never played is not after", { { 8, "2004/05/01", 5 }, off, off }, false, &untagged, false },
        { "no record: left out", { { 8, "2004/05/01", 4 }, off, off }, false, &fresh, false },
        { "no record: left out under OR", { { 2, "nothing like it", 0 }, off, { 8, "2004/05/01", 4 } }, true,
            &fresh, false },
        { "no record: a date first ends OR", { { 8, "2004/05/01", 4 }, { 2, "new", 1 }, off }, true, &fresh,
            false },
        { "no record: an earlier hit wins OR", { { 2, "new", 1 }, off, { 8, "2004/05/01", 4 } }, true, &fresh,
            true },
        { "a date past 2038", { { 8, "2039/01/01", 5 }, off, off }, false, &future, true },
        { "a date past 2038 is not before", { { 8, "2039/01/01", 4 }, off, off }, false, &future, false },
        // Rate: one digit.
        { "rate 4 former 4", { { 9, "4", 6 }, off, off }, false, &loved, true },
        { "rate 4 follow 3", { { 9, "3", 7 }, off, off }, false, &loved, false },
        { "no record: rate 0", { { 9, "0", 1 }, off, off }, false, &fresh, true },
        // Numbers outside the tables: an unknown item compares the empty text; an unknown match
        // type never holds.
        { "unknown item is empty", { { 12, "", 1 }, off, off }, false, &loved, true },
        { "unknown item contains nothing", { { 12, "x", 0 }, off, off }, false, &loved, false },
        { "unknown match type", { { 2, "Love Song", 8 }, off, off }, false, &loved, false },
        { "negative match type under OR", { { 2, "Love Song", -1 }, off, off }, true, &loved, false },
        // Joins.
        { "no condition under AND", { off, off, off }, false, &loved, true },
        { "no condition under OR", { off, off, off }, true, &loved, false },
        { "AND of two that hold", { { 2, "Love", 0 }, off, { 3, "The Band", 1 } }, false, &loved, true },
        { "AND with one failing", { { 2, "Love", 0 }, { 3, "Other", 1 }, off }, false, &loved, false },
        { "OR with one holding", { { 3, "Nobody", 1 }, { 6, "Pop", 1 }, off }, true, &loved, true },
        { "OR with none holding", { { 3, "Nobody", 1 }, { 6, "Jazz", 1 }, { 9, "5", 1 } }, true, &loved,
            false },
        { "AND over tag, count and date", { { 6, "Pop", 1 }, { 7, "10", 6 }, { 8, "2004/01/01", 5 } }, false,
            &loved, true },
    };
    // Each row gets a fresh limit, so no condition carries over from the row before.
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryLimit limit;
        // All three slots are written, the unused ones with item 0. Such a slot is passed over and
        // does not end the list: several rows have their second condition in slot 2 behind an
        // unused slot 1.
        for (int n = 0; n < 3; ++n) {
            const Condition& condition = c.conditions[n];
            limit.setCondition(n, condition.item, QString::fromUtf8(condition.value), condition.matchType);
        }
        // The join also decides the result when every slot is off: AND then lets any tune through
        // and OR lets none through, as the two "no condition" rows show.
        limit.setAndOr(c.isAny);
        // For the tune without a record, a title hit in slot 0 wins under OR before the date in
        // slot 2 is reached. With the date in slot 0 the result is false, although slot 1 would
        // have hit.
        EXPECT_EQ(matches(limit, *c.tune), c.expected);
    }
}

TEST_F(LibraryLimitTest, UnknownIsTheTextTheCallerShows)
{
    LibraryLimit limit;
    // The tune's artist field is empty, so this condition can hold only through the text passed in
    // by the caller.
    limit.setCondition(0, LimitItemArtist, QStringLiteral("不明"), LimitMatchEqual);
    EXPECT_TRUE(matches(limit, untagged, QStringLiteral("不明")));
    // Same condition and same tune, with only the caller's text changed: the empty tag now reads
    // "Unknown" and no longer equals the value.
    EXPECT_FALSE(matches(limit, untagged, QStringLiteral("Unknown")));
}

TEST_F(LibraryLimitTest, LooksUpTheRecordOnlyWhenAConditionNeedsIt)
{
    LibraryLimit tagsOnly;
    tagsOnly.setCondition(0, LimitItemTitle, QStringLiteral("Love"), LimitMatchContain);
    tagsOnly.setCondition(1, LimitItemFileName, QStringLiteral("Love"), LimitMatchContain);
    EXPECT_TRUE(matches(tagsOnly, loved));
    // File name and title come from the path and the entry, so neither condition may touch the
    // store.
    EXPECT_EQ(store.lookups, 0);

    LibraryLimit attributes;
    // All three conditions hold for this tune (12 plays, rate 4, played 2004/05/01), and a new
    // limit joins with AND, so none of them ends the match early and each one needs the record.
    attributes.setCondition(0, LimitItemPlayCount, QStringLiteral("1"), LimitMatchFormer);
    attributes.setCondition(1, LimitItemRate, QStringLiteral("1"), LimitMatchFormer);
    attributes.setCondition(2, LimitItemLastPlay, QStringLiteral("2000/01/01"), LimitMatchAfter);
    EXPECT_TRUE(matches(attributes, loved));
    // The counter was still 0 after the first limit, so 1 means the record was fetched once and
    // shared by the three conditions.
    EXPECT_EQ(store.lookups, 1);
}

// As the library views call it: the player's attribute store and its "Unknown" text.
TEST(LibraryLimitInThePlayer, UsesThePlayersRecordsAndUnknownText)
{
    GlobalScope scope;
    scope.global->unknownText = QStringLiteral("不明");
    const QString played = QString::fromUtf8(untagged.path);
    // Both paths are given the same entry text, so the two tunes differ for the limit only in path
    // and play record.
    const QString unplayed = QStringLiteral("/m/日本/別の曲.mp3");
    scope.global->libraryEntries.insert(played, QString::fromUtf8(untagged.entry));
    scope.global->libraryEntries.insert(unplayed, QString::fromUtf8(untagged.entry));
    // One noted play gives the count of 1 that the second condition asks for.
    scope.global->attrStore().notePlayed(played);

    LibraryLimit limit;
    limit.setCondition(0, LimitItemArtist, QStringLiteral("不明"), LimitMatchEqual);
    limit.setCondition(1, LimitItemPlayCount, QStringLiteral("1"), LimitMatchEqual);
    // This call hands over the attribute store itself where the tests above pass a look-up
    // callback.
    EXPECT_TRUE(limit.matches(
        played, QString::fromUtf8(untagged.entry), scope.global->attrStore(), scope.global->unknownText));
    // The artist condition holds as it did for the other tune, so it is the play count that turns
    // this one down.
    EXPECT_FALSE(limit.matches(
        unplayed, QString::fromUtf8(untagged.entry), scope.global->attrStore(), scope.global->unknownText));
    // Replaces slot 0 only. The play count in slot 1 still holds for the played tune, so the
    // refusal below comes from the artist text.
    limit.setCondition(0, LimitItemArtist, QStringLiteral("Unknown"), LimitMatchEqual);
    EXPECT_FALSE(limit.matches(
        played, QString::fromUtf8(untagged.entry), scope.global->attrStore(), scope.global->unknownText));
}

TEST(LibraryLimitRecord, FreshSlotsAndTheHeldPlayCount)
{
    LibraryLimit limit;
    // With no slot in use the limit reports itself as off.
    EXPECT_FALSE(limit.isEnabled());
    // False means AND, the join a limit has until setAndOr is called.
    EXPECT_FALSE(limit.andOr());
    for (int n = 0; n < LibraryLimit::ConditionCount; ++n) {
        const LibraryCondition slot = limit.condition(n);
        EXPECT_EQ(slot.item, 0) << n;
        EXPECT_TRUE(slot.value.isEmpty()) << n;
        EXPECT_EQ(slot.matchType, 0) << n;
    }

    // Pairs the play count text passed in with the text read back from the slot.
    struct HeldCase {
        const char* typed;
        const char* shown;
    };
    // Leading zeros are gone on reading back, so "12" and "000000012" both give "12". Text that is
    // not wholly a number becomes 0 and is not cut to its digits: "7x" gives "0", not "7". The
    // eleven nines are more than a 32-bit int can hold and also give "0".
    const HeldCase counts[] = { { "12", "12" }, { "000000012", "12" }, { "abc", "0" }, { "", "0" },
        { "7x", "0" }, { "99999999999", "0" } };
    for (const HeldCase& c : counts) {
        // The same slot is overwritten on each pass, so a value left from the pass before would
        // show up as a wrong result.
        limit.setCondition(1, LimitItemPlayCount, QString::fromUtf8(c.typed), LimitMatchFormer);
        // Starting at -1, which none of the expected values equals, exposes an out-parameter that
        // the call leaves unwritten.
        int item = -1, matchType = -1;
        QString value;
        limit.condition(1, item, value, matchType);
        EXPECT_EQ(item, LimitItemPlayCount) << c.typed;
        EXPECT_EQ(value, QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(matchType, LimitMatchFormer) << c.typed;
    }

    // Every other item keeps its text, numbers included; match types are kept as given.
    limit.setCondition(2, LimitItemRate, QStringLiteral("05"), -1);
    // Treated like a play count this would read back as "5"; the leading zero shows that the text
    // was left alone.
    EXPECT_EQ(limit.condition(2).value, QStringLiteral("05"));
    // A match type outside the known ones is not corrected when stored; it simply never holds when
    // matching.
    EXPECT_EQ(limit.condition(2).matchType, -1);

    // Slots outside 0..2 are ignored.
    limit.setCondition(3, LimitItemTitle, QStringLiteral("x"), 0);
    limit.setCondition(-1, LimitItemTitle, QStringLiteral("x"), 0);
    // Reading a slot out of range gives an unused condition, with item 0.
    EXPECT_EQ(limit.condition(3).item, 0);
    // Slot 0 was never set in this test, so item 0 here shows that the write to slot -1 was
    // dropped and not moved to the nearest slot.
    EXPECT_EQ(limit.condition(0).item, 0);
}

} // namespace
