// Paging a structured book in the four layout modes: forward through a large entry cut into
// segments and back again by the same page starts, to the book's end and back to its first
// page, page breaks and entry types that stop paging, and an entry without a body.
#include "StructuredBookFixture.h"

#include "reader/engine/xml/DocumentTree.h"
#include "reader/structured/book/BookPositions.h"
#include "reader/structured/layout/StructuredPaging.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using structured_test::documentOf;
using structured_test::StructuredBookTest;

constexpr int kNoMoreThan = 20000; // steps: a loop that never ends is a fault

// The text of a large entry of `paragraphs` paragraphs with ruby, fonts, rules and line breaks,
// and the byte offsets where its segments begin.
QByteArray largeEntryText(int paragraphs, std::vector<std::uint32_t>* segmentStarts)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data><text_body>";
    for (int p = 0; p < paragraphs; ++p) {
        if (segmentStarts && p % 40 == 0)
            segmentStarts->push_back(static_cast<std::uint32_t>(text.size()));
        text += "<p>第" + QByteArray::number(p)
            + "段落。<ruby><rbase>漢字</rbase><rtop>かんじ</rtop></ruby>"
              "の読みと、「括弧」の中の言葉です。Latin words wrap whole on a "
              "line.<br/>改行の後の文です。</p>";
        if (p % 25 == 24)
            text += "<hr/>";
    }
    return text + "</text_body></text_data>";
}

class StructuredPagingTest : public StructuredBookTest {
protected:
    void openInMode(const std::string& path, int mode)
    {
        engine_test::PageSetup setup;
        setup.layoutMode = mode;
        configure(setup);
        ASSERT_TRUE(openBook(path));
        ASSERT_EQ(gotoFirstEntry(), 1);
    }

    static std::pair<int, std::size_t> here()
    {
        const PagePosition p = pageStartPosition();
        return { p.entry, p.item };
    }

    static int wholePage() { return pageMetrics.linesPerPage; }
};

TEST_F(StructuredPagingTest, ForwardThroughALargeEntryAndBackGivesTheSameStartsInReverse)
{
    std::vector<std::uint32_t> starts;
    MainDocumentPlan doc = documentOf(1);
    const QByteArray text = largeEntryText(400, &starts);
    ASSERT_GT(text.size(), 60 * 1024);
    doc.entries[0].text = text;
    doc.entries[0].type = 2;
    const QByteArray tail = "</text_body></text_data>";
    for (std::size_t i = 0; i < starts.size(); ++i) {
        DocSegmentPlan segment;
        segment.start = starts[i];
        segment.last
            = i + 1 < starts.size() ? starts[i + 1] - 1 : static_cast<std::uint32_t>(text.size() - 1);
        segment.prefix = i == 0 ? QByteArray() : "<text_data><text_body>";
        segment.suffix = i + 1 < starts.size() ? tail : QByteArray();
        doc.entries[0].segments.push_back(segment);
    }
    const std::string path = writeBook(doc);
    for (int mode = 0; mode < 4; ++mode) {
        openInMode(path, mode);
        std::vector<std::pair<int, std::size_t>> forward { here() };
        int steps = 0;
        while (structuredPageForward(wholePage()) == 1 && ++steps < kNoMoreThan)
            forward.push_back(here());
        ASSERT_LT(steps, kNoMoreThan) << mode;
        EXPECT_GT(forward.size(), 20u) << mode;
        EXPECT_GT(pagingState()->flow.items.size(), 20000u) << mode;
        // The last page reaches the entry's end.
        EXPECT_EQ(pageEndPosition().item, pagingState()->flow.items.size()) << mode;
        std::vector<std::pair<int, std::size_t>> back { here() };
        steps = 0;
        while (structuredPageBack(wholePage()) == 1 && ++steps < kNoMoreThan)
            back.push_back(here());
        ASSERT_EQ(back.size(), forward.size()) << mode;
        for (std::size_t i = 0; i < back.size(); ++i)
            EXPECT_EQ(back[i], forward[forward.size() - 1 - i]) << "mode " << mode << " page " << i;
        EXPECT_FALSE(documentHasError()) << mode;
        for (const auto& w : frontEndFake->warnings)
            ADD_FAILURE() << "mode " << mode << ": " << w.text.toStdString();
        closeStructuredBook();
    }
}

