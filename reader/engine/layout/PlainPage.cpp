// Plain-text page layout: margins, the page loop that lays rows out into the page shown (or only
// measures them), Japanese and half-width rows, and ruled lines. The places of ruby and emphasis
// characters (PlainPageAnnotations.cpp), the drawing of a laid-out page (PlainPageDrawing.cpp) and
// the traced text read from it (PlainPageTrace.cpp) are the other files of the page.
#include "reader/engine/layout/PlainPage.h"

#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/draw/PortLayer.h"
#include "reader/engine/layout/CharClasses.h"
#include "reader/engine/layout/Kinsoku.h"
#include "reader/engine/layout/LineCompose.h"
#include "reader/engine/layout/PlainPageLoop.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"

#include <QRect>

#include <algorithm>
#include <string>

using plain_page::atEndOfText;
using plain_page::charsPerLine;
using plain_page::isLetter;
using plain_page::kCr;
using plain_page::kLf;
using plain_page::linesOnPage;
using plain_page::placeReadings;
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

CellRow composedRow;
// The page shown: what the last drawing pass laid out (a line drawn alone replaces its line).
plain::PageLayout shownPage;

bool isVisibleAscii(int c)
{
    return c >= 33 && c <= 127;
}

int lineX(int line)
{
    return engine().pageMetrics.pageAcross - engine().plainLayout.sideMarginPx
        - (line + 1) * engine().pageMetrics.lineStep;
}

class PlainPageFrame final : public PageFrameProvider {
public:
    int recomputePageFrame() override
    {
        computeMargins();
        return engine().plainLayout.sideMarginPx;
    }
};

PlainPageFrame plainPageFrame;

