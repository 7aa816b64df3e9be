// The types the engine's context holds for the layers above it: the font catalogue entry of the
// font registry, the plain-text layout's working record, the input handlers' event record and
// selection state. They are plain data; the layers that own them keep their behaviour.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One catalogued font file (a folder scan fills an array of these).
struct TecCatalogEntry {
    std::uint8_t flags = 0; // bit 0 valid; bit 7 set on the entry after the last one
    std::uint32_t fontId = 0; // header @20
    char name[36] = {}; // header @28, Shift_JIS, NUL-padded (not always NUL-terminated)
    std::string path; // whole: the catalogue is kept in memory only, so no field limits it
    std::uint8_t sizes[32] = {}; // sizes[0] = header @17
};
inline constexpr std::uint8_t kTecEntryValid = 0x01;
inline constexpr std::uint8_t kTecEntryEnd = 0x80;

// ---- The plain-text layout's working record
//
// Cells are fixed at three bytes: a type byte (kind in the high 4 bits, character bytes used in
// the low 4 bits) and two character bytes (the second 0 for a one-byte cell), so that a cell can
// be taken off the row's end without walking it.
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

struct LineCounters {
    int fullWidthCells = 0;
    int halfWidthLetters = 0; // half-width cells that are not spaces
    int halfWidthSpaces = 0;
    int advancePx = 0; // along the line
};

namespace plain {
// A ruby reading or emphasis marks.
enum class AnnotationKind : std::uint8_t { Ruby, Emphasis };
} // namespace plain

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

// ---- Input

// The one record through which events reach the handlers (reused for every event).
struct EngineInputEvent {
    std::uint16_t code = 0; // 160 press, 161 move, 162 release; 0 for a key
    std::uint16_t reserved1 = 0; // stays 0
    std::uint16_t reserved2 = 0; // stays 0
    std::uint16_t xOrKey = 0; // x in page-widget pixels, or the key code
    std::uint16_t y = 0;
};

// Selection state of the page.
enum SelectionState : int {
    selectionNone = 0,
    selectionStarted = 1,
    selectionShown = 2,
    selectionCancelled = 3,
};
