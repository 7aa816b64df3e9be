// Page navigation: paging to the end and back over block boundaries in every layout mode, the end
// a measuring pass finds against the end drawing finds, percentage jumps, the end of the book,
// the position history and the jump slots.
#include "NavigationFixture.h"
#include "reader/engine/book/BookOpening.h"
#include "reader/engine/state/ReaderEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace navigation_test {
namespace {

struct BookCase {
    const char* name;
    bool generated;
    bool bareLf;
};

const BookCase kBooks[] = {
    { "HOSHIZORA.TXT", false, false },
    { "KISSATEN.TXT", false, false },
    { "KOTOBA.TLK", false, true },
    { "LONG_CRLF.TXT", true, false },
    { "LONG_LF.TXT", true, true },
    // The one sample book longer than a block: paged over real block boundaries.
    { "TABIBITO.TXT", false, false },
};

class NavigationBooks : public NavigationTest {
protected:
    // Opens the book of the case; its bytes in `bytes`.
    void openCase(const BookCase& c, std::vector<std::uint8_t>& bytes, std::string& path)
    {
        if (c.generated) {
            longbook::Options options;
            options.bareLf = c.bareLf;
            options.seed = c.bareLf ? 7 : 3;
            bytes = longbook::make(sampleDir(), options);
            ASSERT_GT(bytes.size(), 50u * 1024);
            path = writeBook(c.name, bytes);
        } else {
            path = sampleBook(c.name);
            bytes = longbook::readAll(path);
        }
        ASSERT_TRUE(engineOpenBook(path.c_str()));
        redrawPage(0);
    }

    // The end the measuring pass finds for the page shown.
    static const std::uint8_t* measuredEnd()
    {
        setPlainTextBlock(engine().textBlockBuffer);
        return measurePage(engine().pageStartPtr);
    }
};

TEST_F(NavigationBooks, ForwardToTheEndAndBackVisitsTheSameStartsInReverse)
{
    for (const BookCase& c : kBooks) {
        for (int mode = 0; mode < 4; ++mode) {
            // Joining broken lines changes where paragraphs end: half the runs join them.
            const int joining = mode % 2;
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode) + " joining "
                + std::to_string(joining));
            PageSetup setup;
            setup.layoutMode = mode;
            setup.lineFeedMode = joining;
            configure(setup);
            std::vector<std::uint8_t> bytes;
            std::string path;
            openCase(c, bytes, path);
            const std::set<std::int64_t> starts = allLineStarts(bytes, c.bareLf);
            const int lines = engine().pageMetrics.linesPerPage;
            std::vector<std::int64_t> forward { pageOffset() };
            std::set<std::int32_t> blocks { engine().blockStart };
            while (pageForward(lines) == 1) {
                ASSERT_LT(forward.size(), 2000u);
                forward.push_back(pageOffset());
                blocks.insert(engine().blockStart);
                EXPECT_TRUE(starts.count(forward.back())) << "page at " << forward.back();
                EXPECT_EQ(measuredEnd(), engine().pageEndPtr) << "page at " << forward.back();
            }
            EXPECT_EQ(blockOffsetOf(engine().pageEndPtr), static_cast<std::int64_t>(bytes.size()));
            EXPECT_EQ(pageForward(lines), 0) << "the last page stays";
            EXPECT_EQ(pageForward(1), 0);
            std::vector<std::int64_t> backward { pageOffset() };
            while (pageBack(lines) == 1) {
                ASSERT_LT(backward.size(), 2000u);
                backward.push_back(pageOffset());
                blocks.insert(engine().blockStart);
            }
            std::reverse(backward.begin(), backward.end());
            EXPECT_EQ(backward, forward);
            if (c.generated) {
                EXPECT_GT(blocks.size(), 4u) << "the block was re-read on the way";
            } else if (bytes.size() > 4u * 6144) {
                EXPECT_GT(blocks.size(), 2u) << "the block was re-read on the way";
            }
            closeBook();
        }
    }
}

