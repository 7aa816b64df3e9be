// Large entries cut into segments by the writer, and the books made by rule for paging tests and
// benchmarks: every window the reader may start at a segment is well-formed XML, and the books
// open through the loader with their entries and segments.
#include "reader/structured/book/EntryTable.h"
#include "tests/reader/structured/StructuredBookFixture.h"
#include "tests/support/container/GeneratedBooks.h"
#include "writers/container/EntrySegmenter.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace structured_test {
namespace {

bool wellFormed(const QByteArray& xml, QString* error)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        *error = reader.errorString() + " at " + QString::number(reader.characterOffset());
    return !reader.hasError();
}

// Checks the segments of `text` as the reader uses them: contiguous over the covered range, each
// segment whole (prefix, its bytes, suffix) and each window from a segment start to the end
// well-formed, every cut before a start tag outside ruby.
void expectUsableSegments(const QByteArray& text, DocEntryPlan::SegmentForm form,
    const std::vector<DocSegmentPlan>& segments, std::uint32_t first, std::uint32_t end)
{
    ASSERT_FALSE(segments.empty());
    const bool byReference = form == DocEntryPlan::SegmentForm::ByReference;
    const QByteArray open = byReference ? "<text_data><text_body>" : "";
    const QByteArray close = byReference ? "</text_body></text_data>" : "";
    EXPECT_EQ(segments.front().start, first);
    EXPECT_EQ(segments.back().last, end - 1);
    EXPECT_TRUE(segments.front().prefix.isEmpty());
    EXPECT_TRUE(segments.back().suffix.isEmpty());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const DocSegmentPlan& s = segments[i];
        if (i > 0) {
            EXPECT_EQ(s.start, segments[i - 1].last + 1) << i;
            EXPECT_EQ(text[s.start], '<') << i;
            EXPECT_NE(text[s.start + 1], '/') << i;
        }
        const QByteArray bytes = text.mid(s.start, s.last - s.start + 1);
        QString error;
        EXPECT_TRUE(wellFormed(open + s.prefix + bytes + s.suffix + close, &error))
            << "segment " << i << ": " << error.toStdString();
        EXPECT_TRUE(wellFormed(open + s.prefix + text.mid(s.start, end - s.start) + close, &error))
            << "window " << i << ": " << error.toStdString();
        EXPECT_FALSE(s.prefix.contains("<ruby")) << i;
    }
}

TEST(EntrySegments, CutBeforeStartTagsWithTheTagsThatReopenAndClose)
{
    const QByteArray body
        = "<p a=\"1\">一<font size=\"150\">二<ruby><rbase>三</rbase><rtop>さん</rtop></ruby></font></p>"
          "<p>四<br/>五</p><page_break turnning_page_control=\"back\"/><p>六</p>";
    const QByteArray text = "<?xml version=\"1.0\"?>\n<text_data><text_default_attribute valign=\"middle\"/>"
                            "<text_body>"
        + body + "</text_body></text_data>";
    const auto bodyStart = static_cast<std::uint32_t>(text.indexOf("<p a="));
    const auto bodyEnd = static_cast<std::uint32_t>(text.indexOf("</text_body>"));
    struct Case {
        DocEntryPlan::SegmentForm form;
        std::uint32_t segmentBytes;
        std::size_t segments;
    };
    const Case cases[] = {
        { DocEntryPlan::SegmentForm::InPlace, 100000, 1 },
        { DocEntryPlan::SegmentForm::InPlace, 16, 8 }, // every start tag in the body outside the ruby
        { DocEntryPlan::SegmentForm::InPlace, 120, 3 },
        { DocEntryPlan::SegmentForm::ByReference, 100000, 1 },
        { DocEntryPlan::SegmentForm::ByReference, 16, 7 },
    };
    for (const Case& c : cases) {
        const std::vector<DocSegmentPlan> segments = automaticSegments(text, c.form, c.segmentBytes);
        EXPECT_EQ(segments.size(), c.segments) << c.segmentBytes;
        const bool byReference = c.form == DocEntryPlan::SegmentForm::ByReference;
        expectUsableSegments(text, c.form, segments, byReference ? bodyStart : 0,
            byReference ? bodyEnd : static_cast<std::uint32_t>(text.size()));
    }
    // The cut before <font> inside the first paragraph: that paragraph is reopened as written.
    const std::vector<DocSegmentPlan> fine = automaticSegments(text, DocEntryPlan::SegmentForm::InPlace, 16);
    ASSERT_GE(fine.size(), 3u);
    EXPECT_EQ(fine[2].prefix, QByteArray("<text_data><text_body><p a=\"1\">"));
    EXPECT_EQ(fine[1].suffix, QByteArray("</p></text_body></text_data>"));
    const std::vector<DocSegmentPlan> byRef
        = automaticSegments(text, DocEntryPlan::SegmentForm::ByReference, 16);
    ASSERT_GE(byRef.size(), 2u);
    EXPECT_EQ(byRef[1].prefix, QByteArray("<p a=\"1\">"));

    // Markup that is not well nested cannot be cut.
    EXPECT_TRUE(automaticSegments(
        "<text_data><text_body><p>一</font></text_body></text_data>", DocEntryPlan::SegmentForm::InPlace, 4)
                    .empty());
    EXPECT_TRUE(
        automaticSegments("<text_data><text_body><p>一", DocEntryPlan::SegmentForm::InPlace, 4).empty());
}

