// Automatic play, on timer slot 1: kind 0 reveals a plain-text page line by line and turns pages;
// kind 1 scrolls a plain-text page smoothly a few pixels per tick; kind 2 plays a structured book
// by moving a small progress bar across the page and turning the page when it arrives. The pace
// is the settings' autoPlayInterval, 100..2000 ms in steps of 100. GUI thread only.
#pragma once

#include <cstdint>

inline constexpr int kAutoPlayLines = 0;
inline constexpr int kAutoPlayScroll = 1;
inline constexpr int kAutoPlayStructured = 2;
inline constexpr int kAutoPlayFastestMs = 100;
inline constexpr int kAutoPlaySlowestMs = 2000;
inline constexpr int kAutoPlayDefaultMs = 1000;

// Slot 1's interval in 10 ms ticks and, for kinds 1 and 2, the pixels moved per tick.
struct AutoPlayTiming {
    int intervalTicks = 0;
    int stepPx = 1;
};
AutoPlayTiming autoPlayTiming(int intervalMs, int kind);

// Starts or stops automatic play of the view state's autoPlayKind; 1.
int toggleAutoPlay();
bool isAutoPlayRunning();
// One step faster or slower, within 100..2000 ms, then restartAutoPlay.
void setAutoPlaySpeed(bool faster);
// Resets the play's counters when it is not running; restarts slot 1 with the new pace when it is.
void restartAutoPlay();
// Slot 1's callback.
void autoPlayStep(std::intptr_t argument);
// The plain-text page shown ends the text (or no page is there): the play stops.
bool plainPageAtTextEnd();
// Asked before kind 1 starts; scrolling is always possible here.
bool canAutoScroll();

// What a command does to a running play, before the dispatcher carries it out: true when the
// command was consumed by the play (faster, slower, stop), false when it is to be carried out.
bool autoPlayCommandGuard(int code);
