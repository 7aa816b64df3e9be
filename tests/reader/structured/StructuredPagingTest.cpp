// Paging a structured book in the four layout modes: forward through a large entry cut into
// segments and back again by the same page starts, to the book's end and back to its first
// page, page breaks and entry types that stop paging, and an entry without a body.
#include "StructuredBookFixture.h"

#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/xml/DocumentTree.h"
#include "reader/structured/book/BookPositions.h"
#include "reader/structured/book/EntryTable.h"
#include "reader/structured/document/DocumentModel.h"
#include "reader/structured/layout/PageDrawing.h"
#include "reader/structured/layout/PageText.h"
#include "reader/structured/layout/StructuredPaging.h"
#include "tests/support/container/GeneratedBooks.h"
#include "writers/container/EntrySegmenter.h"

#include <QFile>
#include <QFontDatabase>
#include <QRegularExpression>

#include <cstdlib>
#include <limits>

#include <gtest/gtest.h>

#include <vector>

namespace {

using structured_test::documentOf;
using structured_test::StructuredBookTest;

// Loops count with `&& ++steps < kNoMoreThan`, so steps grows only after a page turn that
// succeeded. On reaching the limit the loop leaves without recording that page.
constexpr int kNoMoreThan = 20000; // steps: a loop that never ends is a fault

// The text of a large entry of `paragraphs` paragraphs with ruby, fonts, rules and line breaks,
// and the byte offsets where its segments begin.
QByteArray largeEntryText(int paragraphs, std::vector<std::uint32_t>* segmentStarts)
{
    // The head is 60 bytes long: 38 for the XML declaration and 22 for the two opening tags.
    // Offsets recorded below therefore count from the start of the whole entry, and the first
    // segment start is 60, not 0.
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data><text_body>";
    for (int p = 0; p < paragraphs; ++p) {
        // The offset is taken before the paragraph is appended, so a segment begins exactly on a
        // `<p>` tag and no element but `text_data` and `text_body` is open there. With 400
        // paragraphs this happens at p = 0, 40, ... 360, which gives ten segments. Callers that
        // need no segments pass null.
        if (segmentStarts && p % 40 == 0)
            segmentStarts->push_back(static_cast<std::uint32_t>(text.size()));
        text += "<p>第" + QByteArray::number(p)
            + "段落。<ruby><rbase>漢字</rbase><rtop>かんじ</rtop></ruby>"
              "の読みと、「括弧」の中の言葉です。Latin words wrap whole on a "
              "line.<br/>改行の後の文です。</p>";
        // A rule follows paragraphs 24, 49, 74 and so on. As 25 and 40 differ, rules fall at
        // varying places within the segments.
        if (p % 25 == 24)
            text += "<hr/>";
    }
    return text + "</text_body></text_data>";
}

class StructuredPagingTest : public StructuredBookTest {
protected:
    // A page start as a plain pair of entry number and item index in that entry's flow. Pairs
    // compare entry first and item second, so whole lists of page starts can be matched with
    // EXPECT_EQ.
    static std::pair<int, std::size_t> here()
    {
        const PagePosition p = pageStartPosition();
        return { p.entry, p.item };
    }

