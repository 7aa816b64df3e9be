// Plain-text page layout and drawing: margins, the page loop, Japanese and half-width rows and
// the ruby and emphasis annotations beside them.
#include "reader/engine/layout/PlainPage.h"

#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/draw/PortLayer.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/layout/CharClasses.h"
#include "reader/engine/layout/Kinsoku.h"
#include "reader/engine/layout/LineCompose.h"
#include "reader/engine/layout/PlainGlyphs.h"
#include "reader/engine/state/EngineState.h"

#include <QRect>

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr int kMaxLineEndReservePx = 20;
// Ruled lines: a half-width character repeated 4..77 times, a two-byte one 2..37 times.
constexpr int kMinHalfRule = 4;
constexpr int kMaxHalfRule = 77;
constexpr int kMinFullRule = 2;
constexpr int kMaxFullRule = 37;
// Half-width rows are cut at a space among their last 2..31 characters.
constexpr int kMinWordCut = 2;
constexpr int kMaxWordCut = 31;

// How far past the end of a row the layout looks: kinsoku's next two characters, and the rest of
// a ruled line (at most 78 half-width or 38 two-byte characters) with its line end.
constexpr std::ptrdiff_t kLayoutLookAheadBytes = 128;

// The buffered block of the open book: where it starts and ends (its terminating 0) and whether
// the text ends there. A block the layout is given without one (a tool's or a test's whole text)
// ends the text.
struct BlockLimit {
    const std::uint8_t* block = nullptr;
    const std::uint8_t* end = nullptr;
    bool endsText = true;
};
BlockLimit blockLimit;
// The last pass (drawn or measured) ran into the block end.
bool lastPassCut = false;

// Whether a pass that got as far as `position` may have been cut short by the block end: it came
// within the layout's look-ahead of a block end that does not end the text.
bool reachesBlockEnd(const std::uint8_t* position)
{
    if (!position || !blockLimit.block || blockLimit.endsText || plainTextBlock() != blockLimit.block)
        return false;
    return blockLimit.end - position < kLayoutLookAheadBytes;
}

// Lines drawn by the current pass: all of them, or those of a redrawn region.
int drawFirstLine = 0;
int drawLastLine = std::numeric_limits<int>::max();

