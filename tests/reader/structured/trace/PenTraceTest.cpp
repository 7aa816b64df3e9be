// The pen trace over a structured page: which cells a range holds, a long drag through the engine
// inverting the cells from the press to the point and putting back those it leaves, and the text
// collected when the pen lifts, cut below 1280 bytes.
#include "reader/engine/book/BookOpening.h"
#include "reader/engine/state/ReaderEngine.h"
#include "tests/reader/structured/StructuredBookFixture.h"

#include "reader/engine/commands/InputHandlers.h"
#include "reader/engine/state/EngineState.h"
#include "reader/structured/layout/StructuredPaging.h"
#include "reader/structured/trace/PenTrace.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

#include <string>

namespace {

using structured_test::documentOf;
using structured_test::StructuredBookTest;

struct RangeCase {
    const char* name;
    TracePoint from;
    TracePoint to;
    bool first; // the cell on the press's line at y 40..55
    bool middle; // a cell on the line after it, at y 0..15
    bool last; // a cell two lines on, at y 100..115
};

TEST(PenTraceRange, CellsFromThePressAlongTheLinesToThePoint)
{
    // Lines 20 pixels thick, x falling from line to line: 100..119, 80..99, 60..79.
    TraceCell first;
    first.x0 = 100, first.x1 = 119, first.y0 = 40, first.y1 = 55;
    TraceCell middle;
    middle.x0 = 80, middle.x1 = 99, middle.y0 = 0, middle.y1 = 15;
    TraceCell last;
    last.x0 = 60, last.x1 = 79, last.y0 = 100, last.y1 = 115;
    const RangeCase cases[] = {
        { "over three lines", { 110, 30 }, { 70, 120 }, true, true, true },
        { "press after the first cell", { 110, 56 }, { 70, 120 }, false, true, true },
        { "press inside the first cell", { 110, 50 }, { 70, 120 }, true, true, true },
        { "end before the last cell", { 110, 30 }, { 70, 99 }, true, true, false },
        { "end on the middle line", { 110, 30 }, { 90, 5 }, true, true, false },
        { "one line, end before start", { 110, 50 }, { 110, 45 }, false, false, false },
        { "one line, forwards", { 110, 45 }, { 110, 50 }, true, false, false },
        { "end on an earlier line", { 90, 5 }, { 110, 60 }, false, false, false },
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isTraceCell(first, c.from, c.to), c.first);
        EXPECT_EQ(isTraceCell(middle, c.from, c.to), c.middle);
        EXPECT_EQ(isTraceCell(last, c.from, c.to), c.last);
    }
}

class PenTraceTest : public StructuredBookTest {
protected:
    // The page image point of a point of the press frame (the inverse of the engine's turn).
    static QPoint imagePoint(int x, int y, int mode)
    {
        return mode == 3 ? QPoint(y, engine().viewHeight - 1 - x) : QPoint(x, y);
    }
    static QPoint centreOf(const TraceCell& cell, int mode)
    {
        return imagePoint((cell.x0 + cell.x1) / 2, (cell.y0 + cell.y1) / 2, mode);
    }
    static int pixelsDiffering(const QImage& a, const QImage& b, const TraceCell& cell)
    {
        int n = 0;
        for (int y = cell.imageY; y < cell.imageY + cell.imageH; ++y)
            for (int x = cell.imageX; x < cell.imageX + cell.imageW; ++x)
                n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        return n;
    }
};

TEST_F(PenTraceTest, ALongDragInvertsItsCellsAndCollectsBelow1280Bytes)
{
    static const char16_t kCycle[] = u"あいうえおかきくけこ";
    std::u16string text;
    for (int i = 0; i < 3000; ++i)
        text += kCycle[i % 10];
    MainDocumentPlan doc = documentOf(1);
    doc.entries[0].text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data><text_body><p>"
        + QString::fromStdU16String(text).toUtf8() + "</p></text_body></text_data>";
    const std::string path = writeBook(doc);
    QStringEncoder toSjis("Shift_JIS");
    const QByteArray sjis = toSjis.encode(QString::fromStdU16String(text));
    ASSERT_EQ(sjis.size(), 6000);

    for (int mode : { 0, 3 }) {
        SCOPED_TRACE(mode);
        engine_test::PageSetup setup;
        setup.layoutMode = mode;
        setup.fontSize = 12;
        configure(setup);
        closeBook();
        ASSERT_TRUE(openBook(path));
        engine().theSettings->layoutMode = mode;
        recomputeLayoutMetrics();
        services.renderStructuredPage();
        const QImage clean = page.copy();
        const std::vector<TraceCell> cells = tracePageCells();
        // More than the collected text can hold: two bytes a character.
        ASSERT_GT(cells.size(), 700u);

        const QPoint press = centreOf(cells.front(), mode);
        const QPoint end = centreOf(cells.back(), mode);
        enginePointerEvent(press.x(), press.y(), 0);
        enginePointerEvent(press.x() + 20, press.y() + 20, 1);
        enginePointerEvent(end.x(), end.y(), 1);
        EXPECT_EQ(tracedCellCount(), static_cast<int>(cells.size()));
        EXPECT_GT(pixelsDiffering(clean, page, cells.front()), 0);
        EXPECT_GT(pixelsDiffering(clean, page, cells.back()), 0);

        // Back to the tenth cell: the cells left behind are as they were drawn.
        const QPoint back = centreOf(cells[9], mode);
        enginePointerEvent(back.x(), back.y(), 1);
        EXPECT_EQ(tracedCellCount(), 10);
        EXPECT_GT(pixelsDiffering(clean, page, cells[9]), 0);
        EXPECT_EQ(pixelsDiffering(clean, page, cells[10]), 0);
        EXPECT_EQ(pixelsDiffering(clean, page, cells.back()), 0);

        // Lifted at the page's last cell: 639 characters fit below 1280 bytes, the 640th not.
        enginePointerEvent(end.x(), end.y(), 1);
        enginePointerEvent(end.x(), end.y(), 2);
        EXPECT_EQ(tracedText(), sjis.left(1278).toStdString());
        EXPECT_EQ(tracedCellCount(), 0);
        EXPECT_EQ(page, clean);
    }
}

} // namespace
