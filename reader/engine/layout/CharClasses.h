// Character classes of plain-text layout: the layout literals in their Shift_JIS and UTF-16
// forms, and the tests line composition makes on Shift_JIS book bytes (pairs set in one cell,
// numerals, half-width katakana). Text is a 0-terminated Shift_JIS block; every look-back stops
// at the block start registered with setPlainTextBlock. GUI thread only.
#pragma once

#include "reader/engine/text/ShiftJis.h"

#include <QString>

#include <cstdint>
#include <string>

// The layout literals converted once: Shift_JIS bytes for comparison with book text, UTF-16 for
// comparison with decoded characters.
struct LayoutTables {
    // Markup and joining (Shift_JIS).
    std::string rubyClose, rubyOpen, rubyBar, parenClose, parenOpen, noteClose, noteOpen;
    std::string emphasisKeyword, targetOpen, targetClose, emphasisMark, chapterMark;
    std::string repeatMark, longVowel, ideoComma, fullComma, middleDot, ideoSpace, doubleIdeoSpace;
    std::string asterisk, sharp, exclamation, question, contentsHeading, emphasisEnd;
    // Kinsoku lists and the dash list (Shift_JIS, two bytes per character).
    std::string lineEndProhibited, lineStartProhibited, lineStartMarks, dashes;
    // Neighbours that keep two full-width digits apart (Shift_JIS).
    std::string pairNeighbours;
    // Numeral glyphs: full-width "1".."9","0", then the Roman numerals in table order.
    std::string fullWidthDigits, romanNumerals;
    // Half-width katakana 0xA1..0xDD in code order, then the voiced and semi-voiced results.
    std::string halfKanaSingles, halfKanaVoiced, halfKanaSemiVoiced, voicedU;
    // Vertical-writing classes (UTF-16).
    QString verticalPunctuation, smallKana, quotePairs, longVowelUnit, rotatedInVertical, turnedInVertical;
};

// Converts the tables on first use; later calls return the same tables.
const LayoutTables& layoutTables();
void initCharClassTables();
void initKanaTables();

// The start of the text block being laid out: no look-back reads before it. Null means the
// text given to each call is its own start.
void setPlainTextBlock(const std::uint8_t* start);
const std::uint8_t* plainTextBlock();

// The two-byte code at p, lead byte high: "あ" is 0x82A0.
inline int sjisCodeAt(const std::uint8_t* p)
{
    return (p[0] << 8) | p[1];
}
// True when p begins the two-byte character `chars` (Shift_JIS, two bytes).
inline bool isSjisChar(const std::uint8_t* p, const std::string& chars)
{
    return chars.size() >= 2 && p[0] == static_cast<std::uint8_t>(chars[0]) && p[0] != 0
        && p[1] == static_cast<std::uint8_t>(chars[1]);
}
// Offset of the two-byte character at p within a list of two-byte characters, or -1.
int sjisListOffset(const std::uint8_t* p, const std::string& list);
bool startsWithBytes(const std::uint8_t* p, const std::string& bytes);

bool isVerticalWriting();
// A full-width pair set in one cell: 0x70 in vertical, 0x20 in horizontal writing, 0 when none.
// `pair` gets the two ASCII characters ('!' / '?', or two digits).
int pairMarkOrDigits(const std::uint8_t* text, std::uint8_t pair[2]);
// Bytes of a digit or Roman numeral run drawn as one full-width glyph (vertical writing only),
// 0 when none; `glyph` gets the glyph's two Shift_JIS bytes.
int numeralGlyph(const std::uint8_t* text, std::uint8_t glyph[2]);
// True when the two half-width characters at text share one cell.
bool halfWidthPair(const std::uint8_t* text);
// The full-width form of the half-width katakana at text; returns the bytes consumed (2 for a
// voiced pair, else 1). Anything else becomes the full-width space.
int halfKanaToFull(const std::uint8_t* text, std::uint8_t full[2]);
// True when the character just before `position` is a two-byte character. Scans forward from
// the last line end (at most 512 bytes back, never before the block start).
bool prevCharIsDoubleByte(const std::uint8_t* position);
// True when `position` is at the block start or right after a CR or LF.
bool isAtLineStart(const std::uint8_t* position);

// Font size and drawing values kept for the drawing context.
void applyFontSize(int sizePx);
void setDrawingValues(int sizePx, int a, int b, int c);
// Size in bytes, 0 when the file cannot be examined.
long long fileSizeOf(const char* path);
// Compares two strings over the length of the longer one: 0 when equal.
int compareLonger(const char* a, const char* b);
