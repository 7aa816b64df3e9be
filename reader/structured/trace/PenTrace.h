// The pen trace on a structured page: dragging the stylus over the text highlights the characters
// from the press point to the current point, cell by cell, and lifting it collects their text.
// Every page drawn hands over its text cells; a drag then inverts only the cells whose
// membership changed, so the page is never drawn again for it. Points are in the frame the
// engine gives a press: x across the lines, falling from line to line, y along them. UI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The traced text's room with its terminating 0 (Shift_JIS bytes).
inline constexpr std::size_t kTracedTextCapacity = 1280;

struct TracePoint {
    int x = 0;
    int y = 0;
};

// A character cell as drawn: its rectangle in the press frame (inclusive corners), its rectangle
// in the page image, its character.
struct TraceCell {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int imageX = 0, imageY = 0, imageW = 0, imageH = 0;
    std::uint16_t unit = 0;
    bool inverted = false;
};

// A page was drawn: its text cells, in drawing order, replace those of the page before and any
// highlight on it.
void showTracePage(std::vector<TraceCell> cells);
// The text cells of the page shown, in the order they were drawn.
const std::vector<TraceCell>& tracePageCells();

// Whether a cell lies in the range from `from` (the press) to `to`: from the press along its
// line, every line between, and on the last line up to the point. An end before the start
// selects nothing.
bool isTraceCell(const TraceCell& cell, TracePoint from, TracePoint to);

// The drag reached `to`: cells entering the range are inverted, cells leaving it put back.
void extendTrace(TracePoint from, TracePoint to);
// The pen left the page at `to`: the range's text, cut to what fits below kTracedTextCapacity
// bytes, becomes the traced text (with `collect`), and the highlight goes. True when the traced
// text is not empty.
bool setTraceEndPoint(TracePoint from, TracePoint to, bool collect);
const std::string& tracedText();
// Cells currently inverted on the page.
int tracedCellCount();
