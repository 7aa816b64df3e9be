// The services of the structured-book engine that the reading engine calls. The structured-book
// engine installs its implementation; until then the stand-in (this base class) answers that no
// file is a structured book, opens nothing, and makes every other call a no-op.
#pragma once

#include "reader/engine/bridges/StructuredBookRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
    // The book's own bookmark table (the bookmark dialog lists it); null without one.
    virtual BookmarkTable* bookmarks() { return nullptr; }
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
};

StructuredServices& structured();
void setStructuredServices(StructuredServices* services);
