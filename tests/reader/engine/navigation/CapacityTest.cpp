// Pages of large windows: a dense book paged to its end and back through the dispatcher at
// 1920 x 1080 and 3840 x 2160 in every layout mode, with the pinned TEC fonts and an outline font,
// every page full and every page start found again going back; annotation records on lines and
// columns past 255; bare LFs among CR LF line ends; and the page step that is taken again when it
// had to re-read its block first.
#include "NavigationFixture.h"

#include "reader/engine/book/BookOpening.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/layout/LineCompose.h"
#include "reader/engine/state/ReaderEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace navigation_test {
namespace {

struct StepRecord {
    int direction;
    int lines;
    int moved;
    int ready;
};
std::vector<StepRecord> recordedSteps;

void recordStep(int direction, int lines, int moved, int ready)
{
    recordedSteps.push_back(StepRecord { direction, lines, moved, ready });
}

class CapacityTest : public NavigationTest {
protected:
    void SetUp() override
    {
        NavigationTest::SetUp();
        recordedSteps.clear();
        setPageStepObserver(recordStep);
    }
    void TearDown() override
    {
        setPageStepObserver(nullptr);
        NavigationTest::TearDown();
    }

    // Uses the pinned TEC family, or an outline family by name.
    static void useFamily(const char* family)
    {
        if (family) {
            setFontFamily(QString::fromUtf8(family));
            return;
        }
        QStringList families;
        ASSERT_EQ(fontFamilyCatalog(families), 1);
        setFontFamily(families.at(0));
    }

    struct Paging {
        std::vector<std::int64_t> forward;
        std::vector<std::int64_t> backward;
        int fullPages = 0; // pages before the last with every line laid out
        int pagesShort = 0; // pages before the last with fewer lines than the page has
        int pageEndsOffLineStarts = 0; // page ends that are no line start of the whole book
    };

    // Pages the open book to its end and back with the page commands; checks each page against
    // the line starts of the whole book laid out in one buffer.
    Paging pageThrough(
        const std::set<std::int64_t>& starts, std::int64_t size, std::set<std::int32_t>* blocks = nullptr)
    {
        Paging p;
        p.forward.push_back(pageOffset());
        for (;;) {
            const std::int64_t end = blockOffsetOf(engine().pageEndPtr);
            if (end >= size)
                break;
            if (lineTableCount() == engine().pageMetrics.linesPerPage)
                ++p.fullPages;
            else
                ++p.pagesShort;
            if (!starts.count(end))
                ++p.pageEndsOffLineStarts;
            engineCommand(cmdPageForward);
            if (pageOffset() != end || p.forward.size() > 500)
                break;
            p.forward.push_back(pageOffset());
            if (blocks)
                blocks->insert(engine().blockStart);
        }
        p.backward.push_back(pageOffset());
        for (;;) {
            const std::int64_t at = pageOffset();
            engineCommand(cmdPageBack);
            if (pageOffset() >= at || p.backward.size() > 500)
                break;
            p.backward.push_back(pageOffset());
        }
        std::reverse(p.backward.begin(), p.backward.end());
        return p;
    }
};

struct WindowCase {
    const char* name;
    int width;
    int height;
    const char* family; // null: the pinned TEC family
    int fontSize;
    int bookKiB = 60;
};

const WindowCase kWindows[] = {
    { "FullHdTec16", 1920, 1080, nullptr, 16 },
    { "FullHdTec24", 1920, 1080, nullptr, 24 },
    { "FullHdOutline12", 1920, 1080, "IPAGothic", 12 },
    { "FullHdOutline20", 1920, 1080, "IPAGothic", 20 },
    { "UhdTec16", 3840, 2160, nullptr, 16 },
    { "UhdTec24", 3840, 2160, nullptr, 24 },
    { "UhdOutline12", 3840, 2160, "IPAGothic", 12 },
    { "UhdOutline20", 3840, 2160, "IPAGothic", 20 },
    // Long enough that the 100 KB block is read again on the way.
    { "UhdTec24LongBook", 3840, 2160, nullptr, 24, 320 },
};

class LargeWindow : public CapacityTest, public ::testing::WithParamInterface<WindowCase> { };

// Every page but the last has all its lines, and its last line ends where the book laid out in
// one buffer ends it (a full line or a hard break, never the end of a block); going back finds
// the same page starts.
TEST_P(LargeWindow, DenseBookPagesFullAndBackExactly)
{
    const WindowCase& w = GetParam();
    longbook::Options options;
    options.dense = true;
    options.longestParagraph = 2500;
    options.seed = 11;
    options.targetBytes = static_cast<std::size_t>(w.bookKiB) * 1024;
    const std::vector<std::uint8_t> bytes = longbook::make(sampleDir(), options);
    ASSERT_GE(bytes.size(), options.targetBytes);
    const std::string path = writeBook("DENSE.TXT", bytes);
    const std::int64_t size = static_cast<std::int64_t>(bytes.size());
    useFamily(w.family);
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(std::string(w.name) + " mode " + std::to_string(mode));
        PageSetup setup;
        setup.width = w.width;
        setup.height = w.height;
        setup.layoutMode = mode;
        setup.fontSize = w.fontSize;
        setup.lineSpacing = 0;
        configure(setup);
        // The page keeps every line its extent across the lines gives (the page frame may take
        // one off for its inset), and the line table holds them all.
        const int across = (engine().pageMetrics.pageAcross - 8) / engine().pageMetrics.lineStep;
        EXPECT_GE(engine().pageMetrics.linesPerPage, across - 1);
        EXPECT_EQ(engine().lineTableCapacity, engine().pageMetrics.linesPerPage);

        ASSERT_TRUE(engineOpenBook(path.c_str()));
        redrawPage(0);
        const std::set<std::int64_t> starts = allLineStarts(bytes, false);
        std::set<std::int32_t> blocks;
        const Paging p = pageThrough(starts, size, &blocks);
        EXPECT_GE(p.forward.size(), 1u);
        EXPECT_EQ(p.pagesShort, 0);
        EXPECT_EQ(p.pageEndsOffLineStarts, 0);
        for (std::int64_t start : p.forward)
            EXPECT_TRUE(starts.count(start)) << "page at " << start;
        EXPECT_EQ(p.backward, p.forward);
        EXPECT_EQ(textBlockCapacity(), textBlockBytes());
        if (size > 3 * textBlockBytes()) {
            EXPECT_GT(blocks.size(), 2u) << "the block was read again on the way";
        }
        std::printf("%s mode %d: %d lines x %d characters, block %d bytes, %zu pages, %d full, %zu blocks\n",
            w.name, mode, engine().pageMetrics.linesPerPage, engine().pageMetrics.charsPerLine,
            textBlockBytes(), p.forward.size(), p.fullPages, blocks.size());
        closeBook();
    }
}

