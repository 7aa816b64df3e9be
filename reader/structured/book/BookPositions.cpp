// Bookmarks, positions, the table-of-contents page and the entry-change follow-up.
#include "reader/structured/book/BookPositions.h"

#include "reader/engine/state/ReaderEngine.h"
#include "reader/structured/layout/StructuredPaging.h"

#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/records/UserDataFile.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/text/TextConversion.h"
#include "reader/structured/book/BookOpen.h"
#include "reader/structured/book/EntryTable.h"
#include "reader/structured/book/PageLayoutState.h"
#include "reader/structured/links/PageLinks.h"

#include <algorithm>
#include <cstdio>

namespace {

// "自動 %d" and "しおり %d" in EUC-JP.
constexpr char kEucAutoBookmark[] = "\xBC\xAB\xC6\xB0 %d";
constexpr char kEucUserBookmark[] = "\xA4\xB7\xA4\xAA\xA4\xEA %d";

// Automatic and user bookmarks are numbered separately, each from 1: n = 0 and 1 give automatic 1
// and 2, while n = 2 gives user bookmark 1.
QString defaultTitle(int n)
{
    char text[32];
    if (n > 1)
        std::snprintf(text, sizeof text, kEucUserBookmark, n - 1);
    else
        std::snprintf(text, sizeof text, kEucAutoBookmark, n + 1);
    return fromEuc(text);
}

BookmarkTable* marks()
{
    StructuredBookState* state = bookState();
    return state ? &state->bookmarks : nullptr;
}

// A missing book counts as out of range, so code that has passed this test may dereference marks()
// without a check of its own.
bool inRange(int n)
{
    const BookmarkTable* table = marks();
    return table && n >= 0 && n < table->count;
}

} // namespace

int bookmarkCount()
{
    const BookmarkTable* table = marks();
    return table ? table->count : 0;
}

bool isBookmarkSet(int n)
{
    // An offset of -1 marks a slot without a position; 0 still counts as set.
    return inRange(n) && marks()->records[static_cast<std::size_t>(n)].position.offset != -1;
}

QString bookmarkTitle(int n)
{
    if (!inRange(n))
        return {};
    const BookmarkRecord& record = marks()->records[static_cast<std::size_t>(n)];
    return record.title ? *record.title : defaultTitle(n);
}

void setBookmarkTitle(int n, const QString& title)
{
    if (!inRange(n))
        return;
    BookmarkRecord& record = marks()->records[static_cast<std::size_t>(n)];
    if (title.isEmpty())
        record.title.reset();
    else
        record.title = title;
}

void deleteBookmark(int n)
{
    if (!inRange(n))
        return;
    BookmarkTable& table = *marks();
    // With count 5 and n = 2, records 3 and 4 move to 2 and 3, then slot 4 is cleared so that no
    // title or position lingers past the count. Untitled bookmarks that move are renumbered, since
    // their default title comes from the index.
    std::move(table.records.begin() + n + 1, table.records.begin() + table.count, table.records.begin() + n);
    --table.count;
    table.records[table.count] = BookmarkRecord {};
}

int currentPosition(BookPosition& out, bool exact)
{
    const StructuredBookState* state = bookState();
    if (!state)
        return 0;
    // The saved position is returned whole here, whatever `exact` asks for.
    if (engine().theViewState && engine().theViewState->bookInfoMode) {
        out = state->savedPosition;
        return 1;
    }
    // This stands as the answer, the entry's start, when there is no page layout yet. With `exact`
    // the character offset also stays 0.
    out = BookPosition { currentEntryIndex(), 0, 0 };
    if (const PageLayoutState* layout = pageLayoutState()) {
        if (exact) {
            out.textOffset = layout->firstCharTextOffset;
        } else {
            out.textOffset = layout->pageStartTextOffset;
            out.charOffset = layout->pageStartCharOffset;
        }
    }
    return 1;
}

