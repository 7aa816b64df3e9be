// Page navigation of the open book: steps, jumps, the position history and bookmarks, the page
// redraw and the page-position indicator.
#include "reader/engine/navigation/Navigation.h"

#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/draw/PortLayer.h"
#include "reader/engine/layout/CharClasses.h"
#include "reader/engine/layout/LineCompose.h"
#include "reader/engine/layout/PlainPage.h"
#include "reader/engine/navigation/BookFile.h"
#include "reader/engine/navigation/PlainTextPages.h"
#include "reader/engine/records/UserDataFile.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/EngineLiterals.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
// The block plan for the handheld's page (about 2.5 KB of text) and the floors of every larger
// one: 4096 bytes kept before a page for a step back, which re-reads within 2048 bytes of the
// block start; 1024 bytes kept before a page read ahead (the layout looks back at most 512 bytes,
// for a ruby base); 3072 bytes after a page start; 2056 bytes before a jump's offset.
constexpr int kBackwardLookBackFloor = 4096;
constexpr int kBackwardMarginFloor = 2048;
constexpr int kForwardLookBack = 1024;
constexpr int kTextAheadFloor = 3072;
constexpr int kJumpLookBackFloor = 2056;
// Room beyond a page's own text: for markup that takes no cell (ruby readings, emphasis notes)
// after the page, and for the paragraph start the backward scan looks for before the page before.
constexpr int kMarkupSlack = 1024;
constexpr int kParagraphSlack = 3072;
// Lines the ring of the backward scan holds at least.
constexpr int kLineStartRingFloor = 64;
// The backward scan restarts after a "。" no closer than this to the pointer.
constexpr std::ptrdiff_t kFullStopRestartDistance = 32;
// A reopened or jumped-to page keeps this much text before it.
constexpr std::int64_t kJumpBack = 2;
// Length of the page-position mark along the page edge, and its width.
constexpr int kIndicatorLengthPx = 16;
constexpr int kIndicatorWidthPx = 3;

AutoPlayHooks autoPlayHooks;
PageStepObserver pageStepObserver = nullptr;

// The page-position mark as last drawn (XOR), so that it can be taken off again.
struct IndicatorMark {
    bool drawn = false;
    PagePoint p1;
    PagePoint p2;
    int layoutMode = 0;
    std::uint32_t colour = 0;
};
IndicatorMark indicatorMark;

} // namespace

bool plainPageShown()
{
    return engine().plainBookOpen && openBook().pagesFromTextBlock() && engine().textBlockBuffer
        && engine().pageStartPtr && engine().theSettings && engine().theViewState;
}

