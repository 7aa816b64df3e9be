// Selecting text on a laid-out plain-text page with the pen, in each layout mode: a press, a move
// and a release over characters put exactly those characters on the clipboard and into the
// search, and the highlight shown during the drag covers exactly them.
#include "reader/engine/book/BookOpening.h"
#include "reader/engine/geometry/PageGeometry.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/commands/InputHandlers.h"
#include "reader/engine/commands/Search.h"
#include "reader/engine/layout/LineCompose.h"

#include "../navigation/NavigationFixture.h"
#include "reader/engine/state/ReaderEngine.h"

#include <QPoint>

#include <string>
#include <vector>

namespace commands_test {
namespace {

using navigation_test::NavigationTest;
using navigation_test::PageSetup;
using navigation_test::sjis;

// Rows of ten full-width characters each, every character distinct.
const char* const kRows[] = {
    "あいうえおかきくけこ",
    "さしすせそたちつてと",
    "なにぬねのはひふへほ",
    "まみむめもやゆよらり",
};
constexpr int kRowChars = 10;

struct Place {
    int line;
    int column; // character of the line, 0-based
};

class SelectionTest : public NavigationTest {
protected:
    void open(int layoutMode, const std::string& utf8)
    {
        PageSetup setup;
        setup.layoutMode = layoutMode;
        configure(setup);
        const std::string path = writeBook("SELECT.TXT", sjis(utf8));
        ASSERT_TRUE(engineOpenBook(path.c_str()));
        redrawPage(0);
        currentDrawContext()->end(true);
        frontEndFake->clear();
    }

    void openRows(int layoutMode)
    {
        std::string text;
        for (const char* row : kRows)
            text += std::string(row) + "\r\n";
        open(layoutMode, text);
    }

    // The page-widget point (the inverse of the touch mapping of the layout mode) over a layout
    // point: `across` the lines, `along` a line.
    static QPoint widgetPoint(int across, int along)
    {
        switch (engine().theSettings->layoutMode) {
        case 1:
            return { engine().viewWidth - 1 - across, engine().viewHeight - 1 - along };
        case 2:
        case 3:
            return { along, engine().viewHeight - 1 - across };
        default:
            return { across, along };
        }
    }

    // Across the lines: the middle of the glyphs of `line`.
    static int lineMiddle(int line)
    {
        return engine().pageMetrics.pageAcross - engine().plainLayout.sideMarginPx
            - (line + 1) * engine().pageMetrics.lineStep + glyphWidthPx() / 2;
    }

    // The middle of a full-width character of one of the rows: the characters of a row follow each
    // other by the character step from the end margin.
    static QPoint rowCharPoint(Place p)
    {
        const int along = engine().plainLayout.endMarginPx + p.column * engine().pageMetrics.charStep
            + engine().pageMetrics.charStep / 2;
        return widgetPoint(lineMiddle(p.line), along);
    }

    // Press, move and release, the page image taken while the selection is shown.
    QImage drag(QPoint from, QPoint to)
    {
        enginePointerEvent(from.x(), from.y(), 0);
        enginePointerEvent(to.x(), to.y(), 1);
        EXPECT_EQ(engine().selectionState, selectionShown);
        currentDrawContext()->end(true);
        const QImage shown = page.copy();
        enginePointerEvent(to.x(), to.y(), 2);
        currentDrawContext()->end(true);
        return shown;
    }

    // How many glyphs of lines 0..lines-1 the highlight cuts through: a run of ink along a line
    // (a glyph, or glyphs that touch) that the highlight inverts in part.
    static int glyphsCut(const QImage& before, const QImage& shown, int lines)
    {
        int cut = 0;
        for (int line = 0; line < lines; ++line) {
            const int across = lineMiddle(line) - glyphWidthPx() / 2;
            bool inRun = false;
            bool runInverted = false;
            bool runCut = false;
            for (int along = 0; along <= engine().pageMetrics.pageAlong; ++along) {
                bool ink = false;
                bool inverted = false;
                for (int i = 0; along < engine().pageMetrics.pageAlong && i < glyphWidthPx(); ++i) {
                    const QPoint at = widgetPoint(across + i, along);
                    const bool wasInk = qGray(before.pixel(at)) < 128;
                    ink = ink || wasInk;
                    inverted = inverted || (wasInk && shown.pixel(at) != before.pixel(at));
                }
                if (ink && !inRun) {
                    inRun = true;
                    runInverted = inverted;
                    runCut = false;
                } else if (ink) {
                    runCut = runCut || inverted != runInverted;
                } else if (inRun) {
                    inRun = false;
                    cut += runCut ? 1 : 0;
                }
            }
        }
        return cut;
    }
};

bool selected(Place p, Place from, Place to)
{
    const auto order = [](Place q) { return q.line * kRowChars + q.column; };
    return order(p) >= order(from) && order(p) <= order(to);
}

TEST_F(SelectionTest, CopiesAndHighlightsExactlyTheDraggedCharacters)
{
    struct Case {
        Place from;
        Place to;
        const char* text;
    };
    const Case cases[] = {
        { { 0, 2 }, { 0, 5 }, "うえおか" },
        { { 0, 7 }, { 2, 1 }, "くけこ\nさしすせそたちつてと\nなに" },
        { { 1, 9 }, { 2, 0 }, "と\nな" },
    };
    for (int mode = 0; mode < 4; ++mode) {
        openRows(mode);
        engine().theSettings->searchMode = 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " " << c.text);
            const QImage before = page.copy();
            frontEndFake->clear();
            const QImage shown = drag(rowCharPoint(c.from), rowCharPoint(c.to));
            EXPECT_EQ(frontEndFake->clipboardText, QString::fromUtf8(c.text));
            // The highlight inverts every selected character and no other.
            for (int line = 0; line < 3; ++line) {
                for (int column = 0; column < kRowChars; ++column) {
                    const Place p { line, column };
                    const QPoint at = rowCharPoint(p);
                    EXPECT_EQ(shown.pixel(at) != before.pixel(at), selected(p, c.from, c.to))
                        << "line " << line << " column " << column;
                }
            }
            EXPECT_EQ(glyphsCut(before, shown, 3), 0);
            EXPECT_EQ(page, before) << "the release removes the highlight";
        }
    }
}