bool isLetter(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int rowStartY();

CellRow composedRow;
RowObserver rowObserver = nullptr;
const std::uint8_t* observedRowStart = nullptr;
int observedLine = 0;

void notifyRowObserver(const CellRow& row)
{
    if (rowObserver)
        rowObserver(observedLine, observedRowStart, row);
}

// The traced region while text is collected: lines first..last, the y where it starts on the
// first line and ends on the last; the buffer and its fill; the extent along each line of the
// cells inside (spans[line - first], when given). While a cell is located instead, only the cells
// of `locateLine` are looked at.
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
TraceCollection trace;

void appendTraced(std::uint8_t b1, std::uint8_t b2, int count)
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

bool insideTrace(int line, int y)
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
void visitTracedCell(int line, int y, int width)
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

// The cells of a row inside the traced region go into the collection, at the positions and with
// the advances the row is drawn with.
void collectCells(const CellRow& row, int line, int a)
{
    const bool vertical = isVerticalWriting();
    int y = rowStartY();
    for (int i = 0; i < row.cellCount; ++i) {
        const std::uint8_t* cell = row.cell(i);
        const bool inside = trace.locating ? line == trace.locateLine : insideTrace(line, y);
        int width = 0;
        switch (cell[0]) {
        case kCellFullWidth:
            if (inside && !trace.locating)
                appendTraced(cell[1], cell[2], 2);
            width = a;
            break;
        case kCellHalfPair:
        case kCellUprightPair:
            if (inside && !trace.locating) {
                const bool digits = cell[1] >= '0' && cell[1] <= '9' && cell[2] >= '0' && cell[2] <= '9';
                if (vertical && digits) {
                    // Full-width digits 0x824F..0x8258.
                    appendTraced(0x82, static_cast<std::uint8_t>(0x4F + cell[1] - '0'), 2);
                    appendTraced(0x82, static_cast<std::uint8_t>(0x4F + cell[2] - '0'), 2);
                } else {
                    appendTraced(cell[1], 0, 1);
                    appendTraced(cell[2], 0, 1);
                }
            }
            width = vertical ? a : halfWidthAdvance(cell[1]) + halfWidthAdvance(cell[2]);
            break;
        case kCellHalfWidth:
            if (inside && !trace.locating)
                appendTraced(cell[1], 0, 1);
            width = halfWidthAdvance(cell[1]);
            break;
        case kCellParagraph:
            if (inside && !trace.locating)
                appendTraced('\n', 0, 1);
            break;
        default:
            break;
        }
        if (inside)
            visitTracedCell(line, y, width);
        y += width;
    }
}

// A short ASCII selection reads as words: line ends between letters become spaces, others go.
void tidyAsciiTrace()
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

bool isVisibleAscii(int c)
{
    return c >= 33 && c <= 127;
}

int linesOnPage()
{
    return std::clamp<int>(pageMetrics.linesPerPage, 1, std::max(lineTableCapacity, 1));
}

int charsPerLine()
{
    return std::clamp<int>(pageMetrics.charsPerLine, 1, static_cast<int>(plainLayout.columns.size()) - 1);
}

int lineX(int line)
{
    return pageMetrics.pageAcross - plainLayout.sideMarginPx - (line + 1) * pageMetrics.lineStep;
}

int rowStartY()
{
    return (isVerticalWriting() ? glyphWidthPx() : fontPixelSize()) - 1 + plainLayout.endMarginPx;
}

bool drawingLine(int line)
{
    return !plainLayout.measureOnly && line >= drawFirstLine && line <= drawLastLine;
}

class PlainPageFrame final : public PageFrameProvider {
public:
    int recomputePageFrame() override
    {
        computeMargins();
        return plainLayout.sideMarginPx;
    }
};

PlainPageFrame plainPageFrame;

// Redraws the exposed part of the page: the lines under the region, found from its edges across
// the lines in layout space.
void redrawExposedRegion(const QRect& region)
{
    if (!plainBookOpen || !theSettings || !lineTableArea)
        return;
    int x1 = region.left();
    int x2 = region.right();
    const int mode = theSettings->layoutMode;
    if (mode == 1) {
        x1 = viewWidth - 1 - region.right();
        x2 = viewWidth - 1 - region.left();
    } else if (mode == 2 || mode == 3) {
        x1 = viewHeight - 1 - region.bottom();
        x2 = viewHeight - 1 - region.top();
    }
    // The glyph cell offsets of the mappings make the edges inexact by up to a cell: take a
    // cell more on both sides, a line too many costs only its redraw.
    redrawRegion(x1 - glyphWidthPx(), x2 + glyphWidthPx());
}

// Ruby and emphasis records of the row just drawn, placed beside their base characters.
class AnnotationFont {
public:
    explicit AnnotationFont(int rubySize)
    {
        DrawContext& dc = theDrawContext;
        dc.fontInfo(&family_, nullptr, &size_, &bold_, &callerValue_);
        cellWidth_ = fontCellWidth;
        cellHeight_ = fontCellHeight;
        if (theSettings) {
            fontChoice_ = theSettings->fontChoice;
            fontOption_ = theSettings->fontOption;
            settingsFontSize_ = theSettings->fontSize;
            settingsBold_ = theSettings->bold;
            theSettings->fontChoice = 0;
            theSettings->fontOption = 0;
        }
        // Without the settings record the context changes its font only, with no relayout.
        ViewerSettings* settings = theSettings;
        theSettings = nullptr;
        dc.applyFont(kDefaultFontFamily, rubySize, rubySize < 12 ? 0 : bold_, callerValue_, false);
        theSettings = settings;
        fontCellWidth = fontCellHeight = rubySize;
    }
    ~AnnotationFont()
    {
        DrawContext& dc = theDrawContext;
        ViewerSettings* settings = theSettings;
        theSettings = nullptr;
        dc.applyFont(family_, size_, bold_, callerValue_, false);
        theSettings = settings;
        if (theSettings) {
            theSettings->fontChoice = fontChoice_;
            theSettings->fontOption = fontOption_;
            theSettings->fontSize = settingsFontSize_;
            theSettings->bold = settingsBold_;
        }
        // The registered font is chosen again by its size among the family's sizes.
        dc.selectFont();
        if (theSettings)
            theSettings->fontChoice = fontChoice_;
        fontCellWidth = cellWidth_;
        fontCellHeight = cellHeight_;
    }
    AnnotationFont(const AnnotationFont&) = delete;
    AnnotationFont& operator=(const AnnotationFont&) = delete;

private:
    QString family_;
    int size_ = 0;
    int bold_ = 0;
    int callerValue_ = 0;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
    int fontChoice_ = 0;
    int fontOption_ = 0;
    int settingsFontSize_ = 0;
    int settingsBold_ = 0;
};

void drawAnnotations(const CellRow& row, int line, int advance)
{
    PlainLayoutState& st = plainLayout;
    if (st.annotationFill <= 0)
        return;
    const int s = fontPixelSize();
    const int g = glyphWidthPx();
    const int rs = rubySizePx();
    const int a = advance;
    const int lp = pageMetrics.lineStep;
    const int h = pageMetrics.pageAlong;
    const int cpl = charsPerLine();
    const int reserve = st.lineEndReservePx;
    const int m = a > 0 ? (h - st.endMarginPx - 1) / a : cpl;
    const int mode = theSettings ? theSettings->layoutMode : 0;
    const bool vertical = isVerticalWriting();
    (void)g;
    // A reading never reaches past the ends of the line's text: its first glyph no earlier than
    // the first cell's, its last no later than the last cell's.
    const int firstReadingY = rowStartY() - s - 1 + rs;
    const int lastReadingY = rowStartY() + pageMetrics.charStep * (cpl - 1) - 1;

    // Where the last reading drawn beside this row and beside the row before ends.
    int lastEndThisRow = INT_MIN;
    int lastEndPreviousRow = INT_MIN;

    AnnotationFont rubyFont(rs);
    int offset = 0;
    while (offset < st.annotationFill) {
        AnnotationRecord record;
        if (!readAnnotation(st.annotations.data() + offset, st.annotationFill - offset, &record))
            break;
        offset += record.length;
        const int n = record.textChars;
        int b = record.baseLength;
        const int recordLine = record.line;
        const int c = record.column;
        const bool onThisRow = recordLine == line;
        if (!onThisRow && recordLine != line - 1)
            continue;
        const std::int16_t* table = onThisRow ? st.columns.data() : st.previousColumns.data();
        const int tableCount = onThisRow ? st.columnCount : st.previousColumnCount;
        if (tableCount <= 0 || c < 1)
            continue;
        // A column beyond the row (the row was cut shorter after the record was made) takes the
        // row's last position.
        const int u = table[std::min(c, tableCount) - 1];

        int x = pageMetrics.pageAcross - st.sideMarginPx - (recordLine + 1) * lp + s;
        if (mode == 2)
            x += 1;
        if (rs + 1 < lp - s)
            x += 1;
        if (rs + 2 < lp - s)
            x += 1;
        // The base's extent along the line, from the top of its first cell to the end of its last
        // glyph: full-width cells one advance each and the last its glyph, half-width characters
        // their own advance. A base with half-width characters is always centred on.
        int extent = a * (b - 1) + s;
        bool fullWidthBase = true;
        const int lastIndex = std::min({ c - 1 + b - 1, row.cellCount - 1, tableCount - 1 });
        if (onThisRow && b >= 1 && c - 1 <= lastIndex) {
            const std::uint8_t* lastCell = row.cell(lastIndex);
            for (int i = c - 1; i <= lastIndex; ++i) {
                const std::uint8_t kind = row.cell(i)[0];
                fullWidthBase
                    = fullWidthBase && (kind == kCellFullWidth || (vertical && kind != kCellHalfWidth));
            }
            int lastInk = s;
            if (lastCell[0] == kCellHalfWidth)
                lastInk = halfWidthAdvance(lastCell[1]);
            else if (lastCell[0] == kCellHalfPair && !vertical)
                lastInk = halfWidthAdvance(lastCell[1]) + halfWidthAdvance(lastCell[2]);
            extent = table[lastIndex] - u + lastInk;
        }
        int y = 0;
        int pitch = rs;
        bool centred = false;
        if (b >= 1) {
            if (fullWidthBase && (n == b || (n >= 2 && n <= 2 * b - 2))) {
                y = u - (s - rs) / 2;
                if (y < st.endMarginPx) {
                    if (st.previousColumnCount <= 0) {
                        y += m * s + (s - rs) / 2;
                    } else {
                        int k = st.previousColumnCount + c - b + 1;
                        if (k < 0) {
                            b = std::max(b + k, 1);
                            k = 0;
                        }
                        k = std::min(k, st.previousColumnCount - 1);
                        y = st.previousColumns[k] - s + rs;
                    }
                    x += lp;
                }
                if (n == b) {
                    pitch = a;
                } else {
                    const int q = (b * a - (a - s) - (s - rs)) / n;
                    pitch = q + (q - rs) / (n - 1);
                }
            } else {
                centred = true;
                y = u - s - 1 + rs + (extent - rs * n) / 2;
                if (y + rs * (n - 1) > lastReadingY)
                    y = lastReadingY - rs * (n - 1);
                if (y < firstReadingY)
                    y = firstReadingY;
            }
        } else {
            const int uc
                = st.columns[static_cast<std::size_t>(std::clamp(c, 1, std::max(st.columnCount, 1)) - 1)];
            y = n == 1 ? uc - (s - rs) / 2 : uc - (n - 1) * rs;
            if (y < rs + st.endMarginPx / 2 - 1) {
                x += lp;
                const bool lineKnown
                    = lineTableArea && line > 0 && line < lineTableCapacity && lineTableArea[line];
                const bool afterBreak = lineKnown && lineTableArea[line] > plainTextBlock()
                    && plainTextBlock() && (lineTableArea[line][-1] == kCr || lineTableArea[line][-1] == kLf);
                if (line == 0 || !lineKnown || afterBreak)
                    y += cpl * a;
                else
                    y += st.previousColumnCount > 0
                        ? st.previousColumns[st.previousColumnCount - 1] - st.endMarginPx
                        : cpl * a;
            }
        }
        // Readings beside one line do not run into each other: a centred one that would begin
        // before the last one ends begins right after it.
        int& lastEnd = onThisRow ? lastEndThisRow : lastEndPreviousRow;
        if (centred && y - rs < lastEnd)
            y = lastEnd + rs;
        lastEnd = y + pitch * (n - 1);
        if (y > h - reserve + 1) {
            y = st.endMarginPx + pitch;
            x -= lp;
        }
        for (int i = 0; i < n; ++i) {
            drawSjisChar(x, y, record.text + 2 * i);
            y += pitch;
            if (y >= h - reserve) {
                y = st.endMarginPx + rs + (b == n ? (s - rs) / 2 : 0);
                x -= lp;
            }
        }
    }
}

bool isDash(const std::uint8_t* cell)
{
    if (cell[0] != kCellFullWidth)
        return false;
    const std::uint8_t text[3] = { cell[1], cell[2], 0 };
    return sjisListOffset(text, layoutTables().dashes) >= 0;
}

// Draws the cells of a row from y with the full-width advance `a`.
void drawCells(const CellRow& row, int line, int a)
{
    PlainLayoutState& st = plainLayout;
    st.columns.swap(st.previousColumns);
    st.previousColumnCount = st.columnCount;
    st.columnCount = 0;
    const bool vertical = isVerticalWriting();
    const int x = lineX(line);
    int y = rowStartY();
    for (int i = 0; i < row.cellCount; ++i) {
        const std::uint8_t* cell = row.cell(i);
        if (st.columnCount < static_cast<int>(st.columns.size()))
            st.columns[static_cast<std::size_t>(st.columnCount++)]
                = static_cast<std::int16_t>(std::clamp(y, -32768, 32767));
        switch (cell[0]) {
        case kCellFullWidth:
            drawSjisChar(x, y, cell + 1);
            if (i + 1 < row.cellCount && isDash(cell) && row.cell(i + 1)[1] == cell[1]
                && row.cell(i + 1)[2] == cell[2])
                drawSjisChar(x, y + a / 2, cell + 1);
            y += a;
            break;
        case kCellHalfPair:
        case kCellUprightPair:
            if (vertical) {
                plainLayout.centring = 1;
                drawByteRun(x, y, cell + 1, 2);
                plainLayout.centring = 0;
                y += a;
            } else {
                drawCharAt(x, y, cell[1]);
                y += halfWidthAdvance(cell[1]);
                drawCharAt(x, y, cell[2]);
                y += halfWidthAdvance(cell[2]);
            }
            break;
        case kCellHalfWidth:
            drawCharAt(x, y, cell[1]);
            y += halfWidthAdvance(cell[1]);
            break;
        case kCellHyphen:
            drawCharAt(x, y, '-');
            break;
        default:
            break;
        }
    }
}

// Where the next row begins after a row whose next position is `next`: a CR right after a full
// row (not after another line end) is the row's own line end.
const std::uint8_t* skipLineEndAfterRow(const std::uint8_t* next)
{
    const std::uint8_t* block = plainTextBlock();
    if (*next == kCr && !(block && next <= block) && next[-1] != kCr && next[-1] != kLf) {
        ++next;
        if (*next == kLf)
            ++next;
    }
    return next;
}

// True when the row ends between two letters of a Latin word, which then takes a hyphen: the run
// of printable ASCII around the break, less quotes and brackets before it and punctuation after
// it, holds letters only (an apostrophe or hyphen between two of them aside) and not capitals
// only. A web or mail address, a file name, a token with digits or an acronym breaks without a
// hyphen.
bool endsInsideWord(const CellRow& row, const std::uint8_t* next)
{
    if (row.cellCount == 0)
        return false;
    const std::uint8_t* last = row.cell(row.cellCount - 1);
    if (last[0] != kCellHalfWidth || !isLetter(last[1]) || !isLetter(next[0]))
        return false;
    // The last cell's character lies right before the break: no markup or line end between.
    const PlainLayoutState& st = plainLayout;
    if (st.charRing[(st.ringIndex + kCharRingSize - 1) % kCharRingSize] != next - 1)
        return false;
    auto printable = [](int c) { return c >= 33 && c <= 126; };
    std::string token;
    for (int i = row.cellCount - 1; i >= 0 && row.cell(i)[0] == kCellHalfWidth && printable(row.cell(i)[1]);
         --i)
        token.insert(token.begin(), static_cast<char>(row.cell(i)[1]));
    std::size_t breakAt = token.size();
    for (const std::uint8_t* q = next; printable(*q); ++q)
        token.push_back(static_cast<char>(*q));
    std::size_t from = token.find_first_not_of("\"'([{<");
    std::size_t to = token.find_last_not_of("\"')]}>.,;:!?");
    if (from == std::string::npos || to == std::string::npos || from >= breakAt || to < breakAt)
        return false;
    bool lowerCase = false;
    for (std::size_t i = from; i <= to; ++i) {
        const char c = token[i];
        if (isLetter(static_cast<unsigned char>(c))) {
            lowerCase = lowerCase || (c >= 'a' && c <= 'z');
            continue;
        }
        const bool joiner = (c == '-' || c == '\'') && i > from && i < to
            && isLetter(static_cast<unsigned char>(token[i - 1]))
            && isLetter(static_cast<unsigned char>(token[i + 1]));
        if (!joiner)
            return false;
    }
    return lowerCase;
}

const std::uint8_t* layJapaneseRow(CellRow& row, const std::uint8_t* next, int line)
{
    const KinsokuResult k = applyKinsoku(row, next);
    next = k.next;
    int a = pageMetrics.charStep - (k.squeezed ? 1 : 0);
    const int cpl = charsPerLine();
    // Characters handed on whole (a ruby base, a number) count as the full-width cells their
    // advance fills, so that the shortened row is spread over the line as after kinsoku.
    const int moved = k.movedCells + (plainLayout.heldBackPx + a / 2) / std::max(a, 1);
    if (moved > 0 && cpl >= moved + 2)
        a = a * (cpl - 1) / (cpl - 1 - moved);
    if (endsInsideWord(row, next))
        row.append(kCellHyphen, '-', 0);
    notifyRowObserver(row);
    if (plainLayout.collectingTrace) {
        collectCells(row, line, a);
    } else if (drawingLine(line)) {
        drawCells(row, line, a);
        drawAnnotations(row, line, a);
    }
    plainLayout.previousRowCells = row.cellCount;
    return skipLineEndAfterRow(next);
}

const std::uint8_t* layHalfWidthRow(CellRow& row, const std::uint8_t* next, int line)
{
    const std::uint8_t* block = plainTextBlock();
    if (plainLayout.counters.halfWidthSpaces > 0 && row.cellCount > 0 && isVisibleAscii(next[0])
        && row.cell(row.cellCount - 1)[0] == kCellHalfWidth
        && isVisibleAscii(row.cell(row.cellCount - 1)[1])) {
        // Find the nearest space within the row's last characters, in the source.
        for (int back = kMinWordCut - 1; back <= kMaxWordCut && back < row.cellCount; ++back) {
            const std::uint8_t* cell = row.cell(row.cellCount - 1 - back);
            if (cell[0] != kCellHalfWidth)
                break;
            if (cell[1] == ' ') {
                const std::uint8_t* cut = next - back;
                if (block && cut < block)
                    break;
                bool clean = true;
                for (const std::uint8_t* p = cut; p < next; ++p)
                    clean = clean && isVisibleAscii(*p);
                if (!clean || cut[-1] != ' ')
                    break;
                for (int i = 0; i < back; ++i)
                    row.removeLast();
                next = cut;
                break;
            }
        }
    }
    notifyRowObserver(row);
    if (plainLayout.collectingTrace) {
        collectCells(row, line, pageMetrics.charStep);
    } else if (drawingLine(line)) {
        drawCells(row, line, pageMetrics.charStep);
        drawAnnotations(row, line, pageMetrics.charStep);
    }
    plainLayout.previousRowCells = row.cellCount;
    return skipLineEndAfterRow(next);
}

bool atEndOfText(const std::uint8_t* p)
{
    return p[0] == 0 || (isSjisLeadByte(p[0]) && p[1] == 0);
}

const std::uint8_t* layOutLine(const std::uint8_t* position, int line, int* endOfText)
{
    if (!plainLayout.measureOnly && lineTableArea && line < lineTableCapacity)
        lineTableArea[line] = position;
    int cells = 0;
    const std::uint8_t* next = composeLine(composedRow, position, line, &cells, endOfText);
    observedRowStart = position;
    observedLine = line;
    const LineCounters& counters = plainLayout.counters;
    if (counters.fullWidthCells > 0 || counters.halfWidthLetters == 0)
        next = layJapaneseRow(composedRow, next, line);
    else
        next = layHalfWidthRow(composedRow, next, line);
    if (plainBookOpen && theSettings && theSettings->lineFeedMode)
        next = skipRuleRemainder(next);
    return next;
}

// The page loop shared by drawing, measuring and region redraws: lines first..last from
// `position`.
const std::uint8_t* layOutLines(const std::uint8_t* position, int first, int last, int* endOfText)
{
    int ended = 0;
    for (int line = first; line <= last; ++line) {
        if (atEndOfText(position)) {
            ended = 1;
            break;
        }
        position = layOutLine(position, line, &ended);
        if (ended)
            break;
    }
    if (!ended && atEndOfText(position))
        ended = 1;
    if (endOfText)
        *endOfText = ended;
    lastPassCut = reachesBlockEnd(position);
    return position;
}

struct BoldOffForSmallFonts {
    BoldOffForSmallFonts()
    {
        saved = theDrawContext.glyphState().bold;
        if (fontPixelSize() <= 11)
            theDrawContext.setFontFlag(0);
    }
    ~BoldOffForSmallFonts() { theDrawContext.setFontFlag(saved); }
    int saved = 0;
};

} // namespace

