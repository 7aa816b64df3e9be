// The engine's periodic work: four timer slots in the view state driven by one tick, the viewer
// frame's single timer started through the port layer. Slot 1 is automatic play, 2 the overlay
// redraw and 3 the animation frames of a structured book; 99 names all slots. GUI thread only.
//
// A slot keeps its own interval in ticks of 10 ms. With one slot in use the tick runs at that
// slot's interval; with several it runs every 3 ticks (30 ms) and each slot counts down its own
// interval. A slot fires when its remaining count goes below 0, so a lone slot first fires on the
// second tick and on every tick after that.
#pragma once

#include <cstdint>

inline constexpr int kAutoPlayTimerSlot = 1;
inline constexpr int kOverlayTimerSlot = 2;
inline constexpr int kAnimationTimerSlot = 3;
inline constexpr int kAllTimerSlots = 99;
// The tick period, in 10 ms units, while several slots are in use.
inline constexpr int kSharedTickPeriod = 3;

using EngineTimerCallback = void (*)(std::intptr_t argument);

// Takes slot 1..4 (a slot already in use is replaced) and retunes the tick; 1, or 0 for a slot
// number out of range.
int startEngineTimer(int slot, int interval, EngineTimerCallback callback, std::intptr_t argument);
// Frees a slot (99: all of them) and retunes the tick; 0 when the slot was not in use.
int stopEngineTimer(int slot);
// Around dialogs and deactivation: stop the tick and start it again, the slots untouched.
void pauseEngineTimers();
void resumeEngineTimers();
// The port timer's callback: runs the slots that are due.
void engineTick();
// Runs the due slots inside one drawing bracket; false when there was nothing to run (no view
// state, tick not running or no slot in use).
bool runDueTimerSlots();

// The viewer frame's timer, period (n & 255) * 10 ms, callback engineTick. Starting replaces a
// timer already running. A period whose low byte is 0 runs at 10 ms rather than spinning.
void portStartTimer(int n);
void portStopTimer();
// The id of the running port timer, 0 when none.
int portTimerId();
