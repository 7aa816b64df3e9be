// Plain-text search over the book's bytes, the search and contents dialogs, and the selection on
// a plain-text page.
#include "reader/engine/commands/Search.h"

#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/bridges/StructuredServices.h"
#include "reader/engine/draw/PortLayer.h"
#include "reader/engine/layout/CharClasses.h"
#include "reader/engine/layout/LineCompose.h"
#include "reader/engine/layout/PlainPage.h"
#include "reader/engine/navigation/BookFile.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

const QString kNotFound = QStringLiteral("見つかりません。");
const QString kSearching = QStringLiteral("検索中です...");

std::size_t searchKeyLength()
{
    if (!engine().theViewState)
        return 0;
    return strnlen(engine().theViewState->searchKey, kSearchKeySize - 1);
}

const std::uint8_t* searchKeyBytes()
{
    return reinterpret_cast<const std::uint8_t*>(engine().theViewState->searchKey);
}

// The first index of `text` known to begin a character: 0 when the text starts aligned, else the
// byte after the first one that cannot be a lead byte (a single-byte character or a trail byte
// either way ends a character).
std::size_t firstKnownBoundary(const std::uint8_t* text, std::size_t length, bool startAligned)
{
    if (startAligned)
        return 0;
    for (std::size_t i = 0; i < length; ++i)
        if (!isSjisLeadByte(text[i]))
            return i + 1;
    return length;
}

std::size_t nextBoundary(const std::uint8_t* text, std::size_t p)
{
    return p + (isSjisLeadByte(text[p]) ? 2 : 1);
}

// The last character boundary of an aligned text not above `limit`.
std::size_t lastBoundaryAtMost(const std::uint8_t* text, std::size_t length, std::size_t limit)
{
    std::size_t p = 0;
    std::size_t last = 0;
    while (p <= limit && p < length) {
        last = p;
        p = nextBoundary(text, p);
    }
    if (p == limit)
        last = p;
    return last;
}

std::int64_t plainTextLength()
{
    const ViewerSettings& s = *engine().theSettings;
    if (s.textLength > 0)
        return s.textLength;
    return std::max<std::int64_t>(0, std::int64_t { s.bookSize } - s.textStart);
}

// The page shown, by offsets, so that it can be put back after the search moved the block.
struct PageMark {
    std::int64_t blockStartOffset = 0;
    std::int64_t pageStart = 0;
    std::int64_t pageEnd = -1;
};

PageMark markPage()
{
    PageMark mark;
    mark.blockStartOffset = engine().blockStart;
    mark.pageStart = engine().pageStartPtr ? blockOffsetOf(engine().pageStartPtr) : 0;
    mark.pageEnd = engine().pageEndPtr ? blockOffsetOf(engine().pageEndPtr) : -1;
    return mark;
}

// Back to the page where the search started, and the message. The page is cleared before it is
// drawn again, as a page turn draws it: smoothed glyph edges drawn over themselves grow darker.
void restorePageNotFound(const PageMark& mark)
{
    std::int64_t start = mark.blockStartOffset;
    if (start > mark.pageStart || readTextBlock(start, textBlockBytes()) != 0) {
        start = mark.pageStart < 3 ? mark.pageStart : mark.pageStart - 2;
        readTextBlock(start, textBlockBytes());
    }
    const std::int64_t startInBlock = mark.pageStart - engine().blockStart;
    if (startInBlock >= 0 && startInBlock <= engine().blockLength) {
        engine().pageStartPtr = engine().textBlockBuffer + startInBlock;
        const std::int64_t endInBlock = mark.pageEnd - engine().blockStart;
        if (mark.pageEnd >= 0 && endInBlock >= startInBlock && endInBlock <= engine().blockLength)
            engine().pageEndPtr = engine().textBlockBuffer + endInBlock;
        redrawPage(0);
    }
    frontEnd().showWarning(kNotFound);
}

// Shows the page that begins with the line holding the hit at `hitOffset`.
void showHit(std::int64_t hitOffset)
{
    const std::int64_t start = std::max<std::int64_t>(0, hitOffset - blockPlan().jumpLookBack);
    if (readTextBlock(start, textBlockBytes()) != 0)
        return;
    const std::int64_t inBlock = hitOffset - engine().blockStart;
    if (inBlock < 0 || inBlock >= engine().blockLength)
        return;
    // The newest line start not after the hit: the start of the line that holds it.
    engine().pageStartPtr = lineStartBefore(engine().textBlockBuffer + inBlock + 1, 1);
    redrawPage(0);
}

