// The services mapped onto the open book's state, its entry table and the container reader.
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

#include <QFile>
#include <QFileInfo>

#include <limits>

namespace {

int handleOf(std::intptr_t container)
{
    return container >= 0 && container <= std::numeric_limits<int>::max() ? static_cast<int>(container) : -1;
}

const std::uint16_t* setOrNull(const LineBreakSet& set)
{
    return set ? set->data() : nullptr;
}

} // namespace

bool StructuredServicesImpl::isStructuredBookFile(const char* path)
{
    return ::isStructuredBookFile(path);
}

bool StructuredServicesImpl::openStructuredBook(const char* path)
{
    return ::openStructuredBook(path);
}

void StructuredServicesImpl::closeStructuredBook()
{
    discardImageView();
    ::closeStructuredBook();
}

bool StructuredServicesImpl::documentHasError()
{
    return ::documentHasError();
}

namespace {

std::uint8_t* currentEntryDirection()
{
    EntryRecord* record = ::entryRecordAt(currentEntryIndex());
    return record ? &record->overrideByte : nullptr;
}

void takeUserValue(DisplayValue value, int redraw)
{
    StructuredBookState* state = bookState();
    if (!state)
        return;
    std::uint8_t* direction = currentEntryDirection();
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
    if (StructuredBookState* state = bookState()) {
        const std::uint8_t* direction = currentEntryDirection();
        const EntryRecord* record = ::entryRecordAt(currentEntryIndex());
        ::applyEffectiveDisplayAttributes(state->layers, redraw != 0, direction ? *direction : 0,
            record ? record->fontList : std::string());
    }
}

void StructuredServicesImpl::applyAllDisplayAttributes()
{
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
    if (!state || !state->entryTable)
        return true;
    return writePerBookFiles(state->entryTable->bookPath.c_str()) != 0;
}

void StructuredServicesImpl::execStructuredCommand(int code, std::intptr_t /*context*/)
{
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
    std::vector<std::string> titles;
    if (const DocumentRoot* root = documentRoot())
        for (const TocItem& item : root->toc)
            titles.push_back(item.title);
    return titles;
}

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
    if (position.offset < 0)
        return;
    ::gotoPosition(BookPosition { position.entry, position.node, position.offset });
    // The jump drew only the wait notice: the page at the place follows.
    redrawPage(0);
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
    if (start)
        *start = first.item == 0 ? StructuredPagePosition { first.entry, 0, 0 } : convert(first);
    if (end) {
        const bool endsEntry = next.item >= paging->flow.items.size();
        *end = endsEntry && next.entry + 1 < entryCount() ? StructuredPagePosition { next.entry + 1, 0, 0 }
                                                          : convert(next);
    }
    return true;
}

std::vector<std::string> StructuredServicesImpl::structuredPageLines()
{
    const PagingState* paging = pagingState();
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

int StructuredServicesImpl::bvfReadEntryAt(std::intptr_t container, const char* entryName,
    std::uint32_t offset, std::uint32_t length, std::uint32_t* count, void* buffer)
{
    const int handle = handleOf(container);
    const int size = bvfEntrySize(handle, entryName);
    if (size < 0)
        return size;
    // A read at or past the end delivers nothing and leaves the count alone.
    if (offset >= static_cast<std::uint32_t>(size) || length == 0)
        return 0;
    std::int64_t got = 0;
    const int status
        = ::bvfReadEntryAt(handle, entryName, offset, length, &got, static_cast<std::uint8_t*>(buffer));
    if (status < 0)
        return status;
    if (count)
        *count = static_cast<std::uint32_t>(got);
    return status;
}

int StructuredServicesImpl::bvfReadEntry(
    std::intptr_t container, const char* entryName, void* buffer, std::size_t capacity)
{
    const int handle = handleOf(container);
    const int size = bvfEntrySize(handle, entryName);
    if (size < 0)
        return size;
    if (static_cast<std::size_t>(size) > capacity)
        return kBvfBadArgument;
    if (size == 0)
        return 0;
    const int status = ::bvfReadEntry(handle, entryName, static_cast<std::uint8_t*>(buffer));
    return status < 0 ? status : size;
}

std::intptr_t StructuredServicesImpl::openBookHandle()
{
    return ::openBookHandle();
}

const void* StructuredServicesImpl::currentEntryItem()
{
    return ::currentEntryItem();
}

const char* StructuredServicesImpl::entryItemName(const void* item)
{
    return ::entryItemName(static_cast<const EntryItem*>(item));
}

StructuredJumpRequest StructuredServicesImpl::takeJumpRequest()
{
    StructuredBookState* state = bookState();
    if (!state)
        return {};
    const BookPosition& p = state->pending;
    StructuredJumpRequest request;
    request.word = p.entry;
    request.targetStartOffset = static_cast<std::uint32_t>(std::max(p.textOffset, 0));
    request.targetUnitIndex = static_cast<std::uint32_t>(std::max(p.charOffset, 0));
    state->pending = BookPosition {};
    return request;
}

int StructuredServicesImpl::bvfBookInfoByPath(const char* path, BvfBookTexts& info)
{
    char idValue[64];
    char text[4][256];
    const int status = ::bvfBookInfoByPath(path, idValue, text[0], text[1], text[2], text[3]);
    if (status < 0)
        return status;
    for (std::size_t i = 0; i < info.texts.size(); ++i)
        info.texts[i] = text[i];
    return status;
}

int StructuredServicesImpl::entryCount()
{
    return ::entryCount();
}

EntryRecord* StructuredServicesImpl::entryRecordAt(int n)
{
    return ::entryRecordAt(n);
}

EntryRecord* StructuredServicesImpl::findObjectInCurrentVolume(const char* identifier)
{
    return ::findObjectInCurrentVolume(identifier);
}

int StructuredServicesImpl::objectEntryIndex(const char* identifier)
{
    return ::objectEntryIndex(identifier);
}

ObjectStateList* StructuredServicesImpl::pageObjectData(bool volume, int n)
{
    if (volume) {
        DocumentRoot* root = documentRoot();
        return root ? &root->globals : nullptr;
    }
    EntryRecord* record = ::entryRecordAt(n);
    return record ? &record->objectStates : nullptr;
}

BookmarkTable* StructuredServicesImpl::bookmarks()
{
    StructuredBookState* state = bookState();
    return state ? &state->bookmarks : nullptr;
}

BookDisplayLayer* StructuredServicesImpl::bookDisplayLayer()
{
    StructuredBookState* state = bookState();
    return state ? &state->layers.bookLayer : nullptr;
}

const std::uint16_t* StructuredServicesImpl::defaultLineStartForbidden()
{
    const StructuredBookState* state = bookState();
    return state ? setOrNull(state->lineStartForbidden) : nullptr;
}

const std::uint16_t* StructuredServicesImpl::defaultLineEndForbidden()
{
    const StructuredBookState* state = bookState();
    return state ? setOrNull(state->lineEndForbidden) : nullptr;
}

bool readStructuredBookListInfo(const QString& path, QString& title, QString& author, bool& hasUserData)
{
    const QByteArray name = QFile::encodeName(path);
    char idValue[64];
    char text[4][256];
    if (::bvfBookInfoByPath(name.constData(), idValue, text[0], text[1], text[2], text[3]) < 0)
        return false;
    title = QString::fromUtf8(text[0]);
    author = QString::fromUtf8(text[1]);
    std::string userData;
    hasUserData
        = userDataPath(name.constData(), userData) && QFileInfo::exists(QFile::decodeName(userData.c_str()));
    return true;
}
