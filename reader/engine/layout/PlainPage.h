// Plain-text pages: lays out one page of a Shift_JIS text block from a position, line after
// line, into a PageLayout in one layout space (lines run along y, following each other from the
// right) that the layout modes map onto the page image, and draws it; the same loop measures a
// page without laying it out. Keeps the page shown (its PageLayout, which redraws, traced text and
// selection read), the page margins and the line table (start of each line of the page shown).
// GUI thread only.
#pragma once

#include "reader/engine/layout/PageLayout.h"

#include <climits>
#include <cstdint>

class DrawContext;

// Installs the plain-text page frame (margins recomputed with the page geometry) and the page
// redraw hook of the port layer, and converts the layout literals. Call once at engine start,
// before the first geometry recomputation.
void installPlainTextLayout();

void computeMargins();
void computeSideMargin();

// Lays out the page from `position` as the page shown and draws it; with `drawFlag` the page
// indicator follows. Returns the position after the page; `endOfText` is set when the text ended
// on this page. The page image is not cleared.
const std::uint8_t* drawPage(const std::uint8_t* position, int drawFlag, int* endOfText = nullptr);
// Only where the page from `position` ends, leaving the page shown and its line table as they are.
const std::uint8_t* measurePage(const std::uint8_t* position, int* endOfText = nullptr);
// Lays out the one line `lineIndex` from `position` in place of that line of the page shown and
// draws it; returns the position after it.
const std::uint8_t* drawOneLine(const std::uint8_t* position, int lineIndex);
// Draws again the lines of the page shown under the rectangle, given in layout space; false when
// the line table has no start for the first of them.
bool redrawRegion(int x1, int x2);
// The page shown as the last drawing pass laid it out.
const plain::PageLayout& shownPageLayout();
// Draws lines firstLine..lastLine of a laid-out page (its cells, then the readings that go with
// each line) on `context`, between the context's begin and end. The font and the layout metrics
// must be those the page was laid out with.
void drawPageLayout(
    const plain::PageLayout& page, DrawContext& context, int firstLine = 0, int lastLine = INT_MAX);
// Skips the rest of a ruled line (one repeated character) cut at the line end.
const std::uint8_t* skipRuleRemainder(const std::uint8_t* position);

// Collects the characters of the page between two points of a pen trace (layout space: x across
// the lines, y along them) into `buffer` of `capacity` bytes, 0-terminated; a short run of ASCII
// has its line ends turned into spaces between words. 1, or 0 when the first traced line has no
// start in the line table (nothing collected).
inline constexpr int kTraceBufferSize = 1280;
int collectTracedText(int ax, int ay, int bx, int by, char* buffer, int capacity);

// One character cell of the page shown as the layout places it (layout space): its line, its
// position y as the traced-region rules compare it, and the pixels along the line it covers
// (inclusive; a cell's advance, so the cells of a row follow each other without a gap).
struct TracedCell {
    int line = -1;
    int y = 0;
    int fromAlong = 0;
    int toAlong = -1;
};
// The pixels along one line that the collected cells of that line cover; empty (toAlong <
// fromAlong) when none.
struct TracedSpan {
    int fromAlong = 0;
    int toAlong = -1;
};
// Locates a cell of line `line` of the page shown: with `atOrAfter` the first cell that ends at
// or after `along`, else the last cell that begins at or before it. False when the line has no
// such cell, or no start in the line table.
bool locateTracedCell(int line, int along, bool atOrAfter, TracedCell* cell);
// Collects exactly the cells from `first` to `last` (both located on the page shown, `last` not
// before `first`) as laid out, line ends as LF, with no tidying, into `buffer` (0-terminated,
// whole characters only); and, when `spans` is given, what the collected cells cover along each
// line: spans[i] for line first.line + i, i < spanCount. 1, or 0 when nothing could be laid out.
// Taken from one pass, the text and the spans describe the same cells.
int collectTracedCells(const TracedCell& first, const TracedCell& last, char* buffer, int capacity,
    TracedSpan* spans = nullptr, int spanCount = 0);

// Lines in the line table of the page last drawn.
int lineTableCount();

// Sizes the composed row and its column-position tables for `rowCells` cells and the annotation
// area for `columns` columns; only ever grows them. Called when the page geometry changes.
void reservePageLayout(int rowCells, int columns);

// The book reader's buffered block: its start, its end (the terminating 0) and whether the text
// ends there. A null block removes the limit. Layout passes over another block (a test's, a
// tool's) take its terminator as the end of the text.
void setPlainTextBlockLimit(const std::uint8_t* block, const std::uint8_t* end, bool endsText);
// The page-ready flag. Every page drawn sets it, or clears it when the page ran into the end of
// the buffered block before the end of the text (close enough that the layout's look-ahead reached
// it), so that its last lines may differ from the same page laid out from a block read further;
// the page redraw then lays the page out again from such a block. A page step clears it when it
// had to re-read its block before it could place its page, and the step is taken again.
// The same for the last layout pass, drawn or measured (a measured line, a measured page).
bool layoutReachedBlockEnd();
