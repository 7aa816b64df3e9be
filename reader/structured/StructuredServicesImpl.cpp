// The services mapped onto the open book's state and its entry table.
#include "reader/structured/StructuredServicesImpl.h"

#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/records/UserDataFile.h"
#include "reader/structured/layout/PageText.h"
#include "reader/structured/layout/StructuredPaging.h"
#include "reader/structured/book/BookOpen.h"
#include "reader/structured/book/BookPositions.h"
#include "reader/structured/book/EntryTable.h"
#include "reader/structured/image/PageImageCache.h"
#include "reader/structured/book/StructuredBookState.h"
#include "reader/structured/bookinfo/BookInfoView.h"
#include "reader/structured/container/BookContainer.h"
#include "reader/structured/search/StructuredSearch.h"
#include "reader/structured/zoom/ImageView.h"

bool StructuredServicesImpl::isStructuredBookFile(const char* path)
{
    // The leading :: selects the free function. Without it the name would find this member first
    // and the call would run into itself without end; the same holds for the other members here
    // that share their name with a free function.
    return ::isStructuredBookFile(path);
}

bool StructuredServicesImpl::openStructuredBook(const char* path)
{
    return ::openStructuredBook(path);
}

void StructuredServicesImpl::closeStructuredBook()
{
    // The enlarged view goes first, while the book it was opened from is still open.
    discardImageView();
    ::closeStructuredBook();
}

bool StructuredServicesImpl::documentHasError()
{
    return ::documentHasError();
}

namespace {

// Points into the current entry's record, so that a caller can change the byte as well as read it.
// Null when the current index has no record.
std::uint8_t* currentEntryDirection()
{
    EntryRecord* record = ::entryRecordAt(currentEntryIndex());
    return record ? &record->overrideByte : nullptr;
}

// Takes one of the user's display values into the book's layers and, for Direction and Font, gives
// the entry's record a part in it. With redraw 0 the value is stored but not applied, and the
// caller has to apply the layers afterwards. Does nothing without an open book.
void takeUserValue(DisplayValue value, int redraw)
{
    StructuredBookState* state = bookState();
    if (!state)
        return;
    std::uint8_t* direction = currentEntryDirection();
    // The entry's byte goes in by pointer and is read again further down, after this call, so a
    // change made through it reaches the redraw as well.
    takeUserDisplayValue(state->layers, value, direction);
    EntryRecord* record = ::entryRecordAt(currentEntryIndex());
    // The user's font change wins over the entry's list too.
    if (value == DisplayValue::Font && record && !record->fontList.empty())
        record->fontList = state->layers.settingsLayer.fontName;
    if (redraw)
        ::applyEffectiveDisplayAttributes(
            state->layers, true, direction ? *direction : 0, record ? record->fontList : std::string());
}

} // namespace

void StructuredServicesImpl::applyEffectiveDisplayAttributes(int redraw)
{
    // An entry without a record is applied with direction 0 and an empty font list, the same
    // fallbacks as in takeUserValue.
    if (StructuredBookState* state = bookState()) {
        const std::uint8_t* direction = currentEntryDirection();
        const EntryRecord* record = ::entryRecordAt(currentEntryIndex());
        ::applyEffectiveDisplayAttributes(state->layers, redraw != 0, direction ? *direction : 0,
            record ? record->fontList : std::string());
    }
}

void StructuredServicesImpl::applyAllDisplayAttributes()
{
    // The six values are taken with redraw 0 and applied together by the one call after the loop,
    // so the page is not redrawn with some values new and others old.
    for (DisplayValue value : { DisplayValue::Margin, DisplayValue::Direction, DisplayValue::Bold,
             DisplayValue::CharSpacing, DisplayValue::LineSpacing, DisplayValue::Font })
        takeUserValue(value, 0);
    applyEffectiveDisplayAttributes(1);
}

void StructuredServicesImpl::applyFontAttributes(int redraw)
{
    takeUserValue(DisplayValue::Font, redraw);
}

void StructuredServicesImpl::applyLineSpacing(int redraw)
{
    takeUserValue(DisplayValue::LineSpacing, redraw);
}

