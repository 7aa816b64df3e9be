// Traced text on the plain-text page: the cells inside a traced region (or the cell at a point)
// are read from the page shown, at the positions and advances the page was drawn with, so the
// text and the spans describe what the user sees. GUI thread only.
#include "reader/engine/layout/PlainPage.h"

#include "reader/engine/layout/CharClasses.h"
#include "reader/engine/layout/LineCompose.h"
#include "reader/engine/layout/PlainPageLoop.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"

#include <algorithm>
#include <cstring>

using plain_page::isLetter;
using plain_page::linesOnPage;

namespace {

// The traced region while text is collected: lines first..last, the y where it starts on the
// first line and ends on the last; the buffer and its fill; the extent along each line of the
// cells inside (spans[line - first], when given). While a cell is located instead, only the cells
// of `locateLine` are looked at. One per query.
struct TraceCollection {
    int firstLine = 0;
    int lastLine = 0;
    int startY = 0;
    int endY = 0;
    char* buffer = nullptr;
    int capacity = 0;
    int length = 0;
    int characters = 0;
    bool isFull = false;
    TracedSpan* spans = nullptr;
    int spanCount = 0;
    bool locating = false;
    int locateLine = 0;
    int locateAlong = 0;
    bool locateAtOrAfter = true;
    TracedCell located;
};

void appendTraced(TraceCollection& trace, std::uint8_t b1, std::uint8_t b2, int count)
{
    // One byte stays for the terminator; a character never goes in by halves.
    if (!trace.buffer || trace.isFull)
        return;
    if (trace.length + count > trace.capacity - 1) {
        trace.isFull = true; // later characters would leave a gap in the text
        return;
    }
    trace.buffer[trace.length++] = static_cast<char>(b1);
    if (count == 2)
        trace.buffer[trace.length++] = static_cast<char>(b2);
    trace.buffer[trace.length] = 0;
    ++trace.characters;
}

bool insideTrace(const TraceCollection& trace, int line, int y)
{
    const int g = glyphWidthPx();
    if (line > trace.firstLine && line < trace.lastLine)
        return true;
    if (line == trace.firstLine) {
        if (y < trace.startY)
            return false;
        return trace.firstLine != trace.lastLine || y - g <= trace.endY;
    }
    return line == trace.lastLine && y - g <= trace.endY;
}

// A cell at position y with advance `width` covers width pixels along the line from y - g + 1:
// a full-width glyph ends at y, and each cell starts where the one before it ends, so that the
// cells of a row leave no gap between them.
void visitTracedCell(TraceCollection& trace, int line, int y, int width)
{
    if (width <= 0)
        return;
    const int from = y - glyphWidthPx() + 1;
    const int to = from + width - 1;
    if (trace.locating) {
        TracedCell& found = trace.located;
        if (trace.locateAtOrAfter) {
            if (to >= trace.locateAlong && found.line < 0)
                found = TracedCell { line, y, from, to };
        } else if (from <= trace.locateAlong) {
            found = TracedCell { line, y, from, to };
        }
        return;
    }
    const int index = line - trace.firstLine;
    if (!trace.spans || index < 0 || index >= trace.spanCount)
        return;
    TracedSpan& span = trace.spans[index];
    if (span.toAlong < span.fromAlong) {
        span.fromAlong = from;
        span.toAlong = to;
        return;
    }
    span.fromAlong = std::min(span.fromAlong, from);
    span.toAlong = std::max(span.toAlong, to);
}

// A short ASCII selection reads as words: line ends between letters become spaces, others go.
void tidyAsciiTrace(TraceCollection& trace)
{
    if (!trace.buffer || trace.characters > 64)
        return;
    for (int i = 0; i < trace.length; ++i)
        if (static_cast<std::uint8_t>(trace.buffer[i]) >= 0x80)
            return;
    auto joins = [](char c) { return isLetter(static_cast<unsigned char>(c)) || c == ','; };
    int out = 0;
    for (int i = 0; i < trace.length; ++i) {
        const char c = trace.buffer[i];
        if (c == '\r' || c == '\n') {
            const bool between = out > 0 && i + 1 < trace.length && joins(trace.buffer[out - 1])
                && joins(trace.buffer[i + 1]);
            if (between)
                trace.buffer[out++] = ' ';
            continue;
        }
        trace.buffer[out++] = c;
    }
    int begin = 0;
    if (out > 1 && trace.buffer[0] == ' ')
        begin = 1;
    if (out > begin && trace.buffer[out - 1] == ' ')
        --out;
    std::memmove(trace.buffer, trace.buffer + begin, static_cast<std::size_t>(out - begin));
    trace.length = out - begin;
    trace.buffer[trace.length] = 0;
}

// The cells of a laid-out line inside the traced region go into the collection: their characters
// in order, the source's line end as an LF, and each cell's extent along the line.
void collectCells(TraceCollection& trace, const plain::LaidOutLine& row)
{
    const bool vertical = isVerticalWriting();
    const int line = row.line;
    const std::size_t count = row.cells.size();
    for (std::size_t i = 0; i <= count; ++i) {
        if (static_cast<int>(i) == row.paragraphAt) {
            const int y = i < count ? row.cells[i].along : row.endAlong;
            const bool inside = trace.locating ? line == trace.locateLine : insideTrace(trace, line, y);
            if (inside && !trace.locating)
                appendTraced(trace, '\n', 0, 1);
        }
        if (i == count)
            break;
        const plain::LaidOutCell& cell = row.cells[i];
        const int y = cell.along;
        const bool inside = trace.locating ? line == trace.locateLine : insideTrace(trace, line, y);
        if (inside && !trace.locating) {
            switch (cell.kind) {
            case kCellFullWidth:
                appendTraced(trace, cell.bytes[0], cell.bytes[1], 2);
                break;
            case kCellHalfPair:
            case kCellUprightPair: {
                const std::uint8_t b1 = cell.bytes[0];
                const std::uint8_t b2 = cell.bytes[1];
                const bool digits = b1 >= '0' && b1 <= '9' && b2 >= '0' && b2 <= '9';
                if (vertical && digits) {
                    // Full-width digits 0x824F..0x8258.
                    appendTraced(trace, 0x82, static_cast<std::uint8_t>(0x4F + b1 - '0'), 2);
                    appendTraced(trace, 0x82, static_cast<std::uint8_t>(0x4F + b2 - '0'), 2);
                } else {
                    appendTraced(trace, b1, 0, 1);
                    appendTraced(trace, b2, 0, 1);
                }
                break;
            }
            case kCellHalfWidth:
                appendTraced(trace, cell.bytes[0], 0, 1);
                break;
            default:
                break;
            }
        }
        if (inside)
            visitTracedCell(trace, line, y, cell.advancePx);
    }
}

// Reads lines first..last of the page shown into the collection. False when the line table has
// no start for the first line.
bool collectTracedLines(TraceCollection& trace, int first, int last)
{
    if (!engine().lineTableArea || first < 0 || first > last || last >= linesOnPage()
        || !engine().lineTableArea[first])
        return false;
    const std::vector<plain::LaidOutLine>& lines = shownPageLayout().lines;
    const int laidOut = static_cast<int>(lines.size());
    for (int line = first; line <= last && line < laidOut; ++line)
        collectCells(trace, lines[static_cast<std::size_t>(line)]);
    return true;
}

} // namespace

