// The services of the structured-book engine that the reading engine calls. The structured-book
// engine installs its implementation; until then the stand-in (this base class) answers that no
// file is a structured book, opens nothing, and makes every other call a no-op.
#pragma once

#include "reader/engine/bridges/StructuredBookRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A jump the structured-book engine asks the next tree-building pass to find: `word` is its own,
// `targetStartOffset` a byte offset in the entry's text, `targetUnitIndex` a unit inside the text
// run that holds it (0 for none).
struct StructuredJumpRequest {
    std::int32_t word = 0;
    std::uint32_t targetStartOffset = 0;
    std::uint32_t targetUnitIndex = 0;
};

// A position on a structured page: entry index, source byte offset of the page's start node in
// the entry's text, unit offset inside that node.
struct StructuredPagePosition {
    std::int32_t entry = 0;
    std::uint32_t sourceOffset = 0;
    std::uint32_t unit = 0;
};

class StructuredServices {
public:
    virtual ~StructuredServices() = default;

    virtual bool isStructuredBookFile(const char* /*path*/) { return false; }
    virtual bool openStructuredBook(const char* /*path*/) { return false; }
    virtual void closeStructuredBook() { }
    virtual bool documentHasError() { return false; }

    // Non-zero when available memory exceeds `requestBytes` plus 4 MB after freeing cached page
    // images (and, when still short, unloading fonts).
    virtual int ensureFreeMemory(std::int64_t requestBytes, int flag);

    virtual void applyAllDisplayAttributes() { }
    virtual void applyEffectiveDisplayAttributes(int /*redraw*/) { }
    virtual void applyFontAttributes(int /*redraw*/) { }
    virtual void applyLineSpacing(int /*redraw*/) { }
    virtual void applyCharSpacing(int /*redraw*/) { }
    virtual void applyBoldAttribute(int /*redraw*/) { }
    virtual void applyMarginAttribute(int /*redraw*/) { }
    virtual void applyWritingDirection(int /*redraw*/) { }
    virtual void exitBookInfoView(int /*flag*/) { }
    virtual void restoreUserDisplayAttributes(int /*flag*/) { }
    virtual bool writeBookFiles() { return true; } // user data, then options when that succeeded

    // Viewer commands while a structured book is open: the codes the dispatcher does not handle
    // itself, and the enlarged-image view, links and book information.
    virtual void execStructuredCommand(int /*code*/, std::intptr_t /*context*/) { }
    virtual void closeImageView() { }
    virtual void openImageViewForCurrentObject() { }
    virtual void followCurrentLink() { }
    virtual void pushReturnPosition() { }
    virtual void popReturnPosition() { }
    virtual bool hasTableOfContents() { return false; }
    // Opens the book's own table-of-contents page; false when it has none.
    virtual bool openTocEntry() { return false; }
    // The target of contents item `item`: entry name and anchor (each at most 256 bytes with the
    // terminating 0); false when there is no such item.
    virtual bool tocItemTarget(int /*item*/, char* /*entryName*/, char* /*anchor*/) { return false; }
    virtual int findEntryByName(const char* /*name*/) { return -1; }
    // The contents titles in order, in the local 8-bit encoding.
    virtual std::vector<std::string> tocTitles() { return {}; }
    // Bookmark positions: where the reader is now, and a jump to a stored one.
    virtual JumpSlot bookmarkPositionHere() { return {}; }
    virtual void gotoBookmarkPosition(const JumpSlot& /*position*/) { }
    // Frees every decoded page image (they are decoded again at the new scale).
    virtual void releasePageImages() { }
    virtual void openEntryAt(int /*entryIndex*/, const char* /*anchor*/) { }
    // Search for the view state's search key from the current position; moves to the hit or
    // reports through the warning box.
    virtual void searchStructuredForward(int /*fromPage*/) { }
    virtual void searchStructuredBackward() { }
    // Keys and pointer events while the enlarged-image view is shown.
    virtual void imageViewKeyEvent(int /*key*/) { }
    virtual void imageViewPointerEvent(int /*eventCode*/, int /*x*/, int /*y*/) { }
    // A long press on a picture of the page (page image coordinates) opens it enlarged; false
    // when no picture lies there or it cannot be shown.
    virtual bool openImageViewAtPointer(int /*x*/, int /*y*/) { return false; }
    // While the enlarged-image view holds the screen (full screen, no scroll bar): the reader's
    // own scroll-bar setting and full-screen flag from before it, which are the ones to save.
    // False when the view is not shown.
    virtual bool screenBeforeImageView(std::int32_t* /*scrollBar*/, std::int32_t* /*fullScreen*/) const
    {
        return false;
    }
    // Rows of the image view's popups (kinds 18 and 19) that cannot be carried out now.
    virtual bool imageMenuItemDisabled(int /*item*/) { return false; }
    virtual bool zoomMenuItemDisabled(int /*item*/) { return false; }
    // A tap on the page's mask objects or links; true when it was handled.
    virtual bool hitTestPageObjects(int /*x*/, int /*y*/) { return false; }
    // Selection on a structured page, from the press point to the current point (layout space).
    virtual void updateStructuredSelection(int /*pressX*/, int /*pressY*/, int /*x*/, int /*y*/) { }
    // The pen left the page: the selection's highlight goes and its text (Shift_JIS, 0-terminated,
    // at most `capacity` - 1 bytes) is written to `buffer`; returns its length.
    virtual std::size_t finishStructuredSelection(
        int /*pressX*/, int /*pressY*/, int /*x*/, int /*y*/, char* /*buffer*/, std::size_t /*capacity*/)
    {
        return 0;
    }
    // The structured page: drawn from its page start; paging by `lines` (the lines per page for
    // a whole page), forward and back within and across entries; the first and last entry.
    // Each move answers 1 when the view moved.
    virtual void renderStructuredPage() { }
    virtual int structuredPageForward(int /*lines*/) { return 0; }
    virtual int structuredPageBack(int /*lines*/) { return 0; }
    virtual int gotoFirstEntry() { return 0; }
    virtual int gotoLastEntry() { return 0; }
    // Automatic play: true while the book stands at the start of its first entry, and whether
    // play goes on after a page turn (entry type, end of book, page-turning control).
    virtual bool isAtBookStart() { return false; }
    virtual bool isAtBookEnd() { return true; }
    virtual bool autoPlayMayContinue() { return false; }
    // The page indicator: where the page shown stands in the book's text, never above total - 1,
    // and that total through `total` (0 without a book).
    virtual std::uint32_t structuredPagePosition(std::uint32_t* total)
    {
        if (total)
            *total = 0;
        return 0;
    }
    // Jumps to the page that holds the fraction f (0..1) of the book's text.
    virtual void jumpToFractionStructured(float /*f*/) { }