void StructuredServicesImpl::applyCharSpacing(int redraw)
{
    takeUserValue(DisplayValue::CharSpacing, redraw);
}

void StructuredServicesImpl::applyBoldAttribute(int redraw)
{
    takeUserValue(DisplayValue::Bold, redraw);
}

void StructuredServicesImpl::applyMarginAttribute(int redraw)
{
    takeUserValue(DisplayValue::Margin, redraw);
}

void StructuredServicesImpl::applyWritingDirection(int redraw)
{
    takeUserValue(DisplayValue::Direction, redraw);
}

// 0: back to the reading position; 1: the settings writer exchanges the view's display values
// with the user's around its save.
void StructuredServicesImpl::exitBookInfoView(int flag)
{
    if (flag == 0)
        leaveBookInfoView();
    else
        exchangeBookInfoDisplayValues();
}

void StructuredServicesImpl::restoreUserDisplayAttributes(int flag)
{
    if (const StructuredBookState* state = bookState())
        ::restoreUserDisplayAttributes(state->layers, flag != 0);
}

bool StructuredServicesImpl::writeBookFiles()
{
    const StructuredBookState* state = bookState();
    // Without an open book or its entry table there is nothing to write. That counts as success,
    // so a caller saving everything does not see a failure.
    if (!state || !state->entryTable)
        return true;
    return writePerBookFiles(state->entryTable->bookPath.c_str()) != 0;
}

void StructuredServicesImpl::execStructuredCommand(int code, std::intptr_t /*context*/)
{
    // Every code other than cmdBookInfo is handed to the enlarged-image view, so a further command
    // has to be tested for before that branch.
    if (code == cmdBookInfo)
        runBookInfoCommand();
    else
        execImageViewCommand(code);
}

void StructuredServicesImpl::pushReturnPosition()
{
    ::pushReturnPosition();
}

bool StructuredServicesImpl::hasTableOfContents()
{
    return ::hasTableOfContents();
}

bool StructuredServicesImpl::openTocEntry()
{
    return ::openTocEntry();
}

bool StructuredServicesImpl::tocItemTarget(int item, char* entryName, char* anchor)
{
    return ::tocItemTarget(item, entryName, anchor);
}

std::vector<std::string> StructuredServicesImpl::tocTitles()
{
    // The titles keep the order of the document root's list, one for each item, so an index into
    // the result is also an index into that list. Without a root the result is empty.
    std::vector<std::string> titles;
    if (const DocumentRoot* root = documentRoot())
        for (const TocItem& item : root->toc)
            titles.push_back(item.title);
    return titles;
}

// The slot's names differ from the position's: textOffset is kept as node and charOffset as
// offset. gotoBookmarkPosition maps them back in the same order, so the two must be changed
// together.
JumpSlot StructuredServicesImpl::bookmarkPositionHere()
{
    BookPosition here;
    ::currentPosition(here, false);
    JumpSlot slot;
    slot.entry = here.entry;
    slot.node = here.textOffset;
    slot.offset = here.charOffset;
    return slot;
}

void StructuredServicesImpl::gotoBookmarkPosition(const JumpSlot& position)
{
    // A slot with a negative offset holds no place to go to; it is ignored and the page stays
    // where it is.
    if (position.offset < 0)
        return;
    ::gotoPosition(BookPosition { position.entry, position.node, position.offset });
    // The jump drew only the wait notice: the page at the place follows.
    redrawPage(0);
}

BookmarkTable* StructuredServicesImpl::bookmarks()
{
    StructuredBookState* state = bookState();
    // The table lives inside the book's state, so the pointer must not be kept beyond that state.
    return state ? &state->bookmarks : nullptr;
}

void StructuredServicesImpl::releasePageImages()
{
    ::releasePageImages();
}

int StructuredServicesImpl::findEntryByName(const char* name)
{
    return ::findEntryByName(name);
}

void StructuredServicesImpl::openEntryAt(int entryIndex, const char* anchor)
{
    ::openEntryAt(entryIndex, anchor);
}

void StructuredServicesImpl::searchStructuredForward(int /*fromPage*/)
{
    ::searchStructuredForward();
}

void StructuredServicesImpl::searchStructuredBackward()
{
    ::searchStructuredBackward();
}

