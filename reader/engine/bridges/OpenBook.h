// The book the reader has open, as the engine and the front end use it: its page (drawn, paged
// forward and back, to its top and end), its positions and bookmarks, search, its links and
// objects, and what it saves beside the settings. A plain-text book and a structured book each
// answer in their own way; which of the two is open is decided once, when the book is opened
// (navigation/BookFile.h), and nothing else asks. Without a book the plain-text book answers: it
// has no page, so every move does nothing. The two books live above the layers that ask for
// them: engine start installs them in the context (book/ReaderBooks.h). GUI thread only.
#pragma once

#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct BookmarkTable;

// What was opened. The front end chooses its menu bar and popup rows by it; the engine asks the
// book itself.
enum class BookKind { PlainText, Structured };

class OpenBook {
public:
    virtual ~OpenBook() = default;

    virtual BookKind kind() const = 0;

    // ---- Open ----------------------------------------------------------------------------
    // A book is open to read from (a command that needs one may run).
    virtual bool isOpen() const = 0;
    // The page area shows a book (the scroll bar and page indicator stand beside it).
    virtual bool showsBook() const = 0;
    // The book could not be read on: the reader goes back to the list and saves nothing of it.
    virtual bool hasError() = 0;

    // ---- The page ------------------------------------------------------------------------
    // A page is shown that can be moved from.
    virtual bool hasPage() const = 0;
    // Pages are laid out from the buffered block of the book's text (navigation/BookFile.h).
    virtual bool pagesFromTextBlock() const = 0;
    // Redraws the page: mode 2 draws over the page without clearing it first.
    virtual void drawPage(int mode) = 0;
    virtual void goTop() = 0;
    virtual void goEnd() = 0;
    // Steps of n lines (the lines per page for a whole page); 1 when the view moved.
    virtual int pageForward(int n) = 0;
    virtual int pageBack(int n) = 0;
    // Glyphs far outside the screen are left out while the book lays out more than it shows.
    virtual bool drawingSuppressed() const = 0;
    // The layout keeps a line free beside the scroll bar.
    virtual bool reservesScrollBarLine() const = 0;

    // ---- Positions and bookmarks ---------------------------------------------------------
    // Where the reader is now, as a bookmark holds it.
    virtual JumpSlot positionHere() = 0;
    // Goes to a stored position; an empty one (offset < 0) is left to the book.
    virtual void gotoPosition(const JumpSlot& position) = 0;
    // The position history may take the place shown now.
    virtual bool keepsHistoryHere() = 0;
    // The position to store as a jump slot; the settings' book position follows it.
    virtual JumpSlot positionToStore(ViewerSettings& s) = 0;
    // Slot 0 takes `position` (the one there moves to slot 1, unless nothing changed).
    virtual void storeResumePosition(RecentBookEntry& entry, const JumpSlot& position) = 0;
    // The page indicator: where the page stands and the total, in the book's own units; false
    // when there is nothing to indicate.
    virtual bool pageIndicator(std::int64_t& position, std::int64_t& total) = 0;
    // The length the scroll bar spans, in the page indicator's units.
    virtual std::int64_t indicatorLength() const = 0;
    // Percent of the book before the page shown.
    virtual float percent() = 0;
    // Jumps to the page that holds the fraction f (0..1) of the book.
    virtual void jumpToFraction(double f) = 0;
    // The book's own bookmark table; null when its bookmarks are the settings' jump slots.
    virtual BookmarkTable* bookmarks() = 0;

    // ---- Search and contents --------------------------------------------------------------
    // Search for the view state's search key from the page shown.
    virtual void searchForward() = 0;
    virtual void searchBackward() = 0;
    // Command 24: the contents of the book.
    virtual void showContents() = 0;
    // The contents dialog lists the book's own titles.
    virtual bool hasContentsList() = 0;
    // Those titles in order, in the local 8-bit encoding; none for a plain-text book.
    virtual std::vector<std::string> contentsTitles() = 0;

    // ---- Links, objects and commands --------------------------------------------------------
    // The page may hold links; a link-jump return position is held; the page has a current link;
    // the page has a current object.
    virtual bool hasLinks() const = 0;
    virtual bool hasLinkReturn() const = 0;
    virtual bool hasCurrentLink() const = 0;
    virtual bool hasCurrentObject() const = 0;
    // A tap on the page's objects or links (layout coordinates); true when it was handled.
    virtual bool tapPageObjects(int x, int y) = 0;
    // A selection may start anywhere on the page (not only on a line that holds text).
    virtual bool selectsAnywhere() const = 0;
    // Selection from the press point to the current point (layout coordinates).
    virtual void updateSelection(int pressX, int pressY, int x, int y) = 0;
    // The pen left the page: the selected text (Shift_JIS, 0-terminated) in `buffer`; its length.
    virtual std::size_t finishSelection(
        int pressX, int pressY, int x, int y, char* buffer, std::size_t capacity)
        = 0;
    // A command code no group of the dispatcher carries out.
    virtual void carryOutOwnCommand(int code, std::intptr_t context) = 0;
    // The kind of automatic play asked for as `kind`.
    virtual int autoPlayKindFor(int kind) const = 0;
    // Automatic play stops: the book's end is shown (or no book is).
    virtual bool autoPlayAtEnd() = 0;
    // A page-back command stays with automatic play at the book's start.
    virtual bool pageBackKeepsAutoPlay() = 0;
    // Automatic play goes on after the page turn it made.
    virtual bool autoPlayMayContinue() = 0;

    // ---- Display and save ----------------------------------------------------------------
    // The book fixes the writing direction / the holding of the screen.
    virtual bool writingFixed() const = 0;
    virtual bool holdingFixed() const = 0;
    // The book takes the font size and weight into its own display values when they change.
    virtual bool followsFontChange() const = 0;
    // Leaving for the book list: what the reader shows meanwhile.
    virtual void noticeLeaving() = 0;
    // Before the settings are encoded: the user's own display values go back in.
    virtual void restoreUserDisplay() = 0;
    // While the book's enlarged-image view holds the screen: the reader's own scroll bar and
    // full-screen flag, which are the ones to save; false when it does not.
    virtual bool screenBeforeImageView(std::int32_t* scrollBar, std::int32_t* fullScreen) const = 0;
    // After the settings were written (`settingsWritten`): the book's own display values go back
    // and its own files are written; false when they could not be.
    virtual bool saveBookFiles(bool withWindowState, bool settingsWritten) = 0;
};

// The book open now (the plain-text book when none is). The books must have been installed.
OpenBook& openBook();
// Makes the book of `kind` the one open; the open step calls it once per book it opens.
void chooseBook(BookKind kind);
