// Pictures set to a side of the text: the lines run beside them, narrowed; a line break's
// `clear` and a picture of its own line move past them; a side picture without room beside it
// takes its own line; and over many pages of floats, some reaching into the next page, paging
// back meets exactly the page starts paging forward met, in the four layout modes, with no
// character drawn on a picture.
#include "reader/engine/state/ReaderEngine.h"
#include "tests/reader/structured/StructuredBookFixture.h"

#include "reader/engine/state/EngineState.h"
#include "reader/structured/book/BookPositions.h"
#include "reader/structured/layout/LineBreaking.h"
#include "reader/structured/layout/PageDrawing.h"
#include "reader/structured/layout/PageText.h"
#include "reader/structured/layout/StructuredPaging.h"
#include "writers/pictures/BookPictures.h"

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <vector>

namespace {

using structured_test::documentOf;
using structured_test::StructuredBookTest;

constexpr int kNoMoreThan = 2000; // pages: a loop that never ends is a fault

// What a page drew: the cells of its characters and the parts of pictures that show.
struct PlacesCanvas : PageCanvas {
    std::vector<QRect> cells;
    std::vector<QRect> pictures; // as drawn, cut to what shows
    std::vector<QRect> whole; // the pictures' own rectangles
    void clear(int, int) override { }
    void glyph(int x, int y, int size, std::uint16_t, std::uint32_t, bool) override
    {
        cells.push_back(QRect(x, y, size, size));
    }
    void narrowGlyph(int x, int y, int w, int h, std::uint16_t, std::uint32_t, bool, bool) override
    {
        cells.push_back(QRect(x, y, w, h));
    }
    void box(int, int, int, int, std::uint32_t) override { }
    void picture(int x, int y, int w, int h, const QImage&) override
    {
        pictures.push_back(QRect(x, y, w, h));
        whole.push_back(QRect(x, y, w, h));
    }
    void clippedPicture(int x, int y, int w, int h, const QImage&, const QRect& clip) override
    {
        pictures.push_back(QRect(x, y, w, h).intersected(clip));
        whole.push_back(QRect(x, y, w, h));
    }
};

QByteArray entryWith(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data><text_body>" + body
        + "</text_body></text_data>";
}

QByteArray object(const char* src, const char* align)
{
    return QByteArray("<object type=\"image/png\" src=\"") + src + "\" align=\"" + align + "\"/>";
}

std::vector<ContainerEntryPlan> pictures()
{
    const struct {
        const char* name;
        int width, height, seed;
    } list[] = {
        { "p/l.png", 80, 60, 1 }, // a small float
        { "p/r.png", 50, 120, 2 }, // a tall one
        { "p/t.png", 100, 300, 3 }, // across most of a horizontal page
        { "p/wide.png", 440, 40, 4 }, // leaves no room beside it in horizontal writing
    };
    std::vector<ContainerEntryPlan> entries;
    for (const auto& p : list)
        entries.push_back({ p.name, makePicture({ "png", p.width, p.height, p.seed }, nullptr), 0 });
    return entries;
}

class FloatsTest : public StructuredBookTest {
protected:
    static PlacesCanvas drawn()
    {
        PlacesCanvas canvas;
        drawPageOn(*pagingState(), canvas);
        return canvas;
    }

    static std::pair<int, std::size_t> here()
    {
        const PagePosition p = pageStartPosition();
        return { p.entry, p.item };
    }

