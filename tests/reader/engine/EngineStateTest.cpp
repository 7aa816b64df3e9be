// Engine start and stop, the colour tables and the page geometry.
#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/geometry/PageGeometry.h"
#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/bridges/StructuredServices.h"
#include "reader/engine/layout/LineCompose.h"
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/EngineState.h"

#include "reader/engine/state/ReaderEngine.h"
#include "tests/support/engine/EngineTestHome.h"
#include "tests/support/engine/RecordingFrontEnd.h"

#include <gtest/gtest.h>

namespace {

// The character cell the geometry tests pin instead of a real font.
int pinnedCellWidth = 16;
// Both cell sizes are read afresh at every font application, so a test can change them between two
// recomputes; the geometry table does so for each row. They are not put back afterwards, so a test
// that depends on a size has to set it first.
int pinnedCellHeight = 16;
int fontApplications = 0;

// Installed through setFontSizeApplier, this stands in for the step that measures a font. It
// writes the cell straight into the engine, from which recomputeLayoutMetrics derives its steps,
// so the expected numbers depend on no installed font.
void applyPinnedCell()
{
    ++fontApplications;
    engine().fontCellWidth = pinnedCellWidth;
    engine().fontCellHeight = pinnedCellHeight;
}

class EngineStateTest : public ::testing::Test {
protected:
    // Engine state is global and outlives each test, so whatever a test may have switched is put
    // back here. The book kind and services are reset before the engine stops. plainBookOpen is
    // cleared by hand because engineStop leaves it alone when there is no work block, as the
    // failed allocation test shows.
    void TearDown() override
    {
        chooseBook(BookKind::PlainText);
        setStructuredServices(nullptr);
        engineStop();
        injectEngineAllocationFailure(false);
        setFontSizeApplier(nullptr);
        engine().plainBookOpen = 0;
    }

    EngineTestHome home;
    RecordingFrontEnd frontEnd;
};

} // namespace

// The order matters as much as the values, because the settings store a colour as an index into
// these tables. Background index 6, for example, is 0x000000, which the settings file test relies
// on. The counts are asserted first so that the loops stay within the tables.
TEST(ColourTablesTest, MatchTheColourDialog)
{
    static const std::uint32_t text[14] = { 0x000000, 0x00007F, 0x7F0000, 0x007F00, 0xFFFFFF, 0xCDCDCD,
        0xFFFFA0, 0xA0A0FF, 0xA0FFA0, 0xFFA0A0, 0x0000FF, 0xFF0000, 0x00FF00, 0xFFFF00 };
    static const std::uint32_t background[10] = { 0xFFFFFF, 0xCDCDCD, 0xFFFFA0, 0xA0A0FF, 0xA0FFA0, 0xFFA0A0,
        0x000000, 0x00007F, 0x7F0000, 0x007F00 };
    ASSERT_EQ(kTextColourCount, 14);
    ASSERT_EQ(kBackgroundColourCount, 10);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(textColourTable[i], text[i]) << i;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(backgroundColourTable[i], background[i]) << i;
}

TEST_F(EngineStateTest, StartWithoutSettingsFileSetsUpTheBlock)
{
    ASSERT_TRUE(engineStart());
    ASSERT_NE(engine().engineWorkBlock, nullptr);
    // Settings and view state are parts of the one work block, not allocations of their own, so
    // both pointers live and die with it.
    EXPECT_EQ(engine().theSettings, &engine().engineWorkBlock->settings);
    EXPECT_EQ(engine().theViewState, &engine().engineWorkBlock->view);
    ASSERT_NE(engine().lineTableArea, nullptr);
    EXPECT_EQ(engine().lineTableCapacity, engine().pageMetrics.linesPerPage);
    EXPECT_EQ(engine().engineStopped, 0);
    EXPECT_STREQ(engine().theSettings->magic, "RUD2.2");
    // The flag is 1 although no file was there to read, so it does not tell defaults from stored
    // settings.
    EXPECT_EQ(engine().theSettings->settingsLoaded, 1);
    EXPECT_EQ(engine().theViewState->searchKey[0], '\0');
    EXPECT_EQ(engine().theViewState->autoPlayLine, -1);
    EXPECT_EQ(engine().theViewState->fontCount, 0); // scanned: the font folder is empty
    // Font slots count from 1 up to and including the capacity; a fontChoice of 0 means the
    // built-in font.
    for (int n = 1; n <= kRegisteredFontCapacity; ++n)
        EXPECT_EQ(engine().theViewState->fontHandles[n], kFontSlotNotLoaded) << n;
    EXPECT_TRUE(frontEnd.warnings.empty());
}