namespace {

std::int64_t textExtent()
{
    return static_cast<std::int64_t>(engine().theSettings->bookSize) - engine().theSettings->textStart;
}

bool lastBlockOfFile()
{
    return static_cast<std::int64_t>(engine().blockStart) + engine().blockLength >= textExtent();
}

const std::uint8_t* blockEnd()
{
    return engine().textBlockBuffer + engine().blockLength;
}

bool atTextEnd(const std::uint8_t* p)
{
    return p[0] == 0 || (isSjisLeadByte(p[0]) && p[1] == 0);
}

int linesPerPage()
{
    return std::clamp<int>(engine().pageMetrics.linesPerPage, 1, std::max(engine().lineTableCapacity, 1));
}

// Re-reads the block from `from` (offset from textStart), keeping the page start and end on the
// same characters. A failed read, or a page start the new block does not hold, changes nothing.
bool rereadKeepingPage(std::int64_t from)
{
    const std::int64_t startOffset = engine().pageStartPtr ? blockOffsetOf(engine().pageStartPtr) : -1;
    const std::int64_t endOffset = engine().pageEndPtr ? blockOffsetOf(engine().pageEndPtr) : -1;
    if (startOffset >= 0 && (startOffset < from || startOffset > from + textBlockBytes()))
        return false;
    if (readTextBlock(from, textBlockBytes()) != 0)
        return false;
    const auto rebase = [](std::int64_t offset) -> const std::uint8_t* {
        if (offset < engine().blockStart
            || offset > static_cast<std::int64_t>(engine().blockStart) + engine().blockLength)
            return nullptr;
        return engine().textBlockBuffer + (offset - engine().blockStart);
    };
    if (startOffset >= 0) {
        engine().pageStartPtr = rebase(startOffset);
        if (!engine().pageStartPtr)
            engine().pageStartPtr = engine().textBlockBuffer;
    }
    if (endOffset >= 0)
        engine().pageEndPtr = rebase(endOffset);
    return true;
}

// Makes sure the page has the plan's text after its start in the block.
void ensureTextAfterPage()
{
    if (lastBlockOfFile() || blockEnd() - engine().pageStartPtr >= blockPlan().textAhead)
        return;
    const std::int64_t offset = blockOffsetOf(engine().pageStartPtr);
    rereadKeepingPage(std::max<std::int64_t>(offset - kForwardLookBack, 0));
}

// Where a block read for the most text after `p` would start: kForwardLookBack before it.
std::int64_t forwardReadFrom(const std::uint8_t* p)
{
    return std::max<std::int64_t>(blockOffsetOf(p) - kForwardLookBack, 0);
}

// Whether a block read at forwardReadFrom(p) would hold more text after `p` than this one.
bool moreTextAfterFromRereading(const std::uint8_t* p)
{
    return !lastBlockOfFile() && forwardReadFrom(p) > engine().blockStart;
}

void notifyPageStep(int direction, int lines, int moved)
{
    if (pageStepObserver)
        pageStepObserver(direction, lines, moved, engine().plainPageReady);
}

bool isLetterOrComma(std::uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ',';
}

// Whether the CR at `cr` ends a paragraph for the backward scan.
bool crEndsParagraph(const std::uint8_t* cr)
{
    if (!engine().theSettings->lineFeedMode || cr - engine().textBlockBuffer < 4)
        return true;
    if (joinedBreakLength(cr + 1) >= 0)
        return false;
    const std::uint8_t before = cr[-1];
    const std::uint8_t* after = cr + 1;
    if (*after == kLf)
        ++after;
    // English text wrapped in the file runs on across the break.
    return !(isLetterOrComma(before) && isLetterOrComma(*after));
}

// The first "。" of the block before `limit`, found on character boundaries; null when none.
const std::uint8_t* firstFullStop(const std::uint8_t* limit)
{
    constexpr std::uint8_t kFullStop[2] = { 0x81, 0x42 };
    for (const std::uint8_t* p = engine().textBlockBuffer; p < limit && *p;) {
        if (isSjisLeadByte(p[0]) && p[1] != 0) {
            if (p[0] == kFullStop[0] && p[1] == kFullStop[1])
                return p;
            p += 2;
        } else {
            ++p;
        }
    }
    return nullptr;
}

// Where the paragraph holding the text just before `pointer` starts. `found` is cleared when the
// block began inside that paragraph and the start is a guess.
const std::uint8_t* paragraphStartBefore(const std::uint8_t* pointer, bool* found)
{
    *found = true;
    const std::uint8_t* buffer = engine().textBlockBuffer;
    const std::uint8_t* q = pointer;
    if (q > buffer && q[-1] == kLf)
        --q;
    if (q > buffer && q[-1] == kCr)
        --q;
    for (const std::uint8_t* c = q - 1; c >= buffer; --c) {
        if (*c != kCr || !crEndsParagraph(c))
            continue;
        const std::uint8_t* start = c + 1;
        if (*start == kLf)
            ++start;
        return start;
    }
    if (engine().blockStart == 0)
        return buffer;
    *found = false;
    // The block began inside a paragraph, perhaps inside a character: start after a full stop.
    const std::uint8_t* stop = firstFullStop(pointer);
    if (stop && pointer - (stop + 2) >= kFullStopRestartDistance)
        return stop + 2;
    return buffer;
}

// The ring of line starts filled by the backward scan, as long as a page has lines (and never
// shorter than kLineStartRingFloor); sized when the geometry changes.
struct LineStartRing {
    std::vector<const std::uint8_t*> starts = std::vector<const std::uint8_t*>(kLineStartRingFloor, nullptr);
    int newest = -1;
    int count = 0; // lines entered, also past the ring's size

