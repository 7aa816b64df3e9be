// Plain-text page layout and drawing: margins, the page loop, Japanese and half-width rows, the
// region redraw and ruled lines. The traced-text collection (PlainPageTrace.cpp) and the ruby and
// emphasis drawing (PlainPageAnnotations.cpp) are the loop's other two files.
#include "reader/engine/layout/PlainPage.h"

#include "reader/engine/book/OpenBook.h"
#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/draw/PortLayer.h"
#include "reader/engine/layout/CharClasses.h"
#include "reader/engine/layout/Kinsoku.h"
#include "reader/engine/layout/LineCompose.h"
#include "reader/engine/layout/PlainGlyphs.h"
#include "reader/engine/layout/PlainPageLoop.h"
#include "reader/engine/state/EngineState.h"

#include <QRect>

#include <algorithm>
#include <limits>
#include <string>

using plain_page::atEndOfText;
using plain_page::charsPerLine;
using plain_page::collectCells;
using plain_page::drawAnnotations;
using plain_page::isLetter;
using plain_page::kCr;
using plain_page::kLf;
using plain_page::layOutLine;
using plain_page::linesOnPage;
using plain_page::rowStartY;

namespace {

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

CellRow composedRow;
RowObserver rowObserver = nullptr;
const std::uint8_t* observedRowStart = nullptr;
int observedLine = 0;

void notifyRowObserver(const CellRow& row)
{
    if (rowObserver)
        rowObserver(observedLine, observedRowStart, row);
}

bool isVisibleAscii(int c)
{
    return c >= 33 && c <= 127;
}

int lineX(int line)
{
    return pageMetrics.pageAcross - plainLayout.sideMarginPx - (line + 1) * pageMetrics.lineStep;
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
    if (lastCharStart() != next - 1)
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
    if (k.pressedCells > 0) {
        // Marks pressed in from the next line: the row's cells share the line's columns.
        if (row.cellCount > cpl)
            a = a * (cpl - 1) / (row.cellCount - 1);
    } else if (moved > 0 && cpl >= moved + 2) {
        a = a * (cpl - 1) / (cpl - 1 - moved);
    }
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

namespace plain_page {

int linesOnPage()
{
    return std::clamp<int>(pageMetrics.linesPerPage, 1, std::max(lineTableCapacity, 1));
}

int charsPerLine()
{
    return std::clamp<int>(pageMetrics.charsPerLine, 1, static_cast<int>(plainLayout.columns.size()) - 1);
}

int rowStartY()
{
    return (isVerticalWriting() ? glyphWidthPx() : fontPixelSize()) - 1 + plainLayout.endMarginPx;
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

} // namespace plain_page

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
    if (static_cast<std::size_t>(std::max(rowCells, 0)) > st.charStarts.size())
        st.charStarts.resize(static_cast<std::size_t>(rowCells), nullptr);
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
    const int b = s.scrollBarShown && openBook().showsBook() ? 2 : 0;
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
