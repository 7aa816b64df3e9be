// The command dispatcher: the guards of automatic play and book information, then the commands
// by group (reading position, display, search and play, windows, book objects), one row each.
#include "reader/engine/commands/Dispatcher.h"

#include "reader/engine/geometry/PageGeometry.h"
#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/bridges/StructuredServices.h"
#include "reader/engine/commands/AutoPlay.h"
#include "reader/engine/commands/EngineTimers.h"
#include "reader/engine/commands/Search.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/layout/PlainPage.h"
#include "reader/engine/navigation/BookFile.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"

#include <QString>

namespace {

// Commands that still work while the book-information view is shown.
bool allowedInBookInfo(int code)
{
    switch (code) {
    case cmdPageBack:
    case cmdPageForward:
    case cmdLineForward:
    case cmdLineBack:
    case cmdPopup:
    case cmdPageBackKeepLine:
    case cmdPageForwardKeepLine:
    case cmdHalfPageForward:
    case cmdHalfPageBack:
    case cmdLeaveBookInfo:
        return true;
    default:
        return false;
    }
}

// A hook before some commands; it does nothing in this system.
void commandHook() { }

void relayout()
{
    recomputeLayoutMetrics();
    redrawPage(0);
}

// Cycles `value` through 0..last.
void cycle(std::int32_t& value, int last)
{
    value = value + 1 > last ? 0 : value + 1;
}

bool anyBookOpen()
{
    return openBook().isOpen();
}

const RecentBookEntry& currentEntry()
{
    const ViewState& view = *engine().theViewState;
    return view.currentBookEntry ? *view.currentBookEntry : engine().theSettings->recentBooks[0];
}

void gotoSlot(int slot)
{
    if (!anyBookOpen())
        return;
    const JumpSlot target = currentEntry().jumpSlots[slot];
    pushPositionHistory();
    gotoJumpSlot(target);
}

// 1 when a step was taken.
int stepLines(int direction, int lines)
{
    return direction > 0 ? pageForward(lines) : pageBack(lines);
}

// A step that left the page-ready flag clear had to re-read the block before it could place its
// page: the same step is taken a second time, on the new block.
int stepLinesUntilReady(int direction, int lines)
{
    const int stepped = stepLines(direction, lines);
    if (!engine().plainPageReady)
        return stepLines(direction, lines);
    return stepped;
}

void pageStep(int direction, int lines)
{
    pushPositionHistory();
    stepLinesUntilReady(direction, lines);
}

// One line, drawn off-screen and copied to the screen in one step when the drawing context can.
// A step that cannot be taken (at either end of the book) draws nothing: its empty off-screen
// image must not replace the page shown.
void lineStep(int direction)
{
    DrawContext* context = currentDrawContext();
    const bool offscreen = context->setOffscreen(true);
    const int stepped = stepLinesUntilReady(direction, 1);
    if (offscreen) {
        if (stepped == 1)
            context->flushOffscreen();
        context->setOffscreen(false);
    }
}

void setLayoutMode(int mode)
{
    engine().theSettings->layoutMode = mode;
    structured().applyWritingDirection(0);
    relayout();
}

void setLineSpacing(int level)
{
    engine().theSettings->lineSpacing = level;
    structured().applyLineSpacing(0);
    relayout();
}

void setCharSpacing(int pixels)
{
    engine().theSettings->charSpacing = pixels;
    structured().applyCharSpacing(0);
    relayout();
}

void setMargin(int margin)
{
    engine().theSettings->margin = margin;
    structured().applyMarginAttribute(0);
    relayout();
}

void applyFontAndRelayout()
{
    structured().applyFontAttributes(0);
    relayout();
}

void stepFontSizeCommand(int direction)
{
    const int before = engine().theSettings->fontSize;
    stepFontSize(direction);
    if (direction != 0 && engine().theSettings->fontSize == before)
        return;
    applyFontAndRelayout();
}

// Registered display font n: the font's own pixel size becomes the font size.
void selectRegisteredFont(int n)
{
    const ViewState& view = *engine().theViewState;
    if (n < 1 || n > kDisplayFontLimit || n > view.displayFontCount || view.fontNativeSizes[n] <= 0)
        return;
    drawWaitNotice();
    engine().theSettings->fontChoice = static_cast<std::uint8_t>(n);
    engine().theSettings->fontSize = view.fontNativeSizes[n];
    applyFontFamily();
    fontSizeTable(true);
    applyFontAndRelayout();
}

void contentsCommand()
{
    openBook().showContents();
}

void toggleAutoPlayOfKind(int kind)
{
    engine().theViewState->autoPlayKind = kind;
    toggleAutoPlay();
}

void orientationCommand()
{
    const OpenBook& book = openBook();
    engine().theSettings->layoutMode
        = orientationAfterChange(engine().theSettings->layoutMode, book.writingFixed(), book.holdingFixed());
    structured().applyWritingDirection(0);
    recomputeLayoutMetrics();
    redrawPage(0);
}

// Reading position: the top and end, page and line steps, bookmarks, the way back and the
// percent jump. False for a code of another group.
bool carryOutMovement(int code)
{
    switch (code) {
    case cmdGoTop:
        goTop();
        return true;
    case cmdGoEnd:
        goEnd();
        return true;
    case cmdPageBack:
        pageStep(-1, engine().pageMetrics.linesPerPage);
        return true;
    case cmdPageForward:
        pageStep(1, engine().pageMetrics.linesPerPage);
        return true;
    case cmdLineForward:
        lineStep(1);
        return true;
    case cmdLineBack:
        lineStep(-1);
        return true;
    case cmdPageBackKeepLine:
        pageStep(-1, engine().pageMetrics.linesPerPage - 1);
        return true;
    case cmdPageForwardKeepLine:
        pageStep(1, engine().pageMetrics.linesPerPage - 1);
        return true;
    case cmdHalfPageForward:
        pageStep(1, engine().pageMetrics.linesPerPage / 2);
        return true;
    case cmdHalfPageBack:
        pageStep(-1, engine().pageMetrics.linesPerPage / 2);
        return true;
    case cmdStoreBookmark1:
        commandHook();
        storeJumpPosition(2);
        return true;
    case cmdStoreBookmark2:
        commandHook();
        storeJumpPosition(3);
        return true;
    case cmdGotoAutoBookmark1:
    case cmdGotoAutoBookmark2:
    case cmdGotoBookmark1:
    case cmdGotoBookmark2:
        gotoSlot(code - cmdGotoAutoBookmark1);
        return true;
    case cmdGoBack:
        goBack();
        return true;
    case cmdPercentJump:
        commandHook();
        percentJump();
        return true;
    default:
        return false;
    }
}

// How the page looks: line feeds, font and size, spacing, bold, layout mode and orientation,
// ruby, margins, the scroll bar, presets and the registered display fonts.
bool carryOutDisplay(int code)
{
    ViewerSettings& s = *engine().theSettings;
    switch (code) {
    case cmdToggleLineFeed:
        s.lineFeedMode = s.lineFeedMode ? 0 : 1;
        redrawPage(0);
        return true;
    case cmdCycleFontSize:
        stepFontSizeCommand(0);
        return true;
    case cmdFontSmaller:
        stepFontSizeCommand(1);
        return true;
    case cmdFontLarger:
        stepFontSizeCommand(2);
        return true;
    case cmdCycleLineSpacing:
        cycle(s.lineSpacing, 4);
        structured().applyLineSpacing(0);
        relayout();
        return true;
    case cmdCycleCharSpacing:
        cycle(s.charSpacing, 4);
        structured().applyCharSpacing(0);
        relayout();
        return true;
    case cmdToggleBold:
    case cmdToggleBoldAlt:
        s.bold = s.bold ? 0 : 1;
        structured().applyBoldAttribute(0);
        relayout();
        return true;
    case cmdCycleLayoutMode:
        cycle(s.layoutMode, 2);
        structured().applyWritingDirection(0);
        relayout();
        return true;
    case cmdLayoutMode0:
    case cmdLayoutMode1:
    case cmdLayoutMode2:
        setLayoutMode(code - cmdLayoutMode0);
        return true;
    case cmdLayoutMode3:
        setLayoutMode(3);
        return true;
    case cmdChangeOrientation:
        orientationCommand();
        return true;
    case cmdRubyOn:
        s.rubyMode = 1;
        relayout();
        return true;
    case cmdRubyOff:
        s.rubyMode = 0;
        relayout();
        return true;
    case cmdRubyMode2:
        s.rubyMode = 2;
        relayout();
        return true;
    case cmdCycleRuby:
        cycle(s.rubyMode, 2);
        relayout();
        return true;
    case cmdMargin0:
        setMargin(0);
        return true;
    case cmdMargin1:
        setMargin(1);
        return true;
    case cmdMargin2:
        setMargin(2);
        return true;
    case cmdCycleMargin:
        cycle(s.margin, 2);
        structured().applyMarginAttribute(0);
        relayout();
        return true;
    case cmdToggleScrollBar:
        s.scrollBarShown = s.scrollBarShown ? 0 : 1;
        recomputeLayoutMetrics();
        frontEnd().repaintView();
        return true;
    default:
        break;
    }
    if (code >= cmdLineSpacing0 && code <= cmdLineSpacing4) {
        setLineSpacing(code - cmdLineSpacing0);
    } else if (code == cmdCharSpacing0) {
        setCharSpacing(0);
    } else if (code > cmdCharSpacing0 && code <= cmdCharSpacing4) {
        setCharSpacing((code - cmdCharSpacing0) * s.imageEnlarge);
    } else if (code >= cmdLoadPreset1 && code <= cmdLoadPreset6) {
        loadPreset(code - cmdLoadPreset1);
        relayout();
    } else if (code >= cmdSavePreset1 && code <= cmdSavePreset6) {
        savePreset(code - cmdSavePreset1);
        relayout();
    } else if (code >= cmdRegisteredFont1 && code <= cmdRegisteredFont9) {
        selectRegisteredFont(code - cmdRegisteredFont1 + 1);
    } else {
        return false;
    }
    return true;
}

// Finding and playing: the contents, the search and its modes, automatic play.
bool carryOutSearchAndPlay(int code, std::intptr_t context)
{
    ViewerSettings& s = *engine().theSettings;
    switch (code) {
    case cmdContents:
        contentsCommand();
        return true;
    case cmdSearchModeSearch:
        commandHook();
        s.searchMode = 1;
        return true;
    case cmdSearchModeCopy:
        commandHook();
        s.searchMode = 0;
        return true;
    case cmdSearchModeBoth:
        commandHook();
        s.searchMode = 2;
        return true;
    case cmdSearch:
    case cmdSearchAgain:
        commandHook();
        searchCommand(context);
        return true;
    case cmdAutoPlayLines:
        commandHook();
        toggleAutoPlayOfKind(openBook().autoPlayKindFor(kAutoPlayLines));
        return true;
    case cmdAutoScroll:
        commandHook();
        toggleAutoPlayOfKind(openBook().autoPlayKindFor(kAutoPlayScroll));
        return true;
    case cmdAutoPlayStructured:
        commandHook();
        toggleAutoPlayOfKind(kAutoPlayStructured);
        return true;
    default:
        return false;
    }
}

// The windows around the page: closing the book, the quick popup, hiding the window, full
// screen and the font dialog.
bool carryOutWindow(int code)
{
    switch (code) {
    case cmdClose:
    case cmdCloseAlt:
        if (engine().theViewState->imageViewMode)
            structured().closeImageView();
        else
            leaveBookToList();
        return true;
    case cmdPopup:
        frontEnd().showViewerPopup();
        return true;
    case cmdHideWindow:
        frontEnd().hideViewerWindow();
        return true;
    case cmdToggleFullScreen:
        frontEnd().toggleFullScreen();
        return true;
    case cmdFontDialog:
        frontEnd().runDialog(EngineDialog::Font);
        return true;
    default:
        return false;
    }
}

// The objects of a structured book: links, the enlarged image and the book information.
bool carryOutBookObjects(int code)
{
    switch (code) {
    case cmdReturnAlongLinks:
        pushPositionHistory();
        structured().popReturnPosition();
        return true;
    case cmdOpenImageView:
        structured().openImageViewForCurrentObject();
        return true;
    case cmdFollowLink:
        structured().followCurrentLink();
        return true;
    case cmdLeaveBookInfo:
        structured().exitBookInfoView(0);
        return true;
    default:
        return false;
    }
}

// Codes 21 and 22 are kept and do nothing; codes no group carries out go to the structured-book
// engine while a structured book is open.
void carryOut(int code, std::intptr_t context)
{
    if (code == cmdNone || code == 21 || code == 22)
        return;
    if (carryOutMovement(code) || carryOutDisplay(code) || carryOutSearchAndPlay(code, context)
        || carryOutWindow(code) || carryOutBookObjects(code))
        return;
    openBook().carryOutOwnCommand(code, context);
}

} // namespace

