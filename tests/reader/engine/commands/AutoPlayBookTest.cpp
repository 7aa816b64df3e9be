// Automatic play over a real page: kind 0 reveals lines and, stopped in the middle of a page,
// returns to that page's start; kind 1 scrolls by whole lines; play ends at the end of the text.
#include "reader/engine/book/BookOpening.h"
#include "reader/engine/commands/AutoPlay.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/commands/EngineTimers.h"
#include "reader/engine/commands/InputHandlers.h"
#include "reader/engine/commands/KeyCodes.h"

#include "../navigation/NavigationFixture.h"
#include "reader/engine/state/ReaderEngine.h"

#include <string>
#include <vector>

namespace commands_test {
namespace {

using navigation_test::NavigationTest;

constexpr int kLineBytes = 60;

std::vector<std::uint8_t> linesBook(int lines)
{
    const std::string line = "abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz abcd\r\n";
    std::vector<std::uint8_t> book;
    for (int i = 0; i < lines; ++i)
        book.insert(book.end(), line.begin(), line.end());
    return book;
}

class AutoPlayBookTest : public NavigationTest {
protected:
    void TearDown() override
    {
        stopEngineTimer(kAllTimerSlots);
        NavigationTest::TearDown();
    }
    void openLines(int lines)
    {
        ASSERT_TRUE(engineOpenBook(writeBook("PLAY.TXT", linesBook(lines)).c_str()));
        redrawPage(0); // as the frame's first paint does
        engine().theSettings->autoPlayInterval = 1000;
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            frontEndFake->fireTimer();
    }
};

TEST_F(AutoPlayBookTest, StoppingLineRevealMidPageReturnsToThatPageStart)
{
    openLines(300);
    const std::int64_t nextPage = blockOffsetOf(engine().pageEndPtr);
    dispatchCommand(cmdAutoPlayLines, 0);
    ASSERT_TRUE(isAutoPlayRunning());
    EXPECT_EQ(frontEndFake->timerPeriodMs, 1000);
    ticks(4); // a lone slot first fires on the second tick: three lines revealed
    EXPECT_EQ(engine().theViewState->autoPlayLine, 3);
    EXPECT_EQ(pageOffset(), nextPage + 2 * kLineBytes) << "the page start follows the last line revealed";
    engineKeyEvent(kKeyReturn);
    EXPECT_FALSE(isAutoPlayRunning());
    EXPECT_EQ(pageOffset(), nextPage);
    EXPECT_EQ(frontEndFake->timerId, 0);
}

TEST_F(AutoPlayBookTest, ScrollingAdvancesByWholeLinesAndStopsAtTheEnd)
{
    openLines(40);
    dispatchCommand(cmdAutoScroll, 0);
    ASSERT_TRUE(isAutoPlayRunning());
    const int perLine = (engine().pageMetrics.lineStep + engine().theViewState->autoScrollStep - 1)
        / engine().theViewState->autoScrollStep;
    ticks(1 + 3 * perLine);
    EXPECT_GT(pageOffset(), 0);
    EXPECT_EQ(pageOffset() % kLineBytes, 0);
    // Play on to the end of the text: it stops by itself.
    for (int i = 0; i < 5000 && isAutoPlayRunning(); ++i)
        frontEndFake->fireTimer();
    EXPECT_FALSE(isAutoPlayRunning());
    EXPECT_EQ(engine().theViewState->timerCount, 0);
}

} // namespace
} // namespace commands_test
