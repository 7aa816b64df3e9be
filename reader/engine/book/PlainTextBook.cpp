// The plain-text book on the plain-text pages, the text search and the title search of the
// contents command.
#include "reader/engine/book/PlainTextBook.h"

#include "reader/engine/commands/AutoPlay.h"
#include "reader/engine/commands/Search.h"
#include "reader/engine/navigation/BookFile.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/navigation/PlainTextPages.h"
#include "reader/engine/state/ReaderEngine.h"

#include <cmath>

// Answers the OpenBook interface mostly by forwarding to the plain-text page functions. The class
// has no fields of its own: the book's state is in the engine context, the settings and the view
// state, so the calls depend on what opening and page drawing left there.
bool PlainTextBook::isOpen() const
{
    return plainTextFileOpen();
}

bool PlainTextBook::showsBook() const
{
    return engine().plainBookOpen != 0;
}

bool PlainTextBook::hasPage() const
{
    return plainPageShown();
}

void PlainTextBook::drawPage(int mode)
{
    plainRedrawPage(mode);
}

void PlainTextBook::goTop()
{
    plainGoTop();
}

void PlainTextBook::goEnd()
{
    plainGoEnd();
}

int PlainTextBook::pageForward(int n)
{
    return plainPageForward(n);
}

int PlainTextBook::pageBack(int n)
{
    return plainPageBack(n);
}

JumpSlot PlainTextBook::positionHere()
{
    return plainCurrentPosition();
}

void PlainTextBook::gotoPosition(const JumpSlot& position)
{
    // A negative offset marks an empty slot, so the page stays where it is.
    if (position.offset >= 0)
        plainGotoJumpSlot(position);
}

bool PlainTextBook::keepsHistoryHere()
{
    return plainPageShown();
}

JumpSlot PlainTextBook::positionToStore(ViewerSettings& s)
{
    // Brings the settings up to date before they are copied, so the returned position and
    // bookPosition agree. With no page shown, the offset already stored is returned.
    if (plainPageShown())
        s.bookPosition[2] = static_cast<std::int32_t>(currentPageOffset());
    JumpSlot position;
    position.entry = s.bookPosition[0];
    position.node = s.bookPosition[1];
    position.offset = s.bookPosition[2];
    return position;
}

void PlainTextBook::storeResumePosition(RecentBookEntry& entry, const JumpSlot& position)
{
    const JumpSlot& first = entry.jumpSlots[0];
    // Storing the same place twice must not push the older position out of slot 1. With offsets
    // 500 and 200, storing 900 gives 900 and 500, and storing 900 again changes nothing.
    if (first.entry == position.entry && first.node == position.node && first.offset == position.offset)
        return;
    entry.jumpSlots[1] = entry.jumpSlots[0];
    entry.jumpSlots[0] = position;
}

bool PlainTextBook::pageIndicator(std::int64_t& position, std::int64_t& total)
{
    return plainPageIndicator(position, total);
}

std::int64_t PlainTextBook::indicatorLength() const
{
    if (!engine().theSettings)
        return 0;
    return static_cast<std::int64_t>(engine().theSettings->bookSize) - engine().theSettings->textStart;
}

float PlainTextBook::percent()
{
    return plainCurrentPercent();
}

void PlainTextBook::jumpToFraction(double f)
{
    plainJumpToFraction(f);
}

void PlainTextBook::searchForward()
{
    ::searchForward(true);
}

// The :: in the body is essential: the unqualified name would find this member and recurse.
void PlainTextBook::searchBackward()
{
    ::searchBackward();
}

// An open text file has no contents list: its contents page is its top, and a title picked there
// is looked for after that page.
void PlainTextBook::showContents()
{
    if (!plainTextFileOpen()) {
        pushPositionHistory();
        contentsDialog();
        return;
    }
    ViewerSettings& s = *engine().theSettings;
    ViewState& view = *engine().theViewState;
    // Must come before goTop, so that the bookmark records the page being left and not the top.
    storeJumpPosition(0);
    // Read before searchMode is overwritten below: mode 1 is saved as 2, any other mode as 1.
    view.savedSearchMode = s.searchMode == 1 ? 2 : 1;
    s.searchMode = 1;
    ::goTop();
    // Taken after goTop, so the pointers describe the top page; its start serves when no page end
    // is set.
    setContentsSearchStart(engine().pageEndPtr ? engine().pageEndPtr : engine().pageStartPtr);
}

bool PlainTextBook::autoPlayAtEnd()
{
    // With no book shown this also reports the end.
    return !engine().plainBookOpen || plainPageAtTextEnd();
}