int plainPageReady = 1;

void setPlainTextBlockLimit(const std::uint8_t* block, const std::uint8_t* end, bool endsText)
{
    blockLimit.block = block;
    blockLimit.end = end;
    blockLimit.endsText = endsText || !block;
}

bool layoutReachedBlockEnd()
{
    return lastPassCut;
}

void reservePageLayout(int rowCells, int columns)
{
    composedRow.reserveCells(rowCells);
    PlainLayoutState& st = plainLayout;
    const std::size_t entries = static_cast<std::size_t>(std::max(rowCells, kColumnTableSize));
    if (entries > st.columns.size()) {
        st.columns.assign(entries, 0);
        st.previousColumns.assign(entries, 0);
        st.columnCount = 0;
        st.previousColumnCount = 0;
    }
    reserveAnnotationArea(columns);
}

void installPlainTextLayout()
{
    initCharClassTables();
    initKanaTables();
    setPageFrameProvider(&plainPageFrame);
    setPageRedrawHook(redrawExposedRegion);
}

void computeSideMargin()
{
    if (!theSettings)
        return;
    const ViewerSettings& s = *theSettings;
    const int b = s.scrollBarShown && (plainBookOpen || structuredBookOpen) ? 2 : 0;
    const int w = pageMetrics.pageAcross;
    const int lp = pageMetrics.lineStep;
    int margin = 0;
    if (isVerticalWriting()) {
        margin = 16 * b;
        if (!s.scrollBarShown && s.fontSize == 24 && s.lineSpacing == 2)
            margin = 4;
    }
    margin += std::max(0, (w - 16 * b - lp * pageMetrics.linesPerPage + (fontPixelSize() - lp)) / 2);
    if (lp + 2 * margin >= w)
        margin = 4;
    plainLayout.sideMarginPx = margin;
}

