// The dispatcher's rows: each command's change of the settings, how often it re-lays out the page
// and which front-end operations it asks for; the orientation mappings; the guards of book
// information, automatic play and a structured book in error; the registered-font and size
// commands over real display fonts.
#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/commands/AutoPlay.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/fonts/FontRegistry.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/settings/ViewerSettings.h"

#include "CommandFixture.h"
#include "RecordingStructured.h"
#include "reader/engine/state/ReaderEngine.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <array>
#include <iterator>
#include <cstdlib>
#include <string>
#include <vector>

namespace commands_test {
namespace {

using Field = std::int32_t ViewerSettings::*;

// Takes the settings in their encoded file form, so that one comparison covers each field the
// encoding writes, without naming the fields in the test.
std::array<std::uint8_t, kSettingsFileSize> settingsBytes()
{
    std::array<std::uint8_t, kSettingsFileSize> bytes {};
    encodeSettings(*engine().theSettings, bytes.data());
    return bytes;
}

class DispatcherTest : public CommandTest { };

TEST_F(DispatcherTest, EachSettingsCommandChangesItsField)
{
    // One command with the field it is meant to change. The field is a pointer to member, so one
    // loop can set and read a different setting in each row. The trailing enlarge has a default,
    // and rows that do not depend on image enlargement leave it out.
    struct Row {
        int code;
        Field field;
        int before;
        int after;
        int relayouts; // geometry recomputations
        int enlarge = 1; // imageEnlarge
    };
    // The cycling rows include the wrap: both spacings run from 0 to 4, margin and ruby from 0 to
    // 2. The plain numbers are middle levels: 33 sets line spacing 2, and 37 sets character
    // spacing 1. With an enlargement of 2, code 37 stores 1 * 2 = 2 and the highest level stores 4
    // * 2 = 8. Settings carry over from row to row, apart from the two that the loop sets again.
    const Row rows[] = {
        { cmdToggleLineFeed, &ViewerSettings::lineFeedMode, 0, 1, 0 },
        { cmdToggleLineFeed, &ViewerSettings::lineFeedMode, 1, 0, 0 },
        { cmdCycleLineSpacing, &ViewerSettings::lineSpacing, 3, 4, 1 },
        { cmdCycleLineSpacing, &ViewerSettings::lineSpacing, 4, 0, 1 },
        { cmdCycleCharSpacing, &ViewerSettings::charSpacing, 2, 3, 1 },
        { cmdCycleCharSpacing, &ViewerSettings::charSpacing, 4, 0, 1 },
        { cmdToggleBold, &ViewerSettings::bold, 1, 0, 1 },
        { cmdToggleBoldAlt, &ViewerSettings::bold, 0, 1, 1 },
        { cmdCycleLayoutMode, &ViewerSettings::layoutMode, 0, 1, 1 },
        { cmdCycleLayoutMode, &ViewerSettings::layoutMode, 1, 2, 1 },
        { cmdCycleLayoutMode, &ViewerSettings::layoutMode, 2, 0, 1 }, // never mode 3
        { cmdCycleLayoutMode, &ViewerSettings::layoutMode, 3, 0, 1 },
        { cmdRubyOn, &ViewerSettings::rubyMode, 0, 1, 1 },
        { cmdLayoutMode0, &ViewerSettings::layoutMode, 2, 0, 1 },
        { cmdLayoutMode1, &ViewerSettings::layoutMode, 0, 1, 1 },
        { cmdLayoutMode2, &ViewerSettings::layoutMode, 0, 2, 1 },
        { cmdLayoutMode3, &ViewerSettings::layoutMode, 0, 3, 1 },
        { cmdLineSpacing0, &ViewerSettings::lineSpacing, 2, 0, 1 },
        { 33, &ViewerSettings::lineSpacing, 0, 2, 1 },
        { cmdLineSpacing4, &ViewerSettings::lineSpacing, 2, 4, 1 },
        { cmdCharSpacing0, &ViewerSettings::charSpacing, 3, 0, 1 },
        { 37, &ViewerSettings::charSpacing, 0, 1, 1 },
        { cmdCharSpacing4, &ViewerSettings::charSpacing, 0, 4, 1 },
        { 37, &ViewerSettings::charSpacing, 0, 2, 1, 2 }, // image enlargement doubles the level
        { cmdCharSpacing4, &ViewerSettings::charSpacing, 0, 8, 1, 2 },
        { cmdMargin0, &ViewerSettings::margin, 1, 0, 1 }, { cmdMargin1, &ViewerSettings::margin, 0, 1, 1 },
        { cmdMargin2, &ViewerSettings::margin, 0, 2, 1 },
        { cmdCycleMargin, &ViewerSettings::margin, 2, 0, 1 },
        { cmdCycleMargin, &ViewerSettings::margin, 0, 1, 1 },
        { cmdSearchModeSearch, &ViewerSettings::searchMode, 0, 1, 0 },
        { cmdSearchModeCopy, &ViewerSettings::searchMode, 1, 0, 0 },
        { cmdSearchModeBoth, &ViewerSettings::searchMode, 0, 2, 0 },
        { cmdRubyOff, &ViewerSettings::rubyMode, 1, 0, 1 },
        { cmdRubyMode2, &ViewerSettings::rubyMode, 0, 2, 1 },
        { cmdCycleRuby, &ViewerSettings::rubyMode, 2, 0, 1 },
        { cmdCycleRuby, &ViewerSettings::rubyMode, 1, 2, 1 },
        { cmdToggleScrollBar, &ViewerSettings::scrollBarShown, 0, 1, 1 },
        { cmdChangeOrientation, &ViewerSettings::layoutMode, 3, 0, 1 }, // 81 reaches mode 3 ...
        { cmdChangeOrientation, &ViewerSettings::layoutMode, 2, 3, 1 }, // ... and leaves it
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("command " + std::to_string(row.code));
        // Set again for each row, since a 2 left over from a doubling row would change the
        // character spacing expected later.
        engine().theSettings->imageEnlarge = static_cast<std::uint16_t>(row.enlarge);
        engine().theSettings->*row.field = row.before;
        // Clearing comes just before the command, so the counts below belong to this row alone.
        frontEndFake->clear();
        dispatchCommand(row.code, 0);
        EXPECT_EQ(engine().theSettings->*row.field, row.after);
        EXPECT_EQ(frontEndFake->pageFrameRecomputes, row.relayouts);
        EXPECT_TRUE(frontEndFake->calls.empty());
    }
    // Command 47 also repaints the frame for the scroll bar.
    frontEndFake->clear();
    // The repaint has its own counter and is not in the list of calls, which is why the scroll bar
    // row above could still expect an empty list.
    dispatchCommand(cmdToggleScrollBar, 0);
    EXPECT_EQ(frontEndFake->repaints, 1);
}

TEST_F(DispatcherTest, FrontEndCommandsAskTheFrontEnd)
{
    struct Row {
        int code;
        int fullScreen;
        std::vector<std::string> calls;
    };
    const Row rows[] = {
        { cmdPopup, 0, { "popup" } },
        { cmdHideWindow, 0, { "hideWindow" } },
        { cmdToggleFullScreen, 0, { "toggleFullScreen" } },
        { cmdFontDialog, 0, { "dialog:Font" } },
        { cmdClose, 0, { "returnToList" } },
        { cmdCloseAlt, 1, { "leaveFullScreen", "returnToList" } },
        { cmdContents, 0, { "dialog:Contents" } }, // no book: the contents dialog
        { cmdSearch, 0, { "dialog:Search" } },
        { cmdSearchAgain, 0, { "dialog:Search" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("command " + std::to_string(row.code));
        // Written for each row so that the 1 needed by the cmdCloseAlt row does not reach the
        // search rows after it.
        engine().theSettings->fullScreen = row.fullScreen;
        frontEndFake->clear();
        dispatchCommand(row.code, 0);
        // The comparison covers order as well as content: full screen must be left before the
        // return to the list.
        EXPECT_EQ(frontEndFake->calls, row.calls);
    }
}

TEST_F(DispatcherTest, CodesWithoutARowDoNothingWithoutABook)
{
    // Some of these codes do have a meaning for a structured book, which receives 88, 93, 117 and
    // 122 in a later test. With no book chosen they must fall through without effect, as must -1
    // and 1000.
    for (int code : { 0, 21, 22, 25, 88, 93, 100, 117, 118, 119, 120, 121, 122, 123, -1, 1000 }) {
        const auto before = settingsBytes();
        frontEndFake->clear();
        dispatchCommand(code, 0);
        EXPECT_EQ(settingsBytes(), before) << code;
        EXPECT_TRUE(frontEndFake->calls.empty()) << code;
        EXPECT_EQ(frontEndFake->pageFrameRecomputes, 0) << code;
    }
}

TEST_F(DispatcherTest, OrientationMappings)
{
    // The tables are indexed by the current mode and hold the next one. With nothing fixed, the
    // command walks through the four modes in turn, so four presses come back to the start. Each
    // of the other tables pairs the modes, so two presses come back: with the writing direction
    // fixed, 0 goes to 2 and 2 goes to 0.
    const int neither[4] = { 1, 2, 3, 0 };
    const int writingFixed[4] = { 2, 3, 0, 1 }; // the holding changes
    const int holdingFixed[4] = { 3, 2, 1, 0 }; // the writing direction changes
    // Both steps in a row: mode 0 goes to 2 by the first table, and 2 goes to 1 by the second.
    const int both[4] = { 1, 0, 3, 2 }; // the first, then the second
    for (int mode = 0; mode < 4; ++mode) {
        EXPECT_EQ(orientationAfterChange(mode, false, false), neither[mode]) << mode;
        EXPECT_EQ(orientationAfterChange(mode, true, false), writingFixed[mode]) << mode;
        EXPECT_EQ(orientationAfterChange(mode, false, true), holdingFixed[mode]) << mode;
        EXPECT_EQ(orientationAfterChange(mode, true, true), both[mode]) << mode;
    }
    // Through the dispatcher, with a structured book that fixes its writing direction.
    RecordingStructured book;
    book.writingFixed = true;
    chooseBook(BookKind::Structured);
    // Mode 1 tells the cases apart: a fixed writing direction leads to 3, while a book that fixes
    // nothing would lead to 2.
    engine().theSettings->layoutMode = 1;
    dispatchCommand(cmdChangeOrientation, 0);
    EXPECT_EQ(engine().theSettings->layoutMode, 3);
    EXPECT_EQ(book.calls, std::vector<std::string>({ "applyWriting" }));
}

TEST_F(DispatcherTest, BookInformationPassesOnlyItsCommands)
{
    RecordingStructured book;
    chooseBook(BookKind::Structured);
    engine().theViewState->bookInfoMode = 1;
    // Bold starts at 1 so that a toggle let through by mistake would show as 0. The three blocked
    // commands would each leave a different trace: a changed setting, a front-end call or a call
    // to the book.
    engine().theSettings->bold = 1;
    dispatchCommand(cmdToggleBold, 0);
    dispatchCommand(cmdClose, 0);
    dispatchCommand(120, 0);
    EXPECT_EQ(engine().theSettings->bold, 1);
    EXPECT_TRUE(frontEndFake->calls.empty());
    EXPECT_TRUE(book.calls.empty());
    dispatchCommand(cmdPopup, 0);
    dispatchCommand(cmdLeaveBookInfo, 0);
    EXPECT_EQ(frontEndFake->calls, std::vector<std::string>({ "popup" }));
    EXPECT_EQ(book.calls, std::vector<std::string>({ "exitBookInfo:0" }));
}

TEST_F(DispatcherTest, StructuredBookTakesTheOtherCodesAndAnErrorLeavesTheBook)
{
    RecordingStructured book;
    chooseBook(BookKind::Structured);
    // Codes without a row of their own go on to the structured book with their number unchanged
    // and in the order given.
    for (int code : { 88, 93, 117, 122 })
        dispatchCommand(code, 0);
    EXPECT_EQ(book.calls, std::vector<std::string>({ "exec:88", "exec:93", "exec:117", "exec:122" }));
    EXPECT_TRUE(frontEndFake->calls.empty());

    // In the enlarged-image view, close closes the view, not the book.
    engine().theViewState->imageViewMode = 1;
    book.calls.clear();
    // The whole list is compared, so the close command must reach the book as this one call.
    dispatchCommand(cmdClose, 0);
    EXPECT_EQ(book.calls, std::vector<std::string>({ "closeImageView" }));
    engine().theViewState->imageViewMode = 0;

    // A document in error after any command: back to the book list, timers stopped.
    ASSERT_EQ(startEngineTimer(
                  2, 5, [](std::intptr_t) {}, 0),
        1);
    // The timer started above gives the count of 0 below its meaning: without a running slot it
    // would be 0 anyway.
    book.documentError = true;
    frontEndFake->clear();
    // This command does nothing itself, so the return to the list can only come from the error
    // check that follows a command.
    dispatchCommand(cmdNone, 0);
    // Only the last call is compared, because stopping the timer is recorded in the same list.
    EXPECT_EQ(frontEndFake->calls.back(), "returnToList");
    EXPECT_EQ(engine().theViewState->timerCount, 0);

    // Contents of a book without a table of contents opens its contents page, else says so.
    book.documentError = false;
    // The error must be cleared first, or the check after the command would send the engine back
    // to the list again.
    frontEndFake->clear();
    dispatchCommand(cmdContents, 0);
    EXPECT_TRUE(frontEndFake->sawWarning(QStringLiteral("目次はありません")));
}

TEST_F(DispatcherTest, RunningAutoPlayGuardsTheCommands)
{
    // One command given during a running play. The interval is in milliseconds, so a faster play
    // has the smaller number: one step from 1000 gives 900.
    struct Row {
        int kind;
        int code;
        bool runningAfter;
        std::vector<std::string> calls;
        int intervalAfter;
    };
    const Row rows[] = {
        { kAutoPlayScroll, cmdLineForward, true, {}, 900 }, // faster, consumed
        { kAutoPlayScroll, cmdLineBack, true, {}, 1100 }, // slower, consumed
        { kAutoPlayScroll, cmdPageForwardKeepLine, false, {}, 1000 },
        { kAutoPlayScroll, cmdHalfPageForward, false, {}, 1000 },
        { kAutoPlayScroll, cmdAutoPlayLines, false, {}, 1000 }, // stops, does not start kind 0
        { kAutoPlayLines, cmdAutoScroll, false, {}, 1000 },
        { kAutoPlayScroll, cmdPageForward, true, {}, 1000 }, // carried out while the play goes on
        { kAutoPlayScroll, cmdPageBack, true, {}, 1000 },
        { kAutoPlayLines, cmdPageForward, false, {}, 1000 }, // stops, consumed
        { kAutoPlayLines, cmdPageBack, false, {}, 1000 }, // stops, then carried out
        { kAutoPlayScroll, cmdPopup, false, { "popup" }, 1000 }, // any other: stop, carry out
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("kind " + std::to_string(row.kind) + " command " + std::to_string(row.code));
        // Interval and kind are set before the play starts, since starting it works out the timer
        // slot from both.
        engine().theSettings->autoPlayInterval = 1000;
        engine().theViewState->autoPlayKind = row.kind;
        toggleAutoPlay();
        ASSERT_TRUE(isAutoPlayRunning());
        // A phase other than 0 lets the check further down see whether a page command began the
        // new page's scroll from its start.
        engine().theViewState->autoPlayPhase = 5;
        frontEndFake->clear();
        dispatchCommand(row.code, 0);
        EXPECT_EQ(isAutoPlayRunning(), row.runningAfter);
        EXPECT_EQ(engine().theSettings->autoPlayInterval, row.intervalAfter);
        // Starting, stopping and retuning the play add timer entries to the recorded calls. They
        // are dropped by their prefix (rfind with position 0 matches only at the start), so that a
        // row lists just what the command itself asked for.
        std::vector<std::string> frontEndCalls;
        for (const std::string& c : frontEndFake->calls)
            if (c.rfind("timer", 0) != 0)
                frontEndCalls.push_back(c);
        EXPECT_EQ(frontEndCalls, row.calls);
        if (row.runningAfter && (row.code == cmdPageForward || row.code == cmdPageBack)) {
            EXPECT_EQ(engine().theViewState->autoPlayPhase, 0);
        }
        // The toggle at the top of the loop must find no play running, or it would stop the play
        // instead of starting it.
        if (isAutoPlayRunning())
            toggleAutoPlay();
    }
}

TEST_F(DispatcherTest, AutoPlayCommandsChooseTheirKind)
{
    dispatchCommand(cmdAutoScroll, 0);
    EXPECT_TRUE(isAutoPlayRunning());
    EXPECT_EQ(engine().theViewState->autoPlayKind, kAutoPlayScroll);
    // The same command given again stops the play it started.
    dispatchCommand(cmdAutoScroll, 0);
    EXPECT_FALSE(isAutoPlayRunning());
    dispatchCommand(cmdAutoPlayLines, 0);
    EXPECT_EQ(engine().theViewState->autoPlayKind, kAutoPlayLines);
    // The slot counts in ticks of 10 ms, so 100 is a pace of 1000 ms.
    EXPECT_EQ(engine().theViewState->timerSlots[0].interval, 100);
    // The line play is stopped before the book is chosen, so that the next command starts a new
    // play. The kind then follows the book: the line command starts the structured kind.
    dispatchCommand(cmdAutoPlayLines, 0);
    RecordingStructured book;
    chooseBook(BookKind::Structured);
    dispatchCommand(cmdAutoPlayLines, 0);
    EXPECT_EQ(engine().theViewState->autoPlayKind, kAutoPlayStructured);
}

TEST_F(DispatcherTest, StructuredPlayMovesABarAndTurnsThePage)
{
    RecordingStructured book;
    chooseBook(BookKind::Structured);
    engine().theSettings->autoPlayInterval = 100; // 9 pixels every 30 ms
    dispatchCommand(cmdAutoPlayStructured, 0);
    ASSERT_TRUE(isAutoPlayRunning());
    EXPECT_EQ(frontEndFake->timerPeriodMs, 30);
    frontEndFake->fireTimer();
    frontEndFake->fireTimer(); // a lone slot fires first on the second tick
    EXPECT_EQ(engine().theViewState->autoPlayPhase, 9);
    // Layout mode 0: a 12 x 2 bar on the bottom edge, phase pixels from the right, in XOR.
    EXPECT_EQ(engine().theViewState->autoPlayBar[0], engine().viewWidth - 9);
    EXPECT_EQ(engine().theViewState->autoPlayBar[1], engine().viewHeight - 2);
    // Column 475 lies inside the bar, which covers 471 to the right edge, and column 460 lies
    // outside. The page under both is blank, so they differ only through the bar.
    EXPECT_NE(page.pixel(engine().viewWidth - 5, engine().viewHeight - 1),
        page.pixel(engine().viewWidth - 20, engine().viewHeight - 1));
    // The third tick brings the phase to 18, and the bar now covers columns 462 to 473. Both
    // sampled columns are outside it, so they match again only if the old bar was removed.
    frontEndFake->fireTimer();
    EXPECT_EQ(page.pixel(engine().viewWidth - 5, engine().viewHeight - 1),
        page.pixel(engine().viewWidth - 20, engine().viewHeight - 1))
        << "the old bar is erased";
    // When the bar has crossed the page, the page turns and the book decides.
    book.playMayContinue = true;
    // The division rounds up, so the steps cover the full width: 480 pixels would take 54 steps,
    // since 53 * 9 is only 477. The phase is already past 0 here, so this many ticks are enough to
    // reach the page turn.
    const int stepsAcross = (engine().pageMetrics.pageAcross + 8) / 9;
    for (int i = 0; i < stepsAcross && engine().theViewState->autoPlayPhase != 0; ++i)
        frontEndFake->fireTimer();
    EXPECT_EQ(engine().theViewState->autoPlayPhase, 0);
    EXPECT_TRUE(isAutoPlayRunning());
    book.playMayContinue = false;
    // The bar starts again from phase 0 and has the full width to cross; the extra tick leaves
    // room for the turn itself.
    for (int i = 0; i < stepsAcross + 1 && isAutoPlayRunning(); ++i)
        frontEndFake->fireTimer();
    EXPECT_FALSE(isAutoPlayRunning());
    // The play held the one slot in use, so its end also stops the frame timer.
    EXPECT_EQ(frontEndFake->timerId, 0);
    // At the end of the book the play stops at once.
    book.atBookEnd = true;
    dispatchCommand(cmdAutoPlayStructured, 0);
    // Two ticks are needed because the first one runs nothing. The play then ends without waiting
    // for the bar to cross the page.
    frontEndFake->fireTimer();
    frontEndFake->fireTimer();
    EXPECT_FALSE(isAutoPlayRunning());
}

// The top and the end of a structured book are places left as a page step leaves one: going
// back returns to where the jump was asked from.
TEST_F(DispatcherTest, StructuredTopAndEndAreGoneBackFrom)
{
    RecordingStructured book;
    chooseBook(BookKind::Structured);
    struct Case {
        const char* name;
        int command;
        std::int32_t landedEntry;
    };
    const Case cases[] = { { "top", cmdGoTop, 0 }, { "end", cmdGoEnd, book.entries - 1 } };
    // Three different values, none of them 0, so that a field lost or swapped on the way into the
    // history or back would show.
    const JumpSlot from { 2, 5, 7 };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The history is emptied for each case; otherwise the place kept by the first case could
        // make the second pass.
        std::fill(std::begin(engine().theViewState->positionHistory),
            std::end(engine().theViewState->positionHistory), JumpSlot {});
        book.here = from;
        dispatchCommand(c.command, 0);
        EXPECT_EQ(book.here.entry, c.landedEntry);
        // Copied before going back, so that the check does not depend on what that command does to
        // the history.
        const JumpSlot kept = engine().theViewState->positionHistory[0];
        EXPECT_EQ(std::vector<int>({ kept.entry, kept.node, kept.offset }), std::vector<int>({ 2, 5, 7 }));
        dispatchCommand(cmdGoBack, 0);
        EXPECT_EQ(std::vector<int>({ book.here.entry, book.here.node, book.here.offset }),
            std::vector<int>({ 2, 5, 7 }));
    }
}

TEST_F(DispatcherTest, ContentsDialogOpensTheChosenEntry)
{
    RecordingStructured book;
    chooseBook(BookKind::Structured);
    book.tableOfContents = true;
    // The handler stands in for the reader's choice: it leaves the item number in the view state,
    // and returning true accepts the dialog.
    frontEndFake->dialogHandler = [](EngineDialog dialog) {
        EXPECT_EQ(dialog, EngineDialog::Contents);
        engine().theViewState->dialogResult = 2;
        return true;
    };
    dispatchCommand(cmdContents, 0);
    // Item 2 leads to entry 3, so the result is a place in the table of contents and not an entry
    // number. The place being left is stored before the new entry opens, since afterwards it would
    // be lost.
    EXPECT_EQ(book.calls, std::vector<std::string>({ "pushReturn", "open:3#top" }));
    // The entry's page is drawn: opening an entry leaves it without pages until then.
    EXPECT_EQ(book.pagesDrawn, 1);
    // An item without a target, or a cancelled dialog, opens nothing.
    book.calls.clear();
    book.pagesDrawn = 0;
    frontEndFake->dialogHandler = [](EngineDialog) {
        engine().theViewState->dialogResult = 7;
        return true;
    };
    dispatchCommand(cmdContents, 0);
    // Without a handler the dialog counts as cancelled. The 7 from the last run may still be in
    // the view state.
    frontEndFake->dialogHandler = nullptr;
    dispatchCommand(cmdContents, 0);
    EXPECT_TRUE(book.calls.empty());
    EXPECT_EQ(book.pagesDrawn, 0);
}

// The registered-font and size commands over the pinned 16 and 24 pixel display fonts.
class FontCommandTest : public CommandTest {
protected:
    // The order matters: the files must be in the font folder before the scan, and the family must
    // be chosen before the size table is built for it. The clearing at the end keeps the set-up's
    // own calls out of the tests' counts.
    void SetUp() override
    {
        CommandTest::SetUp();
        // Without the variable the path is relative, so the tests must then run from the top of
        // the source tree.
        const char* source = std::getenv("LUMEN_SOURCE_DIR");
        const QString dir = QString::fromLocal8Bit(source ? source : ".") + "/tests/data/fonts/";
        for (const char* name : { "IPAG16.TEC", "IPAG24.TEC" })
            ASSERT_TRUE(QFile::copy(dir + name, home->fontPath + "/" + name));
        scanDisplayFonts();
        QStringList families;
        // The two files count as one family with two sizes, which is what the size commands step
        // through.
        ASSERT_EQ(fontFamilyCatalog(families), 1);
        setFontFamily(families.at(0));
        fontSizeTable(true);
        frontEndFake->clear();
    }
};

TEST_F(FontCommandTest, RegisteredFontsStoreTheirPixelSize)
{
    ASSERT_EQ(engine().theViewState->displayFontCount, 2);
    // The registered-font codes follow one another, so adding 1 gives the second font. The stored
    // choice counts from 1, which makes it 2 here.
    dispatchCommand(cmdRegisteredFont1 + 1, 0);
    EXPECT_EQ(engine().theSettings->fontChoice, 2);
    EXPECT_EQ(engine().theSettings->fontSize, 24); // pixels, not the glyph request's size code 144
    EXPECT_EQ(frontEndFake->labelTexts.size(), 1u); // the wait notice
    EXPECT_EQ(frontEndFake->pageFrameRecomputes, 1);
    dispatchCommand(cmdRegisteredFont1, 0);
    EXPECT_EQ(engine().theSettings->fontChoice, 1);
    EXPECT_EQ(engine().theSettings->fontSize, 16);
    EXPECT_TRUE(frontEndFake->warnings.empty());
    // No third font: nothing changes.
    frontEndFake->clear();
    // These two codes are the first one past the registered fonts and the last of the range. The
    // choice must stay at 1, without a new layout.
    dispatchCommand(cmdRegisteredFont1 + 2, 0);
    dispatchCommand(cmdRegisteredFont9, 0);
    EXPECT_EQ(engine().theSettings->fontChoice, 1);
    EXPECT_EQ(frontEndFake->pageFrameRecomputes, 0);
}

TEST_F(FontCommandTest, SizeCommandsStepThroughThePixelTable)
{
    struct Row {
        int code;
        int before;
        int after;
        int relayouts;
    };
    // The table holds 16 and 24. Cycling wraps round at the end, while larger and smaller stop
    // there and save the new layout when the size stays the same.
    const Row rows[] = {
        { cmdCycleFontSize, 16, 24, 1 }, { cmdCycleFontSize, 24, 16, 1 }, // the sizes cycle
        { cmdFontLarger, 16, 24, 1 }, { cmdFontLarger, 24, 24, 0 }, // at the last entry nothing changes
        { cmdFontSmaller, 24, 16, 1 }, { cmdFontSmaller, 16, 16, 0 }, // at the first
        { cmdFontSmaller, 20, 16, 1 }, // a size not in the table becomes the first entry
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("command " + std::to_string(row.code) + " from " + std::to_string(row.before));
        // The size is written directly, without a command, which is how 20 can be tried although
        // the table does not hold it.
        engine().theSettings->fontSize = row.before;
        frontEndFake->clear();
        dispatchCommand(row.code, 0);
        EXPECT_EQ(engine().theSettings->fontSize, row.after);
        EXPECT_EQ(frontEndFake->pageFrameRecomputes, row.relayouts);
    }
}

} // namespace
} // namespace commands_test