    // Read from the engine at each call and not kept, because the number of lines depends on the
    // layout in force when the step is made.
    static int wholePage() { return engine().pageMetrics.linesPerPage; }
};

// The entry is given hand-made segments, so layout has to join them before paging can cross their
// borders. Forward steps collect the page starts until one is refused; stepping back from there
// must meet the same list from its end to its beginning, in each layout mode.
TEST_F(StructuredPagingTest, ForwardThroughALargeEntryAndBackGivesTheSameStartsInReverse)
{
    std::vector<std::uint32_t> starts;
    MainDocumentPlan doc = documentOf(1);
    const QByteArray text = largeEntryText(400, &starts);
    // Guards the test's own premise. A paragraph is nearly 200 bytes, so 400 of them come to more
    // than 75 KB; shortening the sample text could bring it under this floor.
    ASSERT_GT(text.size(), 60 * 1024);
    doc.entries[0].text = text;
    doc.entries[0].type = 2;
    const QByteArray tail = "</text_body></text_data>";
    for (std::size_t i = 0; i < starts.size(); ++i) {
        DocSegmentPlan segment;
        // `start` and `last` are both inclusive byte offsets. A segment ends one byte before the
        // next begins, so they neither overlap nor leave a gap; the final one runs to the last
        // byte of the text.
        segment.start = starts[i];
        segment.last
            = i + 1 < starts.size() ? starts[i + 1] - 1 : static_cast<std::uint32_t>(text.size() - 1);
        // A segment cut from the middle has lost the tags that were open at its start, so the
        // prefix opens them again and the suffix closes them. The first segment follows the
        // entry's own header and gets no prefix; the last contains the real closing tags and gets
        // no suffix.
        segment.prefix = i == 0 ? QByteArray() : "<text_data><text_body>";
        segment.suffix = i + 1 < starts.size() ? tail : QByteArray();
        doc.entries[0].segments.push_back(segment);
    }
    const std::string path = writeBook(doc);
    for (int mode = 0; mode < 4; ++mode) {
        openInMode(path, mode);
        // The page shown on opening is recorded before any step, so the list holds one more start
        // than there were steps.
        std::vector<std::pair<int, std::size_t>> forward { here() };
        int steps = 0;
        while (structuredPageForward(wholePage()) == 1 && ++steps < kNoMoreThan)
            forward.push_back(here());
        // Tells a paging loop that never stops from one that ended by a refused step; the checks
        // below only mean something in the second case.
        ASSERT_LT(steps, kNoMoreThan) << mode;
        EXPECT_GT(forward.size(), 20u) << mode;
        // The body has about 68 visible characters a paragraph, some 27,000 in all. Asking for
        // more than 20,000 items shows that the flow holds the joined segments and not just the
        // first few, which have about 2,700 each.
        EXPECT_GT(pagingState()->flow.items.size(), 20000u) << mode;
        // The last page reaches the entry's end.
        EXPECT_EQ(pageEndPosition().item, pagingState()->flow.items.size()) << mode;
        // Starts with the last page itself, which is also the last element of `forward`, so both
        // lists have the same length if no page start is lost or added on the way.
        std::vector<std::pair<int, std::size_t>> back { here() };
        steps = 0;
        while (structuredPageBack(wholePage()) == 1 && ++steps < kNoMoreThan)
            back.push_back(here());
        ASSERT_EQ(back.size(), forward.size()) << mode;
        // The lists are mirrored: with three pages, back[0] is compared with forward[2], back[1]
        // with forward[1] and back[2] with forward[0].
        for (std::size_t i = 0; i < back.size(); ++i)
            EXPECT_EQ(back[i], forward[forward.size() - 1 - i]) << "mode " << mode << " page " << i;
        EXPECT_FALSE(documentHasError()) << mode;
        // Any warning raised on the way fails the test with its own text, which says more than a
        // bare count would.
        for (const auto& w : frontEndFake->warnings)
            ADD_FAILURE() << "mode " << mode << ": " << w.text.toStdString();
        closeStructuredBook();
    }
}

// The sample book in the library: a contents entry, two chapters with page breaks, and a last
// chapter whose type keeps paging inside it.
std::string sampleBookCopy(const QString& dir)
{
    // The checks here are EXPECT and not ASSERT because the function returns a value, and a fatal
    // gtest assertion can only stand in a function returning void. After a failure the code goes
    // on, hence the "." used in place of a null path.
    const char* source = std::getenv("LUMEN_SOURCE_DIR");
    EXPECT_NE(source, nullptr);
    const QString copy = dir + "/KAZEMACHI.TLF";
    // QFile::copy refuses to overwrite, so a copy left from an earlier call has to go first.
    QFile::remove(copy);
    EXPECT_TRUE(QFile::copy(
        QString::fromLocal8Bit(source ? source : ".") + "/samples/Book_Files/KAZEMACHI.TLF", copy));
    // The file name is returned in the encoding of the file system, ready for functions that take
    // narrow paths.
    return QFile::encodeName(copy).toStdString();
}

// Pages through whole books, across entry borders, and checks at both ends what the services
// report about the book's start, its end and automatic play. The generated book has known
// contents; the sample adds real ones.
TEST_F(StructuredPagingTest, ForwardToTheBookEndAndBackReachesTheFirstPage)
{
    MainDocumentPlan doc = documentOf(4);
    for (int n = 0; n < 4; ++n) {
        // Type 1 lets paging leave an entry in both directions, which this test needs at each
        // border. The entries get 12, 17, 1 and 27 paragraphs, so a very short one stands between
        // longer ones.
        doc.entries[static_cast<std::size_t>(n)].type = 1;
        doc.entries[static_cast<std::size_t>(n)].text = largeEntryText(n == 2 ? 1 : 12 + n * 5, nullptr);
    }
    const std::string books[] = { writeBook(doc), sampleBookCopy(bookDir) };
    // Two books times four modes in one loop: run / 4 picks the book and run % 4 the mode. Run 6,
    // for example, is the sample book in mode 2.
    for (int run = 0; run < 8; ++run) {
        const int mode = run % 4;
        SCOPED_TRACE(run < 4 ? "generated book" : "sample book");
        openInMode(books[run / 4], mode);
        const int last = entryCount() - 1;
        ASSERT_GE(last, 3);
        int steps = 0;
        int lastEntry = 0;
        // The entry number may stay or grow from step to step but must not fall. Skipped entries
        // are not caught here; the way back checks that borders are crossed one entry at a time.
        while (structuredPageForward(wholePage()) == 1 && ++steps < kNoMoreThan) {
            EXPECT_GE(here().first, lastEntry) << mode;
            lastEntry = here().first;
        }
        EXPECT_EQ(here().first, last) << mode;
        EXPECT_EQ(pageEndPosition().item, pagingState()->flow.items.size()) << mode;
        // Kept for the end of the run, where the page opened by gotoLastEntry is compared with the
        // page reached by steps.
        const std::size_t forwardLastStart = here().second;
        // Automatic play stops here.
        EXPECT_TRUE(services.isAtBookEnd()) << mode;
        EXPECT_FALSE(services.autoPlayMayContinue()) << mode;
        EXPECT_FALSE(services.isAtBookStart()) << mode;
        steps = 0;
        // The entry the previous page belonged to. The checks in the loop run only when it
        // changes, that is, on the first page seen after crossing a border backwards.
        int entry = last;
        while (structuredPageBack(wholePage()) == 1 && ++steps < kNoMoreThan) {
            if (here().first != entry) {
                // Crossing back lands on a page that ends at the entry's end.
                EXPECT_EQ(here().first, entry - 1) << mode;
                EXPECT_EQ(pageEndPosition().item, pagingState()->flow.items.size()) << mode;
                entry = here().first;
            }
        }
        // Paging back has to end on the very first item of the first entry, not merely somewhere
        // in that entry.
        EXPECT_EQ(here(), std::make_pair(0, std::size_t { 0 })) << mode;
        EXPECT_TRUE(services.isAtBookStart()) << mode;
        EXPECT_TRUE(services.autoPlayMayContinue()) << mode;
        EXPECT_FALSE(services.isAtBookEnd()) << mode;
        // The last entry opens on the page that shows the book's end, holding what the last
        // page paged forward to shows.
        ASSERT_EQ(gotoLastEntry(), 1) << mode;
        EXPECT_EQ(here().first, last) << mode;
        EXPECT_EQ(pageEndPosition().item, pagingState()->flow.items.size()) << mode;
        // The start may be earlier than the one reached by steps, since a page laid out to finish
        // at the end can hold more lines than the remainder that forward paging leaves. An equal
        // end and a start no later together mean that it contains everything that remainder shows.
        EXPECT_LE(here().second, forwardLastStart) << mode;
        closeStructuredBook();
    }
}

// On the sample, each entry paged forward to its end and back again meets the same page starts.
TEST_F(StructuredPagingTest, EachSampleEntryPagesBackByTheStartsItPagedForward)
{
    const std::string path = sampleBookCopy(bookDir);
    for (int mode = 0; mode < 4; ++mode) {
        openInMode(path, mode);
        int roundTrips = 0;
        for (int n = 0; n < entryCount(); ++n) {
            // Each entry is opened directly and not reached by paging, so the types of its
            // neighbours, which may forbid crossing, have no say in this test.
            ASSERT_TRUE(showEntryStart(n)) << mode << "/" << n;
            std::vector<std::pair<int, std::size_t>> forward { here() };
            int steps = 0;
            // The loop asks whether the page already reaches the entry's end before it steps.
            // Waiting for a refused step, as the tests above do, would carry the paging over into
            // the next entry.
            while (pageEndPosition().item < pagingState()->flow.items.size() && ++steps < kNoMoreThan) {
                ASSERT_EQ(structuredPageForward(wholePage()), 1) << mode << "/" << n;
                ASSERT_EQ(here().first, n);
                forward.push_back(here());
            }
            std::vector<std::pair<int, std::size_t>> back { here() };
            // Stops at item 0 for the same reason: one step more could cross into the previous
            // entry. `steps` is not reset, so the limit covers both directions together.
            while (here().second > 0 && ++steps < kNoMoreThan) {
                ASSERT_EQ(structuredPageBack(wholePage()), 1) << mode << "/" << n;
                back.push_back(here());
            }
            ASSERT_EQ(back.size(), forward.size()) << mode << "/" << n;
            for (std::size_t i = 0; i < back.size(); ++i)
                EXPECT_EQ(back[i], forward[forward.size() - 1 - i]) << "mode " << mode << " entry " << n;
            // An entry that fits on one page passes the comparison without a single step. Counting
            // only entries of two pages or more makes sure the test has really paged somewhere.
            roundTrips += forward.size() > 1 ? 1 : 0;
        }
        // The chapters are longer than a page.
        EXPECT_GE(roundTrips, 2) << mode;
        EXPECT_FALSE(documentHasError()) << mode;
        closeStructuredBook();
    }
}

// A step by fewer lines than a page moves the page start down by exactly that many lines, and a
// step back by as many lines returns to where it was.
TEST_F(StructuredPagingTest, LineStepsMoveByThatManyLinesAndBack)
{
    MainDocumentPlan doc = documentOf(1);
    doc.entries[0].text = largeEntryText(30, nullptr);
    const std::string path = writeBook(doc);
    for (int mode = 0; mode < 4; ++mode) {
        openInMode(path, mode);
        // One full page forward first, so that there are lines above the page start for the steps
        // back to move over.
        ASSERT_EQ(structuredPageForward(wholePage()), 1) << mode;
        // The step sizes run from a single line to the largest step that still leaves one line of
        // the old page in view.
        for (const int lines : { 1, 2, wholePage() / 2, wholePage() - 1 }) {
            const std::size_t start = pagingState()->pageStart;
            // This refers into the live paging state, which the steps change. The length check and
            // the item index in `expected` are therefore taken from it before the first step.
            const std::vector<LineSpan>& shown = pagingState()->page.lines;
            ASSERT_GT(shown.size(), static_cast<std::size_t>(lines)) << mode;
            const std::size_t expected = shown[static_cast<std::size_t>(lines)].begin;
            ASSERT_EQ(structuredPageForward(lines), 1) << mode << "/" << lines;
            EXPECT_EQ(pagingState()->pageStart, expected) << mode << "/" << lines;
            ASSERT_EQ(structuredPageBack(lines), 1) << mode << "/" << lines;
            EXPECT_EQ(pagingState()->pageStart, start) << mode << "/" << lines;
            // Goes forward again so that the next step size is tried from a new place in the text.
            ASSERT_EQ(structuredPageForward(lines), 1) << mode << "/" << lines;
        }
        closeStructuredBook();
    }
}

// The break carries its own control in some cases and leaves the decision to the entry type in
// others. The book has one entry with one break in it, so a step that succeeds can only have
// crossed that break.
TEST_F(StructuredPagingTest, PageBreaksStopPagingAsTheirControlSays)
{
    const struct {
        const char* attribute; // null: none
        int entryType;
        // Whether a step forward from the page before the break reaches the page after it;
        // automatic play has to agree with this value.
        bool forwardOver;
        // Whether a step back from the page after the break returns to the page before it. It is
        // looked at only in cases where the step forward got across.
        bool backOver;
    } cases[] = {
        { "on", 1, false, false }, { "off", 1, true, true }, { "forward", 1, false, true },
        { "back", 1, true, false }, { nullptr, 1, true, true }, // type 1 gives "off"
        { nullptr, 3, true, false }, // type 3 gives "back"
    };
    for (const auto& c : cases) {
        MainDocumentPlan doc = documentOf(1);
        doc.entries[0].type = static_cast<std::uint8_t>(c.entryType);
        // With a null attribute nothing at all is written into the tag, which is what lets the
        // entry type decide. An attribute with an empty value would be a different case.
        const QByteArray control
            = c.attribute ? QByteArray(" turnning_page_control=\"") + c.attribute + "\"" : QByteArray();
        doc.entries[0].text
            = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data><text_body><p>前の頁。</p>"
              "<page_break"
            + control + "/><p>後の頁。</p></text_body></text_data>";
        const std::string path = writeBook(doc);
        openInMode(path, 1);
        // Remembered so that a refused step can be shown to leave the page where it was, and a
        // step back to return exactly there.
        const auto first = here();
        // Both pages are short: the first one ends at the break.
        EXPECT_LT(pageEndPosition().item, pagingState()->flow.items.size()) << c.entryType;
        // Asked while the page before the break is still showing, so the answer depends on the
        // break and not on the book's end.
        EXPECT_EQ(services.autoPlayMayContinue(), c.forwardOver) << (c.attribute ? c.attribute : "none");
        const int forward = structuredPageForward(wholePage());
        EXPECT_EQ(forward == 1, c.forwardOver) << (c.attribute ? c.attribute : "none") << c.entryType;
        if (forward == 1) {
            EXPECT_NE(here(), first);
            const int back = structuredPageBack(wholePage());
            EXPECT_EQ(back == 1, c.backOver) << (c.attribute ? c.attribute : "none") << c.entryType;
            if (back == 1) {
                EXPECT_EQ(here(), first);
            }
        } else {
            EXPECT_EQ(here(), first);
        }
        closeStructuredBook();
    }
}

// Only the middle entry of three changes its type, so what stops paging at either of its borders
// is due to that type alone. The entries are expected to fit on one page each: a single step has
// to lead from entry 0 to entry 1.
TEST_F(StructuredPagingTest, EntryTypesStopPagingAcrossEntries)
{
    const struct {
        int type;
        bool forwardOut; // from its last page to the next entry
        bool backIn; // from its first page to the previous entry
    } cases[] = {
        { 0, false, false },
        { 1, true, true },
        { 2, false, true },
        { 3, true, false },
    };
    for (const auto& c : cases) {
        MainDocumentPlan doc = documentOf(3);
        for (DocEntryPlan& entry : doc.entries)
            entry.type = 1;
        // Set after the loop above, which would otherwise put the middle entry back to type 1.
        doc.entries[1].type = static_cast<std::uint8_t>(c.type);
        const std::string path = writeBook(doc);
        openInMode(path, 0);
        ASSERT_EQ(structuredPageForward(wholePage()), 1) << c.type;
        ASSERT_EQ(here().first, 1) << c.type;
        EXPECT_EQ(structuredPageBack(wholePage()) == 1, c.backIn) << c.type;
        // If the step back did cross, the middle entry has to be shown again before its forward
        // border can be tried.
        if (c.backIn) {
            EXPECT_EQ(here().first, 0);
            ASSERT_EQ(structuredPageForward(wholePage()), 1);
        }
        EXPECT_EQ(structuredPageForward(wholePage()) == 1, c.forwardOut) << c.type;
        // A refused step must leave entry 1 on show, so this checks the place as well as the
        // returned value.
        EXPECT_EQ(here().first, c.forwardOut ? 2 : 1) << c.type;
        closeStructuredBook();
    }
}

// An entry's `baseline` may fix its writing direction while it is shown; the menu bar's switch
// learns the state at every change of entry, whichever way it came.
TEST_F(StructuredPagingTest, EveryEntryChangeGivesTheMenuBarWhatTheEntryFixes)
{
    // Builds an entry with the given `baseline`. A null argument leaves out the whole
    // `text_default_attribute` element, so the entry says nothing about its direction.
    const auto entry = [](const char* baseline) {
        return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data>")
            + (baseline ? QByteArray("<text_default_attribute baseline=\"") + baseline + "\"/>"
                        : QByteArray())
            + "<text_body><p>本文です。</p></text_body></text_data>";
    };
    MainDocumentPlan doc = documentOf(3);
    doc.entries[0].text = entry("w"); // vertical, fixed
    doc.entries[1].text = entry(nullptr); // the book's own: not fixed
    doc.entries[2].text = entry("down"); // vertical, not fixed (four characters)
    for (DocEntryPlan& plan : doc.entries)
        plan.type = 1;
    const std::string path = writeBook(doc);
    // Returns the last call for the buttons since the previous reading, then empties the list so
    // that the next reading cannot see an old call. If a change of entry makes no such call, the
    // answer is "none" and the comparison fails.
    const auto lastButtons = [this] {
        std::string last = "none";
        for (const std::string& call : frontEndFake->calls)
            if (call.rfind("buttons:", 0) == 0)
                last = call;
        frontEndFake->calls.clear();
        return last;
    };
    openInMode(path, 3);
    EXPECT_EQ(lastButtons(), "buttons:fixed");
    // The book was opened in mode 3, which is horizontal, yet the first entry's baseline asks for
    // vertical writing. The setting itself must now hold mode 0.
    EXPECT_EQ(engine().theSettings->layoutMode, 0);
    // The rows form one walk and depend on their order: each starts from the entry the row before
    // has reached, so the entries shown are 0, 1, 0, 1, 2, 0, 2.
    const struct {
        // A plain function pointer. The lambdas below capture nothing, so they convert to it; they
        // take the line count only to fit the type and ignore it.
        int (*step)(int);
        int entry;
        const char* buttons;
    } steps[] = {
        { structuredPageForward, 1, "buttons:free" },
        { structuredPageBack, 0, "buttons:fixed" },
        { structuredPageForward, 1, "buttons:free" },
        { structuredPageForward, 2, "buttons:free" },
        { [](int) { return gotoFirstEntry(); }, 0, "buttons:fixed" },
        { [](int) { return gotoLastEntry(); }, 2, "buttons:free" },
    };
    for (const auto& step : steps) {
        ASSERT_EQ(step.step(wholePage()), 1) << step.entry;
        EXPECT_EQ(here().first, step.entry);
        EXPECT_EQ(lastButtons(), step.buttons) << step.entry;
    }
}

TEST_F(StructuredPagingTest, AnEntryWithoutABodyIsADataError)
{
    MainDocumentPlan doc = documentOf(2);
    // Type 1 lets the step forward leave the first entry; with a type that stops there, the entry
    // without a body would not be reached.
    doc.entries[0].type = 1;
    // The paragraph stands directly in `text_data`. The XML is well formed, so the error must come
    // from the absent `text_body` and not from the parser.
    doc.entries[1].text
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data><p>本文の外。</p></text_data>";
    const std::string path = writeBook(doc);
    openInMode(path, 0);
    // Drops whatever opening the book has reported, so that the single warning counted below
    // belongs to the step.
    frontEndFake->warnings.clear();
    EXPECT_EQ(structuredPageForward(wholePage()), 0);
    EXPECT_TRUE(documentHasError());
    // Fatal on purpose, because the next line reads element 0.
    ASSERT_EQ(frontEndFake->warnings.size(), 1u);
    EXPECT_EQ(frontEndFake->warnings[0].text, QStringLiteral("Data Error(001)"));
    // Nothing moves after the error.
    EXPECT_EQ(structuredPageBack(wholePage()), 0);
}

} // namespace

