// Pictures on the pages of an open structured book: the room they take and where they are drawn,
// the square an unreadable picture leaves, a picture larger than the view shown a view at a time
// by paging, and pictures of one book never shown in another that names them alike.
#include "reader/engine/state/ReaderEngine.h"
#include "tests/reader/structured/StructuredBookFixture.h"

#include "reader/engine/state/EngineState.h"
#include "reader/engine/xml/DocNode.h"
#include "reader/structured/image/PageObjects.h"
#include "reader/structured/layout/PageDrawing.h"
#include "reader/structured/layout/StructuredPaging.h"
#include "writers/pictures/BookPictures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace {

using structured_test::documentOf;
using structured_test::StructuredBookTest;

struct Drawn {
    QRect rect;
    QImage image;
};

struct PictureCanvas : PageCanvas {
    std::vector<Drawn> pictures;
    std::vector<QRect> boxes;
    void clear(int, int) override { }
    void glyph(int, int, int, std::uint16_t, std::uint32_t, bool) override { }
    void box(int x, int y, int w, int h, std::uint32_t) override { boxes.push_back(QRect(x, y, w, h)); }
    void picture(int x, int y, int w, int h, const QImage& image) override
    {
        pictures.push_back({ QRect(x, y, w, h), image });
    }
};

QByteArray entryWith(const QByteArray& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data><text_body>" + body
        + "</text_body></text_data>";
}

ContainerEntryPlan pictureEntry(
    const QByteArray& name, const char* format, int width, int height, int seed = 1)
{
    return { name, makePicture({ format, width, height, seed }, nullptr), 0 };
}

class PicturePagesTest : public StructuredBookTest {
protected:
    static PictureCanvas drawn()
    {
        PictureCanvas canvas;
        drawPageOn(*pagingState(), canvas);
        return canvas;
    }
};

TEST_F(PicturePagesTest, PicturesTakeTheirSizeAndAlignAlongTheLine)
{
    MainDocumentPlan doc = documentOf(1);
    doc.entries[0].text = entryWith("<p>前</p><object type=\"image/png\" src=\"p/a.png\" align=\"left\"/>"
                                    "<object type=\"image/jpeg\" src=\"p/b.jpg\" align=\"right\"/>"
                                    "<object type=\"image/x-ccf\" src=\"p/c.ccf\"/>");
    const std::string path = writeBook(doc,
        { pictureEntry("p/a.png", "png", 60, 40), pictureEntry("p/b.jpg", "jpeg", 50, 30),
            { "p/c.ccf", "DM not a header", 0 } });
    for (const int mode : { 0, 3 }) {
        SCOPED_TRACE(mode);
        openInMode(path, mode);
        const PictureCanvas canvas = drawn();
        const PagingState& state = *pagingState();
        ASSERT_EQ(canvas.pictures.size(), 2u);
        EXPECT_EQ(canvas.pictures[0].rect.size(), QSize(60, 40));
        EXPECT_EQ(canvas.pictures[0].image.size(), QSize(60, 40));
        EXPECT_EQ(canvas.pictures[1].rect.size(), QSize(50, 30));
        const bool vertical = mode == 0;
        const PagingGeometry& g = state.geometry;
        // "left" and "right" float at the start and the end of one line, which the unreadable
        // picture shares between them; the content's last line holds the floats' rest across.
        ASSERT_EQ(state.page.lines.size(), 2u);
        EXPECT_EQ(state.page.lines[1].floats, 2);
        EXPECT_EQ(state.page.extents[1], g.frame.lineGap + (vertical ? 60 : 40) + kFloatSpacing);
        const QRect left = canvas.pictures[0].rect;
        const QRect right = canvas.pictures[1].rect;
        const LineSpan& line = state.page.lines[1];
        // Along the lines: the floats at the ends, the line's room between them.
        const int along = vertical ? left.top() : left.left();
        const int alongEnd = vertical ? right.bottom() + 1 : right.right() + 1;
        EXPECT_EQ(along, g.originAlong);
        EXPECT_EQ(alongEnd, g.originAlong + g.rules.lineLength);
        EXPECT_EQ(line.indent, (vertical ? 40 : 60) + kFloatSpacing + g.rules.charGap);
        EXPECT_EQ(line.indent + line.room,
            g.rules.lineLength - (vertical ? 30 : 50) - kFloatSpacing - g.rules.charGap);
        // Across: both beside the cells of the second line.
        const int outer = g.frame.lineGap + state.page.extents[0];
        if (vertical) {
            EXPECT_EQ(left.right() + 1, g.viewWidth - g.originAcross - outer);
            EXPECT_EQ(right.right() + 1, g.viewWidth - g.originAcross - outer);
        } else {
            EXPECT_EQ(left.top(), g.originAcross + outer);
            EXPECT_EQ(right.top(), g.originAcross + outer);
        }
        // The page's list of pictures holds all three where they were drawn.
        const std::vector<PageObjectRecord>& objects = pageObjects();
        ASSERT_EQ(objects.size(), 3u);
        EXPECT_EQ(QRect(objects[0].x, objects[0].y, objects[0].width, objects[0].height), left);
        EXPECT_EQ(QRect(objects[1].x, objects[1].y, objects[1].width, objects[1].height), right);
        EXPECT_STREQ(findAttribute(objects[1].node, "src", "s"), "p/b.jpg");
        // The CCF picture whose header cannot be read leaves a 20 x 20 square with an outline.
        ASSERT_EQ(canvas.boxes.size(), 2u);
        EXPECT_EQ(canvas.boxes[0].size(), QSize(20, 20));
        EXPECT_EQ(canvas.boxes[1], canvas.boxes[0].adjusted(1, 1, -1, -1));
        closeStructuredBook();
    }
}

