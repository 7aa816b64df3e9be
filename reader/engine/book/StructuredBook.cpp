// The structured book on the structured-book engine's services.
#include "reader/engine/book/StructuredBook.h"

#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/bridges/StructuredServices.h"
#include "reader/engine/commands/AutoPlay.h"
#include "reader/engine/commands/Search.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/records/UserDataFile.h"
#include "reader/engine/state/ReaderEngine.h"

#include <QString>

#include <cmath>

bool StructuredBook::hasError()
{
    return structured().documentHasError();
}

void StructuredBook::drawPage(int /*mode*/)
{
    clearPage();
    structured().renderStructuredPage();
}

// The top and the end are jumps: the place left is kept for going back, as the plain book does.
void StructuredBook::goTop()
{
    pushPositionHistory();
    structured().gotoFirstEntry();
}

void StructuredBook::goEnd()
{
    pushPositionHistory();
    structured().gotoLastEntry();
}

int StructuredBook::pageForward(int n)
{
    return n > 0 ? structured().structuredPageForward(n) : 0;
}

int StructuredBook::pageBack(int n)
{
    return n > 0 ? structured().structuredPageBack(n) : 0;
}

bool StructuredBook::drawingSuppressed() const
{
    return structured().drawingSuppressed();
}

JumpSlot StructuredBook::positionHere()
{
    return structured().bookmarkPositionHere();
}

void StructuredBook::gotoPosition(const JumpSlot& position)
{
    structured().gotoBookmarkPosition(position);
}

bool StructuredBook::keepsHistoryHere()
{
    return !engine().theViewState->bookInfoMode;
}

// The structured engine knows where its page starts (entry, node, character in the node; in the
// book-information view the place it returns to); the settings keep it for the list's resume.
JumpSlot StructuredBook::positionToStore(ViewerSettings& s)
{
    JumpSlot position = structured().bookmarkPositionHere();
    if (position.offset < 0)
        position.offset = 0;
    s.bookPosition[0] = position.entry;
    s.bookPosition[1] = position.node;
    s.bookPosition[2] = position.offset;
    return position;
}

// Slot 0 moves on even when the position is the same, and the book keeps the same two positions
// as its automatic bookmarks.
void StructuredBook::storeResumePosition(RecentBookEntry& entry, const JumpSlot& position)
{
    entry.jumpSlots[1] = entry.jumpSlots[0];
    entry.jumpSlots[0] = position;
    storeAutoBookmark(position);
}

bool StructuredBook::pageIndicator(std::int64_t& position, std::int64_t& total)
{
    std::uint32_t bookTotal = 0;
    position = structured().structuredPagePosition(&bookTotal);
    total = bookTotal;
    return true;
}

std::int64_t StructuredBook::indicatorLength() const
{
    return engine().pageIndicatorTotal;
}

float StructuredBook::percent()
{
    std::uint32_t total = 0;
    const std::uint32_t position = structured().structuredPagePosition(&total);
    return total > 0 ? static_cast<float>(static_cast<double>(position) / total * 100.0) : 0.0f;
}

void StructuredBook::jumpToFraction(double f)
{
    if (!std::isnan(f))
        structured().jumpToFractionStructured(static_cast<float>(f));
}

BookmarkTable* StructuredBook::bookmarks()
{
    return structured().bookmarks();
}

void StructuredBook::searchForward()
{
    structured().searchStructuredForward(1);
}

void StructuredBook::searchBackward()
{
    structured().searchStructuredBackward();
}

// The book's contents list in the dialog; a book without one may have a contents page of its own.
void StructuredBook::showContents()
{
    pushPositionHistory();
    if (structured().hasTableOfContents()) {
        contentsDialog();
        return;
    }
    if (!structured().openTocEntry())
        frontEnd().showWarning(QStringLiteral("目次はありません"));
}

bool StructuredBook::hasContentsList()
{
    return structured().hasTableOfContents();
}

std::vector<std::string> StructuredBook::contentsTitles()
{
    return structured().tocTitles();
}

bool StructuredBook::hasLinkReturn() const
{
    return structured().hasLinkReturn();
}

bool StructuredBook::hasCurrentLink() const
{
    return structured().hasCurrentLink();
}

bool StructuredBook::hasCurrentObject() const
{
    return structured().hasCurrentObject();
}

bool StructuredBook::tapPageObjects(int x, int y)
{
    return structured().hitTestPageObjects(x, y);
}

void StructuredBook::updateSelection(int pressX, int pressY, int x, int y)
{
    structured().updateStructuredSelection(pressX, pressY, x, y);
}

std::size_t StructuredBook::finishSelection(
    int pressX, int pressY, int x, int y, char* buffer, std::size_t capacity)
{
    return structured().finishStructuredSelection(pressX, pressY, x, y, buffer, capacity);
}

void StructuredBook::carryOutOwnCommand(int code, std::intptr_t context)
{
    structured().execStructuredCommand(code, context);
}

// A structured book plays only by the progress bar.
int StructuredBook::autoPlayKindFor(int /*kind*/) const
{
    return kAutoPlayStructured;
}

bool StructuredBook::autoPlayAtEnd()
{
    return structured().isAtBookEnd();
}

bool StructuredBook::pageBackKeepsAutoPlay()
{
    return structured().isAtBookStart();
}

bool StructuredBook::autoPlayMayContinue()
{
    return structured().autoPlayMayContinue();
}

bool StructuredBook::writingFixed() const
{
    return structured().structuredWritingFixed();
}

bool StructuredBook::holdingFixed() const
{
    return structured().structuredHoldingFixed();
}

// Closing a structured book takes a while: the wait notice stands meanwhile.
void StructuredBook::noticeLeaving()
{
    drawWaitNotice();
}

void StructuredBook::restoreUserDisplay()
{
    structured().restoreUserDisplayAttributes(1);
}

bool StructuredBook::screenBeforeImageView(std::int32_t* scrollBar, std::int32_t* fullScreen) const
{
    return structured().screenBeforeImageView(scrollBar, fullScreen);
}

bool StructuredBook::saveBookFiles(bool withWindowState, bool settingsWritten)
{
    // The book's own display values go back live even when the write failed.
    structured().applyEffectiveDisplayAttributes(withWindowState ? 1 : 0);
    // The book-information view goes on with its own layout mode and scroll bar.
    if (engine().theViewState && engine().theViewState->bookInfoMode)
        structured().exitBookInfoView(1);
    return settingsWritten ? structured().writeBookFiles() : true;
}
