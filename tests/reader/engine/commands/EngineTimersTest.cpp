// Timer slot arithmetic on the fake frame timer: which tick runs which slot, how starting and
// stopping slots retune the tick, the low byte of the period; automatic play's pace.
#include "reader/engine/commands/AutoPlay.h"
#include "reader/engine/commands/EngineTimers.h"

#include "CommandFixture.h"
#include "reader/engine/state/ReaderEngine.h"

#include <string>
#include <utility>
#include <vector>

namespace commands_test {
namespace {

std::vector<std::pair<int, int>> firings; // (tick, slot)
int currentTick = 0;

void recordFiring(std::intptr_t slot)
{
    firings.emplace_back(currentTick, static_cast<int>(slot));
}

class EngineTimersTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        firings.clear();
        currentTick = 0;
    }

    void start(int slot, int interval) { ASSERT_EQ(startEngineTimer(slot, interval, recordFiring, slot), 1); }

    // Fires the frame timer `n` times, counting ticks from where the test left off.
    void tick(int n)
    {
        for (int i = 0; i < n; ++i) {
            ++currentTick;
            frontEndFake->fireTimer();
        }
    }

    std::vector<int> ticksOf(int slot) const
    {
        std::vector<int> out;
        for (const auto& [t, s] : firings)
            if (s == slot)
                out.push_back(t);
        return out;
    }
};

