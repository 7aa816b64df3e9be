// External characters: which way an element is shown (a registered font's code, a picture or its
// alternative text), the code's notation with its odd and unbounded values, and the pictures drawn
// in the character cell of a page, beside ruby too.
#include "tests/reader/structured/StructuredBookFixture.h"

#include "reader/engine/xml/DocNode.h"
#include "reader/structured/layout/ExternalChars.h"
#include "reader/structured/layout/PageDrawing.h"
#include "reader/structured/layout/StructuredPaging.h"
#include "writers/pictures/BookPictures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using structured_test::documentOf;
using structured_test::StructuredBookTest;

TEST(ExternalCharCode, HexAfterPrefixElseDecimalAndOddValuesRefused)
{
    struct Case {
        const char* text;
        bool ok;
        std::uint16_t code;
    };
    // Accepted codes run from 1 to 0xFFFF: 0x10000 is the first value past sixteen bits, and zero
    // counts as no code in either notation. The row of nines is too long even for 64 bits, so it
    // must be refused before an overflow could turn it into a value that fits.
    const Case cases[] = {
        { "0x2421", true, 0x2421 },
        { "0XfFfF", true, 0xFFFF },
        { "9249", true, 9249 },
        { "12ab", true, 12 }, // digits stop at the first that is not one
        { "0x", false, 0 },
        { "0", false, 0 },
        { "0x0000", false, 0 },
        { "0x10000", false, 0 },
        { "99999999999999999999999999", false, 0 },
        { "-5", false, 0 },
        { "", false, 0 },
        { nullptr, false, 0 },
    };
    for (const Case& c : cases) {
        // One case is a null pointer, which cannot be put into the trace as a string.
        SCOPED_TRACE(c.text ? c.text : "(null)");
        std::uint16_t code = 0;
        EXPECT_EQ(parseAltCode(c.text, &code), c.ok);
        // The code column means nothing where the text is refused.
        if (c.ok) {
            EXPECT_EQ(code, c.code);
        }
    }
}

TEST(ExternalCharRoute, FontCodeThenPictureThenText)
{
    // Declared outside the table because the last case keeps its c_str() pointer, which is valid
    // only as long as this string lives.
    const std::string longName(300, 'n');
    struct Case {
        // A flat list of name, value, name, value, in the form the node expects.
        std::vector<const char*> attributes;
        bool vertical;
        ExternalCharRoute route;
        const char* name;
        std::uint16_t code;
    };
    // Short and long attribute names are equal, as s with alt_set and c with alt_code. A picture
    // needs a usable type and an i name of bearable length: without a type, with image/gif or with
    // 300 characters the text is shown. The v name wins in vertical writing, and alone it does not
    // help horizontal writing.
    const std::vector<Case> cases = {
        { { "a", "abcd" }, false, ExternalCharRoute::Text, "", 0 },
        { { "s", "外字", "c", "0x2421", "a", "abcd" }, false, ExternalCharRoute::FontCode, "", 0x2421 },
        { { "alt_set", "外字", "alt_code", "9249" }, true, ExternalCharRoute::FontCode, "", 9249 },
        // An unknown font or a code that is no code falls through to the picture.
        { { "s", "他", "c", "0x2421", "i", "g/a.png", "t", "image/png" }, false, ExternalCharRoute::Picture,
            "g/a.png", 0 },
        { { "s", "外字", "c", "0x", "i", "g/a.png", "t", "image/png" }, false, ExternalCharRoute::Picture,
            "g/a.png", 0 },
        { { "i", "g/a.png", "v", "g/v.png", "t", "image/jpeg" }, true, ExternalCharRoute::Picture, "g/v.png",
            0 },
        { { "i", "g/a.png", "v", "g/v.png", "t", "image/x-ccf" }, false, ExternalCharRoute::Picture,
            "g/a.png", 0 },
        { { "v", "g/v.png", "t", "image/png" }, false, ExternalCharRoute::Text, "", 0 },
        { { "i", "g/a.gif", "t", "image/gif", "a", "※" }, false, ExternalCharRoute::Text, "", 0 },
        { { "i", "g/a.png" }, false, ExternalCharRoute::Text, "", 0 },
        { { "i", longName.c_str(), "t", "image/png" }, false, ExternalCharRoute::Text, "", 0 },
    };
    // The lookup receives the font's name in Shift_JIS although the attributes here are UTF-8, so
    // the name has to be converted on the way. Zero means the font is not registered; another
    // number comes back as choice.font.
    const FontLookup lookup = [](const char* sjis) {
        // "外字" in Shift_JIS.
        return std::string(sjis) == "\x8A\x4F\x8E\x9A" ? 3 : 0;
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        DocNode node;
        node.type = kDocExternalChar;
        // The count is of name and value pairs, so half the length of the list.
        node.attributeCount = static_cast<std::uint8_t>(c.attributes.size() / 2);
        // The node borrows the array from the table; c refers to the case itself and not to a
        // copy, so the pointer stays good.
        node.attributes = c.attributes.data();
        const ExternalCharChoice choice = chooseExternalChar(&node, c.vertical, lookup);
        EXPECT_EQ(choice.route, c.route);
        // The name is filled on the picture route alone, and empty in the rest of the table.
        EXPECT_EQ(choice.name, c.name);
        if (c.route == ExternalCharRoute::FontCode) {
            EXPECT_EQ(choice.font, 3);
            EXPECT_EQ(choice.code, c.code);
        }
    }
}

