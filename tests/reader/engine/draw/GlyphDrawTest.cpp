// Glyph drawing: turned TEC glyphs checked pixel by pixel against the known bitmap, bold smears,
// clip cells, culling, and structural checks of outline glyphs.
#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/draw/GlyphDraw.h"

#include "DrawingFixture.h"

#include "reader/engine/bridges/StructuredServices.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/TextConversion.h"

#include <QFontInfo>
#include <QPainter>

#include <functional>

using namespace drawing_test;

namespace {

// Source pixel of the turned glyph at destination (row, col), per rotation code.
bool turnedInk(int rotation, int row, int col, const std::function<bool(int, int)>& ink)
{
    // Source coordinates run from 0 to last, and ink takes the column first. With a 16 pixel glyph
    // last is 15, so a clockwise turn fills destination (0, 0) from ink(0, 15): the bottom left
    // source pixel lands at the top left.
    const int last = kTecSize - 1;
    switch (rotation) {
    case kRotationUpright:
        return ink(col, row);
    case kRotationClockwise:
        return ink(row, last - col);
    case kRotationCounterClockwise:
        return ink(last - row, col);
    case kRotationMirrored:
        // Row and column merely change places, so the top left pixel stays where it is.
        return ink(row, col);
    case kRotationFlipped:
        return ink(col, last - row);
    default:
        return false;
    }
}

class GlyphDrawTest : public DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no page is compared
        // without its font.
        ASSERT_GE(registerTestFont(), 0);
    }

    // Draws the full-width test glyph with its baseline at (x, y) straight through drawGlyph.
    void drawTestGlyph(int x, int y, int rotation, bool single)
    {
        // The painter ends with this function, so callers can read the page as soon as it returns.
        QPainter painter(&page);
        // The text is empty and the character is given by its code. The outline tests below do the
        // reverse and pass a text with code 0.
        drawGlyph(state, &painter, x, y, QString(), QFont(), 1, rotation, single, kFullWidthCode);
    }

    // Every pixel of the page: inside `cell` the expected ink, elsewhere untouched paper.
    void expectPage(const QRect& cell, const std::function<bool(int, int)>& expectedInk)
    {
        int wrong = 0;
        for (int y = 0; y < kPageHeight; ++y) {
            for (int x = 0; x < kPageWidth; ++x) {
                const bool inCell = cell.contains(x, y);
                // The cell check comes first, so expectedInk is asked only about positions inside
                // the cell. They are relative to its top left corner, row before column.
                const bool ink = inCell && expectedInk(y - cell.top(), x - cell.left());
                const QRgb want = ink ? kInk : kPaper;
                // Every mismatch is counted, but only the first five are printed, so a wholly
                // wrong page does not flood the log.
                if (pixel(x, y) != want && ++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << x << "," << y << ") is " << std::hex << pixel(x, y);
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    // Bold and clip settings persist here between calls, so a test can set them and then see what
    // a draw leaves behind.
    GlyphDrawState state;
};

// With baseline 40 and a 16 pixel glyph the cell covers page rows 24 to 39, its bottom row just
// above the baseline. A clockwise turn gives the same pixels whether single is set or not; the
// counter-clockwise turn does not and has its own test below.
TEST_F(GlyphDrawTest, EveryRotationTurnsTheKnownBitmap)
{
    struct Case {
        int rotation;
        bool single;
        const char* name;
    };
    static const Case cases[] = {
        { kRotationUpright, true, "upright" },
        { kRotationClockwise, true, "clockwise" },
        { kRotationCounterClockwise, true, "counter-clockwise, single" },
        { kRotationMirrored, true, "mirrored across the diagonal" },
        { kRotationFlipped, true, "flipped" },
        { kRotationClockwise, false, "clockwise in a run" },
    };
    const int x = 20;
    const int baseline = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.fill(Qt::white);
        drawTestGlyph(x, baseline, c.rotation, c.single);
        expectPage(QRect(x, baseline - kTecSize, kTecSize, kTecSize),
            [&](int row, int col) { return turnedInk(c.rotation, row, col, fullWidthInk); });
    }
}

TEST_F(GlyphDrawTest, CounterClockwiseInARunDrawsOnlyTheLowerHalf)
{
    const int x = 20;
    const int baseline = 40;
    drawTestGlyph(x, baseline, kRotationCounterClockwise, false);
    const int half = kTecSize / 2;
    // The cell covers page rows 32 to 39, and its row 0 is row 8 of the full turned glyph. Rows 24
    // to 31 lie outside the cell, so ink from the upper half would count as wrong.
    expectPage(QRect(x, baseline - half, kTecSize, half), [&](int row, int col) {
        return turnedInk(kRotationCounterClockwise, row + half, col, fullWidthInk);
    });
}

TEST_F(GlyphDrawTest, RotationTwoAndUnknownCodesDrawNothing)
{
    // The page is not cleared between codes, because none of them may mark it.
    for (int rotation : { kRotationNone, 6, -1 }) {
        drawTestGlyph(20, 40, rotation, true);
        EXPECT_EQ(inkCount(page.rect()), 0) << "rotation " << rotation;
    }
}

TEST_F(GlyphDrawTest, HalfWidthGlyphPaintsOnlyItsInk)
{
    // On a red page, paper colour painted behind the glyph would show up; on a white one it would
    // go unnoticed.
    page.fill(QColor(0xFF, 0, 0));
    QPainter painter(&page);
    drawGlyph(state, &painter, 20, 40, QString(), QFont(), 1, kRotationUpright, true, kHalfWidthCode);
    painter.end();
    for (int row = 0; row < kTecSize; ++row) {
        for (int col = 0; col < kTecSize; ++col) {
            // The column check keeps halfWidthInk within its 8 columns. The right half of the full
            // cell must stay red.
            const QRgb want = col < kTecSize / 2 && halfWidthInk(col, row) ? kInk : 0xFF0000;
            ASSERT_EQ(pixel(20 + col, 40 - kTecSize + row), want) << col << "," << row;
        }
    }
}

// A clockwise turn carries the source's up direction to the right, so on the page both smears go
// right. Destination column 5 of the turned glyph reads source row 10 and, for the smear, row 11,
// which is what column 4 shows. Ink pushed past the cell's edge is lost, since expectPage wants
// bare paper there.
TEST_F(GlyphDrawTest, BoldSmearsRightUprightAndUpBeforeAClockwiseTurn)
{
    state.bold = 1;
    auto smearedRight
        = [](int col, int row) { return fullWidthInk(col, row) || (col > 0 && fullWidthInk(col - 1, row)); };
    auto smearedUp = [](int col, int row) {
        return fullWidthInk(col, row) || (row < kTecSize - 1 && fullWidthInk(col, row + 1));
    };
    drawTestGlyph(20, 40, kRotationUpright, true);
    expectPage(QRect(20, 40 - kTecSize, kTecSize, kTecSize),
        [&](int row, int col) { return turnedInk(kRotationUpright, row, col, smearedRight); });
    page.fill(Qt::white);
    drawTestGlyph(20, 40, kRotationClockwise, true);
    expectPage(QRect(20, 40 - kTecSize, kTecSize, kTecSize),
        [&](int row, int col) { return turnedInk(kRotationClockwise, row, col, smearedUp); });
}

TEST_F(GlyphDrawTest, ClipCellCutsTheNextGlyphOnly)
{
    state.clipX = 24; // the cell starts 4 pixels into the glyph
    state.clipY = 40;
    drawTestGlyph(20, 40, kRotationUpright, true);
    expectPage(QRect(20, 40 - kTecSize, kTecSize, kTecSize),
        [&](int row, int col) { return col >= 4 && fullWidthInk(col, row); });
    // The draw uses up the clip cell and resets it, so the same call below shows the whole glyph.
    EXPECT_EQ(state.clipX, -1);
    page.fill(Qt::white);
    drawTestGlyph(20, 40, kRotationUpright, true);
    expectPage(QRect(20, 40 - kTecSize, kTecSize, kTecSize),
        [&](int row, int col) { return fullWidthInk(col, row); });
}

TEST_F(GlyphDrawTest, FarOffGlyphIsCulledOnlyWhileTheStructuredBookSuppresses)
{
    struct Suppressing : StructuredServices {
        bool drawingSuppressed() const override { return true; }
    } suppressing;
    const int farLeft = -4 * kTecSize;
    auto drawShifted = [&] {
        page.fill(Qt::white);
        QPainter painter(&page);
        // The shift brings the glyph from x -64 to page column 10. It would be visible if drawn,
        // so a blank page can only mean that drawGlyph skipped it for its own x.
        painter.translate(-farLeft + 10, 0);
        drawGlyph(
            state, &painter, farLeft, 40, QString(), QFont(), 1, kRotationUpright, true, kFullWidthCode);
    };
    chooseBook(BookKind::Structured);
    setStructuredServices(&suppressing);
    drawShifted();
    EXPECT_EQ(inkCount(page.rect()), 0);
    // Besides lifting the suppression, this drops the pointer to a local object before the object
    // goes out of scope.
    setStructuredServices(nullptr);
    drawShifted();
    EXPECT_GT(inkCount(page.rect()), 0);
}

TEST_F(GlyphDrawTest, PreviewFontDrawsFullAndHalfCells)
{
    const MallocPtr<char> name(stringToSjis(QString::fromUtf8(kPreviewFontNameUtf8)));
    ASSERT_TRUE(name);
    // The catalogue counts from 0 while font numbers start at 1, so this entry is font 1.
    TecCatalogEntry& entry = engine().theViewState->fontCatalogue[0];
    std::snprintf(entry.name, sizeof entry.name, "%s", name.get());
    engine().theSettings->fontChoice = 3;
    QPainter painter(&page);
    EXPECT_FALSE(drawOutlineText(&painter, 10, 30, QStringLiteral("A"), 20)); // no font of that size
    EXPECT_TRUE(drawOutlineText(&painter, 10, 30, QString::fromUtf8("A亜A"), kTecSize));
    painter.end();
    // Drawing with the preview font must leave the reader's own choice alone, even though it names
    // another font.
    EXPECT_EQ(engine().theSettings->fontChoice, 3);
    // (x, y) is the cell's top left: "A" at 10, "亜" at 18, "A" at 34.
    for (int row = 0; row < kTecSize; ++row) {
        for (int col = 0; col < kTecSize; ++col) {
            ASSERT_EQ(pixel(18 + col, 30 + row), fullWidthInk(col, row) ? kInk : kPaper) << col << "," << row;
            if (col < kTecSize / 2) {
                ASSERT_EQ(pixel(10 + col, 30 + row), halfWidthInk(col, row) ? kInk : kPaper);
                ASSERT_EQ(pixel(34 + col, 30 + row), halfWidthInk(col, row) ? kInk : kPaper);
            }
        }
    }
}

// Size 13 gets the same code as 16, so a size between two entries still yields a usable code.
TEST(GlyphSizeCode, SizesMapToTheFontLibraryCodes)
{
    static const struct {
        int sizePx;
        std::uint8_t code;
    } cases[] = { { 12, 0x40 }, { 16, 0x60 }, { 20, 0x80 }, { 24, 0x90 }, { 18, 0x70 }, { 48, 0xD0 },
        { 13, 0x60 } };
    for (const auto& c : cases)
        EXPECT_EQ(glyphSizeCode(c.sizePx), c.code) << c.sizePx;
}

// No TEC font is registered here; the glyphs come from the QFont that each test passes in.
class OutlineGlyphTest : public DrawingTest { };

// QFontInfo reports the font that was really matched, whereas QFont would only repeat the
// requested name. The ink checks below depend on that match.
TEST_F(OutlineGlyphTest, DeviceFamilyIsIpaGothic)
{
    QFont font(QString::fromLatin1(platform::kDeviceFontFamily));
    font.setPixelSize(20);
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("IPAGothic"));
}

TEST_F(OutlineGlyphTest, InkStaysInsideTheCellInEveryRotation)
{
    QFont font(QString::fromLatin1(platform::kDeviceFontFamily));
    font.setPixelSize(20);
    const QString text = QString::fromUtf8("亜");
    for (int rotation : { kRotationUpright, kRotationClockwise, kRotationCounterClockwise, kRotationMirrored,
             kRotationFlipped }) {
        SCOPED_TRACE(rotation);
        page.fill(Qt::white);
        GlyphDrawState state;
        {
            QPainter painter(&page);
            drawGlyph(state, &painter, 30, 50, text, font, 0, rotation, true, 0);
        }
        // The cell spans columns 30 to 49 and starts at row 30. It reaches below the baseline by
        // the font's descent, because outline strokes may go there.
        const QRect cell(30, 50 - 20, 20, 20 + QFontMetrics(font).descent());
        const int inside = inkCount(cell);
        // The lower bound keeps a blank glyph from passing. Equal counts for cell and page then
        // prove that no ink lies outside.
        EXPECT_GT(inside, 20);
        EXPECT_EQ(inkCount(page.rect()), inside);
    }
}

TEST_F(OutlineGlyphTest, BoldDoublesFromTwelvePixelsOn)
{
    const QString text = QString::fromUtf8("亜");
    auto ink = [&](int sizePx, int bold) {
        QFont font(QString::fromLatin1(platform::kDeviceFontFamily));
        font.setPixelSize(sizePx);
        GlyphDrawState state;
        state.bold = bold;
        page.fill(Qt::white);
        QPainter painter(&page);
        drawGlyph(state, &painter, 30, 50, text, font, 0, kRotationUpright, true, 0);
        // The return value is computed before local objects are destroyed, so the painter has to
        // be ended by hand before the ink is counted.
        painter.end();
        return inkCount(page.rect());
    };
    EXPECT_EQ(ink(10, 1), ink(10, 0));
    EXPECT_GT(ink(12, 1), ink(12, 0));
}

// Two 16 pixel characters take 32 pixels, so the text fills rows 58 to 89 above its start at y 90.
// The rows above and below that band must stay blank.
TEST_F(OutlineGlyphTest, RotatedTextRunsUpwardsFromItsStart)
{
    QFont font(QString::fromLatin1(platform::kDeviceFontFamily));
    font.setPixelSize(16);
    QPainter painter(&page);
    painter.setPen(Qt::black);
    drawRotatedText(&painter, 40, 90, QString::fromUtf8("亜亜"), kPaper, font, false);
    painter.end();
    EXPECT_GT(inkCount(QRect(40, 90 - 32, 16, 32)), 20);
    EXPECT_EQ(inkCount(QRect(0, 0, kPageWidth, 90 - 32)), 0);
    EXPECT_EQ(inkCount(QRect(0, 90, kPageWidth, kPageHeight - 90)), 0);
}

} // namespace