TEST_F(NavigationBooks, LineStepsForwardAndBack)
{
    std::vector<std::uint8_t> bytes;
    std::string path;
    openCase(kBooks[3], bytes, path);
    const std::set<std::int64_t> starts = allLineStarts(bytes, false);
    std::vector<std::int64_t> visited { pageOffset() };
    for (int i = 0; i < 150; ++i) {
        ASSERT_EQ(pageForward(1), 1);
        visited.push_back(pageOffset());
        EXPECT_TRUE(starts.count(visited.back()));
        EXPECT_GT(visited.back(), visited[visited.size() - 2]);
    }
    for (int i = 149; i >= 0; --i) {
        ASSERT_EQ(pageBack(1), 1);
        EXPECT_EQ(pageOffset(), visited[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(pageBack(1), 0) << "nothing before the first line";

    // A negative step moves only the page end back, by whole lines, for automatic scrolling.
    const std::uint8_t* start = engine().pageStartPtr;
    const std::uint8_t* end = engine().pageEndPtr;
    ASSERT_EQ(pageForward(-3), 1);
    EXPECT_EQ(engine().pageStartPtr, start);
    EXPECT_LT(engine().pageEndPtr, end);
    EXPECT_TRUE(starts.count(blockOffsetOf(engine().pageEndPtr)));
    EXPECT_EQ(engine().pageEndPtr, lineStartBefore(end, 2));
    closeBook();
}

// Jumps to random fractions of the long books land on line starts, and the page the jump shows
// ends where a measuring pass says it does; so do the pages after it.
TEST_F(NavigationBooks, JumpsLandOnLineStartsAndMeasuringMatchesDrawing)
{
    std::mt19937 random(20261212);
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    for (int which : { 3, 4 }) {
        for (int mode : { 0, 3 }) {
            SCOPED_TRACE(std::string(kBooks[which].name) + " mode " + std::to_string(mode));
            PageSetup setup;
            setup.layoutMode = mode;
            setup.fontSize = mode == 0 ? 16 : 24;
            setup.lineSpacing = mode == 0 ? 3 : 2;
            configure(setup);
            std::vector<std::uint8_t> bytes;
            std::string path;
            openCase(kBooks[which], bytes, path);
            const std::set<std::int64_t> starts = allLineStarts(bytes, kBooks[which].bareLf);
            const std::int64_t total = static_cast<std::int64_t>(bytes.size());
            for (int i = 0; i < 120; ++i) {
                const double f = fraction(random);
                jumpToFraction(f);
                const std::int64_t at = pageOffset();
                EXPECT_TRUE(starts.count(at)) << "f " << f << " at " << at;
                EXPECT_LE(at, total - 4);
                EXPECT_GT(engine().pageEndPtr, engine().pageStartPtr);
                EXPECT_EQ(measuredEnd(), engine().pageEndPtr) << "f " << f;
                if (pageForward(engine().pageMetrics.linesPerPage) == 1) {
                    EXPECT_EQ(measuredEnd(), engine().pageEndPtr) << "after f " << f;
                }
            }
            closeBook();
        }
    }
}

TEST_F(NavigationBooks, PercentJumpTable)
{
    std::vector<std::uint8_t> bytes;
    std::string path;
    openCase(kBooks[3], bytes, path);
    const std::set<std::int64_t> starts = allLineStarts(bytes, false);
    const std::int64_t total = static_cast<std::int64_t>(bytes.size());
    struct Case {
        double f;
        std::int64_t low;
        std::int64_t high;
    };
    for (const Case c :
        { Case { 0.0, 0, 0 }, Case { -3.0, 0, 0 }, Case { 0.5, total / 2 - 600, total / 2 + 600 },
            Case { 1.0, total - 800, total - 4 }, Case { 7.0, total - 800, total - 4 } }) {
        jumpToFraction(c.f);
        const std::int64_t at = pageOffset();
        EXPECT_TRUE(starts.count(at)) << c.f;
        EXPECT_GE(at, c.low) << c.f;
        EXPECT_LE(at, c.high) << c.f;
        EXPECT_GT(engine().pageEndPtr, engine().pageStartPtr) << "a page with text: " << c.f;
    }
    jumpToFraction(0.5);
    const std::int64_t middle = pageOffset();
    jumpToFraction(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(pageOffset(), middle);
    EXPECT_NEAR(currentPercent(), 50.0, 2.0);

    // The percent dialog: accepted with 25, the page moves there and the history remembers.
    frontEndFake->dialogHandler = [](EngineDialog dialog) {
        EXPECT_EQ(dialog, EngineDialog::Percent);
        EXPECT_NEAR(engine().theViewState->dialogPercent, 50.0f, 2.0f);
        engine().theViewState->dialogPercent = 25.0f;
        return true;
    };
    percentJump();
    EXPECT_NEAR(currentPercent(), 25.0, 2.0);
    EXPECT_EQ(engine().theViewState->positionHistory[0].offset, middle);
    frontEndFake->dialogHandler = [](EngineDialog) { return false; };
    const std::int64_t quarter = pageOffset();
    percentJump();
    EXPECT_EQ(pageOffset(), quarter) << "a cancelled dialog changes nothing";
    closeBook();

    // A book of at most 9 bytes ignores percentage jumps.
    ASSERT_TRUE(engineOpenBook(writeBook("TINY.TXT", sjis("あい\r\nえ")).c_str()));
    redrawPage(0);
    jumpToFraction(1.0);
    EXPECT_EQ(pageOffset(), 0);
    closeBook();
}

// The end of the book is found relative to textStart: with text starting after a header the
// last block still ends at the end of the file.
TEST_F(NavigationBooks, GoEndAndGoTopWithATextStart)
{
    std::vector<std::uint8_t> bytes;
    std::string path;
    openCase(kBooks[3], bytes, path);
    const std::int64_t size = static_cast<std::int64_t>(bytes.size());
    goEnd();
    EXPECT_EQ(blockOffsetOf(engine().pageEndPtr), size);
    EXPECT_EQ(pageForward(engine().pageMetrics.linesPerPage), 0);
    EXPECT_EQ(engine().theViewState->positionHistory[0].offset, 0);
    goTop();
    EXPECT_EQ(pageOffset(), 0);

    engine().theSettings->textStart = 100;
    goEnd();
    EXPECT_EQ(engine().blockStart + engine().blockLength, size - 100);
    EXPECT_EQ(blockOffsetOf(engine().pageEndPtr), size - 100);
    EXPECT_EQ(pageForward(engine().pageMetrics.linesPerPage), 0);
    closeBook();
}

TEST_F(NavigationBooks, HistoryAndJumpSlots)
{
    std::vector<std::uint8_t> bytes;
    std::string path;
    openCase(kBooks[3], bytes, path);
    const int lines = engine().pageMetrics.linesPerPage;

    goBack();
    EXPECT_EQ(pageOffset(), 0) << "an empty history does nothing";

    // Nine pushes: the oldest falls out, eight come back newest first.
    std::vector<std::int64_t> pushed;
    for (int i = 0; i < 9; ++i) {
        pushed.push_back(pageOffset());
        pushPositionHistory();
        ASSERT_EQ(pageForward(lines), 1);
    }
    for (int i = 8; i >= 1; --i) {
        goBack();
        EXPECT_EQ(pageOffset(), pushed[static_cast<std::size_t>(i)]);
    }
    const std::int64_t last = pageOffset();
    goBack();
    EXPECT_EQ(pageOffset(), last);

    RecentBookEntry& entry = *engine().theViewState->currentBookEntry;
    // Storing automatic bookmark 1 twice at one position keeps automatic bookmark 2.
    storeJumpPosition(0);
    const JumpSlot second = entry.jumpSlots[1];
    storeJumpPosition(0);
    EXPECT_EQ(entry.jumpSlots[1].offset, second.offset);
    EXPECT_EQ(entry.jumpSlots[0].offset, last);
    ASSERT_EQ(pageForward(lines), 1);
    storeJumpPosition(0);
    EXPECT_EQ(entry.jumpSlots[1].offset, last);
    EXPECT_EQ(entry.jumpSlots[0].offset, pageOffset());
    storeJumpPosition(3);
    EXPECT_EQ(entry.jumpSlots[3].offset, pageOffset());
    EXPECT_EQ(entry.jumpSlots[2].offset, -1);
    EXPECT_EQ(entry.bookWords[1], static_cast<int>(bytes.size()));

    // Going to a slot; an empty one is ignored.
    gotoJumpSlot(entry.jumpSlots[1]);
    EXPECT_EQ(pageOffset(), last);
    EXPECT_EQ(engine().pageStartPtr - engine().textBlockBuffer, 2) << "two bytes kept before the page";
    gotoJumpSlot(entry.jumpSlots[2]);
    EXPECT_EQ(pageOffset(), last);
    JumpSlot beyond;
    beyond.offset = static_cast<std::int32_t>(bytes.size()) + 10;
    gotoJumpSlot(beyond);
    EXPECT_EQ(pageOffset(), last) << "a slot past the end of the text";
    closeBook();
}

// The position mark is drawn in XOR, so drawing it and taking it off again restores the page.
TEST_F(NavigationBooks, PositionMarkerComesOffAgain)
{
    std::vector<std::uint8_t> bytes;
    std::string path;
    openCase(kBooks[0], bytes, path);
    const QImage before = page.copy();
    PositionMarker mark;
    mark.left = 20;
    mark.top = 30;
    mark.right = 60;
    mark.bottom = 40;
    updatePositionMarker(&mark);
    EXPECT_NE(page, before);
    PositionMarker moved = mark;
    moved.top = 100;
    moved.bottom = 110;
    updatePositionMarker(&moved);
    updatePositionMarker(nullptr);
    EXPECT_EQ(page, before);
    closeBook();
}

} // namespace
} // namespace navigation_test