TEST_F(EngineStateTest, StopFreesTheBlockAndClearsThePointers)
{
    ASSERT_TRUE(engineStart());
    // Set by hand, without opening a book, so that the zero checked below can only come from
    // engineStop.
    engine().plainBookOpen = 1;
    engineStop();
    EXPECT_EQ(engine().engineWorkBlock, nullptr);
    EXPECT_EQ(engine().theSettings, nullptr);
    EXPECT_EQ(engine().theViewState, nullptr);
    EXPECT_EQ(engine().lineTableArea, nullptr);
    EXPECT_EQ(engine().engineStopped, 1);
    EXPECT_EQ(engine().plainBookOpen, 0);
    // Nothing left to act on: the record functions are quiet no-ops.
    EXPECT_FALSE(saveSettings(true, true));
    // The result is 1 here as well as after a real recompute, so a caller cannot use it to learn
    // whether the engine is running.
    EXPECT_EQ(recomputeLayoutMetrics(), 1);
    // Nothing is asserted: the call passes by returning while the settings and view pointers are
    // null.
    addRecentBook("/books/a.txt");
}

TEST_F(EngineStateTest, FailedAllocationFailsStartAndStopTouchesNothing)
{
    injectEngineAllocationFailure(true);
    // A marker value: with no work block, engineStop still sets engineStopped but must leave this
    // at 1, unlike a stop after a successful start.
    engine().plainBookOpen = 1;
    EXPECT_FALSE(engineStart());
    EXPECT_EQ(engine().engineWorkBlock, nullptr);
    EXPECT_EQ(engine().theSettings, nullptr);
    engineStop();
    EXPECT_EQ(engine().engineStopped, 1);
    EXPECT_EQ(engine().plainBookOpen, 1);

    // A failed start must leave nothing behind that blocks the next one.
    injectEngineAllocationFailure(false);
    EXPECT_TRUE(engineStart());
    EXPECT_EQ(engine().engineStopped, 0);
}

TEST_F(EngineStateTest, StartReadsAnExistingSettingsFile)
{
    ASSERT_TRUE(engineStart());
    engine().theSettings->layoutMode = 2;
    engine().theSettings->backgroundColour = 6;
    ASSERT_TRUE(saveSettings(false, false));
    // Stopping drops the block, so the values found after the second start must have come from the
    // file.
    engineStop();
    ASSERT_TRUE(engineStart());
    EXPECT_EQ(engine().theSettings->layoutMode, 2);
    EXPECT_EQ(engine().currentBackgroundColour, 0x000000u);
}

TEST_F(EngineStateTest, FileExists)
{
    EXPECT_FALSE(fileExists((home.homePath + "/none").toLocal8Bit().constData()));
    EXPECT_FALSE(fileExists(nullptr));
    QFile file(home.homePath + "/there");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(fileExists((home.homePath + "/there").toLocal8Bit().constData()));
}