void computeMargins()
{
    const int h = pageMetrics.pageAlong;
    const int a = pageMetrics.charStep;
    const int cpl = pageMetrics.charsPerLine;
    plainLayout.endMarginPx = std::max(0, (h - (glyphWidthPx() + (cpl - 1) * a)) / 2);
    computeSideMargin();
    plainLayout.lineEndReservePx
        = std::clamp(h - plainLayout.endMarginPx - a * cpl - 4, 0, kMaxLineEndReservePx);
}

const std::uint8_t* drawPage(const std::uint8_t* position, int drawFlag, int* endOfText)
{
    if (!position) {
        if (endOfText)
            *endOfText = 1;
        return position;
    }
    const bool drawing = !plainLayout.measureOnly;
    if (drawing)
        theDrawContext.begin();
    const std::uint8_t* next = nullptr;
    {
        BoldOffForSmallFonts boldGuard;
        if (drawing && lineTableArea)
            std::fill(lineTableArea, lineTableArea + lineTableCapacity, nullptr);
        resetCharRing();
        plainLayout.previousRowCells = 0;
        plainLayout.columnCount = 0;
        plainLayout.previousColumnCount = 0;
        next = layOutLines(position, 0, linesOnPage() - 1, endOfText);
    }
    if (drawing)
        plainPageReady = lastPassCut ? 0 : 1;
    if (drawing) {
        theDrawContext.end(true);
        if (drawFlag)
            frontEnd().refreshScrollBar();
    }
    return next;
}