    int size() const { return static_cast<int>(starts.size()); }
    void reset()
    {
        newest = -1;
        count = 0;
    }
    void add(const std::uint8_t* p)
    {
        newest = (newest + 1) % size();
        starts[static_cast<std::size_t>(newest)] = p;
        ++count;
    }
    // The k-th newest entry, 1-based (k <= min(count, ring size)).
    const std::uint8_t* back(int k) const
    {
        return starts[static_cast<std::size_t>((newest - (k - 1) + size()) % size())];
    }
};
LineStartRing lineStartRing;

} // namespace

void setAutoPlayHooks(const AutoPlayHooks& hooks)
{
    autoPlayHooks = hooks;
}

void setPageStepObserver(PageStepObserver observer)
{
    pageStepObserver = observer;
}

BlockPlan blockPlanFor(int pageTextBytes)
{
    // The block holds a page to lay out and the page before it with its paragraph's start: two
    // pages and some; a page so large that the block would pass its bound takes what fits.
    const int pageBytes
        = std::clamp(pageTextBytes, 0, (kMaxTextBlockBytes - kMarkupSlack - kParagraphSlack) / 2);
    BlockPlan plan;
    plan.forwardLookBack = kForwardLookBack;
    plan.textAhead = std::max(kTextAheadFloor, pageBytes + kMarkupSlack);
    plan.backwardLookBack = std::max(kBackwardLookBackFloor, pageBytes + kParagraphSlack);
    plan.backwardMargin = std::max(kBackwardMarginFloor, pageBytes + kMarkupSlack);
    plan.jumpLookBack = std::max(kJumpLookBackFloor, plan.backwardMargin);
    plan.blockBytes
        = std::clamp(plan.backwardLookBack + plan.textAhead, kTextBlockFloorBytes, kMaxTextBlockBytes);
    return plan;
}

BlockPlan blockPlan()
{
    return blockPlanFor(engine().layoutCapacity.pageTextBytes);
}

void reserveLineStartRing(int lines)
{
    const std::size_t entries = static_cast<std::size_t>(std::max(lines, kLineStartRingFloor));
    if (entries <= lineStartRing.starts.size())
        return;
    lineStartRing.starts.assign(entries, nullptr);
    lineStartRing.reset();
}

void stopAutoPlayForClose()
{
    if (autoPlayHooks.stop)
        autoPlayHooks.stop();
}

const std::uint8_t* measureLine(const std::uint8_t* position)
{
    if (!position || atTextEnd(position))
        return position;
    const std::int16_t saved = engine().pageMetrics.linesPerPage;
    engine().pageMetrics.linesPerPage = 1;
    const std::uint8_t* next = measurePage(position);
    engine().pageMetrics.linesPerPage = saved;
    return next;
}

const std::uint8_t* lineStartBefore(const std::uint8_t* pointer, int n, bool* exact)
{
    if (exact)
        *exact = true;
    if (!pointer || !engine().textBlockBuffer || n <= 0 || pointer <= engine().textBlockBuffer)
        return pointer;
    LineStartRing& ring = lineStartRing;
    n = std::min(n, ring.size());
    setPlainTextBlock(engine().textBlockBuffer);
    const std::uint8_t* target = pointer;
    while (n > 0 && target > engine().textBlockBuffer) {
        bool found = true;
        const std::uint8_t* from = paragraphStartBefore(target, &found);
        if (!found && exact)
            *exact = false;
        ring.reset();
        // Line starts from the paragraph start up to the target; the ring keeps the newest.
        const std::uint8_t* p = from;
        while (p < target) {
            ring.add(p);
            const std::uint8_t* next = measureLine(p);
            if (next <= p)
                break;
            p = next;
        }
        if (ring.count == 0)
            return target;
        const int held = std::min(ring.count, ring.size());
        if (held >= n)
            return ring.back(n);
        n -= ring.count;
        if (from >= target)
            return target;
        target = from;
    }
    return target;
}