namespace {

// Notes what a page draws instead of painting it, so that tests can check exact places and sizes.
// Calls are kept in drawing order, and tests rely on this when they take the first glyph or the
// second box.
struct RecordingCanvas : PageCanvas {
    struct Glyph {
        // The top left corner and the side of a square cell: a glyph covers x to x + size and y to
        // y + size.
        int x, y, size;
        std::uint16_t unit;
        std::uint32_t colour;
    };
    std::vector<Glyph> glyphs;
    std::vector<QRect> boxes;
    // Clearing is not recorded and does not empty the lists, so use a fresh canvas for each page.
    void clear(int, int) override { }
    void glyph(int x, int y, int size, std::uint16_t unit, std::uint32_t colour, bool) override
    {
        glyphs.push_back({ x, y, size, unit, colour });
    }
    void box(int x, int y, int w, int h, std::uint32_t) override { boxes.push_back(QRect(x, y, w, h)); }
};

// One short page holds each kind of thing to be drawn: ruby, brackets and marks, a centred line, a
// large coloured character, a rule and an object. The recorded places are checked first, then the
// same page is rendered to real pixels.
TEST_F(StructuredPagingTest, DrawnPagesStayInsideTheViewWithRubyBesideItsBase)
{
    MainDocumentPlan doc = documentOf(1);
    doc.entries[0].text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data><text_body>"
                          "<p><ruby><rbase>漢</rbase><rtop>かん</rtop></ruby>字。「括弧」、ー</p>"
                          "<p align=\"c\">中</p><p><font color=\"#00ff00\" size=\"200\">大</font></p>"
                          "<hr/><object src=\"x\"/></text_body></text_data>";
    const std::string path = writeBook(doc);
    for (int mode = 0; mode < 4; ++mode) {
        openInMode(path, mode);
        RecordingCanvas canvas;
        drawPageOn(*pagingState(), canvas);
        ASSERT_GE(canvas.glyphs.size(), 6u) << mode;
        // The whole cell must lie in the view, so both the corner and the corner plus the size are
        // tested. Ruby is included, although it stands outside the line of its base.
        for (const auto& g : canvas.glyphs) {
            EXPECT_GE(g.x, 0) << mode;
            EXPECT_GE(g.y, 0) << mode;
            EXPECT_LE(g.x + g.size, pagingState()->geometry.viewWidth) << mode;
            EXPECT_LE(g.y + g.size, pagingState()->geometry.viewHeight) << mode;
        }
        // Gives a copy of the first glyph with this unit. If there is none, the result has size 0
        // and lies at -1, -1, outside any page.
        const auto find = [&](char16_t unit) {
            for (const auto& g : canvas.glyphs)
                if (g.unit == unit)
                    return g;
            return RecordingCanvas::Glyph { -1, -1, 0, 0, 0 };
        };
        const auto base = find(u'漢');
        const auto ruby = find(u'か');
        // Modes 0 and 2 write vertically, 1 and 3 horizontally. Ruby and alignment swap their axes
        // with it.
        const bool vertical = mode == 0 || mode == 2;
        EXPECT_LT(ruby.size, base.size) << mode;
        if (vertical)
            EXPECT_GT(ruby.x, base.x) << mode; // to the right of the base
        else
            EXPECT_LT(ruby.y, base.y) << mode; // above it
        // The centred character lies in the middle of its line; the large one is green and
        // twice the size.
        const auto centred = find(u'中');
        // The centre of the character measured along its line, which is y in vertical writing and
        // x in horizontal. A glyph of size 20 at 190, for example, has its centre at 200.
        const int along = vertical ? centred.y + centred.size / 2 : centred.x + centred.size / 2;
        const PagingGeometry& g = pagingState()->geometry;
        const int middle = vertical ? g.viewHeight / 2 : g.viewWidth / 2;
        // One character of tolerance is allowed, because the middle of the view need not be
        // exactly the middle of the text area inside it.
        EXPECT_NEAR(along, middle, base.size) << mode;
        const auto large = find(u'大');
        EXPECT_EQ(large.colour, 0x00ff00u) << mode;
        // Twice the size, brought down to a size the fonts have.
        EXPECT_EQ(large.size, fontSizeAtMost(2 * base.size)) << mode;
        // The rule and the object's grey 20 by 20 placeholder.
        ASSERT_EQ(canvas.boxes.size(), 2u) << mode;
        // The rule comes before the object in the text, so the object's box is the second one.
        EXPECT_EQ(canvas.boxes[1].size(), QSize(20, 20)) << mode;
        // Through the drawing context, the green character lands on the page image.
        ASSERT_TRUE(renderStructuredPage());
        // Counts only pixels of exactly full green. Blended pixels at the edge of a stroke do not
        // count, and so the floor below is low.
        int green = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                green += page.pixel(x, y) == qRgb(0, 255, 0) ? 1 : 0;
        EXPECT_GT(green, 10) << mode;
        closeStructuredBook();
    }
}

} // namespace