TEST_F(EngineTimersTest, SlotSetsFireAtTheirTicks)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> slotSet; // (slot, interval in ticks)
        int ticks;
        int periodMs; // of the frame timer
        std::vector<std::pair<int, std::vector<int>>> expected; // slot -> ticks it fired at
    };
    const Case cases[] = {
        // A lone slot runs the tick at its own interval and first fires when its count goes
        // below zero, on the second tick.
        { "lone slot", { { 1, 5 } }, 6, 50, { { 1, { 2, 3, 4, 5, 6 } } } },
        // Two slots share a 30 ms tick; each counts its own interval down by 3 a tick.
        { "40 with 6", { { 1, 40 }, { 2, 6 } }, 14, 30, { { 1, { 14 } }, { 2, { 3, 5, 7, 9, 11, 13 } } } },
        { "3 with 40", { { 1, 3 }, { 3, 40 } }, 14, 30,
            { { 1, { 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 } }, { 3, { 14 } } } },
        { "three slots", { { 4, 40 }, { 2, 40 }, { 3, 7 } }, 14, 30,
            { { 2, { 14 } }, { 3, { 3, 5, 8, 10, 12 } }, { 4, { 14 } } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stopEngineTimer(kAllTimerSlots);
        firings.clear();
        currentTick = 0;
        for (const auto& [slot, interval] : c.slotSet)
            start(slot, interval);
        EXPECT_EQ(engine().theViewState->timerCount, c.slotSet.size());
        EXPECT_EQ(frontEndFake->timerPeriodMs, c.periodMs);
        tick(c.ticks);
        for (const auto& [slot, ticks] : c.expected)
            EXPECT_EQ(ticksOf(slot), ticks) << "slot " << slot;
    }
}

TEST_F(EngineTimersTest, StoppingRetunesTheTick)
{
    start(1, 40);
    start(2, 6);
    EXPECT_EQ(engine().theViewState->tickPeriod, kSharedTickPeriod);
    EXPECT_EQ(stopEngineTimer(2), 1);
    EXPECT_EQ(engine().theViewState->tickPeriod, 40);
    EXPECT_EQ(frontEndFake->timerPeriodMs, 400);
    EXPECT_NE(frontEndFake->timerId, 0);
    // With one of three left stopped, the tick stays shared.
    start(2, 6);
    start(3, 9);
    EXPECT_EQ(stopEngineTimer(3), 1);
    EXPECT_EQ(engine().theViewState->tickPeriod, kSharedTickPeriod);
    // A slot not in use and a slot number out of range change nothing.
    EXPECT_EQ(stopEngineTimer(3), 0);
    EXPECT_EQ(stopEngineTimer(5), 0);
    EXPECT_EQ(startEngineTimer(0, 5, recordFiring, 0), 0);
    EXPECT_EQ(startEngineTimer(5, 5, recordFiring, 0), 0);
    EXPECT_EQ(engine().theViewState->timerCount, 2);
    // The last slot stopped stops the frame timer.
    stopEngineTimer(1);
    stopEngineTimer(2);
    EXPECT_EQ(frontEndFake->timerId, 0);
    EXPECT_EQ(engine().theViewState->tickRunning, 0);
}

TEST_F(EngineTimersTest, AllSlotsStopAtOnceAndAnEmptyTickStopsTheTimer)
{
    start(1, 10);
    start(3, 10);
    EXPECT_EQ(stopEngineTimer(kAllTimerSlots), 1);
    EXPECT_EQ(engine().theViewState->timerCount, 0);
    EXPECT_EQ(engine().theViewState->tickPeriod, 0);
    EXPECT_EQ(frontEndFake->timerId, 0);
    for (const EngineTimerSlot& s : engine().theViewState->timerSlots)
        EXPECT_EQ(s.callback, nullptr);

    // A tick that finds nothing to run stops the frame timer.
    portStartTimer(5);
    ASSERT_NE(frontEndFake->timerId, 0);
    tick(1);
    EXPECT_EQ(frontEndFake->timerId, 0);
}

TEST_F(EngineTimersTest, OnlyTheLowByteOfThePeriodCounts)
{
    const std::pair<int, int> periods[]
        = { { 300, 440 }, { 3, 30 }, { 255, 2550 }, { 256 + 5, 50 }, { 256, 10 } };
    for (const auto& [n, ms] : periods) {
        portStartTimer(n);
        EXPECT_EQ(frontEndFake->timerPeriodMs, ms) << n;
    }
    // Restarting replaces the running timer: one timer at a time.
    EXPECT_EQ(frontEndFake->timerStarts, 5);
    EXPECT_EQ(frontEndFake->countCalls("timerStop:4"), 1);
    portStopTimer();
    EXPECT_EQ(frontEndFake->timerId, 0);
    EXPECT_EQ(portTimerId(), 0);
}

TEST_F(EngineTimersTest, PauseAndResumeKeepTheSlots)
{
    start(1, 7);
    pauseEngineTimers();
    EXPECT_EQ(frontEndFake->timerId, 0);
    EXPECT_EQ(engine().theViewState->tickRunning, 0);
    EXPECT_EQ(engine().theViewState->timerCount, 1);
    resumeEngineTimers();
    EXPECT_NE(frontEndFake->timerId, 0);
    EXPECT_EQ(frontEndFake->timerPeriodMs, 70);
    tick(2);
    EXPECT_EQ(ticksOf(1), std::vector<int>({ 2 }));
}

TEST_F(EngineTimersTest, AutoPlayPaceFromTheInterval)
{
    struct Case {
        int ms;
        int kind;
        int ticks;
        int stepPx;
    };
    const Case cases[] = {
        { 1000, kAutoPlayLines, 100, 1 }, { 100, kAutoPlayLines, 10, 1 },
        { 100, kAutoPlayScroll, 3, 9 }, // 9 pixels every 30 ms
        { 500, kAutoPlayScroll, 3, 5 }, { 890, kAutoPlayScroll, 3, 2 }, { 900, kAutoPlayScroll, 3, 1 },
        { 1000, kAutoPlayScroll, 5, 1 }, // 1 pixel every 50 ms
        { 2000, kAutoPlayStructured, 30, 1 }, // 1 pixel every 300 ms
    };
    for (const Case& c : cases) {
        const AutoPlayTiming t = autoPlayTiming(c.ms, c.kind);
        EXPECT_EQ(t.intervalTicks, c.ticks) << c.ms << " kind " << c.kind;
        EXPECT_EQ(t.stepPx, c.stepPx) << c.ms << " kind " << c.kind;
    }
}

TEST_F(EngineTimersTest, AutoPlaySpeedStaysWithin100To2000)
{
    struct Case {
        int startMs;
        bool faster;
        int presses;
        int expectedMs;
    };
    const Case cases[] = {
        { 1000, true, 1, 900 },
        { 1000, false, 1, 1100 },
        { 150, true, 1, 100 },
        { 100, true, 30, 100 },
        { 1950, false, 1, 2000 },
        { 2000, false, 30, 2000 },
        { 0, true, 1, 900 }, // never set: from the default of 1000
        { 0, false, 1, 1100 },
        { 5000, true, 1, 1900 }, // out of range from an old settings file
        { 40, false, 1, 200 },
    };
    for (const Case& c : cases) {
        engine().theSettings->autoPlayInterval = c.startMs;
        for (int i = 0; i < c.presses; ++i)
            setAutoPlaySpeed(c.faster);
        EXPECT_EQ(engine().theSettings->autoPlayInterval, c.expectedMs)
            << c.startMs << (c.faster ? " faster" : " slower");
    }
    // However the keys are pressed, the pace stays within range.
    engine().theSettings->autoPlayInterval = 1000;
    unsigned state = 7;
    for (int i = 0; i < 500; ++i) {
        state = state * 1103515245u + 12345u;
        setAutoPlaySpeed((state >> 16) & 1);
        ASSERT_GE(engine().theSettings->autoPlayInterval, kAutoPlayFastestMs);
        ASSERT_LE(engine().theSettings->autoPlayInterval, kAutoPlaySlowestMs);
    }
}

TEST_F(EngineTimersTest, RestartingARunningPlayRetunesSlotOne)
{
    engine().theViewState->autoPlayKind = kAutoPlayScroll;
    engine().theSettings->autoPlayInterval = 0;
    toggleAutoPlay();
    ASSERT_TRUE(isAutoPlayRunning());
    EXPECT_EQ(engine().theSettings->autoPlayInterval, 1000);
    EXPECT_EQ(engine().theViewState->timerSlots[0].interval, 5);
    setAutoPlaySpeed(true);
    setAutoPlaySpeed(true);
    EXPECT_EQ(engine().theViewState->timerSlots[0].interval, 3); // 800 ms: x = 70
    EXPECT_EQ(engine().theViewState->autoScrollStep, 2);
    toggleAutoPlay();
    EXPECT_FALSE(isAutoPlayRunning());
    EXPECT_EQ(engine().theViewState->timerCount, 0);
    EXPECT_EQ(frontEndFake->timerId, 0);
}

} // namespace
} // namespace commands_test
