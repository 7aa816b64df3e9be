// Search in a structured book over three entries: keys across text nodes, forward into later
// entries and backward into earlier ones, misses, text of unknown elements, an empty key, a key
// whose start repeats, and deep nesting. And the key matcher over runs of text on its own.
#include "StructuredBookFixture.h"

#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/TextConversion.h"
#include "reader/structured/book/BookPositions.h"
#include "reader/structured/layout/PageText.h"
#include "reader/structured/layout/StructuredPaging.h"
#include "reader/structured/search/KeyMatcher.h"
#include "reader/structured/search/StructuredSearch.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using structured_test::StructuredBookTest;

// Entry texts in the fixture are built as kHead, paragraphs, kTail; the tail closes both elements
// the head opens, so neither may be used alone.
const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><text_data><text_body>";
const QByteArray kTail = "</text_body></text_data>";

// The repeated paragraph holds none of the keys searched for below, so it adds length to an entry
// without adding hits.
QByteArray filler(int paragraphs)
{
    QByteArray text;
    for (int p = 0; p < paragraphs; ++p)
        text += "<p>埋め草の段落です。</p>";
    return text;
}

// Wraps inner in as many font elements as depth says and closes them all: depth 2 gives two
// opening tags, inner, two closing tags.
QByteArray nested(int depth, const QByteArray& inner)
{
    QByteArray text;
    for (int i = 0; i < depth; ++i)
        text += "<font>";
    text += inner;
    for (int i = 0; i < depth; ++i)
        text += "</font>";
    return text;
}

// Each test starts at the first entry of the same three-entry book, with its key set through the
// engine state because the search functions take no key.
class StructuredSearchTest : public StructuredBookTest {
protected:
    void SetUp() override
    {
        StructuredBookTest::SetUp();
        configure(engine_test::PageSetup {});
        // The entry texts and types must be complete before writeBook, which takes the finished
        // plan.
        MainDocumentPlan doc = structured_test::documentOf(3);
        // The font element splits the second paragraph into three text nodes, so a key such as
        // "い空の" has to match over two node borders.
        doc.entries[0].text = kHead + "<p>はじめの章です。</p><p>青い<font>空</font>の下。</p>"
            + "<note>秘密の言葉</note>" + filler(40) + kTail;
        doc.entries[1].text = kHead + "<p>二番目の章。</p>" + filler(40) + kTail;
        // In "aaab" the key "aab" starts at the second letter, inside a failed first try. The
        // shallow paragraph after the 300 nested elements shows that the search carries on once it
        // has come out of them.
        doc.entries[2].text = kHead + "<p>最後の章。</p>" + filler(40) + "<p>aaab の並び。</p>"
            + nested(300, "<p>深い所の言葉。</p>") + "<p>浅い所の言葉。</p>" + kTail;
        for (DocEntryPlan& entry : doc.entries)
            entry.type = 1;
        ASSERT_TRUE(openBook(writeBook(doc)));
        ASSERT_EQ(gotoFirstEntry(), 1);
    }

    // Converts the key to Shift-JIS in the engine's own buffer, bounded by kSearchKeySize. It
    // stays there for every later search until the next call.
    static void setKey(const char* utf8)
    {
        utf8ToSjis(utf8, engine().theViewState->searchKey, kSearchKeySize);
    }

    static BookPosition here()
    {
        BookPosition position;
        currentPosition(position, false);
        return position;
    }

    // Gives an empty string when there is no paging state or no line, so a comparison with
    // expected text fails instead of crashing.
    static QString firstLine()
    {
        const QStringList lines = pagingState() ? pageLineTexts(*pagingState()) : QStringList();
        return lines.isEmpty() ? QString() : lines.front();
    }
};

TEST_F(StructuredSearchTest, ForwardFindsKeysAcrossNodesAndEntries)
{
    const struct {
        const char* key;
        int entry;
        const char* firstLine; // the page opens on the hit's line
    } cases[] = {
        { "い空の", 0, "青い空の下。" },
        { "二番目", 1, "二番目の章。" },
        { "aab", 2, "aaab の並び。" },
        { "深い所", 2, nullptr },
        { "浅い所", 2, nullptr },
    };
    for (const auto& c : cases) {
        // Searching starts from the current page, so each case goes back to the first entry to be
        // independent of the hit before it.
        ASSERT_EQ(gotoFirstEntry(), 1);
        setKey(c.key);
        frontEndFake->clear();
        EXPECT_TRUE(searchStructuredForward()) << c.key;
        EXPECT_EQ(here().entry, c.entry) << c.key;
        EXPECT_TRUE(frontEndFake->shownWarnings().empty()) << c.key;
        // Without an expected first line it is enough that the page holds the key; its lines are
        // joined with nothing between them, so a key broken over two lines still counts.
        if (c.firstLine)
            EXPECT_EQ(firstLine(), QString::fromUtf8(c.firstLine)) << c.key;
        else
            EXPECT_TRUE(pageLineTexts(*pagingState()).join(QString()).contains(QString::fromUtf8(c.key)))
                << c.key;
    }
}