TEST(ExternalCharPicture, NonSquarePicturesKeepTheirProportionInsideTheCell)
{
    struct Case {
        int w, h, size, width, height;
    };
    // The longer side fills the cell and the other follows in proportion: 40x20 in a cell of 16
    // gives 20 * 16 / 40 = 8. For 1000x1 the short side would come to nothing and is held at one
    // pixel. A picture without width has no proportion and takes the full cell.
    const Case cases[] = {
        { 20, 20, 16, 16, 16 },
        { 40, 20, 16, 16, 8 },
        { 10, 40, 16, 4, 16 },
        { 1000, 1, 16, 16, 1 },
        { 0, 5, 16, 16, 16 },
    };
    for (const Case& c : cases) {
        int width = 0;
        int height = 0;
        externalCharPictureSize(c.w, c.h, c.size, &width, &height);
        EXPECT_EQ(QSize(width, height), QSize(c.width, c.height)) << c.w << "x" << c.h;
    }
}

// The image is kept with its rectangle so a test can tell a picture already scaled from one the
// canvas would still have to stretch.
struct Drawn {
    QRect rect;
    QImage image;
};

// cells and units grow together, so cells[i] is the square in which units[i] was drawn. Pictures
// are listed apart, and a cell filled by one leaves no gap in units.
struct RecordingCanvas : PageCanvas {
    std::vector<Drawn> pictures;
    std::vector<QRect> cells;
    std::u16string units;
    void clear(int, int) override { }
    void glyph(int x, int y, int size, std::uint16_t unit, std::uint32_t, bool) override
    {
        cells.push_back(QRect(x, y, size, size));
        units.push_back(static_cast<char16_t>(unit));
    }
    void box(int, int, int, int, std::uint32_t) override { }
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

class ExternalCharPageTest : public StructuredBookTest {
protected:
    // The mode is configured before the book is opened, so that the page is laid out for the
    // writing direction under test.
    RecordingCanvas drawnIn(const std::string& path, int mode)
    {
        engine_test::PageSetup setup;
        setup.layoutMode = mode;
        configure(setup);
        RecordingCanvas canvas;
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(openBook(path));
        EXPECT_EQ(gotoFirstEntry(), 1);
        drawPageOn(*pagingState(), canvas);
        return canvas;
    }
};

TEST_F(ExternalCharPageTest, PicturesTakeOneCellOnTheLineAndBesideRuby)
{
    MainDocumentPlan doc = documentOf(1);
    // The first paragraph offers a wide and a tall picture, the second puts one into a ruby base
    // with the short attribute names, and the third has two elements that can only be shown as
    // text: one without a picture, one with a GIF.
    doc.entries[0].text = entryWith("<p>前<external_char alt_img=\"g/w.png\" alt_vimg=\"g/t.png\" "
                                    "img_type=\"image/png\" alt=\"※\"/>後</p>"
                                    "<p><ruby><rbase>漢<external_char i=\"g/w.png\" t=\"image/png\"/></rbase>"
                                    "<rtop>かんじ</rtop></ruby></p>"
                                    "<p>x<external_char alt=\"abcd\"/>y<external_char i=\"g/b.gif\" "
                                    "t=\"image/gif\" a=\"※\"/></p>");
    const std::string path = writeBook(doc,
        { { "g/w.png", makePicture({ "png", 40, 20, 1 }, nullptr), 0 },
            { "g/t.png", makePicture({ "png", 20, 40, 2 }, nullptr), 0 } });
    for (const int mode : { 0, 3 }) {
        SCOPED_TRACE(mode);
        const bool vertical = mode == 0;
        const RecordingCanvas canvas = drawnIn(path, mode);
        // Four elements but two pictures, as those of the third paragraph become text.
        ASSERT_EQ(canvas.pictures.size(), 2u);
        // Horizontal writing shows the wide picture at half height standing on the line;
        // vertical writing its own tall picture at half width in the middle of the column.
        const QRect first = canvas.pictures[0].rect;
        // The tall picture is 20x40 and the wide one 40x20; fitted to a cell of 16 they come to
        // 8x16 and 16x8.
        EXPECT_EQ(first.size(), vertical ? QSize(8, 16) : QSize(16, 8));
        EXPECT_EQ(canvas.pictures[0].image.size(), first.size());
        ASSERT_GE(canvas.units.size(), 2u);
        // The two characters around the picture are drawn first and next to each other in the
        // list, which makes cells[0] and cells[1] its neighbours.
        EXPECT_EQ(canvas.units.substr(0, 2), u"前後");
        const QRect before = canvas.cells[0];
        const QRect after = canvas.cells[1];
        if (vertical) {
            // The picture is 8 wide in a column of 16, so centring leaves (16 - 8) / 2 = 4 on the
            // left.
            EXPECT_EQ(first.left(), before.left() + 4);
            // QRect's bottom() is the last row inside the rectangle, so being greater means that
            // the two do not overlap.
            EXPECT_GT(first.top(), before.bottom());
            EXPECT_GT(after.top(), first.bottom());
        } else {
            EXPECT_EQ(first.bottom(), before.bottom());
            EXPECT_GT(first.left(), before.right());
            EXPECT_GT(after.left(), first.right());
        }
        // In the ruby base it follows 漢 like a character, the reading drawn beside both.
        const QRect ruby = canvas.pictures[1].rect;
        // This element names no picture for vertical writing, so the wide one is used in both
        // modes.
        EXPECT_EQ(ruby.size(), QSize(16, 8));
        EXPECT_NE(canvas.units.find(u"漢かんじ"), std::u16string::npos);
        // The alternative text stands where no picture or font code does; no placeholder shows.
        EXPECT_NE(canvas.units.find(u"abcd"), std::u16string::npos);
        EXPECT_NE(canvas.units.find(u"※"), std::u16string::npos);
        // First and last place being equal means the sign occurs once. It belongs to the GIF
        // element; the first paragraph has the same alternative text, which must not appear beside
        // its picture.
        EXPECT_EQ(canvas.units.find(u"※"), canvas.units.rfind(u"※"));
        EXPECT_EQ(canvas.units.find(char16_t(kExternalCharUnit)), std::u16string::npos);
        // The same file is opened again in the other mode, so the book is closed first.
        closeStructuredBook();
    }
}

} // namespace