namespace {

// An anchor is a byte range in the entry's text. Opening the book at one must show the page whose
// first line holds the marked text. A reading is drawn beside its base and has no place in the
// line, so an anchor in ruby has to lead to the base character.
TEST_F(StructuredPagingTest, AnAnchorOpensOnItsNodeAndOneInRubyOnTheBase)
{
    const struct {
        const char* name;
        const char* marker; // the anchor starts where this text does
        char16_t expected; // the first unit of the line the page opens on holds it
    } cases[] = {
        { "plain text", "目印の段落", u'目' },
        { "in ruby text", "しるし", u'標' },
    };
    for (const auto& c : cases) {
        QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data><text_body>";
        // These 200 paragraphs put the anchor far from the entry's start. The ones added after it
        // leave text below, so the page can begin at the anchor's line.
        for (int p = 0; p < 200; ++p)
            text += "<p>前置きの段落です。</p>";
        // The ruby ends its paragraph: the text after it is on another line.
        text += "<p>目印の段落。<ruby><rbase>標</rbase><rtop>しるし</rtop></ruby></p><p>後続です。</p>";
        for (int p = 0; p < 50; ++p)
            text += "<p>後の段落です。</p>";
        text += "</text_body></text_data>";
        MainDocumentPlan doc = documentOf(2);
        doc.entries[1].text = text;
        doc.entries[1].type = 1;
        DocAnchorPlan anchor;
        anchor.id = "MARK01";
        // indexOf searches the UTF-8 bytes, so this is a byte offset from the start of the entry,
        // XML declaration included. Each marker must first occur at the place meant.
        anchor.start = static_cast<std::uint32_t>(text.indexOf(c.marker));
        // Three bytes, the length of one Japanese character in UTF-8.
        anchor.end = anchor.start + 3;
        doc.entries[1].anchors.push_back(anchor);
        const std::string path = writeBook(doc);
        openInMode(path, 3);
        services.openEntryAt(1, "MARK01");
        ASSERT_TRUE(renderStructuredPage()) << c.name;
        const PagingState& state = *pagingState();
        EXPECT_EQ(state.entry, 1) << c.name;
        ASSERT_FALSE(state.page.lines.empty()) << c.name;
        const LineSpan& first = state.page.lines[0];
        bool holds = false;
        // The anchor's character may stand anywhere in the first line, since a page starts at a
        // line's beginning and not at a character within it.
        for (std::size_t i = first.begin; i < first.end; ++i)
            holds = holds || state.flow.items[i].unit == c.expected;
        EXPECT_TRUE(holds) << c.name;
        // Shows that the page was moved to the anchor and did not simply open at the entry's
        // start.
        EXPECT_GT(state.pageStart, 0u) << c.name;
        closeStructuredBook();
    }
}

} // namespace