TEST_F(PicturePagesTest, SmallPicturesSitOnTheLineAmongTheText)
{
    struct Case {
        const char* align;
        int lift; // of the picture's inner edge from the characters' base, outwards
    };
    // 10 x 8 pictures beside 16-pixel characters, in horizontal writing (8 across the line).
    const Case cases[] = { { "bottom", 0 }, { "middle", 4 }, { "top", 8 }, { "", 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        MainDocumentPlan doc = documentOf(1);
        const QByteArray align = *c.align ? QByteArray(" align=\"") + c.align + "\"" : QByteArray();
        doc.entries[0].text
            = entryWith("<p>前の文<object type=\"image/png\" src=\"p/i.png\"" + align + "/>後の文</p>");
        const std::string path = writeBook(doc, { pictureEntry("p/i.png", "png", 10, 8) });
        openInMode(path, 3);
        const PagingState& state = *pagingState();
        ASSERT_EQ(state.page.lines.size(), 1u);
        EXPECT_EQ(structured().structuredPageLines(), std::vector<std::string>({ "前の文□後の文" }));
        const PictureCanvas canvas = drawn();
        ASSERT_EQ(canvas.pictures.size(), 1u);
        const QRect r = canvas.pictures[0].rect;
        EXPECT_EQ(r.size(), QSize(10, 8));
        // Along the line: after three characters; across: lifted from the base as aligned.
        const int charStep = 16 + state.geometry.rules.charGap;
        EXPECT_EQ(r.left(), state.geometry.originAlong + 3 * charStep);
        const int base = state.geometry.originAcross + state.page.extents[0];
        EXPECT_EQ(base - (r.top() + r.height()), c.lift);
        closeStructuredBook();
    }
    // A picture deeper than the characters deepens its line.
    MainDocumentPlan doc = documentOf(1);
    doc.entries[0].text = entryWith("<p>前<object type=\"image/png\" src=\"p/i.png\"/>後</p>");
    const std::string path = writeBook(doc, { pictureEntry("p/i.png", "png", 30, 70) });
    openInMode(path, 3);
    EXPECT_EQ(pagingState()->page.extents[0], 70 + pagingState()->geometry.frame.lineGap);
    EXPECT_EQ(structured().structuredPageLines(), std::vector<std::string>({ "前□後" }));
}

TEST_F(PicturePagesTest, APictureAloneStandsInTheMiddleOfTheView)
{
    MainDocumentPlan doc = documentOf(1);
    doc.entries[0].text = entryWith("<object type=\"image/png\" src=\"p/a.png\"/>");
    const std::string path = writeBook(doc, { pictureEntry("p/a.png", "png", 101, 77) });
    for (const int mode : { 0, 1, 2, 3 }) {
        openInMode(path, mode);
        const PictureCanvas canvas = drawn();
        const PagingGeometry& g = pagingState()->geometry;
        ASSERT_EQ(canvas.pictures.size(), 1u) << mode;
        EXPECT_EQ(canvas.pictures[0].rect, QRect((g.viewWidth - 101) / 2, (g.viewHeight - 77) / 2, 101, 77))
            << mode;
        // Held sideways, the picture is kept turned as the page image holds the page.
        const bool sideways = mode == 1 || mode == 2;
        EXPECT_EQ(canvas.pictures[0].image.size(), sideways ? QSize(77, 101) : QSize(101, 77)) << mode;
        closeStructuredBook();
    }
}

TEST_F(PicturePagesTest, APictureLargerThanTheViewIsPagedThroughAViewAtATime)
{
    for (const int mode : { 0, 3 }) {
        SCOPED_TRACE(mode);
        const bool vertical = mode == 0;
        MainDocumentPlan doc = documentOf(1);
        doc.entries[0].type = 2;
        doc.entries[0].text
            = entryWith("<p>前の文。</p><object type=\"image/png\" src=\"p/tall.png\"/><p>後の文。</p>");
        const std::string path = writeBook(
            doc, { pictureEntry("p/tall.png", "png", vertical ? 1500 : 200, vertical ? 200 : 1500) });
        openInMode(path, mode);
        const PagingGeometry& g = pagingState()->geometry;
        const int view = vertical ? g.viewWidth : g.viewHeight;
        // How far the picture is scrolled across: its outer edge leaves the view's edge.
        const auto offset = [&](const PictureCanvas& canvas) {
            const QRect r = canvas.pictures.at(0).rect;
            return vertical ? r.left() + r.width() - g.viewWidth : -r.top();
        };
        EXPECT_TRUE(drawn().pictures.empty());
        std::vector<int> offsets;
        for (int step = 0; step < 10; ++step) {
            ASSERT_EQ(structuredPageForward(0), 1);
            const PictureCanvas canvas = drawn();
            if (canvas.pictures.empty())
                break;
            offsets.push_back(offset(canvas));
        }
        // A view at a time, the last view ending at the picture's end, then the text after it.
        std::vector<int> expected;
        for (int at = 0; at < 1500 - view; at += view)
            expected.push_back(at);
        expected.push_back(1500 - view);
        EXPECT_EQ(offsets, expected);
        // Paged back onto, the picture shows from its start; scrolled on, back scrolls back.
        ASSERT_EQ(structuredPageBack(0), 1);
        EXPECT_EQ(offset(drawn()), 0);
        ASSERT_EQ(structuredPageForward(0), 1);
        EXPECT_EQ(offset(drawn()), view);
        ASSERT_EQ(structuredPageBack(0), 1);
        EXPECT_EQ(offset(drawn()), 0);
        ASSERT_EQ(structuredPageBack(0), 1);
        EXPECT_TRUE(drawn().pictures.empty());
        closeStructuredBook();
    }
}

TEST_F(PicturePagesTest, OneBitPicturesAreDrawnInThePageColours)
{
    MainDocumentPlan doc = documentOf(1);
    doc.entries[0].text = entryWith("<p>前</p><object type=\"image/png\" src=\"p/m.png\"/>");
    const std::string path = writeBook(doc, { pictureEntry("p/m.png", "png1", 40, 30) });
    openInMode(path, 3);
    const QImage plain = drawn().pictures.at(0).image.convertToFormat(QImage::Format_RGB32);
    const std::uint32_t savedText = engine().currentTextColour;
    const std::uint32_t savedBackground = engine().currentBackgroundColour;
    engine().currentTextColour = 0x2040A0;
    engine().currentBackgroundColour = 0xF0E0C0;
    const QImage coloured = drawn().pictures.at(0).image.convertToFormat(QImage::Format_RGB32);
    engine().currentTextColour = savedText;
    engine().currentBackgroundColour = savedBackground;
    ASSERT_EQ(coloured.size(), plain.size());
    int black = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const bool ink = (plain.pixel(x, y) & 0xFFFFFF) == 0;
            black += ink;
            EXPECT_EQ(coloured.pixel(x, y) & 0xFFFFFF, ink ? 0x2040A0u : 0xF0E0C0u) << x << "," << y;
        }
    }
    EXPECT_GT(black, 0);
    // Back in the default colours the picture is black on white again.
    EXPECT_EQ(drawn().pictures.at(0).image.convertToFormat(QImage::Format_RGB32), plain);
}

TEST_F(PicturePagesTest, AnotherBookNamingItsPicturesAlikeShowsItsOwn)
{
    MainDocumentPlan doc = documentOf(1);
    doc.entries[0].text = entryWith("<p>前</p><object type=\"image/png\" src=\"p/a.png\"/>");
    const std::string first = writeBook(doc, { pictureEntry("p/a.png", "png", 30, 20, 1) }, "one.TLF");
    const std::string second = writeBook(doc, { pictureEntry("p/a.png", "png", 50, 40, 2) }, "two.TLF");
    openInMode(first, 3);
    ASSERT_EQ(drawn().pictures.size(), 1u);
    EXPECT_EQ(drawn().pictures[0].image.size(), QSize(30, 20));
    closeStructuredBook();
    openInMode(second, 3);
    ASSERT_EQ(drawn().pictures.size(), 1u);
    EXPECT_EQ(drawn().pictures[0].image.size(), QSize(50, 40));
}

} // namespace