    // Characters whose cells lie across the page beside a picture drawn on it, and characters
    // drawn on a picture.
    struct Beside {
        int beside = 0;
        int onPicture = 0;
    };
    static Beside besidePictures(const PlacesCanvas& canvas, bool vertical)
    {
        Beside result;
        for (const QRect& cell : canvas.cells) {
            bool besideOne = false;
            for (const QRect& picture : canvas.pictures) {
                result.onPicture += cell.intersects(picture) ? 1 : 0;
                const bool overlapsAcross = vertical
                    ? cell.left() <= picture.right() && picture.left() <= cell.right()
                    : cell.top() <= picture.bottom() && picture.top() <= cell.bottom();
                besideOne = besideOne || overlapsAcross;
            }
            result.beside += besideOne ? 1 : 0;
        }
        return result;
    }
};

// Many pages with floats of both sides, tall ones reaching into the next page, clears and
// paragraphs of every length.
QByteArray manyFloats()
{
    QByteArray body;
    for (int p = 0; p < 90; ++p) {
        if (p % 6 == 0)
            body += object("p/l.png", "left");
        if (p % 9 == 4)
            body += object("p/r.png", "right");
        if (p % 23 == 11)
            body += object("p/t.png", p % 2 ? "l" : "r");
        body += "<p top_line_indent=\"1\">第" + QByteArray::number(p) + "段落。";
        for (int k = 0; k <= p % 5; ++k)
            body += "窓の外には、川沿いの道がまっすぐに続いている。";
        if (p % 13 == 7)
            body += "<br clear=\"all\"/>その先の文。";
        body += "</p>";
    }
    return entryWith(body);
}

TEST_F(FloatsTest, PagingBackMeetsThePageStartsOfPagingForwardWithTextBesideTheFloats)
{
    MainDocumentPlan doc = documentOf(1);
    doc.entries[0].type = 2;
    doc.entries[0].text = manyFloats();
    const std::string path = writeBook(doc, pictures());
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        const bool vertical = mode == 0 || mode == 2;
        openInMode(path, mode);
        std::vector<std::pair<int, std::size_t>> forward { here() };
        Beside total;
        int carried = 0;
        for (int pages = 0;; ++pages) {
            ASSERT_LT(pages, kNoMoreThan);
            const PlacesCanvas canvas = drawn();
            const Beside page = besidePictures(canvas, vertical);
            total.beside += page.beside;
            total.onPicture += page.onPicture;
            // A float of the page before shows its rest at the top: drawn from before the
            // lines' outer edge, cut there.
            const FloatContext& start = pagingState()->page.startFloats;
            const auto entered = [](const SideFloat& f) { return f.across > 0 && f.covered > f.inset; };
            if (entered(start.sides[0]) || entered(start.sides[1])) {
                ++carried;
                bool cut = false;
                for (std::size_t i = 0; i < canvas.whole.size(); ++i)
                    cut = cut || canvas.whole[i] != canvas.pictures[i];
                EXPECT_TRUE(cut) << "page " << pages;
            }
            if (structuredPageForward(engine().pageMetrics.linesPerPage) != 1)
                break;
            forward.push_back(here());
        }
        EXPECT_GT(forward.size(), 8u);
        EXPECT_GT(carried, 0);
        EXPECT_GT(total.beside, 200);
        EXPECT_EQ(total.onPicture, 0);
        EXPECT_EQ(pageEndPosition().item, pagingState()->flow.items.size());
        std::vector<std::pair<int, std::size_t>> back { here() };
        while (back.size() < forward.size() + 2 && structuredPageBack(engine().pageMetrics.linesPerPage) == 1)
            back.push_back(here());
        ASSERT_EQ(back.size(), forward.size());
        for (std::size_t i = 0; i < back.size(); ++i)
            EXPECT_EQ(back[i], forward[forward.size() - 1 - i]) << "page " << i;
        // Shown anew at the entry's end (no pages paged through to come back to), back to the
        // start and forward again: the same pages both ways.
        ASSERT_TRUE(showEntryEnd(0));
        std::vector<std::pair<int, std::size_t>> fromEnd { here() };
        while (fromEnd.size() < kNoMoreThan && structuredPageBack(engine().pageMetrics.linesPerPage) == 1)
            fromEnd.push_back(here());
        EXPECT_EQ(fromEnd.back().second, 0u);
        std::vector<std::pair<int, std::size_t>> again { here() };
        while (again.size() < kNoMoreThan && structuredPageForward(engine().pageMetrics.linesPerPage) == 1)
            again.push_back(here());
        ASSERT_EQ(again.size(), fromEnd.size());
        for (std::size_t i = 0; i < again.size(); ++i)
            EXPECT_EQ(again[i], fromEnd[fromEnd.size() - 1 - i]) << "page " << i;
        EXPECT_FALSE(documentHasError());
        closeStructuredBook();
    }
}

