// A laid-out plain-text page as text, for golden files and tools: one line for the page, one for
// each laid-out line with its cells where they stand, and one for each ruby or emphasis record
// with the places of its characters. A diff of two dumps shows which line and which cell moved.
// GUI thread only (the characters are read with the engine's conversion tables).
#pragma once

#include "reader/engine/layout/PageLayout.h"

#include <string>

// The format, by example (positions in layout space, offsets in the text block):
//   page @0..42 lines 2 end-of-text
//   line 0 @0..20 x=212 advance=20 japanese: あ@15 い@35 う@55 ¶@75
//     ruby 0/1/2 ほしぞら: ほ@230,7 し@230,17 ぞ@230,27 ら@230,37
// A cell is its character ("h:a" half-width, "p:12" a pair in one cell, "u:!?" an upright pair,
// "-" a hyphen) and its y; "¶" is the source's line end, which traced text takes as an LF.
std::string dumpPageLayout(const plain::PageLayout& page);