const std::uint8_t* measurePage(const std::uint8_t* position, int* endOfText)
{
    const int saved = plainLayout.measureOnly;
    plainLayout.measureOnly = 1;
    const std::uint8_t* next = drawPage(position, 0, endOfText);
    plainLayout.measureOnly = saved;
    return next;
}

const std::uint8_t* drawOneLine(const std::uint8_t* position, int lineIndex)
{
    if (!position || lineIndex < 0 || lineIndex >= linesOnPage() || atEndOfText(position))
        return position;
    theDrawContext.begin();
    const std::uint8_t* next = nullptr;
    {
        BoldOffForSmallFonts boldGuard;
        int ended = 0;
        next = layOutLine(position, lineIndex, &ended);
    }
    lastPassCut = reachesBlockEnd(next);
    theDrawContext.end(true);
    return next;
}

bool redrawRegion(int x1, int x2)
{
    if (!lineTableArea || pageMetrics.lineStep <= 0)
        return false;
    const int base = pageMetrics.pageAcross - plainLayout.sideMarginPx;
    // Edges in the margins give lines outside the page: keep them to the lines that exist.
    const int last = linesOnPage() - 1;
    int first = std::clamp((base - std::max(x1, x2)) / pageMetrics.lineStep, 0, last);
    int final = std::clamp((base - std::min(x1, x2)) / pageMetrics.lineStep, 0, last);
    if (!lineTableArea[first])
        return false;
    const int savedFirst = drawFirstLine;
    const int savedLast = drawLastLine;
    drawFirstLine = first;
    drawLastLine = final;
    theDrawContext.begin();
    {
        BoldOffForSmallFonts boldGuard;
        resetCharRing();
        int ended = 0;
        const std::uint8_t* position = lineTableArea[first];
        for (int line = first; line <= final && position && !atEndOfText(position); ++line) {
            position = layOutLine(position, line, &ended);
            if (ended)
                break;
        }
    }
    theDrawContext.end(true);
    drawFirstLine = savedFirst;
    drawLastLine = savedLast;
    return true;
}

