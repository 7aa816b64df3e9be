// The recent-book list (most recent first, exact path matching) and the six display presets.
#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/bridges/StructuredServices.h"
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/EngineState.h"

#include "reader/engine/state/ReaderEngine.h"
#include "tests/support/engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the recent-book list and the display presets against the engine's live settings record. The
// list tests open books through addRecentBook, leave recognisable numbers in entry 0, and reopen a
// path to see whether the same numbers return to the current-book fields. Comparing snapshots of
// the paths shows how entries shift. The preset tests use the same record: they save or patch a
// preset, load it, and check both the settings and the engine's current colours.
class RecentBooksTest : public engine_test::EngineTest {
protected:
    static std::string bookName(int i) { return "/books/b" + std::to_string(i) + ".txt"; }

    // Opens book i and leaves a trace of it (its words and automatic bookmark) in entry 0, as
    // reading and closing it would.
    void open(const std::string& path, int trace)
    {
        // Has to come first: only after this call is entry 0 the book at this path. Writing the
        // trace earlier would mark the previously opened book.
        addRecentBook(path.c_str());
        RecentBookEntry& e = engine().theSettings->recentBooks[0];
        // The offsets keep the fields apart, so a swapped copy shows. Trace 1 gives words 1, 1001
        // and 2001 and a slot with node 1 and offset 10.
        e.bookWords[0] = trace;
        e.bookWords[1] = trace + 1000;
        e.bookWords[2] = trace + 2000;
        e.jumpSlots[0] = JumpSlot { 0, trace, trace * 10 };
    }

    // Copies the whole list, unused entries included as empty strings, so an index in the result
    // is the index in the record. As a copy it still holds the old order after later calls shift
    // the entries.
    std::vector<std::string> paths() const
    {
        std::vector<std::string> out;
        for (const RecentBookEntry& e : engine().theSettings->recentBooks)
            out.emplace_back(e.path);
        return out;
    }
};

} // namespace

TEST_F(RecentBooksTest, NewEntryIsClearedWithEmptyJumpSlots)
{
    // Leftovers of an earlier book, so that the zeros checked below prove the call overwrote the
    // current-book fields.
    engine().theSettings->textStart = 5;
    engine().theSettings->bookPosition[2] = 99;
    addRecentBook("/books/new.txt");
    const RecentBookEntry& e = engine().theSettings->recentBooks[0];
    EXPECT_STREQ(e.path, "/books/new.txt");
    EXPECT_STREQ(engine().theSettings->bookPath, "/books/new.txt");
    // An offset of -1 marks an unset slot. Entry 0 cannot mark it, because the slots that open()
    // fills have entry 0 too.
    for (const JumpSlot& slot : e.jumpSlots)
        EXPECT_EQ(slot.offset, -1);
    for (int w : e.bookWords)
        EXPECT_EQ(w, 0);
    EXPECT_EQ(engine().theSettings->textStart, 0);
    EXPECT_EQ(engine().theSettings->bookPosition[2], 0);
}

TEST_F(RecentBooksTest, LastEntryComesToTheFrontAndTheOthersKeepTheirOrder)
{
    // Fills all 32 entries: book 31 is in front and book 0, with trace 1, is last. Reopening book
    // 0 is then a pure rotation in which no entry is dropped.
    for (int i = 0; i < 32; ++i)
        open(bookName(i), i + 1);
    std::vector<std::string> before = paths();
    ASSERT_EQ(before[31], bookName(0));

    addRecentBook(bookName(0).c_str());
    std::vector<std::string> expected { bookName(0) };
    expected.insert(expected.end(), before.begin(), before.begin() + 31);
    EXPECT_EQ(paths(), expected);
    // The book's own words and position come back with it.
    EXPECT_EQ(engine().theSettings->textStart, 1);
    EXPECT_EQ(engine().theSettings->bookSize, 1001);
    EXPECT_EQ(engine().theSettings->textLength, 2001);
    EXPECT_EQ(engine().theSettings->bookPosition[1], 1);
    EXPECT_EQ(engine().theSettings->bookPosition[2], 10);
    // Book 31 had trace 32 and now stands second, so the words moved down together with their
    // path.
    EXPECT_EQ(engine().theSettings->recentBooks[1].bookWords[0], 32);
}