namespace {

// Covers how each kind of line is turned into text: a reading follows its base in 《》, a rule
// becomes two dashes and an object a □. The line break in the second paragraph gives two lines, so
// four elements come out as five strings.
TEST_F(StructuredPagingTest, PageLinesAsText)
{
    MainDocumentPlan doc = documentOf(1);
    doc.entries[0].text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data><text_body>"
                          "<p><ruby><rbase>漢字</rbase><rtop>かんじ</rtop></ruby>の本。</p><hr/>"
                          "<p>ab<br/>cd</p><object src=\"x\"/></text_body></text_data>";
    const std::string path = writeBook(doc);
    openInMode(path, 3);
    const QStringList expected { "漢字《かんじ》の本。", "――", "ab", "cd", "□" };
    EXPECT_EQ(pageLineTexts(*pagingState()), expected);
}

} // namespace

namespace {

TEST_F(StructuredPagingTest, AFontSizeChangeKeepsThePageOnItsFirstCharacter)
{
    MainDocumentPlan doc = documentOf(1);
    doc.entries[0].text = largeEntryText(30, nullptr);
    const std::string path = writeBook(doc);
    for (const int size : { 24, 12 }) {
        openInMode(path, 3);
        // Three pages in, the start is no longer item 0; a layout that fell back to the entry's
        // beginning would be noticed.
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(structuredPageForward(wholePage()), 1);
        // A copy of the position in terms of the source: the node's offset and the unit inside
        // that node. These stay the same when the text is laid out again, while line borders move
        // with the font size.
        const PagePosition before = pageStartPosition();
        engine().theSettings->fontSize = size;
        // The order matters: the setting first, then the metrics that depend on it, then the page
        // that is laid out with them.
        recomputeLayoutMetrics();
        ASSERT_TRUE(renderStructuredPage());
        const PagingState& state = *pagingState();
        EXPECT_EQ(state.flow.items[0].style.charSize, size);
        const LineSpan& first = state.page.lines.at(0);
        bool holds = false;
        // A line may be an empty span. With begin and end both 50, the upper limit becomes 51 and
        // item 50 is still looked at.
        for (std::size_t i = first.begin; i < std::max(first.end, first.begin + 1); ++i) {
            const FlowItem& item = state.flow.items[i];
            // The character need not be first in the line. At the new size the line borders fall
            // elsewhere, and the page begins with the line that contains it.
            holds = holds || (item.node->sourceOffset == before.sourceOffset && item.offset == before.unit);
        }
        EXPECT_TRUE(holds) << size;
        closeStructuredBook();
    }
}

} // namespace

namespace {

// The characters of an entry's body as a reader sees them: no tags, no ruby readings, no
// line ends of the XML text.
QString bodyCharacters(const QByteArray& entryText)
{
    QString body = QString::fromUtf8(entryText);
    // Drops the declaration and everything before the body. The search text leaves out the closing
    // bracket, so a body tag with attributes is found too.
    body = body.mid(body.indexOf(QLatin1String("<text_body")));
    // Readings go together with their tags, and this has to come before the other tags are
    // removed, or their characters would stay as body text. `<rbase>漢字</rbase><rtop>かんじ</rtop>`
    // must end up as 漢字 only.
    body.remove(QRegularExpression(QStringLiteral("<rtop>[^<]*</rtop>")));
    body.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    body.remove(QLatin1Char('\n'));
    return body;
}

// The characters of the page on the screen, from its start to where the next page starts.
QString shownCharacters()
{
    const PagingState& p = *pagingState();
    QString text;
    // The page is the half-open range from its start to `next`, so texts of pages that follow each
    // other join without gap or repetition. The second limit keeps the index inside the flow.
    for (std::size_t i = p.pageStart; i < p.page.next && i < p.flow.items.size(); ++i) {
        const FlowItem& item = p.flow.items[i];
        // Only characters count. Rules, objects and line ends are left out, as they are in
        // bodyCharacters, so the two texts can be compared directly.
        if (item.kind == FlowKind::Char && item.unit != u'\n')
            text.append(QChar(item.unit));
    }
    return text;
}

// An entry far longer than one parse of the tree holds lays out whole: every page forward to
// its last character, the same page starts back in reverse, the pages together its text.
TEST_F(StructuredPagingTest, AnEntryLongerThanOneParseLaysOutWholeAndPagesBack)
{
    const MainDocumentPlan doc = longEntryDocument(200 * 1024);
    // Entry 1 is the long one. The expected text is derived from its XML by simple replacement,
    // without the reader's own parser.
    const QString expected = bodyCharacters(doc.entries[1].text);
    // Half as much again as the text buffer holds, so no single parse could deliver the whole
    // entry.
    ASSERT_GT(expected.size(), static_cast<int>(kDocTextBufferUnits) * 3 / 2);
    const QString lastSentence = expected.right(12);
    // Segments in place, and by reference (the entry's header before its first segment).
    MainDocumentPlan byReference = doc;
    byReference.entries[1].form = DocEntryPlan::SegmentForm::ByReference;
    // The segments are worked out again for this form and replace those copied from `doc`; the
    // text itself is the same, so both books must show the same pages of characters.
    byReference.entries[1].segments
        = automaticSegments(byReference.entries[1].text, DocEntryPlan::SegmentForm::ByReference);
    ASSERT_FALSE(byReference.entries[1].segments.empty());
    const std::string paths[] = { writeBook(doc), writeBook(byReference) };
    for (int run = 0; run < 8; ++run) {
        const int mode = run % 4;
        SCOPED_TRACE(run < 4 ? "in place" : "by reference");
        openInMode(paths[run / 4], mode);
        ASSERT_TRUE(showEntryStart(1)) << mode;
        ASSERT_NE(currentBookEntry(), nullptr);
        // Makes sure that the entry really is stored in many pieces, without which the test would
        // show nothing about joining them.
        EXPECT_GT(currentBookEntry()->segments.size(), 10u) << mode;
        std::vector<std::pair<int, std::size_t>> forward { here() };
        QString shown = shownCharacters();
        int steps = 0;
        while (pageEndPosition().item < pagingState()->flow.items.size() && ++steps < kNoMoreThan) {
            ASSERT_EQ(structuredPageForward(wholePage()), 1) << mode;
            ASSERT_EQ(here().first, 1) << mode;
            forward.push_back(here());
            // Added page by page as they are shown, so a character lost or doubled at a page
            // border shows up in the comparison below.
            shown += shownCharacters();
        }
        ASSERT_LT(steps, kNoMoreThan) << mode;
        EXPECT_EQ(shown.size(), expected.size()) << mode;
        // Counts how many leading characters agree. The message then gives the first place that
        // differs instead of printing two texts of many thousand characters.
        qsizetype same = 0;
        while (same < shown.size() && same < expected.size() && shown[same] == expected[same])
            ++same;
        EXPECT_EQ(same, expected.size())
            << "mode " << mode << ": pages differ from the text at character " << same;
        // The last page holds the entry's last sentence on its lines.
        QString lastLines = pageLineTexts(*pagingState()).join(QString());
        // The line texts include the readings in 《》, which the expected text does not have.
        lastLines.remove(QRegularExpression(QStringLiteral("《[^》]*》")));
        EXPECT_TRUE(lastLines.endsWith(lastSentence)) << mode << ": " << lastLines.toStdString();
        // The offset counts from the start of the entry's text, not from the segment that holds
        // the node, so on the last page it lies beyond 200 KB.
        EXPECT_GT(pageEndPosition().sourceOffset, 200u * 1024u) << mode;
        std::vector<std::pair<int, std::size_t>> back { here() };
        steps = 0;
        while (here().second > 0 && ++steps < kNoMoreThan) {
            ASSERT_EQ(structuredPageBack(wholePage()), 1) << mode;
            back.push_back(here());
        }
        ASSERT_EQ(back.size(), forward.size()) << mode;
        for (std::size_t i = 0; i < back.size(); ++i)
            EXPECT_EQ(back[i], forward[forward.size() - 1 - i]) << "mode " << mode << " page " << i;
        EXPECT_FALSE(documentHasError()) << mode;
        for (const auto& w : frontEndFake->warnings)
            ADD_FAILURE() << "mode " << mode << ": " << w.text.toStdString();
        closeStructuredBook();
    }
}

} // namespace