const std::uint8_t* skipRuleRemainder(const std::uint8_t* position)
{
    const std::uint8_t* block = plainTextBlock();
    if (!position || !block || position <= block || position[-1] == kLf || atEndOfText(position))
        return position;
    const bool twoByte = isSjisLeadByte(position[0]);
    const std::uint8_t* p = position;
    int run = 0;
    if (twoByte) {
        if (!prevCharIsDoubleByte(position) || position[-2] != position[0] || position[-1] != position[1])
            return position;
        while (p[0] == position[0] && p[0] != 0 && p[1] == position[1] && run <= kMaxFullRule) {
            p += 2;
            ++run;
        }
        if (run < kMinFullRule || run > kMaxFullRule)
            return position;
    } else {
        if (position[0] == kCr || position[0] == kLf || position[-1] != position[0]
            || prevCharIsDoubleByte(position))
            return position;
        while (*p == position[0] && run <= kMaxHalfRule) {
            ++p;
            ++run;
        }
        if (run < kMinHalfRule || run > kMaxHalfRule)
            return position;
    }
    if (*p != kCr && *p != kLf)
        return position;
    if (*p == kCr)
        ++p;
    if (*p == kLf)
        ++p;
    return p;
}

namespace {

// Lays out lines first..last of the page shown again from the line table, measuring only, with
// the trace state set up by the caller; then restores the page state. False when the line table
// has no start for the first line.
bool layOutTracedLines(int first, int last)
{
    if (!lineTableArea || first < 0 || first > last || last >= linesOnPage() || !lineTableArea[first])
        return false;
    const std::int16_t savedLines = pageMetrics.linesPerPage;
    const int savedMeasure = plainLayout.measureOnly;
    pageMetrics.linesPerPage = static_cast<std::int16_t>(last + 1);
    plainLayout.measureOnly = 1;
    plainLayout.collectingTrace = 1;
    resetCharRing();
    int ended = 0;
    const std::uint8_t* position = lineTableArea[first];
    for (int line = first; line <= last && !atEndOfText(position); ++line) {
        position = layOutLine(position, line, &ended);
        if (ended)
            break;
    }
    plainLayout.collectingTrace = 0;
    plainLayout.measureOnly = savedMeasure;
    pageMetrics.linesPerPage = savedLines;
    return true;
}

} // namespace

