// The dispatcher's moving rows over an open book of 60-byte lines: page, half-page and line steps,
// top and end, bookmarks and going back, each from a page in the middle of the book; and the
// paint request of the frame.
#include "reader/engine/book/BookOpening.h"
#include "reader/engine/commands/UiBridge.h"
#include "reader/engine/commands/Dispatcher.h"

#include "../navigation/NavigationFixture.h"
#include "reader/engine/state/ReaderEngine.h"

#include <string>
#include <vector>

namespace commands_test {
namespace {

using navigation_test::NavigationTest;

// The test line is 26 + 1 + 26 + 1 + 4 characters plus CR LF, which makes 60 bytes. The expected
// offsets count in this unit, so the text in SetUp and this constant must change together.
constexpr int kLineBytes = 60;
constexpr int kBookLines = 400;
// Byte 6000 has 100 lines before it and 300 after it, room for a page step of up to 100 lines
// either way.
constexpr std::int64_t kStart = 100 * kLineBytes;

class DispatcherBookTest : public NavigationTest {
protected:
    void SetUp() override
    {
        NavigationTest::SetUp();
        const std::string line = "abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz abcd\r\n";
        for (int i = 0; i < kBookLines; ++i)
            book.insert(book.end(), line.begin(), line.end());
        path = writeBook("MOVES.TXT", book);
    }

    // The start is planted in jump slot 0 of recent-book entry 0, which opening the book takes as
    // its place. The entry must be there before its slot is written, and the slot must be written
    // before the book opens. The redraw then lays out the page at that place.
    void openAt(std::int64_t offset)
    {
        addRecentBook(path.c_str());
        engine().theSettings->recentBooks[0].jumpSlots[0].offset = static_cast<std::int32_t>(offset);
        ASSERT_TRUE(engineOpenBook(path.c_str()));
        redrawPage(0);
        ASSERT_EQ(pageOffset(), offset);
    }

    std::vector<std::uint8_t> book;
    std::string path;
};

TEST_F(DispatcherBookTest, MovingCommandsFromTheMiddleOfTheBook)
{
    const int lines = engine().pageMetrics.linesPerPage;
    // From five lines up, the page, keep-line, half-page and line steps all differ: 5, 4, 2 and 1
    // lines at the smallest.
    ASSERT_GT(lines, 4);
    struct Row {
        int code;
        std::int64_t expected; // page offset after the command
        bool pushesHistory;
    };
    // The half page is rounded down to whole lines before it is turned into bytes: 21 lines give
    // 10 * 60 = 600, not 630.
    const Row rows[] = {
        { cmdPageForward, kStart + lines * kLineBytes, true },
        { cmdPageBack, kStart - lines * kLineBytes, true },
        { cmdPageForwardKeepLine, kStart + (lines - 1) * kLineBytes, true },
        { cmdPageBackKeepLine, kStart - (lines - 1) * kLineBytes, true },
        { cmdHalfPageForward, kStart + lines / 2 * kLineBytes, true },
        { cmdHalfPageBack, kStart - lines / 2 * kLineBytes, true },
        { cmdLineForward, kStart + kLineBytes, false },
        { cmdLineBack, kStart - kLineBytes, false },
        { cmdGoTop, 0, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("command " + std::to_string(row.code));
        openAt(kStart);
        // The -1 is a marker: a command that records the place it leaves overwrites it with
        // kStart, and a line step must leave it alone.
        engine().theViewState->positionHistory[0].offset = -1;
        dispatchCommand(row.code, 0);
        EXPECT_EQ(pageOffset(), row.expected);
        EXPECT_EQ(engine().theViewState->positionHistory[0].offset, row.pushesHistory ? kStart : -1);
        closeBook();
    }
    // The end: the last page, which ends with the text.
    openAt(kStart);
    dispatchCommand(cmdGoEnd, 0);
    EXPECT_GT(pageOffset(), kStart);
    EXPECT_EQ(blockOffsetOf(engine().pageEndPtr), static_cast<std::int64_t>(book.size()));
}

TEST_F(DispatcherBookTest, BookmarksAndGoingBack)
{
    openAt(kStart);
    dispatchCommand(cmdStoreBookmark1, 0);
    dispatchCommand(cmdPageForward, 0);
    const std::int64_t second = pageOffset();
    dispatchCommand(cmdStoreBookmark2, 0);
    dispatchCommand(cmdGoTop, 0);
    dispatchCommand(cmdGotoBookmark1, 0);
    EXPECT_EQ(pageOffset(), kStart);
    dispatchCommand(cmdGotoBookmark2, 0);
    EXPECT_EQ(pageOffset(), second);
    // The jump to bookmark 2 left from kStart, so that is the place to return to, not the top
    // visited before it.
    dispatchCommand(cmdGoBack, 0);
    EXPECT_EQ(pageOffset(), kStart);
    // An empty automatic bookmark is no place to go.
    engine().theSettings->recentBooks[0].jumpSlots[1].offset = -1;
    dispatchCommand(cmdGotoAutoBookmark2, 0);
    EXPECT_EQ(pageOffset(), kStart);
}

TEST_F(DispatcherBookTest, PaintRequestRedrawsUnlessHeldBack)
{
    openAt(kStart);
    // A redraw sets the page end again, so a null pointer here shows whether one took place. The
    // paint region is recorded even while redrawing is held back.
    engine().pageEndPtr = nullptr;
    engine().theViewState->noRedraw = 1;
    paintRequest(3, 4);
    EXPECT_EQ(engine().paintRegionFirst, 3);
    EXPECT_EQ(engine().paintRegionSecond, 4);
    EXPECT_EQ(engine().pageEndPtr, nullptr);
    engine().theViewState->noRedraw = 0;
    paintRequest(5, 6);
    EXPECT_NE(engine().pageEndPtr, nullptr);
}

} // namespace
} // namespace commands_test