void StructuredServicesImpl::renderStructuredPage()
{
    // While a picture is shown enlarged it stands for the page, also after a resize.
    if (imageView())
        drawImageView(0, 0);
    else
        ::renderStructuredPage();
}

int StructuredServicesImpl::structuredPageForward(int lines)
{
    return ::structuredPageForward(lines);
}

int StructuredServicesImpl::structuredPageBack(int lines)
{
    return ::structuredPageBack(lines);
}

int StructuredServicesImpl::gotoFirstEntry()
{
    return ::gotoFirstEntry();
}

int StructuredServicesImpl::gotoLastEntry()
{
    return ::gotoLastEntry();
}

bool StructuredServicesImpl::isAtBookStart()
{
    return ::isAtBookStart();
}

bool StructuredServicesImpl::isAtBookEnd()
{
    return ::isAtBookEnd();
}

bool StructuredServicesImpl::autoPlayMayContinue()
{
    return ::pageForwardAllowed();
}

std::uint32_t StructuredServicesImpl::structuredPagePosition(std::uint32_t* total)
{
    // Without an open book both the position and the total are 0. The total is optional, here as
    // in the calls with a book open.
    if (!bookState()) {
        if (total)
            *total = 0;
        return 0;
    }
    return ::structuredPagePosition(total);
}

void StructuredServicesImpl::jumpToFractionStructured(float f)
{
    ::jumpToFractionStructured(f);
}

bool StructuredServicesImpl::hasLinkReturn() const
{
    const StructuredBookState* book = bookState();
    // Entry -1 in the first slot marks an empty stack, so looking at that one slot is enough.
    return book && book->returnStack[0].entry != -1;
}

bool StructuredServicesImpl::hasCurrentLink() const
{
    const StructuredBookState* book = bookState();
    return book && book->currentLinkNode != nullptr;
}

bool StructuredServicesImpl::hasCurrentObject() const
{
    const StructuredBookState* book = bookState();
    return book && book->currentObjectNode != nullptr;
}

bool StructuredServicesImpl::structuredPageSpan(StructuredPagePosition* start, StructuredPagePosition* end)
{
    const PagingState* paging = pagingState();
    // A negative entry means that no page is laid out; the caller's start and end are then left
    // untouched.
    if (!bookState() || !paging || paging->entry < 0)
        return false;
    // A page at the start of its entry stands at the entry's start (text and unit offset 0), and
    // a page that ends its entry ends where the next entry starts, so that a page's end is the
    // next page's start across entries too.
    const auto convert = [](const PagePosition& position) {
        return StructuredPagePosition { position.entry, position.sourceOffset, position.unit };
    };
    const PagePosition first = pageStartPosition();
    const PagePosition next = pageEndPosition();
    // The first item may begin at a later source offset than the entry does. If the first item of
    // entry 4 has source offset 120, the start is still given as entry 4, offsets 0 and 0.
    if (start)
        *start = first.item == 0 ? StructuredPagePosition { first.entry, 0, 0 } : convert(first);
    if (end) {
        // With ten entries, a page that uses up the items of entry 4 ends at entry 5, offsets 0
        // and 0. In entry 9 no entry follows, so the end stays in entry 9 at the converted
        // position.
        const bool endsEntry = next.item >= paging->flow.items.size();
        *end = endsEntry && next.entry + 1 < entryCount() ? StructuredPagePosition { next.entry + 1, 0, 0 }
                                                          : convert(next);
    }
    return true;
}

std::vector<std::string> StructuredServicesImpl::structuredPageLines()
{
    const PagingState* paging = pagingState();
    // The same conditions as in structuredPageSpan, so lines are given exactly when a span can be
    // given.
    if (!bookState() || !paging || paging->entry < 0)
        return {};
    std::vector<std::string> lines;
    for (const QString& line : pageLineTexts(*paging))
        lines.push_back(line.toStdString());
    return lines;
}

bool StructuredServicesImpl::structuredWritingFixed() const
{
    const StructuredBookState* state = bookState();
    return state && state->directionFixedNow;
}

bool StructuredServicesImpl::structuredHoldingFixed() const
{
    const StructuredBookState* state = bookState();
    return state && state->holdingFixed;
}