TEST_F(RecentBooksTest, EntryInTheMiddleMovesUpAndTheFirstStaysWhenReopened)
{
    // Leaves the order 4, 3, 2, 1, 0. Reopening book 2 gives 2, 4, 3, 1, 0: only the entries that
    // stood before it move down.
    for (int i = 0; i < 5; ++i)
        open(bookName(i), i + 1);
    addRecentBook(bookName(2).c_str());
    EXPECT_EQ(paths()[0], bookName(2));
    EXPECT_EQ(paths()[1], bookName(4));
    EXPECT_EQ(paths()[2], bookName(3));
    EXPECT_EQ(paths()[3], bookName(1));
    // Reopening the book already in front must change neither the order nor its stored position;
    // trace 3 still gives offset 30.
    addRecentBook(bookName(2).c_str());
    EXPECT_EQ(paths()[0], bookName(2));
    EXPECT_EQ(paths()[1], bookName(4));
    EXPECT_EQ(engine().theSettings->bookPosition[2], 30);
}

TEST_F(RecentBooksTest, ThirtyThirdBookDropsTheOldest)
{
    // One book more than the list holds. Book 0 falls off the end, leaving books 32 down to 1.
    for (int i = 0; i < 33; ++i)
        open(bookName(i), i + 1);
    const std::vector<std::string> now = paths();
    EXPECT_EQ(now[0], bookName(32));
    EXPECT_EQ(now[31], bookName(1));
    for (const std::string& p : now)
        EXPECT_NE(p, bookName(0));
}

TEST_F(RecentBooksTest, OnlyTheExactWholePathMatches)
{
    open("/books/a.txt", 7);
    // Near misses by letter case, a longer name, a shorter name and a trailing space. Each must
    // get a cleared entry of its own instead of the trace of a.txt.
    const char* others[] = { "/books/A.TXT", "/books/a.txt.old", "/books/a.tx", "/books/a.txt " };
    for (const char* other : others) {
        addRecentBook(other);
        EXPECT_STREQ(engine().theSettings->recentBooks[0].path, other);
        EXPECT_EQ(engine().theSettings->textStart, 0) << other;
        EXPECT_EQ(engine().theSettings->bookPosition[2], 0) << other;
    }
    addRecentBook("/books/a.txt");
    EXPECT_EQ(engine().theSettings->textStart, 7);
    EXPECT_EQ(engine().theSettings->bookPosition[2], 70);
    // The four near misses had pushed a.txt to index 4. Moving it to the front shifts them down by
    // one, so the first of them takes its old place.
    EXPECT_STREQ(engine().theSettings->recentBooks[4].path, "/books/A.TXT");
}

// A path goes into the record's 256-byte fields whole or not at all: cut to 255 bytes, a longer
// one would name the book at that shorter path and take its entry.
TEST_F(RecentBooksTest, PathsLongerThanTheFieldsAreRefusedNotCut)
{
    // 255 bytes, which with the terminator exactly fill a 256-byte field.
    const std::string fits = "/" + std::string(254, 'q');
    open(fits, 3);
    open("/books/other.txt", 4);
    // The path that fits comes first and becomes the current book. Both longer paths share its
    // first 255 bytes, so a cut copy would match its entry. Their refusal has to leave the list
    // and the current path untouched.
    const struct {
        std::string path;
        bool isKept;
    } cases[] = { { fits, true }, { fits + "q", false }, { "/" + std::string(400, 'q'), false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.size());
        const std::vector<std::string> before = paths();
        EXPECT_EQ(addRecentBook(c.path.c_str()), c.isKept);
        if (c.isKept) {
            EXPECT_EQ(std::string(engine().theSettings->bookPath), c.path);
            EXPECT_EQ(paths()[0], c.path);
            EXPECT_EQ(engine().theSettings->textStart, 3);
        } else {
            EXPECT_EQ(paths(), before);
            EXPECT_EQ(std::string(engine().theSettings->bookPath), fits);
        }
    }
}

TEST_F(RecentBooksTest, ClearRecentEntryZeroesItAndEmptiesTheSlots)
{
    open("/books/a.txt", 9);
    // Marks the last of the four slots, so that clearing only the first ones would show.
    engine().theSettings->recentBooks[0].jumpSlots[3] = JumpSlot { 1, 2, 3 };
    clearRecentEntry(&engine().theSettings->recentBooks[0]);
    const RecentBookEntry& e = engine().theSettings->recentBooks[0];
    EXPECT_EQ(e.path[0], '\0');
    EXPECT_EQ(e.bookWords[1], 0);
    for (const JumpSlot& slot : e.jumpSlots) {
        EXPECT_EQ(slot.entry, 0);
        EXPECT_EQ(slot.node, 0);
        EXPECT_EQ(slot.offset, -1);
    }
}

