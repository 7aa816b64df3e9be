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

#include <cstdint>
#include <vector>

inline constexpr int kCellBytes = 3;
// Cells of a row made outside a page (tests, tools); the page's own row is sized from the line's
// length in pixels by reservePageLayout, since no cell advances by less than one pixel.
inline constexpr int kRowCellCapacity = 640;
// The annotation area of a row: 253 bytes held the records of the handheld's 40-odd columns, so a
// longer line gets kAnnotationBytesPerColumn bytes per column, and never less than the floor.
inline constexpr int kAnnotationAreaFloor = 253;
inline constexpr int kAnnotationBytesPerColumn = 6;
// Columns a row has places for outside a page; a page reserves them like its row's cells.
inline constexpr int kColumnTableSize = 256;

// An annotation record: [L = 2n + 8][line, u16 big-endian][column, 1-based, u16 big-endian]
// [base length][n two-byte characters][0][L]. L fits a byte (n is at most 29), and the trailing
// L lets the area be walked backwards from its fill.
inline constexpr int kAnnotationLineAt = 1;
inline constexpr int kAnnotationColumnAt = 3;
inline constexpr int kAnnotationBaseAt = 5;
inline constexpr int kAnnotationTextAt = 6;
inline constexpr int kAnnotationOverhead = 8;
inline constexpr int kAnnotationMinRecord = kAnnotationOverhead + 2;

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

struct LineCounters {
    int fullWidthCells = 0;
    int halfWidthLetters = 0; // half-width cells that are not spaces
    int halfWidthSpaces = 0;
    int advancePx = 0; // along the line
};

struct PlainLayoutState {
    LineCounters counters;
    // Where each character of the row being composed begins in the source, one per cell in the
    // order of the cells, for stepping back: kinsoku may move any number of them to the next line
    // (never past the row's start). Sized like the row's cells.
    std::vector<const std::uint8_t*> charStarts = std::vector<const std::uint8_t*>(kRowCellCapacity, nullptr);
    int charCount = 0;
    // Annotation records of the row being composed (layout above kAnnotationLineAt).
    std::vector<std::uint8_t> annotations = std::vector<std::uint8_t>(kAnnotationAreaFloor, 0);
    int annotationFill = 0;
    // Where each record's markup ends in the source, so that a character moved to the next line
    // takes exactly its own record along; one entry per smallest record the area holds.
    std::vector<const std::uint8_t*> recordEnds
        = std::vector<const std::uint8_t*>(kAnnotationAreaFloor / kAnnotationMinRecord + 1, nullptr);
    // Whether each record is a ruby reading or emphasis marks, beside recordEnds.
    std::vector<plain::AnnotationKind> annotationKinds
        = std::vector<plain::AnnotationKind>(kAnnotationAreaFloor / kAnnotationMinRecord + 1);
    int recordCount = 0;

    // The page line of the row being composed.
    int rowLine = 0;
    // Where the row being composed began, and the advance of characters it handed on to the next
    // row to keep a ruby base or a number whole (the drawing spreads the row over the line).
    const std::uint8_t* rowStart = nullptr;
    int heldBackPx = 0;

    int measureOnly = 0; // measured only, not laid out: no line table, no records
    int endMarginPx = 0; // at both ends of every line
    int sideMarginPx = 0; // before the first line
    int lineEndReservePx = 0;
    int previousRowCells = 0; // characters of the row laid out before this one

    // Columns a row of the page may have (its cells, kColumnTableSize at least): the characters
    // per line the page loop counts with stay below it.
    int columnCapacity = kColumnTableSize;

    // Where the source's line end that ended the row falls among its cells (the cell count when
    // it was reached), -1 while the row has not ended at one. Traced text takes it as an LF.
    int paragraphAt = -1;

    int uprightInLandscape = 0; // set while a glyph drawn upright in mode 2 is drawn
};

extern PlainLayoutState plainLayout;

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
