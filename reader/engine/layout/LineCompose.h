// Composition of one display line of a plain-text book: Shift_JIS text from a position becomes a
// row of cells, with ruby and emphasis markup turned into annotation records beside the row.
// The layout state shared by composition, kinsoku and page drawing lives here too. GUI thread
// only.
//
// Cells are fixed at three bytes: a type byte (kind in the high 4 bits, character bytes used in
// the low 4 bits) and two character bytes (the second 0 for a one-byte cell), so that a cell can
// be taken off the row's end without walking it. The row ends with a 0 type byte.
#pragma once

#include "reader/engine/layout/PageLayout.h"
#include "reader/engine/state/EngineTypes.h"

#include <cstdint>
#include <vector>

enum CellKind : std::uint8_t {
    kCellFullWidth = 0x12,
    kCellHalfWidth = 0x31,
    kCellHalfPair = 0x22,
    kCellUprightPair = 0x72,
    kCellParagraph = 0x50,
    kCellHyphen = 0x61,
};

struct CellRow {
    // cellCount cells of kCellBytes, then a 0 type byte; capacity() cells fit.
    std::vector<std::uint8_t> cells = std::vector<std::uint8_t>(kRowCellCapacity * kCellBytes + 1, 0);
    int cellCount = 0;

    void clear()
    {
        cellCount = 0;
        cells[0] = 0;
    }
    int capacity() const { return static_cast<int>((cells.size() - 1) / kCellBytes); }
    // Grows the row to hold `capacity` cells, emptying it; a row that holds them already is
    // left as it is.
    void reserveCells(int capacity);
    bool isFull() const { return cellCount >= capacity(); }
    void append(std::uint8_t type, std::uint8_t b1, std::uint8_t b2);
    void removeLast();
    const std::uint8_t* cell(int i) const { return cells.data() + i * kCellBytes; }
    int lengthBytes() const { return cellCount * kCellBytes; }
};

// Page metrics as the layout uses them.
int glyphWidthPx(); // g
int fontPixelSize(); // s
int rubySizePx(); // half the glyph width, at least 10

// Composes one row from `position`; returns where the next row begins. `endOfText` is set when
// the text ended (a 0 byte, or a lead byte before it).
const std::uint8_t* composeLine(
    CellRow& row, const std::uint8_t* position, int lineNumber, int* cellCount, int* endOfText);
// Classifies the character at `text` into a cell of `row`, adding its advance; returns the
// source bytes consumed, 0 at the end of the text.
int classifyChar(const std::uint8_t* text, CellRow& row, int* advancePx);
int parseRuby(const std::uint8_t* bracket, int column, int line);
int parseEmphasis(const std::uint8_t* bracket, int column, int line);
// Cells of the ruby base before "《": the characters after a bar within the 8 before it, else the
// kanji right before it (at most 32).
int rubyBaseLength(const std::uint8_t* bracket);
bool isKanaForRuby(int code);
bool isKanjiLike(int code);
bool canRubyFollow(const std::uint8_t* bracket);
bool canJoinAt(int code, bool atLineEnd);
// Bytes after a CR that are dropped with it when the break is joined, or -1 to keep the break.
int joinedBreakLength(const std::uint8_t* afterCr);
int charAdvance(std::uint8_t byte);
// Advance of a half-width cell: charAdvance, and one pixel more when the glyph is drawn bold,
// which doubles it one pixel along the line.
int halfWidthAdvance(std::uint8_t byte);

// Bytes of a valid ruby reading with its brackets at `bracket` (the room test included), 0 when
// the markup is not a ruby and stays text.
int rubyMarkupLength(const std::uint8_t* bracket);

// Cells, advance and counter changes of the characters from `from` to `to`, classified as
// composition classifies them (a ruby bar takes no cell).
struct SpanMeasure {
    int cells = 0;
    int chars = 0;
    int advancePx = 0;
    LineCounters counters;
};
SpanMeasure measureSpan(const std::uint8_t* from, const std::uint8_t* to);
// True when the character at `position` lies inside (not at the start of) a run that must not be
// broken across lines: a ruby base with its bar (mode 1, a valid reading following) or a number.
// `start` gets where the run begins (its bar), `end` where it ends (its reading's bracket).
bool insideUnbreakableRun(const std::uint8_t* position, const std::uint8_t** start, const std::uint8_t** end);

// Lays the character at `position` into the row being composed as composition does: its cell,
// its start for stepping back, and the markup that follows it (ruby and emphasis records for
// line `line`). Returns the position after them, or `position` at the end of the text.
const std::uint8_t* composeCharacter(CellRow& row, const std::uint8_t* position, int line);

// The start of the row's next character, kept for stepping back; a row begins with none.
void pushCharPosition(const std::uint8_t* position);
void resetCharRing();
// Where the row's last character begins (null when the row has none).
const std::uint8_t* lastCharStart();
// Where the row's character `index` (its cell index) begins; null when not known.
const std::uint8_t* charStartAt(int index);
void clearAnnotations();
// Sizes the annotation area for rows of `columns` columns (never below the floor, never shrinks).
void reserveAnnotationArea(int columns);
// One record of an annotation area, read from `record`; false when it is malformed or reaches
// past `available` bytes.
struct AnnotationRecord {
    int length = 0;
    int line = 0;
    int column = 0;
    int baseLength = 0;
    const std::uint8_t* text = nullptr; // textChars two-byte characters
    int textChars = 0;
};
bool readAnnotation(const std::uint8_t* record, int available, AnnotationRecord* out);
// Appends a record; false (nothing recorded) when the area has no room.
bool addAnnotation(int line, int column, int baseLength, const std::uint8_t* text, int textChars,
    const std::uint8_t* markupEnd, plain::AnnotationKind kind = plain::AnnotationKind::Ruby);
// Drops the last record when its markup ended at `markupEnd`.
bool dropAnnotationEndingAt(const std::uint8_t* markupEnd);
