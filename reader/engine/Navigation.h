// Moving through the open book and redrawing its page: top, end, page and line steps, jumps to
// stored positions and to a fraction of the text, the eight-entry history of positions for going
// back, the automatic and user bookmarks, the position mark and the page-position indicator.
// For a plain-text book a position's offset is the byte offset of the page from textStart. GUI
// thread only.
#pragma once

#include "reader/engine/EngineState.h"

#include <cstdint>

// The page is re-read when a step comes this close to either end of the buffered block.
inline constexpr int kBlockRefillMargin = 2048;
// Lines kept by the backward line scan, and the most it measures.
inline constexpr int kLineStartRingSize = 64;
inline constexpr int kBackwardScanLineLimit = 256;

// Redraws the page: mode 2 draws over the page without clearing it first.
void redrawPage(int mode);
// "お待ちください..." over the status area.
void drawWaitNotice();

// The current reading position (plain text: bookPosition's first two words and the page offset).
JumpSlot currentPosition();
// Offset of the page shown from textStart, 0 when none.
std::int64_t currentPageOffset();

void pushPositionHistory();
void goTop(); // command 1
void goEnd(); // command 2
// Steps n lines back or forward (n = linesPerPage is a page); 1 when a step was taken. A negative
// n (-k - 1) given to pageForward moves the page end back k lines without redrawing.
int pageBack(int n);
int pageForward(int n);
// Goes to a stored position; an empty one (offset < 0) is ignored.
void gotoJumpSlot(const JumpSlot& position);
// Slot 0 automatic bookmark 1 (the old one moves to slot 1), 1 automatic bookmark 2, 2 and 3 the
// user bookmarks.
void storeJumpPosition(int slot);
void goBack(); // command 23
float currentPercent();
// Command 80: the percent dialog (its value in the view state's dialogResult), then a jump.
void percentJump();
// Jumps to the fraction f (0..1) of the plain text, aligned to the start of a line.
void jumpToFraction(double f);
// The page indicator: the scroll bar's position, or a short mark on the page edge.
void computePagePosition();
// With corners, erases the old mark and stores and paints the new one; with null, repaints the
// stored one.
void updatePositionMarker(const PositionMarker* corners);

// Automatic play's part in page steps, installed by the timer code (a null member does nothing):
// `stop` stops it when it runs (closing the book); `pauseForStep` and `resumeAfterStep` bracket a
// step of more than one line (pause skips play of kind 2 itself); `scrollOneLine` is the one-line
// scroll of kind 1, true when it took the place of the redraw.
struct AutoPlayHooks {
    void (*stop)() = nullptr;
    void (*pauseForStep)() = nullptr;
    void (*resumeAfterStep)() = nullptr;
    bool (*scrollOneLine)() = nullptr;
};
void setAutoPlayHooks(const AutoPlayHooks& hooks);
// Stops automatic play through the installed hook.
void stopAutoPlayForClose();

// The page indicator last computed: position and total in bytes from textStart (the scroll bar
// reads them when refreshed).
extern std::int64_t pageIndicatorPosition;
extern std::int64_t pageIndicatorTotal;

// Plain-text helpers shared with the opening and search code.
// Makes sure text before the page is buffered: re-reads when the page starts within
// kBlockRefillMargin of the buffer start and the block is not the first; keeps pageStartPtr on
// the same character. False when a needed read failed.
bool ensureTextBeforePage();
// Moves pageStartPtr to the start of the line that holds it (one line back, then the next line
// start).
void alignPageStartToLine();
// The start of the line n lines before `pointer` found by the backward line scan (pointer itself
// when n is 0 or no line start lies before it).
const std::uint8_t* lineStartBefore(const std::uint8_t* pointer, int n);
// Where the line laid out from `position` ends (the next line start); position at the end of the
// text.
const std::uint8_t* measureLine(const std::uint8_t* position);