int collectTracedText(int ax, int ay, int bx, int by, char* buffer, int capacity)
{
    if (buffer && capacity > 0)
        buffer[0] = 0;
    if (!buffer || capacity <= 0 || !lineTableArea || pageMetrics.lineStep <= 0)
        return 0;
    const int base = pageMetrics.pageAcross - plainLayout.sideMarginPx;
    const int last = linesOnPage() - 1;
    const int lineA = std::clamp((base - ax) / pageMetrics.lineStep, 0, last);
    const int lineB = std::clamp((base - bx) / pageMetrics.lineStep, 0, last);
    trace = TraceCollection {};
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
    const bool laidOut = layOutTracedLines(trace.firstLine, trace.lastLine);
    if (laidOut)
        tidyAsciiTrace();
    trace = TraceCollection {};
    return laidOut ? 1 : 0;
}

bool locateTracedCell(int line, int along, bool atOrAfter, TracedCell* cell)
{
    if (!cell)
        return false;
    *cell = TracedCell {};
    if (line < 0 || line >= lineTableCount())
        return false;
    trace = TraceCollection {};
    trace.locating = true;
    trace.firstLine = trace.lastLine = trace.locateLine = line;
    trace.locateAlong = along;
    trace.locateAtOrAfter = atOrAfter;
    const bool laidOut = layOutTracedLines(line, line);
    *cell = trace.located;
    trace = TraceCollection {};
    return laidOut && cell->line == line;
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
    trace = TraceCollection {};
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
    const bool laidOut = layOutTracedLines(first.line, last.line);
    trace = TraceCollection {};
    return laidOut ? 1 : 0;
}

void setRowObserver(RowObserver observer)
{
    rowObserver = observer;
}

int lineTableCount()
{
    if (!lineTableArea)
        return 0;
    int count = 0;
    while (count < lineTableCapacity && lineTableArea[count])
        ++count;
    return count;
}
