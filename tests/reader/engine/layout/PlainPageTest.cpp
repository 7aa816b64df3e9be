// Plain-text pages: the page loop and its line table, measuring against drawing on the sample
// books in every layout mode, margins, ruled lines, region redraws, and pages drawn with a pinned
// TEC font written as PNG files for review.
#include "LayoutFixture.h"

#include "reader/engine/geometry/PageGeometry.h"
#include "reader/engine/fonts/FontRegistry.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/state/ReaderEngine.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdlib>
#include <random>

namespace layout_test {
namespace {

std::string sourceDir()
{
    const char* dir = std::getenv("LUMEN_SOURCE_DIR");
    return dir ? dir : ".";
}

std::string binaryDir()
{
    const char* dir = std::getenv("LUMEN_BINARY_DIR");
    return dir ? dir : ".";
}

std::vector<std::uint8_t> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    // As the book reader buffers a book with bare LF line ends: every LF becomes CR.
    if (path.endsWith(".TXT") || path.endsWith(".TLK")) {
        if (!bytes.contains('\r'))
            bytes.replace('\n', '\r');
    }
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

QStringList sampleBooks()
{
    const QDir dir(QString::fromStdString(sourceDir()) + "/samples/Book_Files");
    QStringList paths;
    for (const QString& name : dir.entryList({ "*.TXT", "*.TLK" }, QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

TEST_F(LayoutTest, PageOfThreeLinesEndsTheTextWithThreeTableEntries)
{
    configure(PageSetup {});
    const SjisBlock block("あいう\r\nかきく\r\nさしす");
    setPlainTextBlock(block.data());
    int ended = 0;
    const std::uint8_t* next = drawPage(block.data(), 1, &ended);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(block.offsetOf(next), static_cast<int>(block.bytes.size()) - 1);
    EXPECT_EQ(lineTableCount(), 3);
    EXPECT_EQ(engine().lineTableArea[1], block.data() + 8);
    EXPECT_EQ(engine().lineTableArea[2], block.data() + 16);
}

TEST_F(LayoutTest, MeasuringLeavesTheLineTableOfThePageShown)
{
    configure(PageSetup {});
    const SjisBlock block("あいう\r\nかきく\r\nさしす\r\nたちつ");
    setPlainTextBlock(block.data());
    drawPage(block.data(), 1);
    const std::vector<LineStart> shown(
        engine().lineTableArea, engine().lineTableArea + engine().lineTableCapacity);
    const std::uint8_t* measured = measurePage(block.data() + 8);
    EXPECT_EQ(*measured, 0);
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), engine().lineTableArea));
}

TEST_F(LayoutTest, RuledLineRemainderDoesNotSpillOntoNextLine)
{
    PageSetup setup;
    setup.height = 8 + 40 * 16;
    setup.lineFeedMode = 1;
    configure(setup);
    ASSERT_EQ(engine().pageMetrics.charsPerLine, 40);
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "－";
    const SjisBlock block(text + "\r\n次の行");
    setPlainTextBlock(block.data());
    drawPage(block.data(), 1);
    ASSERT_GE(lineTableCount(), 2);
    EXPECT_EQ(toUtf8(engine().lineTableArea[1], 6), "次の行");
}

TEST_F(LayoutTest, SideMarginStartsAt32WithScrollBarInVerticalWriting)
{
    PageSetup setup;
    setup.scrollBar = 1;
    configure(setup);
    // (W - 32 - pitch x lines + (s - pitch)) / 2 on top of the 32 pixels.
    const int extra = (engine().pageMetrics.pageAcross - 32
                          - engine().pageMetrics.lineStep * engine().pageMetrics.linesPerPage
                          + (16 - engine().pageMetrics.lineStep))
        / 2;
    EXPECT_EQ(engine().plainLayout.sideMarginPx, 32 + std::max(0, extra));
    setup.scrollBar = 0;
    setup.layoutMode = 3;
    configure(setup);
    EXPECT_LT(engine().plainLayout.sideMarginPx, 32);
    EXPECT_GE(engine().plainLayout.lineEndReservePx, 0);
    EXPECT_LE(engine().plainLayout.lineEndReservePx, 20);
}

TEST_F(LayoutTest, RedrawRegionClampsLinesAndNeedsATableEntry)
{
    configure(PageSetup {});
    const SjisBlock block("あいう\r\nかきく");
    setPlainTextBlock(block.data());
    std::fill(engine().lineTableArea, engine().lineTableArea + engine().lineTableCapacity, nullptr);
    EXPECT_FALSE(redrawRegion(0, 10));
    drawPage(block.data(), 1);
    // Edges far outside the page on both sides give the first and last line, not an index
    // outside the table.
    EXPECT_TRUE(redrawRegion(-5000, 5000));
    EXPECT_TRUE(redrawRegion(engine().pageMetrics.pageAcross + 100, engine().pageMetrics.pageAcross + 200));
    EXPECT_FALSE(redrawRegion(-100, -50)) << "the last line of the page has no text";
}

// Measuring and drawing agree on where the page ends, from many offsets of the sample books
// (6144-byte blocks as the book reader buffers them), in every layout mode and with the markup
// options on and off.
TEST_F(LayoutTest, MeasureAndDrawAgreeOnSampleBooks)
{
    const QStringList books = sampleBooks();
    ASSERT_GE(books.size(), 3);
    std::mt19937 random(20261212);
    int pages = 0;
    for (const QString& path : books) {
        const std::vector<std::uint8_t> book = readFile(path);
        ASSERT_FALSE(book.empty()) << path.toStdString();
        for (int mode = 0; mode < 4; ++mode) {
            for (int options = 0; options < 2; ++options) {
                PageSetup setup;
                setup.layoutMode = mode;
                setup.rubyMode = options ? 1 : 2;
                setup.lineFeedMode = options;
                setup.fontSize = options ? 16 : 24;
                setup.lineSpacing = options ? 3 : 2;
                configure(setup);
                for (int trial = 0; trial < 12; ++trial) {
                    const std::size_t blockStart = random() % book.size();
                    const std::size_t length = std::min<std::size_t>(6144, book.size() - blockStart);
                    const SjisBlock block(book.data() + blockStart, length);
                    setPlainTextBlock(block.data());
                    const std::uint8_t* start = block.data() + random() % (length + 1);
                    int measuredEnd = 0;
                    int drawnEnd = 0;
                    const std::uint8_t* measured = measurePage(start, &measuredEnd);
                    const std::uint8_t* drawn = drawPage(start, 1, &drawnEnd);
                    ASSERT_EQ(block.offsetOf(measured), block.offsetOf(drawn))
                        << path.toStdString() << " mode " << mode << " at " << blockStart << "+"
                        << block.offsetOf(start);
                    EXPECT_EQ(measuredEnd, drawnEnd);
                    EXPECT_LE(lineTableCount(), engine().pageMetrics.linesPerPage);
                    ++pages;
                }
            }
        }
    }
    std::printf("%d pages measured and drawn\n", pages);
}

TEST_F(LayoutTest, LargeWindowKeepsTheLineTableBounded)
{
    const std::vector<std::uint8_t> book = readFile(sampleBooks().value(0));
    ASSERT_FALSE(book.empty());
    for (int mode = 0; mode < 4; ++mode) {
        PageSetup setup;
        setup.width = 1920;
        setup.height = 1080;
        setup.fontSize = 12;
        setup.lineSpacing = 0;
        setup.layoutMode = mode;
        configure(setup);
        EXPECT_LE(engine().pageMetrics.linesPerPage, engine().lineTableCapacity);
        EXPECT_LE(engine().pageMetrics.charsPerLine, engine().plainLayout.columnCapacity - 1);
        // The book repeated, so that the page is full.
        std::vector<std::uint8_t> text;
        while (text.size() < 6144)
            text.insert(text.end(), book.begin(), book.end());
        text.resize(6144);
        const SjisBlock block(text.data(), text.size());
        setPlainTextBlock(block.data());
        const std::uint8_t* measured = measurePage(block.data());
        EXPECT_EQ(drawPage(block.data(), 1), measured);
        EXPECT_LE(lineTableCount(), engine().lineTableCapacity);
    }
}

// Pages of the sample books and of a markup sampler, drawn with the pinned 16 and 24 pixel TEC
// fonts in the four layout modes, written to the build folder for review.
class PinnedFontPages : public LayoutTest { };

const char kSampler[]
    = "　小鳥［＃「小鳥」に傍点］は窓辺《まどべ》で歌う。名前はまだ知らない。｜東京《とうきょう》の"
      "「第IV章」で、１２月２４日に漢字《かんじ》を読んだ――それだけのことだ。\r\n"
      "　ちいさな「ゃゅょっ」の位置、長音のラーメン、句読点、。……！？も見る。Latin text "
      "wraps here.\r\n";

TEST_F(PinnedFontPages, FourModesWithRubyEmphasisAndHanging)
{
    ASSERT_TRUE(useRegisteredFont());
    const QString outDir = QString::fromStdString(binaryDir()) + "/layout_pages";
    QDir().mkpath(outDir);
    std::vector<std::uint8_t> text = SjisBlock(kSampler).bytes;
    text.pop_back();
    const std::vector<std::uint8_t> book = readFile(sampleBooks().value(0));
    text.insert(text.end(), book.begin(), book.begin() + std::min<std::size_t>(book.size(), 3000));
    const SjisBlock block(text.data(), text.size());
    for (int size : { 16, 24 }) {
        for (int mode = 0; mode < 4; ++mode) {
            PageSetup setup;
            setup.layoutMode = mode;
            setup.fontSize = size;
            setup.lineSpacing = size == 16 ? 3 : 2;
            setup.lineFeedMode = 1;
            configure(setup);
            ASSERT_GT(currentDrawContext()->fontIndex(), 0) << "the registered font draws";
            page.fill(Qt::white);
            setPlainTextBlock(block.data());
            const std::uint8_t* next = drawPage(block.data(), 1);
            EXPECT_GT(next, block.data());
            int ink = 0;
            for (int y = 0; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x)
                    ink += (page.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
            EXPECT_GT(ink, 1000) << "mode " << mode;
            const QString file = QString("%1/page_%2px_mode%3.png").arg(outDir).arg(size).arg(mode);
            EXPECT_TRUE(page.save(file));
        }
    }
}

} // namespace
} // namespace layout_test

namespace layout_test {
namespace {

// Points at a line's middle across, at a position along it.
int lineMiddleX(int line)
{
    return engine().pageMetrics.pageAcross - engine().plainLayout.sideMarginPx
        - line * engine().pageMetrics.lineStep - engine().pageMetrics.lineStep / 2;
}

TEST_F(LayoutTest, TracedTextBetweenTwoPoints)
{
    configure(PageSetup {});
    const SjisBlock block("あいうえお\r\nかきくけこ\r\nさしすせそ");
    setPlainTextBlock(block.data());
    drawPage(block.data(), 1);
    const int top = engine().plainLayout.endMarginPx;
    const int a = engine().pageMetrics.charStep;
    char buffer[kTraceBufferSize];
    // From the third character of line 0 to the second of line 1.
    ASSERT_EQ(collectTracedText(lineMiddleX(0), top + 2 * a + a / 2, lineMiddleX(1), top + a + a / 2, buffer,
                  sizeof buffer),
        1);
    EXPECT_EQ(sjisToString(buffer).toStdString(), "うえお\nかき");
    EXPECT_EQ(lineTableCount(), 3) << "collecting leaves the page's line table";
    EXPECT_EQ(engine().pageMetrics.linesPerPage, engine().pageMetrics.linesPerPage);

    // A small buffer takes whole characters only and stays terminated.
    char small[6];
    ASSERT_EQ(collectTracedText(lineMiddleX(0), 0, lineMiddleX(2), 10000, small, sizeof small), 1);
    EXPECT_EQ(sjisToString(small).toStdString(), "あい");

    // Beyond the text: the line table has no start for the first traced line.
    EXPECT_EQ(collectTracedText(lineMiddleX(5), 0, lineMiddleX(6), 100, buffer, sizeof buffer), 0);
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(LayoutTest, TracedAsciiWordsJoinAcrossLineEnds)
{
    PageSetup setup;
    setup.layoutMode = 3;
    configure(setup);
    const SjisBlock block("hello\r\nworld\r\n");
    setPlainTextBlock(block.data());
    drawPage(block.data(), 1);
    char buffer[kTraceBufferSize];
    ASSERT_EQ(collectTracedText(lineMiddleX(0), 0, lineMiddleX(1), 10000, buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "hello world");
}

} // namespace
} // namespace layout_test

namespace layout_test {
namespace {

int inkIn(const QImage& image, int x0, int y0, int x1, int y1)
{
    int ink = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, image.height()); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, image.width()); ++x)
            ink += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return ink;
}

// A ruby whose base is longer than a line, so that it began on the row before, is drawn beside
// that row's end, where its base begins.
TEST_F(LayoutTest, RubyOfBaseSplitAcrossRowsDrawsBesideTheFirstRow)
{
    PageSetup setup;
    setup.height = 168; // ten characters per line
    configure(setup);
    const SjisBlock block("あいうえおかきく東西南北上下左右前後中《とうざいなんぼくじょうげさゆう》です");
    setPlainTextBlock(block.data());
    page.fill(Qt::white);
    drawPage(block.data(), 1);
    const int s = 16;
    const int x0
        = engine().pageMetrics.pageAcross - engine().plainLayout.sideMarginPx - engine().pageMetrics.lineStep;
    // The gap to the right of line 0's glyphs, along its last three cells.
    const int h = engine().pageMetrics.pageAlong;
    EXPECT_GT(inkIn(page, x0 + s, h - 3 * s - engine().plainLayout.endMarginPx,
                  x0 + engine().pageMetrics.lineStep, h),
        0);
    // Nothing in the gap beside line 0's first cells.
    EXPECT_EQ(inkIn(page, x0 + s + 1, 0, x0 + engine().pageMetrics.lineStep, 3 * s), 0);
}

// A row that took in a run of closing marks longer than the line (twelve cells on a line of ten)
// is drawn narrowed: its ink reaches the end of a full line of ten and not beyond.
TEST_F(LayoutTest, PressedRunStaysWithinTheLine)
{
    PageSetup setup;
    setup.height = 168; // ten characters per line
    configure(setup);
    ASSERT_EQ(engine().pageMetrics.charsPerLine, 10);
    // Line 0 a full row of ten, line 1 the pressed row.
    const SjisBlock block("あいうえおかきくけこ\r\nあ」』）〕】》〉｝］’”");
    setPlainTextBlock(block.data());
    page.fill(Qt::white);
    drawPage(block.data(), 1);
    // The last pixel along the line (y, vertical writing) that a row's column holds ink at.
    const auto inkEnd = [&](int line) {
        const int x0 = engine().pageMetrics.pageAcross - engine().plainLayout.sideMarginPx
            - (line + 1) * engine().pageMetrics.lineStep;
        for (int y = page.height() - 1; y >= 0; --y)
            if (inkIn(page, x0, y, x0 + engine().pageMetrics.lineStep, y + 1) > 0)
                return y;
        return -1;
    };
    const int full = inkEnd(0);
    const int pressed = inkEnd(1);
    ASSERT_GT(full, 0);
    const int a = engine().pageMetrics.charStep;
    EXPECT_LE(pressed, full + a / 4) << "the pressed row runs past the line";
    EXPECT_GE(pressed, full - a) << "the pressed row stops short";
    EXPECT_EQ(lineTableCount(), 2) << "the run stays on its row";
}

} // namespace
} // namespace layout_test

