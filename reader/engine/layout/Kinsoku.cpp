// Kinsoku of plain-text rows: hanging punctuation and characters moved to the next line.
#include "reader/engine/layout/Kinsoku.h"

#include "reader/engine/layout/CharClasses.h"
#include "reader/engine/layout/LineCompose.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr int kMarkClass = 100;
constexpr int kFullWidthPairClass = 101;

bool isPairMark(int c)
{
    return c == '!' || c == '?';
}

bool isAfterBreak(const std::uint8_t* next)
{
    const std::uint8_t* block = plainTextBlock();
    if (block && next <= block)
        return false;
    return next[-1] == kCr || next[-1] == kLf;
}

// The character a cell holds as text for the kinsoku tests: the two bytes of a full-width cell.
bool cellIsLineEndProhibited(const std::uint8_t* cell)
{
    if ((cell[0] & 0x0F) != 2 || cell[0] != kCellFullWidth)
        return false;
    const std::uint8_t text[3] = { cell[1], cell[2], 0 };
    return isLineEndProhibited(text);
}

// Moves the row's last cell to the next line; the rest of a ruby base or a number that cell
// ends goes with it when it began on this row. False (nothing moved) when the character's start
// is not known.
bool moveLastCell(CellRow& row, KinsokuResult& result)
{
    const std::uint8_t* back = stepBackChar(result.next);
    if (back == result.next)
        return false;
    row.removeLast();
    result.next = back;
    ++result.movedCells;
    const std::uint8_t* start = nullptr;
    const std::uint8_t* end = nullptr;
    if (!insideUnbreakableRun(back, &start, &end) || start <= engine().plainLayout.rowStart)
        return true;
    const SpanMeasure rest = measureSpan(start, back);
    if (rest.cells <= 0 || rest.cells >= row.cellCount)
        return true;
    for (int i = 0; i < rest.cells; ++i) {
        row.removeLast();
        stepBackChar(back); // keeps the character starts in step with the row
    }
    result.unitCells += rest.cells;
    engine().plainLayout.heldBackPx += rest.advancePx;
    result.next = start;
    return true;
}

// The line ends there anyway: the end of the text or a line end of the source.
bool endsLine(const std::uint8_t* p)
{
    return *p == 0 || *p == kCr || *p == kLf;
}

// Whether the row may end after its first `kept` cells with the next line beginning at `start`:
// nothing that must not begin a line comes first there, nothing that must not end one comes last.
bool mayBreakAt(const CellRow& row, int kept, const std::uint8_t* start)
{
    if (kept < 1 || !start)
        return false;
    if (endsLine(start))
        return true;
    return lineStartClass(start) == 0 && !cellIsLineEndProhibited(row.cell(kept - 1));
}

// The row offers no place to break (every break in it is forbidden too): the characters after
// it are pressed into the row up to the first place it may end (the run of closing marks at
// `result.next`; or, after a run of opening brackets, the character they open onto), and the
// drawing narrows the row's advance so that it still ends at the line end. At most three lines'
// characters are pressed in, so that a glyph keeps a quarter of its advance; a longer run (a text
// of nothing but closing marks) breaks where that ends.
void pressRunIntoRow(CellRow& row, KinsokuResult& result)
{
    const int limit = 3 * std::max<int>(1, engine().pageMetrics.charsPerLine);
    const std::uint8_t* p = result.next;
    while (result.pressedCells < limit && row.cellCount < row.capacity() - 2 && !endsLine(p)
        && !mayBreakAt(row, row.cellCount, p)) {
        const std::uint8_t* after = composeCharacter(row, p, engine().plainLayout.rowLine);
        if (after == p)
            break;
        p = after;
        ++result.pressedCells;
    }
    result.next = p;
}