bool ensureTextBeforePage()
{
    if (!plainPageShown())
        return false;
    const BlockPlan plan = blockPlan();
    if (engine().pageStartPtr - engine().textBlockBuffer >= plan.backwardMargin || engine().blockStart == 0)
        return true;
    const std::int64_t offset = blockOffsetOf(engine().pageStartPtr);
    return rereadKeepingPage(std::max<std::int64_t>(offset - plan.backwardLookBack, 0));
}

void alignPageStartToLine()
{
    if (!plainPageShown())
        return;
    const std::uint8_t* p = engine().pageStartPtr;
    const std::uint8_t* previous = lineStartBefore(p, 1);
    if (previous == p)
        return;
    const std::uint8_t* next = measureLine(previous);
    // A line start at the very end of the text would show an empty page: keep the last line.
    if (next <= previous || atTextEnd(next) || next < p)
        next = previous;
    engine().pageStartPtr = next;
}

std::int64_t currentPageOffset()
{
    if (!plainPageShown())
        return 0;
    return blockOffsetOf(engine().pageStartPtr);
}

JumpSlot currentPosition()
{
    if (!engine().theSettings)
        return {};
    return openBook().positionHere();
}

JumpSlot plainCurrentPosition()
{
    JumpSlot position;
    position.entry = engine().theSettings->bookPosition[0];
    position.node = engine().theSettings->bookPosition[1];
    position.offset = plainPageShown() ? static_cast<std::int32_t>(currentPageOffset()) : 0;
    return position;
}

void clearPage()
{
    currentDrawContext()->begin();
    currentDrawContext()->fillRect(
        0, 0, engine().viewWidth, engine().viewHeight, engine().currentBackgroundColour);
    indicatorMark.drawn = false;
    if (!currentDrawContext()->isOffscreen())
        updatePositionMarker(nullptr);
    currentDrawContext()->end(true);
}

void redrawPage(int mode)
{
    openBook().drawPage(mode);
}

void plainRedrawPage(int mode)
{
    if (!plainPageShown())
        return;
    setPlainTextBlock(engine().textBlockBuffer);
    ensureTextAfterPage();
    if (mode != 2)
        clearPage();
    engine().pageEndPtr = drawPage(engine().pageStartPtr, 1);
    // A page with more markup than the plan allows for ran into the block end: lay it out again
    // from a block holding all the text after it that one block can.
    if (!engine().plainPageReady && moreTextAfterFromRereading(engine().pageStartPtr)
        && rereadKeepingPage(forwardReadFrom(engine().pageStartPtr))) {
        setPlainTextBlock(engine().textBlockBuffer);
        clearPage();
        engine().pageEndPtr = drawPage(engine().pageStartPtr, 1);
    }
    // A page that no block holds whole is shown as far as the block reaches; nothing more can be
    // read for it, so it counts as ready and the next step goes on from where it stops.
    engine().plainPageReady = 1;
    computePagePosition();
}

void drawWaitNotice()
{
    currentDrawContext()->begin();
    currentDrawContext()->fillRect(
        0, 0, engine().viewWidth, engine().viewHeight, engine().currentBackgroundColour);
    currentDrawContext()->end(true);
    frontEnd().drawLabelText(kEucPleaseWait);
}

void pushPositionHistory()
{
    if (!engine().theViewState || !engine().theSettings)
        return;
    if (!openBook().keepsHistoryHere())
        return;
    JumpSlot* history = engine().theViewState->positionHistory;
    std::copy_backward(history, history + kPositionHistorySize - 1, history + kPositionHistorySize);
    history[0] = currentPosition();
}

void goTop()
{
    openBook().goTop();
}

void plainGoTop()
{
    if (!plainPageShown())
        return;
    pushPositionHistory();
    if (readTextBlock(0, textBlockBytes()) != 0)
        return;
    engine().pageStartPtr = engine().textBlockBuffer;
    engine().pageEndPtr = nullptr;
    engine().theSettings->bookPosition[0] = 0;
    engine().theSettings->bookPosition[1] = 0;
    redrawPage(0);
}