int orientationAfterChange(int layoutMode, bool writingFixed, bool holdingFixed)
{
    static const int holdingChanged[4] = { 2, 3, 0, 1 };
    static const int writingChanged[4] = { 3, 2, 1, 0 };
    const int mode = layoutMode >= 0 && layoutMode <= 3 ? layoutMode : 0;
    if (!writingFixed && !holdingFixed)
        return (mode + 1) % 4;
    int result = mode;
    if (writingFixed)
        result = holdingChanged[result];
    if (holdingFixed)
        result = writingChanged[result];
    return result;
}

void leaveBookToList()
{
    if (engine().theSettings && engine().theSettings->fullScreen)
        frontEnd().leaveFullScreen();
    stopEngineTimer(kAllTimerSlots);
    // A contents jump still waiting for its title ends with the book.
    if (engine().theSettings && engine().theViewState && engine().theViewState->savedSearchMode) {
        engine().theSettings->searchMode = engine().theViewState->savedSearchMode == 2 ? 1 : 0;
        engine().theViewState->savedSearchMode = 0;
    }
    setContentsSearchStart(nullptr);
    openBook().noticeLeaving();
    frontEnd().returnToBookList();
}

void dispatchCommand(int code, std::intptr_t context)
{
    if (!engine().theSettings || !engine().theViewState)
        return;
    if (autoPlayCommandGuard(code))
        return;
    if (engine().theViewState->bookInfoMode && !allowedInBookInfo(code))
        return;
    carryOut(code, context);
    if (openBook().hasError())
        leaveBookToList();
}

void engineCommand(int code)
{
    dispatchCommand(code, 0);
}