TEST_F(EngineStateTest, PageGeometryTable)
{
    // Only the half character size is overridden; the table changes it per row through the half
    // field.
    struct HalfSize : StructuredServices {
        int half = 0;
        int halfObjectCharSize() const override { return half; }
    } book;
    setStructuredServices(&book);
    ASSERT_TRUE(engineStart());
    setFontSizeApplier(applyPinnedCell);

    struct Case {
        const char* name;
        int width, height, mode, spacing, margin, charSpacing;
        bool scrollBar;
        int cellW, cellH;
        int inset = 4;
        bool structuredOpen = false;
        int half = 0;
        PageMetrics expected;
    };
    // expected: pageAcross, pageAlong, linesPerPage, charsPerLine, lineStep, charStep
    const Case cases[] = {
        { "portrait 16", 480, 640, 0, 2, 1, 2, false, 16, 16, 4, false, 0, { 480, 640, 17, 33, 24, 18 } },
        { "scroll bar takes 26 px", 480, 640, 0, 2, 1, 2, true, 16, 16, 4, false, 0,
            { 480, 640, 16, 33, 24, 18 } },
        { "mode 2 swaps, cell 24 one margin", 480, 640, 2, 2, 1, 2, false, 24, 24, 4, false, 0,
            { 640, 480, 16, 17, 36, 26 } },
        { "mode 3 swaps", 480, 640, 3, 2, 0, 2, false, 10, 20, 4, false, 0, { 640, 480, 42, 22, 15, 22 } },
        { "spacing 0", 480, 640, 0, 0, 0, 2, false, 16, 16, 4, false, 0, { 480, 640, 24, 35, 19, 18 } },
        { "spacing 1", 480, 640, 0, 1, 0, 2, false, 16, 16, 4, false, 0, { 480, 640, 22, 35, 21, 18 } },
        { "spacing 2", 480, 640, 0, 2, 0, 2, false, 16, 16, 4, false, 0, { 480, 640, 19, 35, 24, 18 } },
        { "spacing 2 matching half size", 480, 640, 0, 2, 0, 2, false, 16, 16, 4, false, 9,
            { 480, 640, 18, 35, 25, 18 } },
        { "spacing 3", 480, 640, 0, 3, 0, 2, false, 16, 16, 4, false, 0, { 480, 640, 16, 35, 28, 18 } },
        { "spacing 4 doubles", 480, 640, 0, 4, 0, 2, false, 16, 16, 4, false, 0,
            { 480, 640, 14, 35, 32, 18 } },
        { "margin 2 twice for small cells", 480, 640, 0, 2, 2, 2, false, 16, 16, 4, false, 0,
            { 480, 640, 15, 31, 24, 18 } },
        { "margin 2 once for cell 24", 480, 640, 0, 2, 2, 2, false, 24, 24, 4, false, 0,
            { 480, 640, 11, 22, 36, 26 } },
        { "remainder adds a character", 480, 640, 1, 2, 0, 2, false, 10, 20, 4, false, 0,
            { 480, 640, 31, 29, 15, 22 } },
        { "1x1 clamps to one line and character", 1, 1, 0, 2, 1, 2, false, 16, 16, 4, false, 0,
            { 1, 1, 1, 1, 24, 18 } },
        { "1x1 with the scroll bar", 1, 1, 0, 2, 2, 2, true, 24, 24, 4, false, 0, { 1, 1, 1, 1, 36, 26 } },
        { "full HD keeps all its lines", 1920, 1080, 0, 0, 0, 2, false, 10, 10, 4, false, 0,
            { 1920, 1080, 159, 89, 12, 12 } },
        { "tall view keeps all its characters", 400, 4000, 0, 0, 0, 2, false, 10, 10, 4, false, 0,
            { 400, 4000, 32, 332, 12, 12 } },
        { "4K across the lines", 3840, 2160, 1, 0, 0, 2, false, 12, 12, 4, false, 0,
            { 3840, 2160, 273, 153, 14, 14 } },
        { "beyond any screen the bounds hold", 30000, 30000, 0, 0, 0, 0, false, 1, 1, 4, false, 0,
            { 30000, 30000, kMaxLinesPerPage, kMaxCharsPerLine, 1, 1 } },
        { "small inset takes a line", 480, 640, 0, 2, 1, 2, false, 16, 16, 2, false, 0,
            { 480, 640, 16, 33, 24, 18 } },
        { "structured book, scroll bar, wide inset", 480, 640, 0, 2, 0, 2, true, 24, 24, 30, true, 0,
            { 480, 640, 11, 24, 36, 26 } },
        { "same without the structured book", 480, 640, 0, 2, 0, 2, true, 24, 24, 30, false, 0,
            { 480, 640, 12, 24, 36, 26 } },
        { "zero cell is treated as one pixel", 480, 640, 0, 2, 0, 0, false, 0, 0, 4, false, 0,
            { 480, 640, 472, 632, 1, 1 } },
    };
    // Engine start installs the plain-text page frame; this table pins the inset instead.
    setPageFrameProvider(&frontEnd);
    for (const Case& c : cases) {
        // View size and settings are written directly, so nothing takes effect until
        // recomputeLayoutMetrics runs below.
        engine().viewWidth = c.width;
        engine().viewHeight = c.height;
        ViewerSettings& s = *engine().theSettings;
        s.layoutMode = c.mode;
        s.lineSpacing = c.spacing;
        s.margin = c.margin;
        s.charSpacing = c.charSpacing;
        s.scrollBarShown = c.scrollBar ? 1 : 0;
        pinnedCellWidth = c.cellW;
        pinnedCellHeight = c.cellH;
        frontEnd.pageFrameInset = c.inset;
        // The half size counts even with a plain book: with 9, half of the character step 18, the
        // line step for spacing 2 grows from 24 to 25.
        book.half = c.half;
        chooseBook(c.structuredOpen ? BookKind::Structured : BookKind::PlainText);
        // Any value other than -1 would do; it shows that the recompute resets the marker.
        engine().theViewState->positionMarker.left = 5;
        // Clears the counters so that the refreshes checked below belong to this row alone.
        frontEnd.clear();

        EXPECT_EQ(recomputeLayoutMetrics(), 1) << c.name;
        const PageMetrics& m = engine().pageMetrics;
        // Modes 2 and 3 swap the axes: a 480 by 640 view is then 640 across the lines and 480
        // along them.
        EXPECT_EQ(m.pageAcross, c.expected.pageAcross) << c.name;
        EXPECT_EQ(m.pageAlong, c.expected.pageAlong) << c.name;
        // In "portrait 16", 480 less 8 pixels of edge is 472, which holds 19 steps of 24; margin 1
        // counts twice for the small cell, leaving 17. The scroll bar takes 26 more pixels: 446
        // holds 18 steps, leaving 16.
        EXPECT_EQ(m.linesPerPage, c.expected.linesPerPage) << c.name;
        // Along the line, 632 pixels hold 35 steps of 18, and the margin leaves 33. In "remainder
        // adds a character", 632 holds 28 steps of 22 with 16 pixels over, and 29 are expected.
        EXPECT_EQ(m.charsPerLine, c.expected.charsPerLine) << c.name;
        // The line step grows from the cell width: for 16 pixels, spacing 0 to 4 gives 19, 21, 24,
        // 28 and 32.
        EXPECT_EQ(m.lineStep, c.expected.lineStep) << c.name;
        // The character step is cell height plus character spacing: 20 and 2 give 22 in the 10 by
        // 20 rows.
        EXPECT_EQ(m.charStep, c.expected.charStep) << c.name;
        // The tables follow: a line table entry per line, a row cell per pixel along the line.
        EXPECT_EQ(engine().lineTableCapacity, m.linesPerPage) << c.name;
        EXPECT_EQ(engine().layoutCapacity.rowCells, m.pageAlong + 2) << c.name;
        EXPECT_GE(engine().plainLayout.columnCapacity, engine().layoutCapacity.rowCells) << c.name;
        EXPECT_EQ(engine().theViewState->positionMarker.left, -1) << c.name;
        EXPECT_EQ(frontEnd.scrollBarRefreshes, 1) << c.name;
        EXPECT_GE(frontEnd.pageFrameRecomputes, 1) << c.name;
    }
    // The services object is a local of this test, so it is unhooked before it goes out of scope;
    // TearDown runs only after that.
    chooseBook(BookKind::PlainText);
    setStructuredServices(nullptr);
}