TEST_F(RecentBooksTest, PresetSavesAndLoadsTheDisplayFields)
{
    ViewerSettings& s = *engine().theSettings;
    s.backgroundColour = 3;
    s.textColour = 9;
    s.markColour = 4;
    s.lineSpacing = 4;
    s.charSpacing = 6;
    s.lineFeedMode = 1;
    s.bold = 0;
    s.margin = 2;
    s.rubyMode = 2;
    s.layoutMode = 1;
    s.fontOption = 1;
    savePreset(4);
    // The font family is kept in an array beside the presets, not inside the Preset record, so a
    // save has to copy it separately.
    EXPECT_STREQ(s.presetFontFamilies[4], s.fontFamily);

    // Loading another preset in between changes the live values; without it the checks after
    // loadPreset(4) would pass even if loading did nothing.
    loadPreset(0);
    EXPECT_EQ(s.layoutMode, 0);
    EXPECT_EQ(s.textColour, 0);
    EXPECT_EQ(engine().currentTextColour, 0x000000u);

    loadPreset(4);
    EXPECT_EQ(s.backgroundColour, 3);
    EXPECT_EQ(s.textColour, 9);
    EXPECT_EQ(s.markColour, 4);
    EXPECT_EQ(s.lineSpacing, 4);
    EXPECT_EQ(s.charSpacing, 6);
    EXPECT_EQ(s.lineFeedMode, 1);
    EXPECT_EQ(s.bold, 0);
    EXPECT_EQ(s.margin, 2);
    EXPECT_EQ(s.rubyMode, 2);
    EXPECT_EQ(s.layoutMode, 1);
    EXPECT_EQ(s.fontOption, 1);
    // Loading also turns the colour indexes into the engine's current colours through the tables.
    EXPECT_EQ(engine().currentTextColour, textColourTable[9]);
    EXPECT_EQ(engine().currentBackgroundColour, backgroundColourTable[3]);

    // Out of range: nothing.
    savePreset(6);
    loadPreset(-1);
    EXPECT_EQ(s.textColour, 9);

    // Text colour 9 going back to 0 shows that the saved preset was overwritten; layout mode 1 is
    // both the saved and the factory value.
    restorePresetDefaults();
    EXPECT_EQ(s.presets[4].layoutMode, 1);
    EXPECT_EQ(s.presets[4].textColour, 0);
    EXPECT_EQ(s.presets[4].fontSize, 12);
}

// Each mode combines a writing direction with a holding. A fixed part comes from the current mode
// and the other part from the preset: current 3 (portrait horizontal) with preset 2 (landscape
// vertical) and writing fixed gives landscape horizontal, mode 1.
TEST_F(RecentBooksTest, PresetLayoutKeepsWhatTheBookFixes)
{
    struct FixingBook : StructuredServices {
        bool writing = false;
        bool holding = false;
        bool structuredWritingFixed() const override { return writing; }
        bool structuredHoldingFixed() const override { return holding; }
    } book;
    setStructuredServices(&book);

    // Modes: 0 portrait vertical, 1 landscape horizontal, 2 landscape vertical, 3 portrait horizontal.
    struct Case {
        int current;
        int preset;
        bool bookOpen;
        bool writingFixed;
        bool holdingFixed;
        int expected;
    } cases[] = {
        { 0, 1, false, true, true, 1 }, // no structured book: the preset's mode as it stands
        { 0, 1, true, false, false, 1 },
        { 0, 1, true, true, false, 2 }, // vertical kept, landscape from the preset
        { 0, 1, true, false, true, 3 }, // portrait kept, horizontal from the preset
        { 0, 1, true, true, true, 0 },
        { 3, 2, true, true, false, 1 },
        { 3, 2, true, false, true, 0 },
        { 2, 3, true, true, false, 0 },
        { 1, 0, true, false, true, 2 },
    };
    for (const Case& c : cases) {
        book.writing = c.writingFixed;
        book.holding = c.holdingFixed;
        chooseBook(c.bookOpen ? BookKind::Structured : BookKind::PlainText);
        engine().theSettings->presets[2].layoutMode = static_cast<std::uint8_t>(c.preset);
        // Set directly before the load, because the result depends on the mode in force as well as
        // on the preset.
        engine().theSettings->layoutMode = c.current;
        loadPreset(2);
        EXPECT_EQ(engine().theSettings->layoutMode, c.expected)
            << c.current << " " << c.preset << " " << c.writingFixed << c.holdingFixed;
    }
    // The services object is a local, so it is unregistered before it goes out of scope. The loop
    // uses EXPECT, not ASSERT, so a failing case still gets here.
    chooseBook(BookKind::PlainText);
    setStructuredServices(nullptr);
}