namespace {

// Windows cut inside a paragraph (and inside a `font` in it) flatten as the whole entry does:
// the same characters, looks and line starts, no new paragraph at a cut.
TEST_F(StructuredPagingTest, WindowsCutInsideElementsFlattenAsTheWholeEntry)
{
    // Kept apart from the rest because its length is needed below: no node of the body can begin
    // before it.
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data><text_body>";
    const QByteArray text = head
        + "<p top_line_indent=\"1\">前の段落。</p><p top_line_indent=\"1\">切れる段落の前半、"
          "<font size=\"150\">大きな字が続き</font>後半へ。</p><p>次の段落。</p></text_body></text_data>";
    // Byte offset of the marker's first occurrence. A marker that begins with a tag includes some
    // of the text after it, since the tag alone would match an earlier paragraph.
    const auto at = [&](const char* marker) { return static_cast<std::uint32_t>(text.indexOf(marker)); };
    struct Cut {
        const char* name;
        const char* marker; // the window begins here
        // Opens again the elements that are open at the cut, with their attributes. For the cut
        // inside the font these are four, down to size=150, or the second half would lose its size
        // and indent. The suffix closes the same elements for the window before the cut.
        QByteArray prefix;
        QByteArray suffix;
    };
    const Cut cuts[] = {
        { "between paragraphs", "<p top_line_indent=\"1\">切れる", "<text_data><text_body>",
            "</text_body></text_data>" },
        { "inside a paragraph", "前半、", "<text_data><text_body><p top_line_indent=\"1\">",
            "</p></text_body></text_data>" },
        { "inside a font", "字が続き", "<text_data><text_body><p top_line_indent=\"1\"><font size=\"150\">",
            "</font></p></text_body></text_data>" },
        { "after a paragraph's end", "<p>次", "<text_data><text_body>", "</text_body></text_data>" },
    };
    MainDocumentPlan whole = documentOf(1);
    whole.entries[0].text = text;
    openInMode(writeBook(whole), 0);
    // A copy, because the book is closed before it is used. From here on only the items' own
    // values are compared, and their node pointers are not followed.
    const std::vector<FlowItem> expected = pagingState()->flow.items;
    closeStructuredBook();
    for (const Cut& cut : cuts) {
        MainDocumentPlan doc = documentOf(1);
        doc.entries[0].text = text;
        const std::uint32_t start = at(cut.marker);
        // Two windows that together cover the text exactly, with both ends inclusive: 0 to start -
        // 1 and start to the last byte. The first has the real header and needs only a suffix, the
        // second has the real end and needs only a prefix.
        doc.entries[0].segments = {
            DocSegmentPlan { 0, start - 1, QByteArray(), cut.suffix },
            DocSegmentPlan { start, static_cast<std::uint32_t>(text.size() - 1), cut.prefix, QByteArray() },
        };
        openInMode(writeBook(doc), 0);
        const std::vector<FlowItem>& items = pagingState()->flow.items;
        // Fatal, as the loop indexes both lists. An item added for a reopened paragraph would
        // already show here.
        ASSERT_EQ(items.size(), expected.size()) << cut.name;
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].unit, expected[i].unit) << cut.name << " item " << i;
            EXPECT_EQ(items[i].paragraphStart, expected[i].paragraphStart) << cut.name << " item " << i;
            EXPECT_EQ(items[i].style.charSize, expected[i].style.charSize) << cut.name << " item " << i;
            EXPECT_EQ(items[i].style.firstLineIndent, expected[i].style.firstLineIndent)
                << cut.name << " item " << i;
            // Every item keeps the place of its node in the entry, in the entry's order.
            ASSERT_NE(items[i].node, nullptr) << cut.name;
            // Offsets refer to the entry's text. If they were counted within a window or its
            // prefix, those after the cut would start again from small values and fail this check
            // or the order check below.
            EXPECT_GE(items[i].node->sourceOffset, static_cast<std::uint32_t>(head.size())) << cut.name;
            if (i > 0) {
                EXPECT_GE(items[i].node->sourceOffset, items[i - 1].node->sourceOffset)
                    << cut.name << " item " << i;
            }
        }
        EXPECT_FALSE(documentHasError()) << cut.name;
        closeStructuredBook();
    }
}

} // namespace