TEST_F(StructuredSearchTest, MissesStayPutAndSayNotFound)
{
    // Text of an element the page does not know is not searched; nor is text before the page's
    // second line.
    for (const char* key : { "秘密", "はじめ", "どこにもない" }) {
        ASSERT_EQ(gotoFirstEntry(), 1);
        const BookPosition before = here();
        const QString line = firstLine();
        setKey(key);
        frontEndFake->clear();
        // The result is true for a miss as well; only the warning tells it from a hit.
        EXPECT_TRUE(searchStructuredForward()) << key;
        // This has to be fatal, since the next lines read the first warning.
        ASSERT_EQ(frontEndFake->warnings.size(), 1u) << key;
        EXPECT_EQ(frontEndFake->warnings[0].text, QStringLiteral("見つかりません。"));
        EXPECT_EQ(frontEndFake->warnings[0].mode, 3);
        EXPECT_EQ(here().entry, before.entry) << key;
        EXPECT_EQ(here().textOffset, before.textOffset) << key;
        EXPECT_EQ(firstLine(), line) << key;
    }
}

TEST_F(StructuredSearchTest, TheNextForwardSearchFindsTheNextHit)
{
    setKey("の章");
    std::vector<int> entries;
    for (int i = 0; i < 3; ++i) {
        searchStructuredForward();
        entries.push_back(here().entry);
    }
    // Each entry has "の章" in its opening line. The one in entry 0 is on the page's first line and
    // is passed over, so the hits are in 1 and 2; the third search finds nothing and stays in 2.
    EXPECT_EQ(entries, (std::vector<int> { 1, 2, 2 }));
    EXPECT_TRUE(frontEndFake->sawWarning(QStringLiteral("見つかりません。")));
}

TEST_F(StructuredSearchTest, BackwardGoesIntoEarlierEntries)
{
    ASSERT_EQ(gotoLastEntry(), 1);
    setKey("二番目");
    EXPECT_TRUE(searchStructuredBackward());
    EXPECT_EQ(here().entry, 1);
    EXPECT_EQ(firstLine(), QStringLiteral("二番目の章。"));
    // This search goes on from the hit in entry 1, not from the last entry.
    setKey("い空");
    EXPECT_TRUE(searchStructuredBackward());
    EXPECT_EQ(here().entry, 0);
    EXPECT_EQ(firstLine(), QStringLiteral("青い空の下。"));
    EXPECT_TRUE(frontEndFake->shownWarnings().empty());
}

TEST_F(StructuredSearchTest, BackwardFromTheBookStartAndAnEmptyKeySearchNothing)
{
    setKey("二番目");
    EXPECT_FALSE(searchStructuredBackward());
    setKey("");
    // After a page forward there is text on both sides, so the two false results below come from
    // the empty key and not from standing at the book's start.
    ASSERT_EQ(structuredPageForward(engine().pageMetrics.linesPerPage), 1);
    const BookPosition before = here();
    frontEndFake->clear();
    EXPECT_FALSE(searchStructuredForward());
    EXPECT_FALSE(searchStructuredBackward());
    EXPECT_TRUE(frontEndFake->warnings.empty());
    EXPECT_TRUE(frontEndFake->calls.empty());
    EXPECT_EQ(here().textOffset, before.textOffset);
}

// The runs are fed as one stream, and a match is reported by the place of its first character:
// "いう" over "あい" and "うえ" starts at run 0, index 1.
TEST(KeyMatcherTest, FindsEveryOccurrenceOverRuns)
{
    const struct {
        std::u16string key;
        std::vector<std::u16string> runs;
        std::optional<std::pair<std::uint32_t, std::uint32_t>> first; // run, index
    } cases[] = {
        { u"aab", { u"aaab" }, std::make_pair(0u, 1u) },
        { u"abab", { u"abaabab" }, std::make_pair(0u, 3u) },
        { u"いう", { u"あい", u"うえ" }, std::make_pair(0u, 1u) },
        { u"abc", { u"a", u"b", u"c" }, std::make_pair(0u, 0u) },
        { u"aab", { u"aa", u"ab" }, std::make_pair(0u, 1u) },
        { u"abc", { u"abxabd" }, std::nullopt },
        { u"aa", { u"a" }, std::nullopt },
    };
    for (const auto& c : cases) {
        // A matcher carries a partial match from one character to the next, so each case needs a
        // new one.
        KeyMatcher matcher(c.key);
        std::optional<std::pair<std::uint32_t, std::uint32_t>> found;
        for (std::uint32_t r = 0; r < c.runs.size() && !found; ++r) {
            for (std::uint32_t i = 0; i < c.runs[r].size() && !found; ++i) {
                // The run number is packed into the offset as r * 100 and divided out again below,
                // which keeps it apart from the index within the run.
                if (matcher.feed(c.runs[r][i], TextPlace { r * 100, i })) {
                    const TextPlace start = matcher.matchStart();
                    found = std::make_pair(start.textOffset / 100, start.index);
                }
            }
        }
        EXPECT_EQ(found, c.first) << std::string(c.key.begin(), c.key.end()).size();
    }
}

TEST(KeyMatcherTest, OverlappingMatchesAreAllSeen)
{
    KeyMatcher matcher(u"aa");
    std::vector<std::uint32_t> starts;
    const std::u16string text = u"aaaa";
    for (std::uint32_t i = 0; i < text.size(); ++i) {
        if (matcher.feed(text[i], TextPlace { 0, i })) {
            // The start is read before passMatch moves the matcher on. Matches of "aa" complete at
            // indexes 1, 2 and 3, giving starts 0, 1 and 2, so the last letter of one match also
            // serves as the first of the next.
            starts.push_back(matcher.matchStart().index);
            matcher.passMatch();
        }
    }
    EXPECT_EQ(starts, (std::vector<std::uint32_t> { 0, 1, 2 }));
}

} // namespace
