// Engine timer slots and the one tick that drives them, plus the port layer's frame timer.
#include "reader/engine/commands/EngineTimers.h"

#include "reader/engine/commands/UiBridge.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"

namespace {

// Id of the one frame timer. Zero means none is running, and portStopTimer relies on that to skip
// the kill.
int keptPortTimerId = 0;

// Slot numbers count from 1 and the array from 0. Without a view state, or for a number outside
// 1..4, the result is null, which callers must test.
EngineTimerSlot* slotAt(int slot)
{
    if (!engine().theViewState || slot < 1 || slot > kEngineTimerSlots)
        return nullptr;
    return &engine().theViewState->timerSlots[slot - 1];
}

// A slot counts as used when its callback is set. The caller dereferences the result unchecked, so
// timerCount must match the number of slots with a callback.
EngineTimerSlot* onlySlotInUse()
{
    for (EngineTimerSlot& s : engine().theViewState->timerSlots)
        if (s.callback)
            return &s;
    return nullptr;
}

void restartTick()
{
    ViewState& view = *engine().theViewState;
    view.tickRunning = 1;
    portStartTimer(view.tickPeriod);
}

void engineTickCallback()
{
    engineTick();
}

} // namespace

int startEngineTimer(int slot, int interval, EngineTimerCallback callback, std::intptr_t argument)
{
    EngineTimerSlot* s = slotAt(slot);
    if (!s || !callback)
        return 0;
    ViewState& view = *engine().theViewState;
    // Replacing a used slot must not count it twice, since timerCount decides between the slot's
    // own interval and the shared period.
    if (!s->callback)
        ++view.timerCount;
    s->reserved = 0;
    s->interval = interval;
    s->remaining = interval;
    s->callback = callback;
    s->argument = argument;
    view.tickPeriod = view.timerCount == 1 ? interval : kSharedTickPeriod;
    restartTick();
    return 1;
}

int stopEngineTimer(int slot)
{
    if (!engine().theViewState)
        return 0;
    ViewState& view = *engine().theViewState;
    if (slot == kAllTimerSlots) {
        view.timerCount = 0;
        for (EngineTimerSlot& s : view.timerSlots)
            s = EngineTimerSlot {};
        view.tickRunning = 0;
        view.tickPeriod = 0;
        portStopTimer();
        return 1;
    }
    EngineTimerSlot* s = slotAt(slot);
    if (!s || !s->callback)
        return 0;
    *s = EngineTimerSlot {};
    if (view.timerCount > 0)
        --view.timerCount;
    // With two or more slots left the shared period still fits, so the running tick is not
    // touched.
    if (view.timerCount == 0) {
        portStopTimer();
        view.tickRunning = 0;
    } else if (view.timerCount == 1) {
        view.tickPeriod = onlySlotInUse()->interval;
        restartTick();
    }
    return 1;
}

void pauseEngineTimers()
{
    if (!engine().theViewState)
        return;
    ViewState& view = *engine().theViewState;
    if (view.tickRunning && view.timerCount > 0) {
        portStopTimer();
        view.tickRunning = 0;
    }
}

// Restarts with the tickPeriod kept from before the pause; the slots continue from their remaining
// counts.
void resumeEngineTimers()
{
    if (!engine().theViewState || engine().theViewState->timerCount == 0)
        return;
    restartTick();
}

bool runDueTimerSlots()
{
    if (!engine().theViewState || !engine().theViewState->tickRunning
        || engine().theViewState->timerCount == 0)
        return false;
    DrawContext* context = currentDrawContext();
    context->begin();
    // A callback may stop or start slots (automatic play stops itself at the end of the text,
    // leaving a book stops all), so each slot is looked at afresh.
    for (int slot = 1; slot <= kEngineTimerSlots && engine().theViewState; ++slot) {
        EngineTimerSlot& s = engine().theViewState->timerSlots[slot - 1];
        if (!s.callback)
            continue;
        s.remaining -= engine().theViewState->tickPeriod;
        if (s.remaining < 0) {
            // Adding the interval keeps the overshoot, so the average rate stays right. With
            // interval 5 and period 3, remaining goes 5, 2, -1 (fires, becomes 4), 1, -2 (fires,
            // becomes 3), 0, -3 (fires, becomes 2), -1 (fires, becomes 4): three firings for every
            // five ticks. It comes before the callback, so a slot restarted or freed there is not
            // altered afterwards.
            s.remaining += s.interval;
            s.callback(s.argument);
        }
    }
    context->end(true);
    return true;
}

void engineTick()
{
    // While the frame switches to or from full screen, painting and ticks wait.
    if (engine().paintingSuspended)
        return;
    if (engine().theViewState && engine().theViewState->imageViewMode && engine().bookLoadError) {
        portStopTimer();
        return;
    }
    if (!runDueTimerSlots())
        portStopTimer();
}

void portStartTimer(int n)
{
    // Only one id is kept, so an older timer has to be killed before its id is overwritten.
    portStopTimer();
    // Only the low byte counts: 300 becomes 44, a period of 440 ms.
    int ticks = n & 255;
    if (ticks == 0)
        ticks = 1;
    keptPortTimerId = uiStartTimer(ticks * 10, engineTickCallback);
}

void portStopTimer()
{
    if (keptPortTimerId != 0)
        uiKillTimer(keptPortTimerId);
    keptPortTimerId = 0;
}

int portTimerId()
{
    return keptPortTimerId;
}