void goEnd()
{
    openBook().goEnd();
}

void plainGoEnd()
{
    if (!plainPageShown())
        return;
    pushPositionHistory();
    // Block offsets count from textStart, so the last block ends at the text's length.
    const std::int64_t from = std::max<std::int64_t>(textExtent() - textBlockBytes(), 0);
    if (readTextBlock(from, textBlockBytes()) != 0)
        return;
    engine().pageEndPtr = nullptr;
    engine().pageStartPtr = lineStartBefore(blockEnd(), std::max(1, linesPerPage() / 2));
    redrawPage(0);
}

int pageForward(int n)
{
    return openBook().pageForward(n);
}

int plainPageForward(int n)
{
    if (!plainPageShown() || !engine().pageEndPtr)
        return 0;
    if (blockOffsetOf(engine().pageEndPtr) >= textExtent())
        return 0;
    if (n < 0) {
        // Automatic scrolling: the page end moves back k lines, nothing is drawn.
        engine().pageEndPtr = lineStartBefore(engine().pageEndPtr, -n - 1);
        return 1;
    }
    if (n == 0)
        return 0;
    engine().plainPageReady = 1;
    setPlainTextBlock(engine().textBlockBuffer);
    const std::uint8_t* start = engine().pageStartPtr;
    if (n == linesPerPage()) {
        start = engine().pageEndPtr;
    } else {
        bool cut = false;
        bool ended = false;
        for (int i = 0; i < n && !ended; ++i) {
            const std::uint8_t* next = measureLine(start);
            cut = cut || layoutReachedBlockEnd();
            ended = !next || next <= start || atTextEnd(next);
            if (!ended)
                start = next;
        }
        // The lines ran into the block end: read the block with the most text after the page,
        // and let the step be taken again there.
        if (cut && moreTextAfterFromRereading(engine().pageStartPtr)
            && rereadKeepingPage(forwardReadFrom(engine().pageStartPtr))) {
            engine().plainPageReady = 0;
            notifyPageStep(1, n, 0);
            return 0;
        }
        // Fewer lines than the step are left.
        if (ended) {
            notifyPageStep(1, n, 0);
            return 0;
        }
    }
    if (start <= engine().pageStartPtr || (atTextEnd(start) && lastBlockOfFile())) {
        notifyPageStep(1, n, 0);
        return 0;
    }
    const bool multiLine = n > 1;
    if (multiLine && autoPlayHooks.pauseForStep)
        autoPlayHooks.pauseForStep();
    if (blockEnd() - start < blockPlan().textAhead && !lastBlockOfFile()) {
        const std::int64_t offset = blockOffsetOf(start);
        const std::int64_t from = forwardReadFrom(start);
        if (readTextBlock(from, textBlockBytes()) != 0) {
            if (multiLine && autoPlayHooks.resumeAfterStep)
                autoPlayHooks.resumeAfterStep();
            notifyPageStep(1, n, 0);
            return 0;
        }
        start = engine().textBlockBuffer + (offset - from);
        engine().pageEndPtr = nullptr;
    }
    engine().pageStartPtr = start;
    const bool scrolled = n == 1 && engine().theViewState->autoPlayRunning
        && engine().theViewState->autoPlayKind == 1 && autoPlayHooks.scrollOneLine
        && autoPlayHooks.scrollOneLine();
    if (!scrolled)
        redrawPage(0);
    if (multiLine && autoPlayHooks.resumeAfterStep)
        autoPlayHooks.resumeAfterStep();
    notifyPageStep(1, n, 1);
    return 1;
}

int pageBack(int n)
{
    return openBook().pageBack(n);
}