TEST_F(StructuredPagingTest, ForwardToTheBookEndAndBackReachesTheFirstPage)
{
    MainDocumentPlan doc = documentOf(4);
    for (int n = 0; n < 4; ++n) {
        doc.entries[static_cast<std::size_t>(n)].type = 1;
        doc.entries[static_cast<std::size_t>(n)].text = largeEntryText(n == 2 ? 1 : 12 + n * 5, nullptr);
    }
    const std::string path = writeBook(doc);
    for (int mode = 0; mode < 4; ++mode) {
        openInMode(path, mode);
        int steps = 0;
        int lastEntry = 0;
        while (structuredPageForward(wholePage()) == 1 && ++steps < kNoMoreThan) {
            EXPECT_GE(here().first, lastEntry) << mode;
            lastEntry = here().first;
        }
        EXPECT_EQ(here().first, 3) << mode;
        EXPECT_EQ(pageEndPosition().item, pagingState()->flow.items.size()) << mode;
        steps = 0;
        int entry = 3;
        while (structuredPageBack(wholePage()) == 1 && ++steps < kNoMoreThan) {
            if (here().first != entry) {
                // Crossing back lands on a page that ends at the entry's end.
                EXPECT_EQ(here().first, entry - 1) << mode;
                EXPECT_EQ(pageEndPosition().item, pagingState()->flow.items.size()) << mode;
                entry = here().first;
            }
        }
        EXPECT_EQ(here(), std::make_pair(0, std::size_t { 0 })) << mode;
        ASSERT_EQ(gotoLastEntry(), 1) << mode;
        EXPECT_EQ(here().first, 3) << mode;
        EXPECT_EQ(pageEndPosition().item, pagingState()->flow.items.size()) << mode;
        closeStructuredBook();
    }
}

TEST_F(StructuredPagingTest, PageBreaksStopPagingAsTheirControlSays)
{
    const struct {
        const char* attribute; // null: none
        int entryType;
        bool forwardOver;
        bool backOver;
    } cases[] = {
        { "on", 1, false, false }, { "off", 1, true, true }, { "forward", 1, false, true },
        { "back", 1, true, false }, { nullptr, 1, true, true }, // type 1 gives "off"
        { nullptr, 3, true, false }, // type 3 gives "back"
    };
    for (const auto& c : cases) {
        MainDocumentPlan doc = documentOf(1);
        doc.entries[0].type = static_cast<std::uint8_t>(c.entryType);
        const QByteArray control
            = c.attribute ? QByteArray(" turnning_page_control=\"") + c.attribute + "\"" : QByteArray();
        doc.entries[0].text
            = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data><text_body><p>前の頁。</p>"
              "<page_break"
            + control + "/><p>後の頁。</p></text_body></text_data>";
        const std::string path = writeBook(doc);
        openInMode(path, 1);
        const auto first = here();
        // Both pages are short: the first one ends at the break.
        EXPECT_LT(pageEndPosition().item, pagingState()->flow.items.size()) << c.entryType;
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
        doc.entries[1].type = static_cast<std::uint8_t>(c.type);
        const std::string path = writeBook(doc);
        openInMode(path, 0);
        ASSERT_EQ(structuredPageForward(wholePage()), 1) << c.type;
        ASSERT_EQ(here().first, 1) << c.type;
        EXPECT_EQ(structuredPageBack(wholePage()) == 1, c.backIn) << c.type;
        if (c.backIn) {
            EXPECT_EQ(here().first, 0);
            ASSERT_EQ(structuredPageForward(wholePage()), 1);
        }
        EXPECT_EQ(structuredPageForward(wholePage()) == 1, c.forwardOut) << c.type;
        EXPECT_EQ(here().first, c.forwardOut ? 2 : 1) << c.type;
        closeStructuredBook();
    }
}

TEST_F(StructuredPagingTest, AnEntryWithoutABodyIsADataError)
{
    MainDocumentPlan doc = documentOf(2);
    doc.entries[0].type = 1;
    doc.entries[1].text
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data><p>本文の外。</p></text_data>";
    const std::string path = writeBook(doc);
    openInMode(path, 0);
    frontEndFake->warnings.clear();
    EXPECT_EQ(structuredPageForward(wholePage()), 0);
    EXPECT_TRUE(documentHasError());
    ASSERT_EQ(frontEndFake->warnings.size(), 1u);
    EXPECT_EQ(frontEndFake->warnings[0].text, QStringLiteral("Data Error(001)"));
    // Nothing moves after the error.
    EXPECT_EQ(structuredPageBack(wholePage()), 0);
}

} // namespace