TEST_F(FloatsTest, AClearMovesTheNextLinePastTheFloatsItNames)
{
    // A left float 80 x 60, then "前。", a line break with its `clear` and "次".
    const struct {
        const char* clear;
        bool pastLeft;
    } cases[] = { { "left", true }, { "l", true }, { "all", true }, { "a", true }, { "right", false },
        { "", false } };
    for (const auto& c : cases) {
        for (int mode : { 0, 3 }) {
            SCOPED_TRACE(testing::Message() << "clear \"" << c.clear << "\", mode " << mode);
            const bool vertical = mode == 0;
            MainDocumentPlan doc = documentOf(1);
            const QByteArray br = *c.clear ? QByteArray("<br clear=\"") + c.clear + "\"/>" : "<br/>";
            doc.entries[0].text = entryWith(object("p/l.png", "left") + "<p>前。" + br + "次</p>");
            openInMode(writeBook(doc, pictures()), mode);
            EXPECT_EQ(structured().structuredPageLines(), std::vector<std::string>({ "□前。", "次" }));
            const PlacesCanvas canvas = drawn();
            ASSERT_EQ(canvas.pictures.size(), 1u);
            ASSERT_EQ(canvas.cells.size(), 3u);
            const QRect picture = canvas.pictures[0];
            const QRect next = canvas.cells[2];
            // Past the float: the line after it lies wholly beyond its far side across the page;
            // beside it: it starts after the float along the line.
            const bool past = vertical ? next.right() < picture.left() : next.top() > picture.bottom();
            EXPECT_EQ(past, c.pastLeft);
            const bool after = vertical ? next.top() > picture.bottom() : next.left() > picture.right();
            EXPECT_EQ(after, !c.pastLeft);
            closeStructuredBook();
        }
    }
}

// A line break's `clear` moves the next line past one float at most: the start side's ("left")
// when its value names that side and a float is there, else the end side's ("right").
TEST(ClearAttribute, MovesTheNextLinePastOneFloatItNames)
{
    enum Floats { None = 0, Left = 1, Right = 2, Both = 3 };
    const struct {
        const char* value;
        Floats inUse;
        std::uint8_t pastSides; // bit 0 the start side, bit 1 the end side
        int result;
    } cases[] = {
        { nullptr, Both, 0, 1 },
        { "left", Left, 1, 1 },
        { "l", Both, 1, 1 },
        { "left", Right, 0, 0 },
        { "right", Right, 2, 1 },
        { "r", Both, 2, 1 },
        { "right", Left, 0, 0 },
        { "all", None, 0, 0 },
        { "a", Left, 1, 1 },
        { "all", Right, 2, 1 },
        { "all", Both, 1, 1 },
        { "a", Both, 1, 1 },
        { "both", Both, 0, 0 },
        { "", Both, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            testing::Message() << "clear " << (c.value ? c.value : "(none)") << ", floats " << c.inUse);
        FloatContext floats;
        for (int side = 0; side < 2; ++side) {
            if (c.inUse & (1 << side)) {
                floats.sides[side].across = 90;
                floats.sides[side].covered = 30;
            }
        }
        const FloatContext before = floats;
        EXPECT_EQ(applyClearAttribute(c.value, &floats), c.result);
        EXPECT_EQ(floats.pendingClear, c.pastSides);
        for (int side = 0; side < 2; ++side) {
            EXPECT_EQ(floats.sides[side].across, before.sides[side].across);
            EXPECT_EQ(floats.sides[side].covered, before.sides[side].covered);
        }
    }
}

