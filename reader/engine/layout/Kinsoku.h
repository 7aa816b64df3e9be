// Kinsoku: where a composed row of a plain-text page really ends. A full stop or comma may hang
// past the line end; an opening bracket at the end or a closing mark at the start of the next
// line moves one or two characters over. A longer run of closing (or opening) marks takes as many
// characters before it to the next line as it needs; a row with no place left to break takes the
// run in, narrowed. Decided once per row, before it is drawn. GUI thread only.
#pragma once

#include <cstdint>

struct CellRow;

// Class of a character that must not begin a line: the byte offset + 1 in the line-start list
// ("。" 1, "、" 3, "，" 5, "．" 7, ...), 100 for "？！＞" and half-width !? pairs, 101 for
// full-width ！？ pairs in a plain-text book, 0 when the character may begin a line.
int lineStartClass(const std::uint8_t* text);
bool isLineEndProhibited(const std::uint8_t* text);
// Allowance (pixels) a hanging character may pass the line end by.
int hangAllowancePx();
// True when the character at `text` (of class `cls`) may hang at the end of the row; sets
// `squeezed` when the row's advance must shrink by a pixel per character to make room.
bool canHang(int cls, const std::uint8_t* text, int allowancePx, int rowAdvancePx, bool* squeezed);
// The position of the row's character before `position` (its last one), which leaves the row's
// character starts; drops the annotation record of markup that ended at `position`. `position`
// itself when the row has no character before it.
const std::uint8_t* stepBackChar(const std::uint8_t* position);

struct KinsokuResult {
    const std::uint8_t* next = nullptr; // where the next line begins
    int movedCells = 0; // cells moved to the next line (1 or 2 but where a run of marks needs more)
    // Cells moved besides them because a moved character ended a ruby base or a number, which
    // go to the next line whole.
    int unitCells = 0;
    bool hung = false; // one character hangs past the line end
    bool squeezed = false; // the advance shrinks by one pixel to let it hang
    // Closing marks pressed into the row from the next line, which had no place to break before
    // them; the row's advance narrows to end it at the line end.
    int pressedCells = 0;
};

// Applies the rules to `row`, whose next line would begin at `next`.
KinsokuResult applyKinsoku(CellRow& row, const std::uint8_t* next);