// Ends a search: clears the status text, then shows the page of the hit at `hitOffset`, or, with
// none (-1), the page where the search started and the message. True when there was a hit.
bool finishSearch(const PageMark& mark, std::int64_t hitOffset)
{
    frontEnd().setStatusText(QString());
    if (hitOffset < 0) {
        restorePageNotFound(mark);
        return false;
    }
    showHit(hitOffset);
    return true;
}

std::int64_t contentsSearchOffset = -1;

} // namespace

void setContentsSearchStart(const std::uint8_t* position)
{
    if (!engine().theViewState)
        return;
    const bool inBlock = position && engine().textBlockBuffer && position >= engine().textBlockBuffer
        && position <= engine().textBlockBuffer + engine().blockLength;
    engine().theViewState->contentsSearchStart = inBlock ? position : nullptr;
    contentsSearchOffset = inBlock ? blockOffsetOf(position) : -1;
}

std::size_t sjisPrefixLength(const std::uint8_t* text, std::size_t length, std::size_t limit)
{
    std::size_t p = 0;
    while (p < length) {
        const std::size_t next = nextBoundary(text, p);
        if (next > limit || next > length)
            break;
        p = next;
    }
    return p;
}

void setSearchKey(const char* text, std::size_t length)
{
    if (!engine().theViewState)
        return;
    char* key = engine().theViewState->searchKey;
    if (!text) {
        key[0] = '\0';
        return;
    }
    const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>(text);
    const std::size_t n = sjisPrefixLength(bytes, strnlen(text, length), kSearchKeyMaxBytes);
    std::memmove(key, text, n);
    key[n] = '\0';
}

std::ptrdiff_t findFirst(const std::uint8_t* text, std::size_t length, const std::uint8_t* key,
    std::size_t keyLength, bool startAligned)
{
    if (!text || !key || keyLength == 0 || keyLength > length)
        return -1;
    for (std::size_t p = firstKnownBoundary(text, length, startAligned); p + keyLength <= length;
         p = nextBoundary(text, p))
        if (std::memcmp(text + p, key, keyLength) == 0)
            return static_cast<std::ptrdiff_t>(p);
    return -1;
}

std::ptrdiff_t findLast(const std::uint8_t* text, std::size_t length, const std::uint8_t* key,
    std::size_t keyLength, bool startAligned, std::size_t* skipped)
{
    const std::size_t first = text ? firstKnownBoundary(text, length, startAligned) : 0;
    if (skipped)
        *skipped = first;
    if (!text || !key || keyLength == 0 || keyLength > length)
        return -1;
    std::ptrdiff_t last = -1;
    for (std::size_t p = first; p + keyLength <= length; p = nextBoundary(text, p))
        if (std::memcmp(text + p, key, keyLength) == 0)
            last = static_cast<std::ptrdiff_t>(p);
    return last;
}

bool searchForward(bool fromPage)
{
    const std::size_t keyLength = searchKeyLength();
    if (keyLength == 0 || !engine().theSettings || !plainTextFileOpen())
        return false;
    std::int64_t offset = 0;
    if (fromPage) {
        if (!engine().pageStartPtr)
            return false;
        offset
            = blockOffsetOf(engine().pageEndPtr ? engine().pageEndPtr : measurePage(engine().pageStartPtr));
    } else {
        if (!engine().theViewState->contentsSearchStart || contentsSearchOffset < 0)
            return false;
        offset = contentsSearchOffset;
    }
    const PageMark mark = markPage();
    const std::int64_t textLength = plainTextLength();
    frontEnd().setStatusText(kSearching);

    std::int64_t hit = -1;
    // Each block starts on a character boundary and the next one starts at the last boundary
    // where the key would no longer fit, so a key across two blocks is found; the loop ends when
    // a read brings no more than the key or the text runs out.
    while (offset < textLength) {
        const int want = static_cast<int>(std::min<std::int64_t>(kSearchBlockBytes, textLength - offset));
        if (readTextBlock(offset, want) != 0)
            break;
        const std::size_t got = static_cast<std::size_t>(std::max(0, engine().blockLength));
        const std::ptrdiff_t p = findFirst(engine().textBlockBuffer, got, searchKeyBytes(), keyLength);
        if (p >= 0) {
            hit = offset + p;
            break;
        }
        if (got <= keyLength || offset + static_cast<std::int64_t>(got) >= textLength)
            break;
        const std::size_t step = lastBoundaryAtMost(engine().textBlockBuffer, got, got - keyLength + 1);
        if (step == 0)
            break;
        offset += static_cast<std::int64_t>(step);
    }
    return finishSearch(mark, hit);
}