// Redraws the exposed part of the page: the lines under the region, found from its edges across
// the lines in layout space.
void redrawExposedRegion(const QRect& region)
{
    if (!engine().plainBookOpen || !engine().theSettings || !engine().lineTableArea)
        return;
    int x1 = region.left();
    int x2 = region.right();
    const int mode = engine().theSettings->layoutMode;
    if (mode == 1) {
        x1 = engine().viewWidth - 1 - region.right();
        x2 = engine().viewWidth - 1 - region.left();
    } else if (mode == 2 || mode == 3) {
        x1 = engine().viewHeight - 1 - region.bottom();
        x2 = engine().viewHeight - 1 - region.top();
    }
    // The glyph cell offsets of the mappings make the edges inexact by up to a cell: take a
    // cell more on both sides, a line too many costs only its redraw.
    redrawRegion(x1 - glyphWidthPx(), x2 + glyphWidthPx());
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

// Settles where a row with full-width cells ends (kinsoku, a hyphen inside a Latin word); the
// full-width advance it is spread with goes to `advance`.
const std::uint8_t* layJapaneseRow(CellRow& row, const std::uint8_t* next, int* advance)
{
    const KinsokuResult k = applyKinsoku(row, next);
    next = k.next;
    int a = engine().pageMetrics.charStep - (k.squeezed ? 1 : 0);
    const int cpl = charsPerLine();
    // Characters handed on whole (a ruby base, a number) count as the full-width cells their
    // advance fills, so that the shortened row is spread over the line as after kinsoku.
    const int moved = k.movedCells + (engine().plainLayout.heldBackPx + a / 2) / std::max(a, 1);
    if (k.pressedCells > 0) {
        // Marks pressed in from the next line: the row's cells share the line's columns.
        if (row.cellCount > cpl)
            a = a * (cpl - 1) / (row.cellCount - 1);
    } else if (moved > 0 && cpl >= moved + 2) {
        a = a * (cpl - 1) / (cpl - 1 - moved);
    }
    if (endsInsideWord(row, next))
        row.append(kCellHyphen, '-', 0);
    *advance = a;
    return skipLineEndAfterRow(next);
}

// Settles where a row of Latin text ends: at a space among its last characters when it would end
// inside a word.
const std::uint8_t* layHalfWidthRow(CellRow& row, const std::uint8_t* next)
{
    const std::uint8_t* block = plainTextBlock();
    if (engine().plainLayout.counters.halfWidthSpaces > 0 && row.cellCount > 0 && isVisibleAscii(next[0])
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
    return skipLineEndAfterRow(next);
}

// Where the row's cells stand along the line, spread with the full-width advance `a`: a cell
// begins where the one before it ends, and a hyphen past the line end takes no room.
void placeCells(const CellRow& row, int a, plain::LaidOutLine& out)
{
    const bool vertical = isVerticalWriting();
    out.cells.resize(static_cast<std::size_t>(row.cellCount));
    int y = rowStartY();
    for (int i = 0; i < row.cellCount; ++i) {
        const std::uint8_t* cell = row.cell(i);
        int width = 0;
        switch (cell[0]) {
        case kCellFullWidth:
            width = a;
            break;
        case kCellHalfPair:
        case kCellUprightPair:
            width = vertical ? a : halfWidthAdvance(cell[1]) + halfWidthAdvance(cell[2]);
            break;
        case kCellHalfWidth:
            width = halfWidthAdvance(cell[1]);
            break;
        default:
            break;
        }
        plain::LaidOutCell& laid = out.cells[static_cast<std::size_t>(i)];
        laid.kind = cell[0];
        laid.bytes[0] = cell[1];
        laid.bytes[1] = cell[2];
        laid.along = y;
        laid.advancePx = width;
        y += width;
    }
    out.endAlong = y;
}

// The composition's records of the row, in the order they were made.
void copyAnnotations(plain::LaidOutLine& out)
{
    const PlainLayoutState& st = engine().plainLayout;
    out.annotations.clear();
    int offset = 0;
    for (int index = 0; offset < st.annotationFill; ++index) {
        AnnotationRecord record;
        if (!readAnnotation(st.annotations.data() + offset, st.annotationFill - offset, &record))
            break;
        offset += record.length;
        plain::LaidOutAnnotation annotation;
        annotation.kind = st.annotationKinds[static_cast<std::size_t>(index)];
        annotation.line = record.line;
        annotation.column = record.column;
        annotation.baseLength = record.baseLength;
        annotation.text.assign(
            reinterpret_cast<const char*>(record.text), static_cast<std::size_t>(2 * record.textChars));
        out.annotations.push_back(std::move(annotation));
    }
}

// Whether a line that begins at `position` follows a line end of the source.
bool followsLineEnd(const std::uint8_t* position)
{
    const std::uint8_t* block = plainTextBlock();
    return block && position > block && (position[-1] == kCr || position[-1] == kLf);
}

// Where the offsets of a page laid out from `position` count from: the text block, or the page's
// start when the layout runs over no block.
const std::uint8_t* offsetOrigin(const std::uint8_t* position)
{
    const std::uint8_t* block = plainTextBlock();
    return block && block <= position ? block : position;
}

// Composes and settles line `line` from `position`; the position of the next line. With `out`
// the line is laid out into it (cells, records and the places of their readings, beside
// `before`, the line laid out before it) and its start goes into the line table.
const std::uint8_t* layOutLine(const std::uint8_t* position, int line, int* endOfText,
    plain::LaidOutLine* out, const plain::LaidOutLine* before, const std::uint8_t* origin)
{
    if (out && engine().lineTableArea && line < engine().lineTableCapacity)
        engine().lineTableArea[line] = position;
    int cells = 0;
    const std::uint8_t* next = composeLine(composedRow, position, line, &cells, endOfText);
    const LineCounters& counters = engine().plainLayout.counters;
    const bool japanese = counters.fullWidthCells > 0 || counters.halfWidthLetters == 0;
    int advance = engine().pageMetrics.charStep;
    next = japanese ? layJapaneseRow(composedRow, next, &advance) : layHalfWidthRow(composedRow, next);
    engine().plainLayout.previousRowCells = composedRow.cellCount;
    if (engine().plainBookOpen && engine().theSettings && engine().theSettings->lineFeedMode)
        next = skipRuleRemainder(next);
    if (out) {
        out->line = line;
        out->startOffset = position - origin;
        out->nextOffset = next - origin;
        out->x = lineX(line);
        out->advancePx = advance;
        out->halfWidthRow = !japanese;
        out->paragraphAt = engine().plainLayout.paragraphAt;
        placeCells(composedRow, advance, *out);
        copyAnnotations(*out);
        placeReadings(*out, before, followsLineEnd(position));
    }
    return next;
}

// The page loop shared by drawing and measuring: lines 0..last from `position`, laid out into
// `page` when given (its lines replaced), else measured only.
const std::uint8_t* layOutLines(
    const std::uint8_t* position, int last, int* endOfText, plain::PageLayout* page)
{
    const std::uint8_t* origin = offsetOrigin(position);
    if (page)
        page->startOffset = position - origin;
    // The lines of the page before are laid out again in place, keeping their storage.
    std::size_t laidOut = 0;
    int ended = 0;
    for (int line = 0; line <= last; ++line) {
        if (atEndOfText(position)) {
            ended = 1;
            break;
        }
        plain::LaidOutLine* out = nullptr;
        const plain::LaidOutLine* before = nullptr;
        if (page) {
            if (laidOut == page->lines.size())
                page->lines.emplace_back();
            out = &page->lines[laidOut++];
            before = line > 0 ? &page->lines[laidOut - 2] : nullptr;
        }
        position = layOutLine(position, line, &ended, out, before, origin);
        if (ended)
            break;
    }
    if (page)
        page->lines.resize(laidOut);
    if (!ended && atEndOfText(position))
        ended = 1;
    if (endOfText)
        *endOfText = ended;
    if (page) {
        page->endOffset = position - origin;
        page->endOfText = ended != 0;
    }
    lastPassCut = reachesBlockEnd(position);
    return position;
}

struct BoldOffForSmallFonts {
    BoldOffForSmallFonts()
    {
        saved = currentDrawContext()->glyphState().bold;
        if (fontPixelSize() <= 11)
            currentDrawContext()->setFontFlag(0);
    }
    ~BoldOffForSmallFonts() { currentDrawContext()->setFontFlag(saved); }
    int saved = 0;
};

} // namespace

namespace plain_page {

int linesOnPage()
{
    return std::clamp<int>(engine().pageMetrics.linesPerPage, 1, std::max(engine().lineTableCapacity, 1));
}

int charsPerLine()
{
    return std::clamp<int>(engine().pageMetrics.charsPerLine, 1, engine().plainLayout.columnCapacity - 1);
}

int rowStartY()
{
    return (isVerticalWriting() ? glyphWidthPx() : fontPixelSize()) - 1 + engine().plainLayout.endMarginPx;
}

bool atEndOfText(const std::uint8_t* p)
{
    return p[0] == 0 || (isSjisLeadByte(p[0]) && p[1] == 0);
}

} // namespace plain_page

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
    PlainLayoutState& st = engine().plainLayout;
    st.columnCapacity = std::max({ st.columnCapacity, rowCells, kColumnTableSize });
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
    if (!engine().theSettings)
        return;
    const ViewerSettings& s = *engine().theSettings;
    const int b = s.scrollBarShown && openBook().showsBook() ? 2 : 0;
    const int w = engine().pageMetrics.pageAcross;
    const int lp = engine().pageMetrics.lineStep;
    int margin = 0;
    if (isVerticalWriting()) {
        margin = 16 * b;
        if (!s.scrollBarShown && s.fontSize == 24 && s.lineSpacing == 2)
            margin = 4;
    }
    margin += std::max(0, (w - 16 * b - lp * engine().pageMetrics.linesPerPage + (fontPixelSize() - lp)) / 2);
    if (lp + 2 * margin >= w)
        margin = 4;
    engine().plainLayout.sideMarginPx = margin;
}

