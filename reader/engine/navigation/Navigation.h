// Moving through the open book and redrawing its page: top, end, page and line steps, jumps to
// stored positions and to a fraction of the text, the eight-entry history of positions for going
// back, the automatic and user bookmarks, the position mark and the page-position indicator.
// For a plain-text book a position's offset is the byte offset of the page from textStart. GUI
// thread only.
#pragma once

#include "reader/engine/state/EngineState.h"

#include <cstdint>

// How a plain-text book's block is read for pages that can take `pageTextBytes` of text
// (LayoutCapacity::pageTextBytes): the block holds the page with the text the layout and the
// backward scan look at around it, so that a page laid out from any block is the same page.
struct BlockPlan {
    int blockBytes = 0; // bytes of one block read
    // A page is laid out from a block holding at least this much text after its start (unless
    // the block ends the text): the page and the markup that may come with it.
    int textAhead = 0;
    // Text kept before a page when the block is read for it: the line end and characters before
    // it and a ruby base that began before it.
    int forwardLookBack = 0;
    // Text kept before a page when the block is read for a step back: the page before it and the
    // start of the paragraph that page begins in.
    int backwardLookBack = 0;
    // A step back re-reads the block when the page starts closer than this to the block start.
    int backwardMargin = 0;
    // Text read before the offset of a percentage jump: the start of its line and a page back.
    int jumpLookBack = 0;
};
BlockPlan blockPlanFor(int pageTextBytes);
// The plan for the current page geometry.
BlockPlan blockPlan();
// Sizes the backward scan's ring of line starts for pages of `lines` lines (at least 64).
void reserveLineStartRing(int lines);

// Redraws the page: mode 2 draws over the page without clearing it first.
void redrawPage(int mode);
// Fills the page area with the background colour.
void clearPage();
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
//
// A step that cannot place its page in the buffered block (the lines it measures run into the
// block end, or the backward scan into the block start before it finds the paragraph start) while
// a block read elsewhere would hold them, re-reads the block, keeps the page where it was, clears
// the page-ready flag (plainPageReady) and returns 0: the same step taken again then lands on the
// page a block holding all of it gives. Every other step leaves the flag set.
int pageBack(int n);
int pageForward(int n);

// Test and tool hook: called after every plain-text page or line step with its direction (+1
// forward, -1 back), its line count, whether it moved, and the page-ready flag. Null removes it.
using PageStepObserver = void (*)(int direction, int lines, int moved, int ready);
void setPageStepObserver(PageStepObserver observer);
// Goes to a stored position; an empty one (offset < 0) is ignored.
void gotoJumpSlot(const JumpSlot& position);
// Slot 0 automatic bookmark 1 (the old one moves to slot 1), 1 automatic bookmark 2, 2 and 3 the
// user bookmarks.
void storeJumpPosition(int slot);
void goBack(); // command 23
float currentPercent();
// Command 80: the percent dialog (its value in the view state's dialogPercent), then a jump.
void percentJump();
// Jumps to the fraction f (0..1) of the plain text, aligned to the start of a line; in a
// structured book to the page that holds that fraction of the book's text.
void jumpToFraction(double f);
// The page indicator: the scroll bar's position, or a short mark on the page edge.
void computePagePosition();
// The page was drawn afresh: the mark of the page indicator is no longer on it.
void forgetPagePositionMark();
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

// Plain-text helpers shared with the opening and search code.
// Makes sure text before the page is buffered: re-reads when the page starts within
// kBlockRefillMargin of the buffer start and the block is not the first; keeps pageStartPtr on
// the same character. False when a needed read failed.
bool ensureTextBeforePage();
// Moves pageStartPtr to the start of the line that holds it (one line back, then the next line
// start).
void alignPageStartToLine();
// The start of the line n lines before `pointer` found by the backward line scan (pointer itself
// when n is 0 or no line start lies before it). `exact`, when given, is cleared when the scan
// reached the start of a block that does not begin the text without finding where the paragraph
// starts, so that the line starts it found are a guess.
const std::uint8_t* lineStartBefore(const std::uint8_t* pointer, int n, bool* exact = nullptr);
// Where the line laid out from `position` ends (the next line start); position at the end of the
// text.
const std::uint8_t* measureLine(const std::uint8_t* position);