namespace {

TEST_F(StructuredPagingTest, TheBooksOwnKinsokuSetsKeepMarksOffLineStartsAndEnds)
{
    MainDocumentPlan doc = documentOf(1);
    DocDisplayPlan display;
    display.lineBreakCode1 = 2; // the book's own sets
    // ん is an ordinary kana that usual kinsoku rules leave free at a line start, so its absence
    // there shows the book's own list at work.
    display.lineStartForbidden = "ん、";
    display.lineEndForbidden = "「";
    doc.display = display;
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data><text_body><p>";
    // One paragraph of 1,000 characters without a break of its own, so that line ends come from
    // wrapping and the marks keep meeting them.
    for (int i = 0; i < 200; ++i)
        text += "かん、「い";
    doc.entries[0].text = text + "</p></text_body></text_data>";
    const std::string path = writeBook(doc);
    for (int mode : { 0, 3 }) {
        openInMode(path, mode);
        int lines = 0;
        int steps = 0;
        // The lines are checked before the step, so that the page shown on opening is included.
        do {
            for (const QString& line : pageLineTexts(*pagingState())) {
                ASSERT_FALSE(line.isEmpty()) << mode;
                EXPECT_FALSE(line.startsWith(u'ん') || line.startsWith(u'、'))
                    << mode << " " << line.toStdString();
                EXPECT_FALSE(line.endsWith(u'「')) << mode << " " << line.toStdString();
                ++lines;
            }
        } while (structuredPageForward(wholePage()) == 1 && ++steps < kNoMoreThan);
        // Without this the checks could pass on a page with hardly any lines in it.
        EXPECT_GT(lines, 20) << mode;
        closeStructuredBook();
    }
}

} // namespace

namespace {

// A hand-made page: "――" then underlined Latin letters, on lines of 100 pixels at size 20, so
// that the word is split after six letters.
struct DrawnLine {
    // A cell with its own width and height, as Latin letters take half a cell. `turned` tells
    // whether the letter is rotated to run down a vertical line.
    struct Narrow {
        int x, y, w, h;
        std::uint16_t unit;
        bool turned;
    };
    std::vector<Narrow> narrow;
    std::vector<RecordingCanvas::Glyph> glyphs;
    std::vector<QRect> boxes;
};

// Takes the narrow glyphs into a list of their own, so that tests can count Latin letters apart
// from full-width characters.
struct NarrowRecorder : RecordingCanvas {
    std::vector<DrawnLine::Narrow> narrow;
    void narrowGlyph(
        int x, int y, int w, int h, std::uint16_t unit, std::uint32_t, bool, bool turned) override
    {
        narrow.push_back({ x, y, w, h, unit, turned });
    }
};

// Lays out and draws text without a book or an engine, which gives tests exact numbers to check.
// By default there is no gap between characters, and a mark may hang past the line's end without
// limit.
DrawnLine drawFirstLine(int mode, const std::u16string& text = u"――abcdefghijklmnop", int gap = 0,
    int hangRoom = std::numeric_limits<int>::max())
{
    PagingState state;
    std::uint32_t yoko = 0; // units between '[' and ']' are a horizontal run
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Brackets only steer the grouping and do not become items. Within them the group number
        // is 1, outside it is 0, as the closing bracket sets it back.
        if (text[i] == u'[' || text[i] == u']') {
            yoko = text[i] == u'[' ? yoko + 1 : 0;
            continue;
        }
        FlowItem item;
        item.unit = text[i];
        item.style.charSize = 20;
        // Latin letters and digits are underlined unless they stand in a horizontal run, so the
        // number of boxes tells how many such letters were drawn.
        item.style.underline = text[i] < 0x80 && yoko == 0;
        item.yokoGroup = yoko;
        state.flow.items.push_back(item);
    }
    PagingGeometry& g = state.geometry;
    g.charSize = 20;
    g.layoutMode = mode;
    // Five full cells of 20 pixels, or ten half cells.
    g.rules.lineLength = 100;
    g.rules.charGap = gap;
    g.rules.hangRoom = hangRoom;
    g.rules.sets = defaultKinsokuSets();
    g.frame.linePitch = 30;
    g.frame.lineGap = 10;
    // As deep as one line pitch, 20 for the characters and 10 for the gap, so the page has room
    // for one line only.
    g.frame.across = 30;
    g.viewWidth = 200;
    g.viewHeight = 200;
    state.page = layoutPage(state.flow, 0, g.rules, g.frame);
    NarrowRecorder canvas;
    drawPageOn(state, canvas);
    return { canvas.narrow, canvas.glyphs, canvas.boxes };
}

TEST(StructuredPageDrawing, LatinLettersHyphenDashesAndUnderlines)
{
    for (int mode : { 0, 3 }) {
        const bool vertical = mode == 0;
        const DrawnLine line = drawFirstLine(mode);
        // Six letters and the hyphen of the split word, each in a half cell; turned to run down
        // a vertical line, cells that follow each other without overlapping.
        ASSERT_EQ(line.narrow.size(), 7u) << mode;
        // The dashes take 40 of the 100 pixels and leave room for six letters of 10. The hyphen
        // comes after them as a seventh cell.
        EXPECT_EQ(line.narrow.back().unit, u'-') << mode;
        for (std::size_t k = 0; k < line.narrow.size(); ++k) {
            const DrawnLine::Narrow& n = line.narrow[k];
            EXPECT_EQ(n.turned, vertical) << mode;
            EXPECT_EQ(vertical ? n.h : n.w, 10) << mode;
            EXPECT_EQ(vertical ? n.w : n.h, 20) << mode;
            if (k > 0) {
                const DrawnLine::Narrow& before = line.narrow[k - 1];
                EXPECT_EQ(vertical ? n.y - before.y : n.x - before.x, 10) << mode << " " << k;
            }
        }
        // Two dashes in a row: a third stroke covers the gap between them.
        int dashes = 0;
        for (const auto& glyph : line.glyphs)
            dashes += glyph.unit == 0x2015 ? 1 : 0;
        EXPECT_EQ(dashes, 3) << mode;
        // Each underlined letter is underlined beside its cell, on the left in vertical writing.
        ASSERT_EQ(line.boxes.size(), 6u) << mode;
        // Boxes and letters share their index because both are drawn in text order. The hyphen
        // comes last and has no underline, hence six boxes for seven cells. An underline may touch
        // the cell but not reach into it: y + h - 1 is the cell's last row of pixels.
        for (std::size_t k = 0; k < 6; ++k) {
            if (vertical)
                EXPECT_LT(line.boxes[k].right(), line.narrow[k].x) << mode;
            else
                EXPECT_GT(line.boxes[k].top(), line.narrow[k].y + line.narrow[k].h - 1) << mode;
        }
    }
}

TEST(StructuredPageDrawing, AJustifiedLineSpreadsOnlyAfterFullWidthCharacters)
{
    // "「" may not end the line: it goes over with "か", and the 20 pixels left are spread after
    // あ, い and う; the Latin letters keep their natural advance.
    const DrawnLine line = drawFirstLine(3, u"あいうab「か");
    ASSERT_EQ(line.glyphs.size(), 3u);
    ASSERT_EQ(line.narrow.size(), 2u);
    const int origin = line.glyphs[0].x;
    // Three full cells and two half cells take 80 pixels. The remaining 20 do not divide evenly by
    // three and go out as 7, 7 and 6, so the characters start at 0, 27, 54 and 80. The letter b
    // follows at 90 and the line ends at exactly 100.
    EXPECT_EQ(line.glyphs[1].x - origin, 27);
    EXPECT_EQ(line.glyphs[2].x - origin, 54);
    EXPECT_EQ(line.narrow[0].x - origin, 80);
    EXPECT_EQ(line.narrow[1].x - origin, 90);
    // The underline of "a" runs to "b" without a gap.
    ASSERT_EQ(line.boxes.size(), 2u);
    // QRect::right() is the last column inside the box, left + width - 1, so the next box begins
    // one further.
    EXPECT_EQ(line.boxes[0].right() + 1, line.boxes[1].left());
}