int collectTracedText(int ax, int ay, int bx, int by, char* buffer, int capacity)
{
    if (buffer && capacity > 0)
        buffer[0] = 0;
    if (!buffer || capacity <= 0 || !engine().lineTableArea || engine().pageMetrics.lineStep <= 0)
        return 0;
    const int base = engine().pageMetrics.pageAcross - engine().plainLayout.sideMarginPx;
    const int last = linesOnPage() - 1;
    const int lineA = std::clamp((base - ax) / engine().pageMetrics.lineStep, 0, last);
    const int lineB = std::clamp((base - bx) / engine().pageMetrics.lineStep, 0, last);
    TraceCollection trace;
    trace.firstLine = std::min(lineA, lineB);
    trace.lastLine = std::max(lineA, lineB);
    if (lineA == lineB) {
        trace.startY = std::min(ay, by);
        trace.endY = std::max(ay, by);
    } else {
        trace.startY = lineA < lineB ? ay : by;
        trace.endY = lineA < lineB ? by : ay;
    }
    trace.buffer = buffer;
    trace.capacity = capacity;
    const bool found = collectTracedLines(trace, trace.firstLine, trace.lastLine);
    if (found)
        tidyAsciiTrace(trace);
    return found ? 1 : 0;
}

bool locateTracedCell(int line, int along, bool atOrAfter, TracedCell* cell)
{
    if (!cell)
        return false;
    *cell = TracedCell {};
    if (line < 0 || line >= lineTableCount())
        return false;
    TraceCollection trace;
    trace.locating = true;
    trace.firstLine = trace.lastLine = trace.locateLine = line;
    trace.locateAlong = along;
    trace.locateAtOrAfter = atOrAfter;
    const bool found = collectTracedLines(trace, line, line);
    *cell = trace.located;
    return found && cell->line == line;
}

int collectTracedCells(const TracedCell& first, const TracedCell& last, char* buffer, int capacity,
    TracedSpan* spans, int spanCount)
{
    if (buffer && capacity > 0)
        buffer[0] = 0;
    for (int i = 0; spans && i < spanCount; ++i)
        spans[i] = TracedSpan {};
    const bool ordered
        = first.line >= 0 && (last.line > first.line || (last.line == first.line && last.y >= first.y));
    if (!ordered || last.line >= lineTableCount())
        return 0;
    TraceCollection trace;
    trace.firstLine = first.line;
    trace.lastLine = last.line;
    // The region rules take a cell on the first line from its position on, and one on the last
    // line while its position less the glyph width is not beyond the end: exactly the cells from
    // `first` to `last`.
    trace.startY = first.y;
    trace.endY = last.y - glyphWidthPx();
    trace.buffer = buffer && capacity > 0 ? buffer : nullptr;
    trace.capacity = capacity;
    trace.spans = spans;
    trace.spanCount = spans ? spanCount : 0;
    return collectTracedLines(trace, first.line, last.line) ? 1 : 0;
}