int plainPageBack(int n)
{
    if (!plainPageShown() || n <= 0)
        return 0;
    engine().plainPageReady = 1;
    ensureTextBeforePage();
    if (blockOffsetOf(engine().pageStartPtr) <= 0) {
        notifyPageStep(-1, n, 0);
        return 0;
    }
    bool exact = true;
    const std::uint8_t* start = lineStartBefore(engine().pageStartPtr, n, &exact);
    if (!exact) {
        // The scan met the block start inside a paragraph: read the block that ends with the page
        // shown, holding the most text before it, and let the step be taken again there.
        const std::int64_t pageStart = blockOffsetOf(engine().pageStartPtr);
        const std::int64_t pageEnd = engine().pageEndPtr ? blockOffsetOf(engine().pageEndPtr) : pageStart;
        const std::int64_t from
            = std::max<std::int64_t>(std::max(pageEnd, pageStart + 1) - textBlockBytes(), 0);
        if (from < engine().blockStart && rereadKeepingPage(from)) {
            engine().plainPageReady = 0;
            notifyPageStep(-1, n, 0);
            return 0;
        }
    }
    if (!start || start >= engine().pageStartPtr) {
        notifyPageStep(-1, n, 0);
        return 0;
    }
    const bool multiLine = n > 1;
    if (multiLine && autoPlayHooks.pauseForStep)
        autoPlayHooks.pauseForStep();
    engine().pageStartPtr = start;
    redrawPage(0);
    if (multiLine && autoPlayHooks.resumeAfterStep)
        autoPlayHooks.resumeAfterStep();
    notifyPageStep(-1, n, 1);
    return 1;
}

void gotoJumpSlot(const JumpSlot& position)
{
    // An empty slot holds no position to go to.
    if (position.offset < 0)
        return;
    openBook().gotoPosition(position);
}

void plainGotoJumpSlot(const JumpSlot& position)
{
    if (!plainPageShown())
        return;
    const std::int64_t offset = position.offset;
    const std::int64_t back = offset >= kJumpBack ? kJumpBack : 0;
    if (offset >= textExtent() || readTextBlock(offset - back, textBlockBytes()) != 0)
        return;
    engine().theSettings->bookPosition[0] = position.entry;
    engine().theSettings->bookPosition[1] = position.node;
    engine().pageStartPtr = engine().textBlockBuffer + back;
    engine().pageEndPtr = nullptr;
    redrawPage(0);
}

void storeJumpPosition(int slot)
{
    if (engine().bookLoadError || !engine().theSettings || !engine().theViewState
        || !engine().theViewState->currentBookEntry)
        return;
    if (slot < 0 || slot > 3)
        return;
    ViewerSettings& s = *engine().theSettings;
    RecentBookEntry& entry = *engine().theViewState->currentBookEntry;
    const JumpSlot position = openBook().positionToStore(s);
    if (slot == 0) {
        openBook().storeResumePosition(entry, position);
    } else {
        entry.jumpSlots[slot] = position;
    }
    entry.bookWords[0] = s.textStart;
    entry.bookWords[1] = s.bookSize;
    entry.bookWords[2] = s.textLength;
}

void goBack()
{
    if (!engine().theViewState)
        return;
    JumpSlot* history = engine().theViewState->positionHistory;
    if (history[0].offset < 0)
        return;
    const JumpSlot position = history[0];
    std::copy(history + 1, history + kPositionHistorySize, history);
    history[kPositionHistorySize - 1] = JumpSlot {};
    gotoJumpSlot(position);
}

float currentPercent()
{
    return openBook().percent();
}

float plainCurrentPercent()
{
    if (!plainPageShown())
        return 0.0f;
    const std::int64_t total = textExtent();
    if (total <= 0)
        return 0.0f;
    return static_cast<float>(static_cast<double>(currentPageOffset()) / static_cast<double>(total) * 100.0);
}

void percentJump()
{
    if (!engine().theViewState || !openBook().hasPage())
        return;
    engine().theViewState->dialogPercent = currentPercent();
    if (!frontEnd().runDialog(EngineDialog::Percent))
        return;
    pushPositionHistory();
    // The fraction of a percent counts: "12.5" lands an eighth of the way in.
    jumpToFraction(static_cast<double>(engine().theViewState->dialogPercent) / 100.0);
}

void jumpToFraction(double f)
{
    openBook().jumpToFraction(f);
}