// Where a run of closing marks, or of opening ones, is longer than the moves above clear: more
// characters go to the next line with the run, back to the nearest place the row may end, as
// long as the row keeps a character. A row without such a place takes the run in instead.
void settleRowEnd(CellRow& row, KinsokuResult& result)
{
    while (row.cellCount > 1 && !mayBreakAt(row, row.cellCount, result.next)) {
        int kept = row.cellCount - 1;
        while (kept >= 1 && !mayBreakAt(row, kept, charStartAt(kept)))
            --kept;
        if (kept < 1) {
            pressRunIntoRow(row, result);
            return;
        }
        const int before = row.cellCount;
        while (row.cellCount > kept && moveLastCell(row, result)) { }
        if (row.cellCount == before)
            return;
    }
}

} // namespace

bool isLineEndProhibited(const std::uint8_t* text)
{
    return sjisListOffset(text, layoutTables().lineEndProhibited) >= 0;
}

int lineStartClass(const std::uint8_t* text)
{
    const LayoutTables& t = layoutTables();
    if (isPairMark(text[0]) && isPairMark(text[1]))
        return kMarkClass;
    if (!isSjisLeadByte(text[0]) || text[1] == 0)
        return 0;
    if (engine().plainBookOpen && (isSjisChar(text, t.exclamation) || isSjisChar(text, t.question))
        && (isSjisChar(text + 2, t.exclamation) || isSjisChar(text + 2, t.question)))
        return kFullWidthPairClass;
    const int offset = sjisListOffset(text, t.lineStartProhibited);
    if (offset >= 0)
        return offset + 1;
    return sjisListOffset(text, t.lineStartMarks) >= 0 ? kMarkClass : 0;
}

int hangAllowancePx()
{
    const bool vertical = isVerticalWriting();
    const int size = vertical ? glyphWidthPx() : fontPixelSize();
    if (size <= 12 || (!vertical && size == 24))
        return size / 2;
    return glyphWidthPx() / 3;
}

bool canHang(int cls, const std::uint8_t* text, int allowancePx, int rowAdvancePx, bool* squeezed)
{
    if (squeezed)
        *squeezed = false;
    if (cls != 1 && cls != 3)
        return false;
    if (lineStartClass(text + 2) != 0)
        return false;
    const int room = engine().pageMetrics.pageAlong - rowAdvancePx;
    if (room >= allowancePx)
        return true;
    if (engine().pageMetrics.charStep - glyphWidthPx() >= 2
        && room + engine().pageMetrics.charsPerLine >= allowancePx) {
        if (squeezed)
            *squeezed = true;
        return true;
    }
    return false;
}

const std::uint8_t* stepBackChar(const std::uint8_t* position)
{
    const std::uint8_t* previous = lastCharStart();
    if (!previous || previous >= position)
        return position;
    --engine().plainLayout.charCount;
    // Markup between the character and `position` goes with the character to the next line.
    if (position - previous > 2 && engine().plainBookOpen)
        dropAnnotationEndingAt(position);
    return previous;
}

KinsokuResult applyKinsoku(CellRow& row, const std::uint8_t* next)
{
    KinsokuResult result;
    result.next = next;
    const bool afterBreak = isAfterBreak(next);
    if (row.cellCount > 1 && !afterBreak && cellIsLineEndProhibited(row.cell(row.cellCount - 1))) {
        moveLastCell(row, result);
        settleRowEnd(row, result);
        return result;
    }
    const int cls = lineStartClass(next);
    const bool adjust = engine().theSettings && engine().theSettings->lineFeedMode;
    if (cls != 0 && (adjust || !afterBreak)) {
        bool squeezed = false;
        if (canHang(cls, next, hangAllowancePx(), engine().plainLayout.counters.advancePx, &squeezed)) {
            row.append(kCellFullWidth, next[0], next[1]);
            result.next = next + 2;
            result.hung = true;
            result.squeezed = squeezed;
            return result;
        }
    }
    if (cls != 0 && row.cellCount > 1 && !afterBreak && moveLastCell(row, result)) {
        if (row.cellCount > 2
            && (lineStartClass(result.next) != 0 || cellIsLineEndProhibited(row.cell(row.cellCount - 1))))
            moveLastCell(row, result);
    }
    if (!afterBreak)
        settleRowEnd(row, result);
    return result;
}