bool searchBackward()
{
    const std::size_t keyLength = searchKeyLength();
    if (keyLength == 0 || !engine().theSettings || !plainTextFileOpen() || !engine().pageStartPtr)
        return false;
    const PageMark mark = markPage();
    std::int64_t end = mark.pageStart;
    frontEnd().setStatusText(kSearching);

    std::int64_t hit = -1;
    while (end > 0) {
        const std::int64_t start = std::max<std::int64_t>(0, end - kSearchBlockBytes);
        const int want = static_cast<int>(end - start);
        if (want < static_cast<int>(keyLength) || readTextBlock(start, want) != 0)
            break;
        const std::size_t got = static_cast<std::size_t>(std::max(0, engine().blockLength));
        std::size_t skipped = 0;
        // A block that does not begin the text may begin inside a character: hits count from
        // the first place known to begin one, and the next block covers the bytes before it.
        const std::ptrdiff_t p
            = findLast(engine().textBlockBuffer, got, searchKeyBytes(), keyLength, start == 0, &skipped);
        if (p >= 0) {
            hit = start + p;
            break;
        }
        if (start == 0)
            break;
        std::int64_t nextEnd = start + static_cast<std::int64_t>(skipped + keyLength) - 1;
        if (nextEnd >= end)
            nextEnd = end - 1;
        end = nextEnd;
    }
    return finishSearch(mark, hit);
}

void searchCommand(std::intptr_t)
{
    if (!engine().theViewState)
        return;
    ViewState& view = *engine().theViewState;
    const bool accepted = frontEnd().runDialog(EngineDialog::Search);
    // The dialog writes the key: keep it inside its buffer and on a character boundary.
    view.searchKey[kSearchKeySize - 1] = '\0';
    setSearchKey(view.searchKey, kSearchKeySize);
    if (!accepted) {
        view.searchKey[0] = '\0';
        return;
    }
    frontEnd().processPendingEvents();
    switch (view.dialogResult) {
    case 1:
        pushPositionHistory();
        openBook().searchForward();
        break;
    case 2:
        pushPositionHistory();
        openBook().searchBackward();
        break;
    case 5:
        frontEnd().openInBrowser(view.searchKey);
        view.searchKey[0] = '\0';
        break;
    default:
        break;
    }
}

void contentsDialog()
{
    if (!engine().theViewState || !frontEnd().runDialog(EngineDialog::Contents))
        return;
    char entryName[256] = {};
    char anchor[256] = {};
    if (!structured().tocItemTarget(engine().theViewState->dialogResult, entryName, anchor))
        return;
    entryName[sizeof entryName - 1] = '\0';
    anchor[sizeof anchor - 1] = '\0';
    const int entry = structured().findEntryByName(entryName);
    if (entry < 0)
        return;
    structured().pushReturnPosition();
    structured().openEntryAt(entry, anchor);
    // Opening the entry reads its text again and leaves it without pages: the page at the anchor
    // is laid out and shown here, and paging goes on from it.
    redrawPage(0);
}