void plainJumpToFraction(double f)
{
    if (!plainPageShown() || std::isnan(f))
        return;
    const std::int64_t total = textExtent();
    if (total <= 9)
        return;
    f = std::clamp(f, 0.0, 1.0);
    const std::int64_t offset
        = std::clamp<std::int64_t>(static_cast<std::int64_t>(static_cast<double>(total) * f), 0, total - 4);
    const std::int64_t from = std::max<std::int64_t>(offset - blockPlan().jumpLookBack, 0);
    if (readTextBlock(from, textBlockBytes()) != 0)
        return;
    engine().pageStartPtr = engine().textBlockBuffer + (offset - from);
    engine().pageEndPtr = nullptr;
    if (offset != 0)
        alignPageStartToLine();
    redrawPage(0);
}

void forgetPagePositionMark()
{
    indicatorMark.drawn = false;
}

bool plainPageIndicator(std::int64_t& position, std::int64_t& total)
{
    if (!plainPageShown())
        return false;
    const ViewerSettings& s = *engine().theSettings;
    position
        = s.scrollBarShown || !engine().pageEndPtr ? currentPageOffset() : blockOffsetOf(engine().pageEndPtr);
    total = s.textLength > 0 ? s.textLength : textExtent();
    return true;
}

void computePagePosition()
{
    std::int64_t position = 0;
    std::int64_t total = 0;
    if (!engine().theSettings || !openBook().pageIndicator(position, total))
        return;
    const ViewerSettings& s = *engine().theSettings;
    engine().pageIndicatorPosition = position;
    engine().pageIndicatorTotal = total;
    if (s.scrollBarShown) {
        if (engine().pageMetrics.charsPerLine * engine().pageMetrics.linesPerPage != 0)
            frontEnd().refreshScrollBar();
        return;
    }
    if (total <= 0)
        return;
    // The mark runs along the page's last edge across the lines (layout x = 0), at the distance
    // of the position from the edge's start in reading order; drawn in XOR so that it comes off
    // again when it moves without a full redraw.
    const int along = std::max<int>(engine().pageMetrics.pageAlong - 8, 0);
    const int distance = static_cast<int>(
        std::clamp<std::int64_t>(along * std::clamp<std::int64_t>(position, 0, total) / total, 0, along));
    const std::uint32_t colour = (engine().currentTextColour ^ engine().currentBackgroundColour) & 0xFFFFFF;
    currentDrawContext()->begin();
    if (indicatorMark.drawn)
        paintRectInLayout(
            indicatorMark.p1, indicatorMark.p2, indicatorMark.colour, indicatorMark.layoutMode, kPaintXor);
    indicatorMark.p1 = PagePoint { 0, static_cast<std::int16_t>(distance) };
    indicatorMark.p2 = PagePoint { static_cast<std::int16_t>(kIndicatorWidthPx - 1),
        static_cast<std::int16_t>(distance + kIndicatorLengthPx - 1) };
    indicatorMark.layoutMode = s.layoutMode;
    indicatorMark.colour = colour;
    paintRectInLayout(indicatorMark.p1, indicatorMark.p2, colour, s.layoutMode, kPaintXor);
    indicatorMark.drawn = true;
    currentDrawContext()->end(true);
}

void updatePositionMarker(const PositionMarker* corners)
{
    if (!engine().theViewState || !engine().theSettings)
        return;
    ViewState& view = *engine().theViewState;
    if (view.autoPlayRunning && view.autoPlayKind == 1)
        return;
    const auto paint = [](const PositionMarker& m) {
        if (m.left == -1 || engine().theSettings->scrollBarShown)
            return;
        currentDrawContext()->begin();
        paintPageRect(PagePoint { m.left, m.top }, PagePoint { m.right, m.bottom },
            (engine().currentTextColour ^ 0xFFFFFF) & 0xFFFFFF, kPaintXor);
        currentDrawContext()->end(true);
    };
    if (corners) {
        paint(view.positionMarker);
        view.positionMarker = *corners;
        paint(view.positionMarker);
    } else {
        paint(view.positionMarker);
    }
}