void computeMargins()
{
    const int h = engine().pageMetrics.pageAlong;
    const int a = engine().pageMetrics.charStep;
    const int cpl = engine().pageMetrics.charsPerLine;
    engine().plainLayout.endMarginPx = std::max(0, (h - (glyphWidthPx() + (cpl - 1) * a)) / 2);
    computeSideMargin();
    engine().plainLayout.lineEndReservePx
        = std::clamp(h - engine().plainLayout.endMarginPx - a * cpl - 4, 0, kMaxLineEndReservePx);
}

const std::uint8_t* drawPage(const std::uint8_t* position, int drawFlag, int* endOfText)
{
    if (!position) {
        if (endOfText)
            *endOfText = 1;
        return position;
    }
    const bool drawing = !engine().plainLayout.measureOnly;
    if (drawing)
        currentDrawContext()->begin();
    const std::uint8_t* next = nullptr;
    {
        BoldOffForSmallFonts boldGuard;
        if (drawing && engine().lineTableArea)
            std::fill(engine().lineTableArea, engine().lineTableArea + engine().lineTableCapacity, nullptr);
        resetCharRing();
        engine().plainLayout.previousRowCells = 0;
        next = layOutLines(position, linesOnPage() - 1, endOfText, drawing ? &shownPage : nullptr);
        if (drawing)
            drawPageLayout(shownPage, *currentDrawContext());
    }
    if (drawing)
        engine().plainPageReady = lastPassCut ? 0 : 1;
    if (drawing) {
        currentDrawContext()->end(true);
        if (drawFlag)
            frontEnd().refreshScrollBar();
    }
    return next;
}

