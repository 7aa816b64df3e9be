// The line of a telop: all of its characters belong to one line that never wraps. The part that
// fits the room is laid out like any text; a longer text scrolls through the line (OverlaySlots).
// UI thread.
#pragma once

#include "reader/structured/layout/LineBreaking.h"

// Fills `line` for the telop whose first character is item `start`: the characters that fit,
// and the next line after the telop's last character.
void breakTelopLine(const EntryFlow& flow, std::size_t start, const LineRules& rules, LineSpan& line);
// The length along the line of the telop's whole text.
int telopLength(const EntryFlow& flow, const DocNode* telop, int charGap);