TEST_F(FloatsTest, AClearOfAllBesideFloatsOfBothSidesMovesPastTheStartSidesOnly)
{
    // The start side's float is the shallower across the page, so that the line moved past it
    // still runs beside the end side's: in vertical writing pictures are as deep as they are wide
    // (50 against 80), in horizontal as they are tall (60 against 120).
    const struct {
        int mode;
        const char* start;
        const char* end;
    } cases[] = { { 0, "p/r.png", "p/l.png" }, { 3, "p/l.png", "p/r.png" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        const bool vertical = c.mode == 0;
        MainDocumentPlan doc = documentOf(1);
        doc.entries[0].text = entryWith(
            object(c.start, "left") + object(c.end, "right") + "<p>前。<br clear=\"all\"/>次</p>");
        openInMode(writeBook(doc, pictures()), c.mode);
        EXPECT_EQ(structured().structuredPageLines(), std::vector<std::string>({ "□□前。", "次" }));
        const PlacesCanvas canvas = drawn();
        ASSERT_EQ(canvas.pictures.size(), 2u);
        ASSERT_EQ(canvas.cells.size(), 3u);
        const QRect start = canvas.pictures[0];
        const QRect end = canvas.pictures[1];
        const QRect next = canvas.cells[2];
        // Past the start side's float across the page; beside the end side's: across it, and
        // before it along the line.
        EXPECT_TRUE(vertical ? next.right() < start.left() : next.top() > start.bottom());
        EXPECT_TRUE(vertical ? next.right() >= end.left() : next.top() <= end.bottom());
        EXPECT_TRUE(vertical ? next.bottom() < end.top() : next.right() < end.left());
        closeStructuredBook();
    }
}

TEST_F(FloatsTest, TheContentsLastLineHoldsTheRestOfEveryFloatBesideIt)
{
    // Floats of both sides on the line of a short text that ends the entry: the deeper one is
    // the right one in horizontal writing (120 against 60), the left one in vertical (80 against
    // 50). The page holds both whole.
    MainDocumentPlan doc = documentOf(1);
    doc.entries[0].text
        = entryWith(object("p/l.png", "left") + object("p/r.png", "right") + "<p>短い文。</p>");
    const std::string path = writeBook(doc, pictures());
    for (int mode : { 0, 3 }) {
        SCOPED_TRACE(mode);
        openInMode(path, mode);
        EXPECT_EQ(structured().structuredPageLines(), std::vector<std::string>({ "□□短い文。" }));
        const PlacesCanvas canvas = drawn();
        ASSERT_EQ(canvas.pictures.size(), 2u);
        EXPECT_EQ(canvas.pictures, canvas.whole);
        const PagingState& state = *pagingState();
        const int deeper = mode == 0 ? 80 : 120;
        EXPECT_EQ(state.page.extents.back(), state.geometry.frame.lineGap + deeper + kFloatSpacing);
        closeStructuredBook();
    }
}

TEST_F(FloatsTest, SidePicturesWithoutRoomTakeALineOfTheirOwn)
{
    // In horizontal writing at 480 pixels a picture 440 wide leaves no room for three characters
    // beside it; one as tall as the page across leaves no line beside it on the page. Both take
    // their own line and the text goes below them. A small float keeps the text beside it.
    const struct {
        const char* src;
        std::vector<std::string> lines;
    } cases[] = {
        { "p/wide.png", { "□", "後の文。" } },
        { "p/l.png", { "□後の文。" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.src);
        MainDocumentPlan doc = documentOf(1);
        doc.entries[0].text = entryWith(object(c.src, "left") + "<p>後の文。</p>");
        openInMode(writeBook(doc, pictures()), 3);
        EXPECT_EQ(structured().structuredPageLines(), c.lines);
        const PlacesCanvas canvas = drawn();
        ASSERT_EQ(canvas.pictures.size(), 1u);
        EXPECT_EQ(besidePictures(canvas, false).beside, c.lines.size() == 1 ? 4 : 0);
        closeStructuredBook();
    }
    // Across: a page shorter than the picture and a line.
    engine_test::PageSetup setup;
    setup.layoutMode = 3;
    setup.height = 160;
    configure(setup);
    MainDocumentPlan doc = documentOf(1);
    doc.entries[0].text = entryWith(object("p/r.png", "right") + "<p>後の文。</p>");
    ASSERT_TRUE(openBook(writeBook(doc, pictures())));
    ASSERT_EQ(gotoFirstEntry(), 1);
    EXPECT_EQ(structured().structuredPageLines(), std::vector<std::string>({ "□" }));
}

} // namespace