TEST_F(SelectionTest, HalfWidthTextIsSelectedByItsOwnAdvances)
{
    const std::string line = "Hello, wide world";
    // Each layout mode, and a registered font in bold, which draws half-width characters one
    // pixel wider apart.
    for (int variant = 0; variant < 5; ++variant) {
        const int mode = variant % 4;
        const bool boldRegistered = variant == 4;
        SCOPED_TRACE(testing::Message() << "mode " << mode << (boldRegistered ? " bold" : ""));
        open(mode, line + "\r\n");
        if (boldRegistered) {
            engine().theSettings->fontChoice = 1;
            engine().theSettings->bold = 1;
            recomputeLayoutMetrics();
            redrawPage(0);
            currentDrawContext()->end(true);
        }
        engine().theSettings->searchMode = 0;
        // Proportional advances from the end margin; in horizontal writing the row starts by the
        // font's size rather than the glyph width.
        std::vector<int> middles;
        int along
            = engine().plainLayout.endMarginPx + (isVerticalWriting() ? 0 : fontPixelSize() - glyphWidthPx());
        for (char c : line) {
            const int advance = charAdvance(static_cast<std::uint8_t>(c)) + (boldRegistered ? 1 : 0);
            middles.push_back(along + advance / 2);
            along += advance;
        }
        const QImage before = page.copy();
        const QImage shown
            = drag(widgetPoint(lineMiddle(0), middles[7]), widgetPoint(lineMiddle(0), middles[15]));
        EXPECT_EQ(frontEndFake->clipboardText, QStringLiteral("wide worl"));
        EXPECT_EQ(std::string(engine().theViewState->searchKey), "wide worl");
        EXPECT_EQ(glyphsCut(before, shown, 1), 0);
    }
}

TEST_F(SelectionTest, TheSearchGetsTheSameText)
{
    openRows(0);
    engine().theSettings->searchMode = 1;
    std::string keyAtDialog;
    frontEndFake->dialogHandler = [&](EngineDialog dialog) {
        if (dialog == EngineDialog::Search)
            keyAtDialog = engine().theViewState->searchKey;
        return false;
    };
    drag(rowCharPoint({ 0, 7 }), rowCharPoint({ 1, 2 }));
    const std::vector<std::uint8_t> selectedBytes = sjis("くけこ\nさしす");
    EXPECT_EQ(keyAtDialog, std::string(selectedBytes.begin(), selectedBytes.end()));
    EXPECT_TRUE(frontEndFake->clipboardText.isEmpty()) << "the search road does not copy";

    // From the contents page the selection is searched for straight away.
    const std::vector<std::uint8_t> key = sjis("おかき");
    keyAtDialog.clear();
    dispatchCommand(cmdContents, 0);
    drag(rowCharPoint({ 0, 4 }), rowCharPoint({ 0, 6 }));
    EXPECT_EQ(std::string(engine().theViewState->searchKey), std::string(key.begin(), key.end()));
    EXPECT_TRUE(keyAtDialog.empty()) << "no dialog on the contents road";
}

TEST_F(SelectionTest, ADragPastTheTextSelectsUpToItsEnd)
{
    // The second line is short: a drag from its last character far along the line, and one that
    // starts beyond its end and ends on the next line.
    open(0, "あいうえお\r\nかき\r\nさしすせそ\r\n");
    engine().theSettings->searchMode = 0;
    const int far = engine().pageMetrics.pageAlong - 2;
    drag(rowCharPoint({ 1, 1 }), widgetPoint(lineMiddle(1), far));
    EXPECT_EQ(frontEndFake->clipboardText, QStringLiteral("き"));
    frontEndFake->clear();
    drag(rowCharPoint({ 1, 4 }), rowCharPoint({ 2, 1 }));
    EXPECT_EQ(frontEndFake->clipboardText, QStringLiteral("さし")) << "nothing of the short line";
    frontEndFake->clear();
    drag(rowCharPoint({ 0, 3 }), rowCharPoint({ 2, 1 }));
    EXPECT_EQ(frontEndFake->clipboardText, QStringLiteral("えお\nかき\nさし"));
}

} // namespace
} // namespace commands_test