const std::uint8_t* measurePage(const std::uint8_t* position, int* endOfText)
{
    const int saved = engine().plainLayout.measureOnly;
    engine().plainLayout.measureOnly = 1;
    const std::uint8_t* next = drawPage(position, 0, endOfText);
    engine().plainLayout.measureOnly = saved;
    return next;
}

const std::uint8_t* drawOneLine(const std::uint8_t* position, int lineIndex)
{
    if (!position || lineIndex < 0 || lineIndex >= linesOnPage() || atEndOfText(position))
        return position;
    currentDrawContext()->begin();
    const std::uint8_t* next = nullptr;
    {
        BoldOffForSmallFonts boldGuard;
        // The line takes its place among the lines of the page shown; the line above it there is
        // the one its records may reach back to.
        std::vector<plain::LaidOutLine>& lines = shownPage.lines;
        const std::size_t index = static_cast<std::size_t>(lineIndex);
        if (lines.size() <= index)
            lines.resize(index + 1);
        for (std::size_t i = 0; i < lines.size(); ++i)
            lines[i].line = static_cast<int>(i);
        plain::LaidOutLine laidOut;
        const plain::LaidOutLine* before = lineIndex > 0 ? &lines[index - 1] : nullptr;
        engine().plainLayout.previousRowCells = before ? static_cast<int>(before->cells.size()) : 0;
        int ended = 0;
        next = layOutLine(position, lineIndex, &ended, &laidOut, before, offsetOrigin(position));
        lines[index] = std::move(laidOut);
        if (index + 1 == lines.size()) {
            shownPage.endOffset = lines[index].nextOffset;
            shownPage.endOfText = ended != 0 || atEndOfText(next);
        }
        drawPageLayout(shownPage, *currentDrawContext(), lineIndex, lineIndex);
    }
    lastPassCut = reachesBlockEnd(next);
    currentDrawContext()->end(true);
    return next;
}

bool redrawRegion(int x1, int x2)
{
    if (!engine().lineTableArea || engine().pageMetrics.lineStep <= 0)
        return false;
    const int base = engine().pageMetrics.pageAcross - engine().plainLayout.sideMarginPx;
    // Edges in the margins give lines outside the page: keep them to the lines that exist.
    const int last = linesOnPage() - 1;
    int first = std::clamp((base - std::max(x1, x2)) / engine().pageMetrics.lineStep, 0, last);
    int final = std::clamp((base - std::min(x1, x2)) / engine().pageMetrics.lineStep, 0, last);
    if (!engine().lineTableArea[first])
        return false;
    currentDrawContext()->begin();
    {
        BoldOffForSmallFonts boldGuard;
        drawPageLayout(shownPage, *currentDrawContext(), first, final);
    }
    currentDrawContext()->end(true);
    return true;
}

const plain::PageLayout& shownPageLayout()
{
    return shownPage;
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

int lineTableCount()
{
    if (!engine().lineTableArea)
        return 0;
    int count = 0;
    while (count < engine().lineTableCapacity && engine().lineTableArea[count])
        ++count;
    return count;
}
