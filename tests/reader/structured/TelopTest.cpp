// Telop slots on an open book, driven by the engine timer the test fires: eight of nine long
// telops scroll 8 pixels a tick, a short one stays, leaving the page stops timer slot 2, a redraw
// keeps the offsets and a text that has passed comes in again from the line's end.
#include "LinkedBookFixture.h"

#include "reader/engine/commands/EngineTimers.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/structured/links/CharIdActions.h"
#include "reader/structured/links/ReturnStack.h"
#include "reader/structured/telop/OverlaySlots.h"

#include <map>

namespace structured_test {
namespace {

constexpr int kPageLength = 400;

class RecordingTelopPainter : public TelopPainter {
public:
    int measureTelop(const DocNode* telop) override { return lengths[telop]; }
    int drawTelopLine(const DocNode* telop, const OverlayBand&, int lineStart) override
    {
        starts[telop].push_back(lineStart);
        return lineStart + lengths[telop];
    }
    std::map<const DocNode*, int> lengths;
    std::map<const DocNode*, std::vector<int>> starts;
};

class TelopTest : public LinkedBookTest {
protected:
    void SetUp() override
    {
        LinkedBookTest::SetUp();
        overlayReset(); // the telops of the book's own first page
        setTelopPainter(&painter);
        for (int i = 0; i < 10; ++i) {
            telops[i].type = kDocTelop;
            painter.lengths[&telops[i]] = i < 9 ? 600 : 100; // the tenth fits its line
        }
    }
    void TearDown() override
    {
        overlayReset();
        setTelopPainter(nullptr);
        LinkedBookTest::TearDown();
    }

    // The page walk over a page holding telops [first, last).
    void drawPage(int first, int last)
    {
        overlayMarkAllStale();
        for (int i = first; i < last; ++i)
            overlayRegister(&telops[i], TelopPlace { 300 - 30 * i, 24, 20, kPageLength });
        overlayPurgeStale();
    }

    const EngineTimerSlot& timerSlot() const
    {
        return engine().theViewState->timerSlots[kOverlayTimerSlot - 1];
    }

    // Fires the frame timer until the telops took a step.
    void tick()
    {
        const std::size_t before = painter.starts[&telops[0]].size();
        for (int i = 0; i < 4 && painter.starts[&telops[0]].size() == before; ++i)
            ASSERT_TRUE(frontEndFake->fireTimer());
        ASSERT_EQ(painter.starts[&telops[0]].size(), before + 1);
    }

    int offsetOf(int i) const
    {
        for (const OverlaySlot& slot : overlaySlots())
            if (slot.node == &telops[i])
                return slot.scrollOffset;
        return -1;
    }

    RecordingTelopPainter painter;
    DocNode telops[10];
};

TEST_F(TelopTest, EightOfNineLongTelopsScrollEightPixelsATick)
{
    drawPage(0, 10);
    EXPECT_TRUE(overlayTimerRunning());
    EXPECT_EQ(timerSlot().interval, kOverlayTimerInterval);
    tick();
    tick();
    int scrolling = 0;
    for (int i = 0; i < 10; ++i) {
        const std::vector<int>& starts = painter.starts[&telops[i]];
        if (starts.empty())
            continue;
        ++scrolling;
        EXPECT_EQ(starts, (std::vector<int> { kPageLength - 8, kPageLength - 16 })) << i;
    }
    EXPECT_EQ(scrolling, 8);
    EXPECT_TRUE(painter.starts[&telops[9]].empty()); // the short one is laid out as text
}

TEST_F(TelopTest, LeavingThePageStopsTheTimerAndComingBackStartsAgain)
{
    drawPage(0, 2);
    tick();
    tick();
    drawPage(0, 2); // drawn again: the scrolling goes on
    EXPECT_EQ(offsetOf(0), 16);
    tick();
    EXPECT_EQ(offsetOf(0), 24);

    drawPage(9, 10); // a page whose only telop fits
    EXPECT_FALSE(overlayTimerRunning());
    EXPECT_EQ(timerSlot().callback, nullptr);
    EXPECT_EQ(offsetOf(0), -1);

    drawPage(0, 2);
    EXPECT_EQ(offsetOf(0), 0);
    tick();
    EXPECT_EQ(offsetOf(0), 8);
}

TEST_F(TelopTest, ATextThatHasPassedComesInAgainFromTheEnd)
{
    drawPage(0, 1);
    // 600 pixels of text on a 400-pixel line have passed once the offset reaches 1000.
    for (int i = 0; i < 125; ++i)
        overlayTimerTick(0);
    EXPECT_EQ(offsetOf(0), 1000);
    overlayTimerTick(0);
    EXPECT_EQ(offsetOf(0), 8);
}

TEST_F(TelopTest, ATelopWithoutContentNeverScrolls)
{
    painter.lengths[&telops[0]] = 0;
    drawPage(0, 1);
    EXPECT_FALSE(overlayTimerRunning());
    EXPECT_EQ(offsetOf(0), -1);
}

std::vector<int> activeOffsets()
{
    std::vector<int> offsets;
    for (const OverlaySlot& slot : overlaySlots())
        if (slot.node && !slot.stale)
            offsets.push_back(slot.scrollOffset);
    return offsets;
}

TEST_F(LinkedBookTest, APageOfNineLongTelopsScrollsEightAndLeavingItStopsTheTimer)
{
    using namespace linked_book;
    const EngineTimerSlot& timer = engine().theViewState->timerSlots[kOverlayTimerSlot - 1];
    runCharIdAction(kNext, -1, -1);
    ASSERT_EQ(currentEntryIndex(), kTelopEntry);
    services.renderStructuredPage();
    EXPECT_EQ(activeOffsets(), std::vector<int>(8, 0));
    EXPECT_EQ(timer.callback, overlayTimerTick);
    EXPECT_EQ(timer.interval, kOverlayTimerInterval);
    for (int step = 1; step <= 2; ++step) {
        for (int i = 0; i < 4 && activeOffsets().front() < 8 * step; ++i)
            frontEndFake->fireTimer();
        EXPECT_EQ(activeOffsets(), std::vector<int>(8, 8 * step));
    }

    runCharIdAction(kNext, -1, -1);
    services.renderStructuredPage();
    EXPECT_TRUE(activeOffsets().empty());
    EXPECT_EQ(timer.callback, nullptr);

    popReturnPosition();
    services.renderStructuredPage();
    EXPECT_EQ(activeOffsets(), std::vector<int>(8, 0));
    EXPECT_EQ(timer.callback, overlayTimerTick);
}

} // namespace
} // namespace structured_test