// The natural advance is 20 + 2 = 22 pixels. With 3 pixels of room for the 7 that are needed, 4
// are missing; one pixel from each of five advances gives 5, which is enough, and the advance
// becomes 21.
TEST(StructuredPageDrawing, AMarkThatHangsBySqueezingTakesAPixelFromEveryAdvance)
{
    // Four characters of 20 with a gap of 2 fill the line; "。" needs 7 pixels past it. With 3
    // pixels of room, each of the five advances gives one up; with room enough none does.
    for (const auto& [room, advance] : { std::pair { 3, 21 }, std::pair { 7, 22 } }) {
        const DrawnLine line = drawFirstLine(3, u"あいうえ。か", 2, room);
        // The mark stays on the line as its fifth glyph, while か has gone over to the next line.
        ASSERT_EQ(line.glyphs.size(), 5u) << room;
        EXPECT_EQ(line.glyphs[4].unit, u'。') << room;
        for (std::size_t k = 1; k < 5; ++k)
            EXPECT_EQ(line.glyphs[k].x - line.glyphs[k - 1].x, advance) << room << " " << k;
    }
}

} // namespace

namespace {

TEST_F(StructuredPagingTest, AnEntrysFontListChoosesItsFamilyWhileTheEntryIsShown)
{
    // Stands for the user's own choice. It has to differ from lcfont, or the change could not be
    // seen. Names with a comma are passed over because the comma separates names in a font list.
    QString start;
    for (const QString& family : QFontDatabase::families())
        if (family != QLatin1String("lcfont") && !family.contains(u','))
            start = family;
    if (start.isEmpty())
        GTEST_SKIP() << "no installed font family";
    MainDocumentPlan doc = documentOf(2);
    doc.entries[0].type = 1;
    doc.entries[1].type = 1;
    // The list begins with a font that is not installed and an empty name. Both must be passed
    // over before lcfont is taken.
    doc.entries[0].text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data><text_default_attribute>"
                          "<text_default_font fontname=\"no such font,,lcfont\"/></text_default_attribute>"
                          "<text_body><p>一つ目の本文です。</p></text_body></text_data>";
    const std::string path = writeBook(doc);
    // The steps are done one by one here because the family must be in the settings before the
    // book opens: it is the value that has to come back later.
    engine_test::PageSetup setup;
    configure(setup);
    // A named variable keeps the bytes alive while they are copied. At most one byte less than the
    // array's size is copied, so its last byte is left alone.
    const QByteArray local = start.toLocal8Bit();
    std::strncpy(
        engine().theSettings->fontFamily, local.constData(), sizeof engine().theSettings->fontFamily - 1);
    ASSERT_TRUE(openBook(path));
    ASSERT_EQ(gotoFirstEntry(), 1);
    EXPECT_STREQ(engine().theSettings->fontFamily, "lcfont");
    // The next entry asks for nothing: the user's family is back.
    ASSERT_EQ(structuredPageForward(wholePage()), 1);
    ASSERT_EQ(here().first, 1);
    EXPECT_EQ(QString::fromLocal8Bit(engine().theSettings->fontFamily), start);
}

} // namespace

namespace {

TEST_F(StructuredPagingTest, AMiddleAlignedShortEntryStandsInTheMiddleOfThePage)
{
    // Sixty paragraphs take at least sixty lines, more than a page, so there is no free space to
    // share out above and below them.
    QByteArray longText;
    for (int i = 0; i < 60; ++i)
        longText += "<p>長い本文の段落がいくつも続きます。</p>";
    const struct {
        const char* name;
        const char* attributes;
        QByteArray body;
        // Centring needs three things together: the attribute, text that leaves room on the page,
        // and content that is more than an object, even one with a line break after it.
        bool centred;
    } cases[] = {
        { "short, middle", "<text_default_attribute valign=\"middle\"/>", "<p>短い本文。</p>", true },
        { "short, m", "<text_default_attribute v=\"m\"/>", "<p>短い本文。</p>", true },
        { "short, top", "<text_default_attribute valign=\"top\"/>", "<p>短い本文。</p>", false },
        { "short, none", "", "<p>短い本文。</p>", false },
        { "longer than the page", "<text_default_attribute valign=\"middle\"/>", longText, false },
        { "a single object", "<text_default_attribute valign=\"middle\"/>", "<object src=\"x\"/>", false },
        { "an object and a line break", "<text_default_attribute valign=\"middle\"/>",
            "<p><object src=\"x\"/><br/></p>", false },
    };
    for (const auto& c : cases) {
        MainDocumentPlan doc = documentOf(1);
        doc.entries[0].text = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data>")
            + c.attributes + "<text_body>" + c.body + "</text_body></text_data>";
        const std::string path = writeBook(doc);
        // A horizontal mode, so lines follow each other downwards and the position across them can
        // be read from y.
        openInMode(path, 3);
        RecordingCanvas canvas;
        drawPageOn(*pagingState(), canvas);
        const PagingGeometry& g = pagingState()->geometry;
        // The centre of the first thing drawn: a glyph if there is one, otherwise a box, as in the
        // cases that hold only an object. It stays -1 if nothing is drawn, which the check below
        // reports.
        int first = -1;
        if (!canvas.glyphs.empty())
            first = canvas.glyphs.front().y + canvas.glyphs.front().size / 2;
        else if (!canvas.boxes.empty())
            first = canvas.boxes.front().center().y();
        ASSERT_GE(first, 0) << c.name;
        // A single line may be off by one line pitch when centred. Otherwise it must begin within
        // two pitches of the text area's edge, which keeps the two outcomes apart.
        if (c.centred)
            EXPECT_NEAR(first, g.viewHeight / 2, g.frame.linePitch) << c.name;
        else
            EXPECT_LT(first, g.originAcross + 2 * g.frame.linePitch) << c.name;
        closeStructuredBook();
    }
}

// The same run of two digits is laid out both ways. In vertical writing it stands upright in a
// single cell; in horizontal writing the digits are ordinary half cells.
TEST(StructuredPageDrawing, AHorizontalRunTakesOneCellOfAVerticalLine)
{
    for (int mode : { 0, 3 }) {
        const bool vertical = mode == 0;
        const DrawnLine line = drawFirstLine(mode, u"あ[12]い");
        ASSERT_EQ(line.glyphs.size(), 2u) << mode;
        ASSERT_EQ(line.narrow.size(), 2u) << mode;
        const auto& first = line.narrow[0];
        const auto& second = line.narrow[1];
        // Upright digits, side by side across a vertical line, in the cell after あ.
        EXPECT_FALSE(first.turned || second.turned) << mode;
        // Two digits of 10 are as wide as one cell, so the run starts at the same x as あ. Down the
        // line, あ and the run take 20 each, which puts い at 40.
        if (vertical) {
            EXPECT_EQ(first.y, second.y) << mode;
            EXPECT_EQ(second.x - first.x, 10) << mode;
            EXPECT_EQ(first.x, line.glyphs[0].x) << mode; // centred: the run is one cell wide
            EXPECT_EQ(line.glyphs[1].y - line.glyphs[0].y, 40) << mode;
        } else {
            // The distance to い is 40 here as well, but made up of 20 for あ and two half cells of
            // 10.
            EXPECT_EQ(first.x - line.glyphs[0].x, 20) << mode;
            EXPECT_EQ(second.x - first.x, 10) << mode;
            EXPECT_EQ(line.glyphs[1].x - line.glyphs[0].x, 40) << mode;
        }
    }
}

} // namespace