TEST(EntrySegments, GeneratedLongEntryIsCutIntoUsableSegments)
{
    const MainDocumentPlan plan = longEntryDocument(61440);
    ASSERT_EQ(plan.entries.size(), 3u);
    const DocEntryPlan& entry = plan.entries[1];
    EXPECT_GE(entry.text.size(), 61440);
    EXPECT_GE(entry.segments.size(), 15u);
    for (const DocSegmentPlan& s : entry.segments)
        EXPECT_LE(s.last - s.start + 1, kDefaultSegmentBytes);
    expectUsableSegments(
        entry.text, entry.form, entry.segments, 0, static_cast<std::uint32_t>(entry.text.size()));
    // Short entries stay whole.
    EXPECT_EQ(plan.entries[0].segments.size(), 1u);
    EXPECT_LE(plan.entries[0].text.size(), static_cast<qsizetype>(kWholeParseBytes));
}

using GeneratedBookTest = StructuredBookTest;

TEST_F(GeneratedBookTest, LongEntryBookOpensWithTheWritersSegments)
{
    const MainDocumentPlan plan = longEntryDocument(61440);
    ASSERT_TRUE(openBook(writeBook(plan)));
    EXPECT_EQ(entryCount(), 3);
    ASSERT_EQ(selectEntry(1), 1);
    EXPECT_EQ(currentEntrySize(), static_cast<std::uint32_t>(plan.entries[1].text.size()));
    EXPECT_EQ(currentEntryType(), 1);
    const std::vector<DocSegmentPlan>& written = plan.entries[1].segments;
    for (std::size_t i = 0; i < written.size(); ++i) {
        std::uint32_t start = 0;
        std::uint32_t length = 0;
        std::uint8_t flag = 0;
        const char* prefix = segmentAt(static_cast<int>(i), &start, &length, &flag);
        ASSERT_NE(prefix, nullptr) << i;
        EXPECT_EQ(start, written[i].start) << i;
        EXPECT_EQ(QByteArray(prefix), written[i].prefix) << i;
    }
    // A window opened for an offset deep in the entry starts at the segment that holds it.
    int index = 0;
    std::uint32_t length = 0;
    const std::int64_t at = segmentOfOffset(50000, &index, &length);
    EXPECT_LE(at, 50000);
    EXPECT_GT(at + length, 50000);
}

TEST_F(GeneratedBookTest, ThousandEntryBookOpens)
{
    const MainDocumentPlan plan = manyEntriesDocument(1000);
    ASSERT_TRUE(openBook(writeBook(plan)));
    EXPECT_EQ(entryCount(), 1000);
    EXPECT_TRUE(services.hasTableOfContents());
    ASSERT_EQ(selectEntry(999), 1);
    EXPECT_EQ(currentEntryType(), 1);
    EXPECT_EQ(findEntryByName("E00999"), 999);
    char entryId[7] = {};
    char anchorId[7] = {};
    ASSERT_TRUE(tocItemTarget(99, entryId, anchorId));
    EXPECT_EQ(QByteArray(entryId), QByteArray("E00990"));
}

} // namespace
} // namespace structured_test
