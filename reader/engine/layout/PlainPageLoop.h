// The pieces of the plain-text page loop that its files share: the loop itself (PlainPage.cpp)
// lays out the rows; PlainPageAnnotations.cpp places the characters of a laid-out line's ruby and
// emphasis records; PlainPageTrace.cpp reads the cells of the page shown. Internal to the
// plain-text layout; GUI thread only.
#pragma once

#include "reader/engine/layout/PageLayout.h"

#include <cstdint>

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
// Places the characters of the ruby and emphasis records of `row` (laid out, its cells placed)
// beside their base characters: on `row`, or on `before`, the line laid out before it (null for
// none), where a base began there. `startsAfterLineEnd`: the row begins right after a line end
// of the source.
void placeReadings(plain::LaidOutLine& row, const plain::LaidOutLine* before, bool startsAfterLineEnd);

} // namespace plain_page
