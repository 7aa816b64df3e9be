// The pages of a plain-text book: the steps, jumps and redraw the plain-text book
// (book/PlainTextBook.h) answers with. Each does nothing while no plain-text page is shown. GUI
// thread only.
#pragma once

#include "reader/engine/state/EngineState.h"

#include <cstdint>

// A plain-text page is shown: a plain-text book is open and its block and page are there.
bool plainPageShown();
void plainRedrawPage(int mode);
void plainGoTop();
void plainGoEnd();
int plainPageForward(int n);
int plainPageBack(int n);
// bookPosition's first two words and the page offset.
JumpSlot plainCurrentPosition();
void plainGotoJumpSlot(const JumpSlot& position);
float plainCurrentPercent();
void plainJumpToFraction(double f);
// Where the page stands for the page indicator, in bytes from textStart; false without a page.
bool plainPageIndicator(std::int64_t& position, std::int64_t& total);
