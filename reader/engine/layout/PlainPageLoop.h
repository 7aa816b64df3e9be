// The pieces of the plain-text page loop that its three files share: the loop itself
// (PlainPage.cpp) lays out the rows; PlainPageTrace.cpp collects the traced cells of a row instead
// of drawing it, and lays lines out again for that; PlainPageAnnotations.cpp draws the ruby and
// emphasis records beside a drawn row. Internal to the plain-text layout; GUI thread only.
#pragma once

#include <cstdint>

struct CellRow;

namespace plain_page {

inline constexpr std::uint8_t kCr = 0x0D;
inline constexpr std::uint8_t kLf = 0x0A;

inline bool isLetter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Lines of the page, within the line table.
int linesOnPage();
// Characters of a line, within the column tables.
int charsPerLine();
// Where the first cell of a row lies along the line (the glyph's base).
int rowStartY();
// True at the 0 ending the text, or at a lead byte right before it.
bool atEndOfText(const std::uint8_t* p);
// Composes, breaks and draws (or measures, or collects) line `line` from `position`; the position
// of the next line. Records the line's start in the line table unless only measuring.
const std::uint8_t* layOutLine(const std::uint8_t* position, int line, int* endOfText);

// The cells of a composed row inside the traced region go into the trace collection, at the
// positions and with the advances (full-width advance `a`) the row is drawn with.
void collectCells(const CellRow& row, int line, int a);
// Draws the ruby and emphasis records of the row just drawn (and of the row before, whose
// readings may run over) beside their base characters; `advance` is the row's full-width advance.
void drawAnnotations(const CellRow& row, int line, int advance);

} // namespace plain_page