TEST_F(EngineStateTest, UnloadableFontFallsBackToTheBuiltInFont)
{
    ASSERT_TRUE(engineStart());
    setFontSizeApplier(applyPinnedCell);
    engine().viewWidth = 480;
    engine().viewHeight = 640;
    // One registered font whose loading failed before: it is not tried again.
    engine().theViewState->fontCount = 1;
    engine().theViewState->displayFontCount = 1;
    engine().theViewState->fontHandles[1] = kFontSlotFailed;
    engine().theSettings->fontChoice = 1;
    recomputeLayoutMetrics();
    // The fallback is written into the settings, not just used for this one layout.
    EXPECT_EQ(engine().theSettings->fontChoice, 0);
    // Asserted, not expected, because the next line reads the first entry.
    ASSERT_EQ(frontEnd.shownWarnings().size(), 1u);
    EXPECT_EQ(frontEnd.shownWarnings()[0], QString::fromUtf8("フォントを組み込めません"));

    // With the font table busy nothing is loaded and the choice stays.
    frontEnd.clear();
    // The fallback above reset the choice to 0, so it is made again for the busy case.
    engine().theSettings->fontChoice = 1;
    engine().theViewState->fontTableBusy = 1;
    recomputeLayoutMetrics();
    EXPECT_EQ(engine().theSettings->fontChoice, 1);
    EXPECT_TRUE(frontEnd.warnings.empty());
    engine().theViewState->fontTableBusy = 0;
    engine().theViewState->fontCount = 0;
}

TEST_F(EngineStateTest, GeometryAppliesTheFontFirst)
{
    ASSERT_TRUE(engineStart());
    setFontSizeApplier(applyPinnedCell);
    // The counter is shared by all tests in the process and may already have been raised by the
    // geometry table.
    fontApplications = 0;
    recomputeLayoutMetrics();
    // One recompute applies the font exactly once. That it happens before the steps are worked out
    // shows in the geometry table, where a new cell size is reflected by the same call.
    EXPECT_EQ(fontApplications, 1);
}