INSTANTIATE_TEST_SUITE_P(Navigation, LargeWindow, ::testing::ValuesIn(kWindows),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// A book with pages that carry more ruby than the block plan allows for (8 bytes a cell), and a
// paragraph longer than the text a step back keeps before the page. A page that runs into the
// block end is laid out again from a block read for it; a step back whose scan meets the block
// start inside that paragraph re-reads the block and is taken a second time. The recording shows
// each such step followed by the same step, and the pages stay full and exact both ways.
TEST_F(CapacityTest, StepThatMustRereadItsBlockIsTakenAgain)
{
    std::string utf8;
    const auto rubyLines = [&utf8](int lines) {
        for (int line = 0; line < lines; ++line) {
            for (int i = 0; i < 19; ++i)
                utf8 += "漢《かんじか》字";
            utf8 += "。\r\n";
        }
    };
    rubyLines(60);
    // 7 KB in one paragraph, then short lines: a page after it reaches back into all of it.
    for (int i = 0; i < 220; ++i)
        utf8 += "吾輩は猫である。名前はまだ無い。";
    utf8 += "\r\n";
    for (int i = 0; i < 80; ++i)
        utf8 += "短い行です。\r\n";
    const std::vector<std::uint8_t> bytes = sjis(utf8);
    ASSERT_GT(bytes.size(), 25000u);
    const std::int64_t size = static_cast<std::int64_t>(bytes.size());
    configure(PageSetup {});
    ASSERT_TRUE(engineOpenBook(writeBook("RUBY.TXT", bytes).c_str()));
    redrawPage(0);
    const std::set<std::int64_t> starts = allLineStarts(bytes, false);
    const Paging p = pageThrough(starts, size);
    EXPECT_EQ(p.pagesShort, 0);
    EXPECT_EQ(p.pageEndsOffLineStarts, 0);
    EXPECT_EQ(p.backward, p.forward);

    int repeated = 0;
    for (std::size_t i = 0; i < recordedSteps.size(); ++i) {
        const StepRecord& r = recordedSteps[i];
        if (r.ready)
            continue;
        EXPECT_EQ(r.moved, 0) << "step " << i;
        ASSERT_LT(i + 1, recordedSteps.size());
        const StepRecord& again = recordedSteps[i + 1];
        EXPECT_EQ(again.direction, r.direction) << "step " << i;
        EXPECT_EQ(again.lines, r.lines) << "step " << i;
        EXPECT_EQ(again.ready, 1) << "step " << i;
        ++repeated;
    }
    EXPECT_GT(repeated, 0) << "the book makes some steps re-read their block";

    // A forward step that never needs a re-read is taken once.
    goTop();
    recordedSteps.clear();
    engineCommand(cmdPageForward);
    ASSERT_EQ(recordedSteps.size(), 1u);
    EXPECT_EQ(recordedSteps[0].moved, 1);
    EXPECT_EQ(recordedSteps[0].ready, 1);
    closeBook();
}

// Every bare LF ends a line, also in a block that holds CR LF line ends, and at the start of a
// block the file's byte before it decides; byte offsets stay those of the file.
TEST_F(CapacityTest, BareLfAmongCrLfEndsALine)
{
    const std::vector<std::uint8_t> bytes = sjis("あいう\r\nかきく\nさしす\r\n\nたちつ");
    ASSERT_TRUE(engineOpenBook(writeBook("MIXED.TXT", bytes).c_str()));
    redrawPage(0);
    ASSERT_EQ(lineTableCount(), 5);
    const std::int64_t expected[] = { 0, 8, 15, 23, 24 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(blockOffsetOf(engine().lineTableArea[i]), expected[i]) << "line " << i;
    EXPECT_EQ(blockOffsetOf(engine().pageEndPtr), static_cast<std::int64_t>(bytes.size()));

    struct Case {
        std::int64_t offset;
        std::uint8_t first;
    };
    // An LF right after CR (offsets 7 and 22) stays; one after a character (14) or after CR LF
    // (23) becomes CR.
    for (const Case c : { Case { 7, '\n' }, Case { 14, '\r' }, Case { 22, '\n' }, Case { 23, '\r' } }) {
        ASSERT_EQ(readTextBlock(c.offset, textBlockBytes()), 0);
        EXPECT_EQ(engine().textBlockBuffer[0], c.first) << "block at " << c.offset;
        EXPECT_EQ(engine().blockLength, static_cast<int>(bytes.size() - static_cast<std::size_t>(c.offset)));
    }
    closeBook();

    struct Conversion {
        const char* in;
        std::uint8_t before;
        const char* out;
    };
    for (const Conversion c :
        { Conversion { "a\nb\r\nc\n\nd", 0, "a\rb\r\nc\r\rd" }, Conversion { "\nx", '\r', "\nx" },
            Conversion { "\nx", 'a', "\rx" }, Conversion { "\r\n\n", 0, "\r\n\r" } }) {
        std::vector<std::uint8_t> text(c.in, c.in + std::strlen(c.in));
        bareLfToCr(text.data(), text.size(), c.before);
        EXPECT_EQ(std::string(text.begin(), text.end()), c.out) << c.in;
    }
}

// A window that grows while a book is open grows the block buffer with it: the page stays on the
// same text, the line table holds the larger page, and paging goes on from there.
TEST_F(CapacityTest, GrowingWindowKeepsThePageOfTheOpenBook)
{
    longbook::Options options;
    options.dense = true;
    const std::vector<std::uint8_t> bytes = longbook::make(sampleDir(), options);
    configure(PageSetup {});
    ASSERT_TRUE(engineOpenBook(writeBook("GROW.TXT", bytes).c_str()));
    redrawPage(0);
    ASSERT_EQ(pageForward(engine().pageMetrics.linesPerPage), 1);
    ASSERT_EQ(pageForward(engine().pageMetrics.linesPerPage), 1);
    const std::int64_t at = pageOffset();
    const int smallBlock = textBlockCapacity();

    PageSetup large;
    large.width = 1920;
    large.height = 1080;
    configure(large);
    EXPECT_GT(textBlockCapacity(), smallBlock);
    EXPECT_EQ(pageOffset(), at);
    redrawPage(0);
    EXPECT_EQ(pageOffset(), at);
    EXPECT_EQ(lineTableCount(), engine().pageMetrics.linesPerPage);
    const std::set<std::int64_t> starts = allLineStarts(bytes, false);
    EXPECT_TRUE(starts.count(blockOffsetOf(engine().pageEndPtr)));
    ASSERT_EQ(pageForward(engine().pageMetrics.linesPerPage), 1);
    EXPECT_TRUE(starts.count(pageOffset()));
    closeBook();
}

// Annotation records keep lines and columns past 255: a ruby on line 300, and one over column
// 300 of a 4K line, land where their bases are.
TEST_F(CapacityTest, AnnotationRecordsHoldLinesAndColumnsPast255)
{
    useFamily("IPAGothic");
    PageSetup setup;
    setup.width = 3840;
    setup.height = 2160;
    setup.layoutMode = 3;
    setup.fontSize = 12;
    setup.lineSpacing = 4; // room for ruby beside the lines
    configure(setup);
    ASSERT_GT(engine().pageMetrics.charsPerLine, 300);
    std::string utf8;
    for (int i = 0; i < 299; ++i)
        utf8 += "あ";
    utf8 += "漢字《かんじ》";
    std::vector<std::uint8_t> text = sjis(utf8);
    text.push_back(0);
    setPlainTextBlock(text.data());
    resetCharRing();
    CellRow row;
    row.reserveCells(engine().layoutCapacity.rowCells);
    int cells = 0;
    int ended = 0;
    composeLine(row, text.data(), 300, &cells, &ended);
    EXPECT_EQ(cells, 301);
    ASSERT_GT(engine().plainLayout.annotationFill, 0);
    AnnotationRecord record;
    ASSERT_TRUE(readAnnotation(
        engine().plainLayout.annotations.data(), engine().plainLayout.annotationFill, &record));
    EXPECT_EQ(record.line, 300);
    EXPECT_EQ(record.column, 300);
    EXPECT_EQ(record.baseLength, 2);
    EXPECT_EQ(record.textChars, 3);
    EXPECT_EQ(record.length, engine().plainLayout.annotationFill);
    EXPECT_EQ(engine().plainLayout.annotations[static_cast<std::size_t>(record.length - 1)], record.length)
        << "the area walks back from its fill";
}

} // namespace
} // namespace navigation_test