int gotoPosition(const BookPosition& position)
{
    StructuredBookState* state = bookState();
    if (!state)
        return 0;
    drawWaitNotice();
    // The position must be pending before the entry opens: openEntryAt, given an empty anchor,
    // takes the page start from it, and openEntryText uses it to pick the segment of a long entry.
    // The result 1 says only that a book is open, not that the entry could be selected.
    state->pending = position;
    openEntryAt(position.entry, "");
    return 1;
}

bool hasPendingPosition()
{
    const StructuredBookState* state = bookState();
    // Both offsets at 0 mean the entry's start, which needs no jump; text offset 0 with character
    // offset 3 is still a position.
    return state && (state->pending.textOffset >= 1 || state->pending.charOffset >= 1);
}

bool hasTableOfContents()
{
    const DocumentRoot* root = documentRoot();
    return root && root->hasTableOfContents();
}

bool openTocEntry()
{
    if (!bookState())
        return false;
    pushReturnPosition();
    // Two entries give 1, so both are tried; no entries give -1 and the loop does not run.
    const int last = std::min(entryCount() - 1, 2);
    for (int n = 0; n <= last; ++n) {
        prepareEntries(n);
        char entryId[kIdLength + 1];
        char anchorId[kIdLength + 1];
        // Only the presence of a link matters here; the ids it fills in are not used.
        if (firstLinkTarget(n, entryId, anchorId)) {
            openEntryAt(n, "");
            redrawPage(0);
            return true;
        }
    }
    return false;
}

bool documentHasError()
{
    const StructuredBookState* state = bookState();
    return state && state->errorFlag;
}

void markDocumentError()
{
    if (StructuredBookState* state = bookState())
        state->errorFlag = true;
}

void onEntryChanged()
{
    StructuredBookState* state = bookState();
    if (!state)
        return;
    resetObjectEntries(entryRecordAt(currentEntryIndex()));
    // Without a record, the direction 0 and the empty font list add nothing to the merge, so the
    // user's and the book's layers decide alone.
    const EntryRecord* record = entryRecordAt(currentEntryIndex());
    applyEffectiveDisplayAttributes(
        state->layers, false, record ? record->overrideByte : 0, record ? record->fontList : std::string());
    // The writing-direction switch of the menu bar follows what the new entry fixes.
    frontEnd().updateButtonState();
}

void openEntryAt(int entryIndex, const char* anchor)
{
    // Selecting comes first because openEntryText parses whichever entry is current. When it
    // fails, the shown page keeps its links and its text.
    if (!selectEntry(entryIndex))
        return;
    // The shown page's links point into the tree the entry's text replaces.
    forgetPageLinks();
    // The page opens on the anchor, else on the stored position, else at the entry's start.
    if (anchor && *anchor) {
        const std::int64_t start = anchorSegmentStart(anchor);
        // An anchor that is not found gives a negative start, and then no page start is requested.
        if (start >= 0)
            requestPageStartAtSource(static_cast<std::uint32_t>(start), 0);
    } else if (const StructuredBookState* state = bookState(); state && hasPendingPosition()) {
        // One offset may be negative while the other is at least 1; clamping keeps the cast from
        // turning -1 into a huge unsigned offset.
        requestPageStartAtSource(static_cast<std::uint32_t>(std::max(state->pending.textOffset, 0)),
            static_cast<std::uint32_t>(std::max(state->pending.charOffset, 0)));
    }
    openEntryText(hasPendingPosition(), -1, 0);
    onEntryChanged();
}

void pushReturnPosition()
{
    StructuredBookState* state = bookState();
    if (!state)
        return;
    BookPosition here;
    currentPosition(here, false);
    // Moving from the back shifts each position one place without overwriting one not yet moved.
    // The oldest drops off the end and the newest is at the front.
    std::move_backward(state->returnStack.begin(), state->returnStack.end() - 1, state->returnStack.end());
    state->returnStack.front() = here;
}