// Selection on a plain-text page: the characters from the one under the press point to the one
// under the current point, as the layout placed them on the page shown. The highlight and the
// text are read from the same cells, so they agree character for character.
namespace {

struct PlainSelection {
    bool shown = false;
    bool holdsText = false; // false: a forward extent with no character in it
    TracedCell first;
    TracedCell last;
    std::vector<TracedSpan> spans; // what the highlight covers on lines first.line..
};
PlainSelection selection;

bool sameCell(const TracedCell& a, const TracedCell& b)
{
    return a.line == b.line && a.y == b.y;
}

bool cellBefore(const TracedCell& a, const TracedCell& b)
{
    return a.line < b.line || (a.line == b.line && a.y < b.y);
}

void xorLineSpan(int line, const TracedSpan& span)
{
    if (span.toAlong < span.fromAlong)
        return;
    const int step = std::max<int>(1, engine().pageMetrics.lineStep);
    const int x1 = engine().pageMetrics.pageAcross - engine().plainLayout.sideMarginPx - (line + 1) * step;
    PagePoint p1;
    PagePoint p2;
    p1.x = static_cast<std::int16_t>(std::max(0, x1));
    p2.x = static_cast<std::int16_t>(x1 + step - 1);
    // The rectangle painter draws layout mode 0 one pixel longer along the line: that pixel
    // would belong to the next character.
    const int mode = engine().theSettings->layoutMode;
    const int toAlong = mode == 0 ? span.toAlong - 1 : span.toAlong;
    p1.y = static_cast<std::int16_t>(std::max(0, span.fromAlong));
    p2.y = static_cast<std::int16_t>(std::min<int>(toAlong, engine().pageMetrics.pageAlong - 1));
    paintRectInLayout(p1, p2, engine().currentTextColour ^ engine().currentBackgroundColour, mode, kPaintXor);
}

// The highlight is XOR: drawing it again removes it.
void xorSelection(const PlainSelection& s)
{
    for (std::size_t i = 0; i < s.spans.size(); ++i)
        xorLineSpan(s.first.line + static_cast<int>(i), s.spans[i]);
}

// The first character at or after `along` on line `firstLine`, else the first one of the lines
// after it up to `lastLine`.
bool locateSelectionStart(int firstLine, int along, int lastLine, TracedCell* cell)
{
    if (locateTracedCell(firstLine, along, true, cell))
        return true;
    for (int line = firstLine + 1; line <= lastLine; ++line)
        if (locateTracedCell(line, std::numeric_limits<int>::min(), true, cell))
            return true;
    return false;
}

// The last character at or before `along` on line `lastLine`, else the last one of the lines
// before it down to `firstLine`.
bool locateSelectionEnd(int firstLine, int lastLine, int along, TracedCell* cell)
{
    if (locateTracedCell(lastLine, along, false, cell))
        return true;
    for (int line = lastLine - 1; line >= firstLine; --line)
        if (locateTracedCell(line, std::numeric_limits<int>::max(), false, cell))
            return true;
    return false;
}

} // namespace

int selectionLineAt(int across)
{
    const int step = std::max<int>(1, engine().pageMetrics.lineStep);
    const int line = (engine().pageMetrics.pageAcross - engine().plainLayout.sideMarginPx - across) / step;
    // The line table holds the lines of the geometry and a page may hold fewer: never index past
    // either.
    const int lines
        = std::max(1, std::min<int>(engine().pageMetrics.linesPerPage, engine().lineTableCapacity));
    return std::clamp(line, 0, lines - 1);
}

bool updatePlainSelection(int pressAcross, int pressAlong, int across, int along)
{
    if (!engine().theSettings)
        return false;
    const int firstLine = selectionLineAt(pressAcross);
    const int lastLine = selectionLineAt(across);
    const bool forward = lastLine > firstLine || (lastLine == firstLine && along > pressAlong + 1);
    if (!forward) {
        clearPlainSelection();
        return false;
    }
    PlainSelection next;
    next.shown = true;
    next.holdsText = locateSelectionStart(firstLine, pressAlong, lastLine, &next.first)
        && locateSelectionEnd(firstLine, lastLine, along, &next.last) && !cellBefore(next.last, next.first);
    if (selection.shown && selection.holdsText == next.holdsText
        && (!next.holdsText
            || (sameCell(selection.first, next.first) && sameCell(selection.last, next.last))))
        return true;
    if (next.holdsText) {
        next.spans.resize(static_cast<std::size_t>(next.last.line - next.first.line + 1));
        if (!collectTracedCells(
                next.first, next.last, nullptr, 0, next.spans.data(), static_cast<int>(next.spans.size())))
            next.spans.clear();
    }
    clearPlainSelection();
    xorSelection(next);
    selection = std::move(next);
    return true;
}

void clearPlainSelection()
{
    if (selection.shown && engine().theSettings)
        xorSelection(selection);
    selection = PlainSelection {};
}

std::size_t finishPlainSelection(char* out, std::size_t capacity)
{
    if (!out || capacity == 0)
        return 0;
    out[0] = '\0';
    const PlainSelection taken = selection;
    clearPlainSelection();
    if (!taken.shown || !taken.holdsText)
        return 0;
    const int limit = static_cast<int>(std::min<std::size_t>(capacity, std::numeric_limits<int>::max()));
    if (!collectTracedCells(taken.first, taken.last, out, limit))
        return 0;
    return std::strlen(out);
}