    // Fields of the open book's state read by the engine.
    virtual bool structuredWritingFixed() const { return false; }
    virtual bool structuredHoldingFixed() const { return false; }
    // What the menu bar offers: a link-jump return position is held, the page has a current
    // link, the page has a current object.
    virtual bool hasLinkReturn() const { return false; }
    virtual bool hasCurrentLink() const { return false; }
    virtual bool hasCurrentObject() const { return false; }
    // Where the page shown starts and where the next page starts; false when no page is laid
    // out.
    virtual bool structuredPageSpan(StructuredPagePosition* /*start*/, StructuredPagePosition* /*end*/)
    {
        return false;
    }
    // The lines of the page shown as UTF-8 text, ruby written after its base as 漢字《かんじ》.
    virtual std::vector<std::string> structuredPageLines() { return {}; }
    virtual bool drawingSuppressed() const { return false; }
    virtual int halfObjectCharSize() const { return 0; } // half the character size of book objects

    // ---- The book container and the parse passes over a book's XML text ----
    // Entry reads of the container `container` (the open book's handle, `openBookHandle`). Both
    // are called only through the guarded reads, which take turns with the sound thread.
    // Reads up to `length` bytes at `offset` of the named entry into `buffer` (room for `length`
    // bytes); the bytes read come back in `*count`, which a read at or past the entry's end leaves
    // unchanged. Negative on failure.
    virtual int bvfReadEntryAt(std::intptr_t /*container*/, const char* /*entryName*/,
        std::uint32_t /*offset*/, std::uint32_t /*length*/, std::uint32_t* /*count*/, void* /*buffer*/)
    {
        return -1;
    }
    // Reads the whole named entry into `buffer` of `capacity` bytes: the entry's byte count, or
    // negative on failure (also when the entry is larger than `capacity`).
    virtual int bvfReadEntry(
        std::intptr_t /*container*/, const char* /*entryName*/, void* /*buffer*/, std::size_t /*capacity*/)
    {
        return -1;
    }
    // The container handle of the open (or opening) structured book; -1 when there is none (0 is
    // a handle like any other).
    virtual std::intptr_t openBookHandle() { return -1; }
    // The current entry's item, and the container entry that holds an item's XML text (null when
    // there is none).
    virtual const void* currentEntryItem() { return nullptr; }
    virtual const char* entryItemName(const void* /*item*/) { return nullptr; }
    // The pending jump of the open book (a target byte offset in the entry's text and a unit index
    // inside the text run there), handed over once: the request is cleared whole as it is taken.
    virtual StructuredJumpRequest takeJumpRequest() { return {}; }
    // The next `bytes` bytes of the book-information text area (the area then advances past them);
    // null when no area is open or it has no room left.
    virtual char* takeBookInfoArea(std::size_t /*bytes*/) { return nullptr; }

    // ---- The book's entries, bookmarks and object states ------------------------------------
    // What the per-book option and user-data files use. The stand-in has no book: no entries,
    // no bookmarks, no object states.
    // The book-information texts of the container file at `path`; negative on failure.
    virtual int bvfBookInfoByPath(const char* /*path*/, BvfBookTexts& /*info*/) { return -1; }
    virtual int entryCount() { return 0; }
    virtual EntryRecord* entryRecordAt(int /*n*/) { return nullptr; }
    // The entry whose identifier is these 6 bytes, or null.
    virtual EntryRecord* findObjectInCurrentVolume(const char* /*identifier*/) { return nullptr; }
    // The index of the entry with these 6 identifier bytes; 0 when none.
    virtual int objectEntryIndex(const char* /*identifier*/) { return 0; }
    // The object states of the volume (volume set) or of entry n; null when there are none.
    virtual ObjectStateList* pageObjectData(bool /*volume*/, int /*n*/) { return nullptr; }
    virtual BookmarkTable* bookmarks() { return nullptr; }
    virtual BookDisplayLayer* bookDisplayLayer() { return nullptr; }
    // Line-start and line-end forbidden characters (0-terminated 16-bit codes): the current
    // document's, and the book's defaults used when the document has none. Null when absent.
    virtual const std::uint16_t* documentLineStartForbidden() { return nullptr; }
    virtual const std::uint16_t* documentLineEndForbidden() { return nullptr; }
    virtual const std::uint16_t* defaultLineStartForbidden() { return nullptr; }
    virtual const std::uint16_t* defaultLineEndForbidden() { return nullptr; }
};

StructuredServices& structured();
void setStructuredServices(StructuredServices* services);