namespace layout_test {
namespace {

struct HyphenCase {
    const char* name;
    const char* text;
    const char* firstRow;
};

// Nine kana leave room for one more character on a row of ten, so the row ends after the first
// letter of the Latin run. Only a word is hyphenated there; a web address, a mail address, a
// token with digits or an all-capital one breaks without a hyphen.
const HyphenCase kHyphenCases[] = {
    { "Word", "あいうえおかきくけwonderful", "あ い う え お か き く け h:w -" },
    { "CapitalisedWord", "あいうえおかきくけTokyo", "あ い う え お か き く け h:T -" },
    { "WordBeforeFullStop", "あいうえおかきくけwonder.", "あ い う え お か き く け h:w -" },
    { "WebAddress", "あいうえおかきくけexample.com/path", "あ い う え お か き く け h:e" },
    { "Scheme", "あいうえおかきくけhttps://x", "あ い う え お か き く け h:h" },
    { "MailAddress", "あいうえおかきくけuser@mail", "あ い う え お か き く け h:u" },
    { "LettersAndDigits", "あいうえおかきくけab12", "あ い う え お か き く け h:a" },
    { "Capitals", "あいうえおかきくけNASA", "あ い う え お か き く け h:N" },
};

class HyphenTable : public LayoutTest, public ::testing::WithParamInterface<HyphenCase> { };

TEST_P(HyphenTable, RowEndInsideLatinRun)
{
    const HyphenCase& c = GetParam();
    PageSetup setup;
    setup.width = 168; // ten 16-pixel characters per line in horizontal writing
    setup.layoutMode = 3;
    configure(setup);
    ASSERT_EQ(engine().pageMetrics.charsPerLine, 10);
    const SjisBlock block(c.text);
    setPlainTextBlock(block.data());
    drawPage(block.data(), 1);
    ASSERT_FALSE(shownPageLayout().lines.empty());
    EXPECT_EQ(dumpCells(shownPageLayout().lines[0]), c.firstRow);
}

INSTANTIATE_TEST_SUITE_P(Layout, HyphenTable, ::testing::ValuesIn(kHyphenCases),
    [](const ::testing::TestParamInfo<HyphenCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace layout_test

namespace layout_test {
namespace {

bool inkAt(const QImage& image, int x, int y)
{
    return (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
}

// The extent along the line that holds ink, over the whole page: rows in vertical writing,
// columns in horizontal writing.
std::pair<int, int> inkAlongLines(const QImage& image, bool vertical)
{
    int first = -1;
    int last = -1;
    const int along = vertical ? image.height() : image.width();
    const int across = vertical ? image.width() : image.height();
    for (int a = 0; a < along; ++a) {
        for (int b = 0; b < across; ++b) {
            if (vertical ? inkAt(image, b, a) : inkAt(image, a, b)) {
                if (first < 0)
                    first = a;
                last = a;
                break;
            }
        }
    }
    return { first, last };
}

// A reading longer than its base is centred on it, but never reaches into the margins at the ends
// of the line: at a line start it begins with the line, at a line end it ends with it.
TEST_F(PinnedFontPages, LongReadingStaysWithinTheLine)
{
    ASSERT_TRUE(useRegisteredFont());
    for (int mode : { 0, 3 }) {
        PageSetup setup;
        setup.layoutMode = mode;
        configure(setup);
        const int cpl = engine().pageMetrics.charsPerLine;
        std::string text = "字《ながいながいよみがな》あいう\r\n";
        for (int i = 0; i < cpl - 1; ++i)
            text += "あ";
        text += "字《ながいながいよみがな》\r\n";
        const SjisBlock block(text);
        page.fill(Qt::white);
        setPlainTextBlock(block.data());
        drawPage(block.data(), 1);
        // The first cell's top and the last cell's end along the line: the layout position of a
        // cell is its glyph's far end, and the mappings of both modes keep it as the page pixel.
        ASSERT_EQ(glyphWidthPx(), fontPixelSize());
        const int startY = fontPixelSize() - 1 + engine().plainLayout.endMarginPx;
        const int lineStart = startY - fontPixelSize();
        const int lineEnd = startY + engine().pageMetrics.charStep * (cpl - 1);
        const auto [first, last] = inkAlongLines(page, mode == 0);
        EXPECT_GE(first, lineStart - 1) << "mode " << mode;
        EXPECT_LE(last, lineEnd + 1) << "mode " << mode;
    }
}

// The reading over a base of half-width letters is centred on those letters.
TEST_F(PinnedFontPages, ReadingOverLatinBaseIsCentredOnIt)
{
    ASSERT_TRUE(useRegisteredFont());
    PageSetup setup;
    setup.layoutMode = 3;
    configure(setup);
    const SjisBlock block("あいう｜ABC《エービーシー》と");
    page.fill(Qt::white);
    setPlainTextBlock(block.data());
    drawPage(block.data(), 1);
    ASSERT_EQ(shownPageLayout().lines.size(), 1u);
    const std::vector<plain::LaidOutCell>& cells = shownPageLayout().lines[0].cells;
    ASSERT_EQ(cells.size(), 7u) << "the bar takes no cell";
    const int g = glyphWidthPx();
    // Base: from the start of A to the end of C (half-width glyphs of half the font size).
    const int baseStart = cells[3].along - g;
    const int baseEnd = cells[5].along - g + fontPixelSize() / 2;
    // The reading is the only ink above the first line's glyphs.
    const int lineX
        = engine().pageMetrics.pageAcross - engine().plainLayout.sideMarginPx - engine().pageMetrics.lineStep;
    const int textTop = page.height() - (lineX + 1) - fontPixelSize();
    int readingStart = -1;
    int readingEnd = -1;
    for (int x = 0; x < page.width(); ++x) {
        for (int y = 0; y < textTop; ++y) {
            if (inkAt(page, x, y)) {
                if (readingStart < 0)
                    readingStart = x;
                readingEnd = x + 1;
                break;
            }
        }
    }
    ASSERT_GE(readingStart, 0) << "the reading is drawn";
    EXPECT_NEAR((readingStart + readingEnd) / 2.0, (baseStart + baseEnd) / 2.0, 3.0);
}

} // namespace
} // namespace layout_test

namespace layout_test {
namespace {

// Half-width digits turned along a vertical line with the outline font leave a gap before the
// character after them, bold or not, as they do with a registered font: they begin where their
// cells begin and advance over the pixel bold adds.
TEST_F(LayoutTest, TurnedDigitsOfTheOutlineFontLeaveAGapBeforeTheNextCharacter)
{
    QFont outline(QString::fromLatin1(kDefaultFontFamily));
    outline.setPixelSize(16);
    if (QFontInfo(outline).family() != QStringLiteral("IPAGothic"))
        GTEST_SKIP() << "the outline family is not IPA Gothic here";
    const int ascent = QFontMetrics(outline).ascent();
    for (int bold : { 0, 1 }) {
        PageSetup setup;
        setup.fontSize = 16;
        configure(setup);
        engine().theSettings->bold = bold;
        recomputeLayoutMetrics();
        ASSERT_EQ(currentDrawContext()->fontIndex(), 0) << "the outline font draws";
        const SjisBlock block("西暦2024年");
        page.fill(Qt::white);
        setPlainTextBlock(block.data());
        drawPage(block.data(), 1);
        ASSERT_EQ(shownPageLayout().lines.size(), 1u);
        const std::vector<plain::LaidOutCell>& cells = shownPageLayout().lines[0].cells;
        ASSERT_EQ(cells.size(), 7u);
        const int x0 = engine().pageMetrics.pageAcross - engine().plainLayout.sideMarginPx
            - engine().pageMetrics.lineStep;
        auto blankRow = [&](int y) {
            for (int x = x0; x < x0 + engine().pageMetrics.lineStep; ++x)
                if (inkAt(page, x, y))
                    return false;
            return true;
        };
        // Between the middle of the last digit and the top of 年 there is a row without ink.
        const int lastDigit = cells[5].along - ascent;
        const int nextTop = cells[6].along - ascent;
        bool gap = false;
        for (int y = lastDigit + 4; y <= nextTop + 1; ++y)
            gap = gap || blankRow(y);
        EXPECT_TRUE(gap) << "bold " << bold;
    }
}

} // namespace
} // namespace layout_test
