// Plain-text search over a generated book of 60-byte lines: keys across the 6144-byte blocks in
// both directions, a key that starts with a repeated character, a hit on the page shown, the
// first page searched backward; key matching only where characters begin; the search key kept
// inside its buffer; the search dialog's actions; a selection on the page.
#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/book/BookOpening.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/commands/InputHandlers.h"
#include "reader/engine/commands/KeyCodes.h"
#include "reader/engine/commands/Search.h"
#include "reader/engine/layout/LineCompose.h"

#include "../navigation/NavigationFixture.h"
#include "reader/engine/state/ReaderEngine.h"

#include <cstring>
#include <string>
#include <vector>

namespace commands_test {
namespace {

using navigation_test::NavigationTest;

constexpr int kLineBytes = 60;
const std::string kLine = "abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz abcd\r\n";
const std::string kKanjiKey = "\x8c\x9f\x8d\xf5\x8c\xea"; // "検索語" in Shift_JIS

std::vector<std::uint8_t> linesBook(int lines)
{
    std::vector<std::uint8_t> book;
    for (int i = 0; i < lines; ++i)
        book.insert(book.end(), kLine.begin(), kLine.end());
    return book;
}

// Writes `text` over the book at `offset`, never over a line end.
void place(std::vector<std::uint8_t>& book, std::int64_t offset, const std::string& text)
{
    ASSERT_LE(offset % kLineBytes + static_cast<std::int64_t>(text.size()), kLineBytes - 2)
        << "the text would cover a line end at " << offset;
    std::memcpy(book.data() + offset, text.data(), text.size());
}

class SearchTest : public NavigationTest {
protected:
    // Opens the book at the line start `pageStart`.
    void open(const std::vector<std::uint8_t>& book, std::int64_t pageStart = 0)
    {
        const std::string path = writeBook("SEARCH.TXT", book);
        addRecentBook(path.c_str());
        engine().theSettings->recentBooks[0].jumpSlots[0].offset = static_cast<std::int32_t>(pageStart);
        ASSERT_TRUE(engineOpenBook(path.c_str()));
        redrawPage(0); // as the frame's first paint does
        ASSERT_EQ(pageOffset(), pageStart);
        frontEndFake->clear();
    }

    void setKey(const std::string& key) { setSearchKey(key.data(), key.size()); }

    static std::int64_t pageEndOffset() { return blockOffsetOf(engine().pageEndPtr); }

    // The page shown begins with the line of `hit` and holds the key.
    void expectPageHolds(std::int64_t hit, std::size_t keyLength)
    {
        EXPECT_EQ(pageOffset(), hit / kLineBytes * kLineBytes) << "hit at " << hit;
        EXPECT_LE(hit + static_cast<std::int64_t>(keyLength), pageEndOffset());
        EXPECT_TRUE(frontEndFake->shownWarnings().empty());
    }
};

TEST(SearchKeyTest, HitsOnlyWhereCharactersBegin)
{
    const auto find = [](const std::string& text, const std::string& key, bool aligned = true) {
        return findFirst(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
            reinterpret_cast<const std::uint8_t*>(key.data()), key.size(), aligned);
    };
    const auto findBack = [](const std::string& text, const std::string& key, bool aligned = true) {
        return findLast(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
            reinterpret_cast<const std::uint8_t*>(key.data()), key.size(), aligned);
    };
    EXPECT_EQ(find("aaab", "aab"), 1);
    EXPECT_EQ(findBack("aaab", "aab"), 1);
    EXPECT_EQ(find("xaab", "aab"), 1);
    EXPECT_EQ(findBack("aabaab", "aab"), 3);
    EXPECT_EQ(find("aab", "aaab"), -1);
    EXPECT_EQ(find("abc", ""), -1);
    // "ア" is 0x83 0x41: its trail byte is an "A" that must not start a hit.
    EXPECT_EQ(find("\x83\x41\x42", "AB"), -1);
    EXPECT_EQ(findBack("\x83\x41\x42", "AB"), -1);
    EXPECT_EQ(find("\x83\x41"
                   "AB",
                  "AB"),
        2);
    EXPECT_EQ(findBack("AB\x83\x41\x42", "AB"), 0);
    // A text that may begin inside a character counts from the first byte that cannot lead.
    std::size_t skipped = 0;
    EXPECT_EQ(findLast(reinterpret_cast<const std::uint8_t*>("\x41\x42xAB"), 5,
                  reinterpret_cast<const std::uint8_t*>("AB"), 2, false, &skipped),
        3);
    EXPECT_EQ(skipped, 1u);
    EXPECT_EQ(find("\x83\x41\x83\x41", "\x41\x83", false), -1);
}

TEST(SearchKeyTest, KeyCutToItsBufferOnACharacterBoundary)
{
    EngineTestHome home;
    ASSERT_TRUE(engineStart());
    std::string full;
    for (int i = 0; i < 100; ++i)
        full += "\x82\xa0"; // "あ"
    setSearchKey(full.data(), full.size());
    EXPECT_EQ(std::strlen(engine().theViewState->searchKey), 126u) << "127 would split a character";
    const std::string odd = "a" + full;
    setSearchKey(odd.data(), odd.size());
    EXPECT_EQ(std::strlen(engine().theViewState->searchKey), 127u);
    setSearchKey("abc", 3);
    EXPECT_STREQ(engine().theViewState->searchKey, "abc");
    setSearchKey("", 0);
    EXPECT_EQ(engine().theViewState->searchKey[0], '\0');
    engineStop();
}

TEST_F(SearchTest, ForwardFindsKeysAcrossBlocks)
{
    // Where the search from the first page starts: its end.
    open(linesBook(400));
    const std::int64_t start = pageEndOffset();
    closeBook();
    ASSERT_EQ(start % kLineBytes, 0);

    struct Case {
        const char* name;
        std::int64_t offset; // where the text is placed
        std::string placed;
        std::string key;
        std::int64_t hit;
    };
    const Case cases[] = {
        { "across the first block end", start + 6144 - 3, kKanjiKey, kKanjiKey, start + 6144 - 3 },
        { "just inside the first block", start + 6144 - 6, kKanjiKey, kKanjiKey, start + 6144 - 6 },
        { "just after it", start + 6144 + 1, kKanjiKey, kKanjiKey, start + 6144 + 1 },
        { "at 6144 x 2 - 1", 6144 * 2 - 1, kKanjiKey, kKanjiKey, 6144 * 2 - 1 },
        { "at 6144 x 2 + 1", 6144 * 2 + 1, kKanjiKey, kKanjiKey, 6144 * 2 + 1 },
        { "at 6144 x 3 - 1", 6144 * 3 - 1, kKanjiKey, kKanjiKey, 6144 * 3 - 1 },
        { "repeated first character", start + 6144 - 2, "aaab", "aab", start + 6144 - 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> book = linesBook(400);
        place(book, c.offset, c.placed);
        open(book);
        setKey(c.key);
        EXPECT_TRUE(searchForward(true));
        expectPageHolds(c.hit, c.key.size());
        closeBook();
    }
}

TEST_F(SearchTest, BackwardFindsKeysAcrossBlocks)
{
    const std::int64_t pageStart = 400 * kLineBytes;
    struct Case {
        const char* name;
        std::int64_t offset;
    };
    const Case cases[] = {
        { "across the first block start", pageStart - 6144 - 2 },
        { "just inside the first block", pageStart - 6144 + 1 },
        { "across the second block start", pageStart - 2 * 6144 + 3 },
        { "at 6144 x 2 - 1", 6144 * 2 - 1 },
        { "at 6144 x 2 + 1", 6144 * 2 + 1 },
        { "near the start of the text", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> book = linesBook(600);
        place(book, c.offset, kKanjiKey);
        open(book, pageStart);
        setKey(kKanjiKey);
        EXPECT_TRUE(searchBackward());
        expectPageHolds(c.offset, kKanjiKey.size());
        closeBook();
    }
    // "aab" in "aaab" backward.
    std::vector<std::uint8_t> book = linesBook(600);
    place(book, pageStart - 6144 - 1, "aaab");
    open(book, pageStart);
    setKey("aab");
    EXPECT_TRUE(searchBackward());
    expectPageHolds(pageStart - 6144, 3);
}

TEST_F(SearchTest, AHitOnThePageShownIsNotFoundAgain)
{
    std::vector<std::uint8_t> book = linesBook(400);
    place(book, 2 * kLineBytes + 5, kKanjiKey);
    open(book);
    setKey(kKanjiKey);
    const std::int64_t end = pageEndOffset();
    EXPECT_FALSE(searchForward(true));
    EXPECT_EQ(pageOffset(), 0);
    EXPECT_EQ(pageEndOffset(), end);
    EXPECT_EQ(frontEndFake->shownWarnings(), std::vector<QString>({ QStringLiteral("見つかりません。") }));
    closeBook();

    // With a second occurrence further on, the search goes there.
    place(book, 300 * kLineBytes + 7, kKanjiKey);
    open(book);
    setKey(kKanjiKey);
    EXPECT_TRUE(searchForward(true));
    expectPageHolds(300 * kLineBytes + 7, kKanjiKey.size());
    // The status area said so while searching and was cleared after.
    EXPECT_EQ(frontEndFake->calls,
        std::vector<std::string>({ "status:" + QStringLiteral("検索中です...").toStdString(), "status:" }));
}

TEST_F(SearchTest, BackwardFromTheFirstPageKeepsThePage)
{
    std::vector<std::uint8_t> book = linesBook(100);
    place(book, 90 * kLineBytes, kKanjiKey);
    open(book);
    setKey(kKanjiKey);
    EXPECT_FALSE(searchBackward());
    EXPECT_EQ(pageOffset(), 0);
    EXPECT_TRUE(frontEndFake->sawWarning(QStringLiteral("見つかりません。")));
    // An absent key forward ends too, also near the end of a short text.
    frontEndFake->clear();
    setKey("zzz");
    EXPECT_FALSE(searchForward(true));
    EXPECT_EQ(pageOffset(), 0);
    EXPECT_TRUE(frontEndFake->sawWarning(QStringLiteral("見つかりません。")));
}

// A miss keeps the page where the search started; what it shows is what the page showed before,
// pixel for pixel, as a page turn away and back shows it. The ruby is drawn in an outline font
// whose smoothed edges would darken if the page were drawn over itself.
TEST_F(SearchTest, AMissShowsThePageAsItWas)
{
    std::vector<std::uint8_t> book = linesBook(400);
    const std::vector<std::uint8_t> ruby = navigation_test::sjis("漢字《かんじ》");
    place(book, 1 * kLineBytes, std::string(ruby.begin(), ruby.end()));
    open(book);
    const QImage before = page.copy();
    dispatchCommand(cmdPageForward, 0);
    ASSERT_GT(pageOffset(), 0);
    dispatchCommand(cmdPageBack, 0);
    ASSERT_EQ(pageOffset(), 0);
    ASSERT_TRUE(page == before) << "a page turn away and back shows the page as it was";

    struct Case {
        const char* name;
        bool forward;
    };
    const Case cases[] = { { "forward", true }, { "backward", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frontEndFake->clear();
        setKey("zzz");
        EXPECT_FALSE(c.forward ? searchForward(true) : searchBackward());
        EXPECT_TRUE(frontEndFake->sawWarning(QStringLiteral("見つかりません。")));
        EXPECT_EQ(pageOffset(), 0);
        int changed = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                changed += page.pixel(x, y) != before.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(changed, 0) << "pixels of the page changed by the miss";
    }
}

TEST_F(SearchTest, TheDialogsActionsAndCancel)
{
    std::vector<std::uint8_t> book = linesBook(400);
    place(book, 200 * kLineBytes + 3, kKanjiKey);
    open(book);
    engine().theSettings->searchMode = 1;

    // Accepted with "forward": the key is searched from the page end.
    frontEndFake->dialogHandler = [](EngineDialog dialog) {
        EXPECT_EQ(dialog, EngineDialog::Search);
        std::memcpy(engine().theViewState->searchKey, kKanjiKey.c_str(), kKanjiKey.size() + 1);
        engine().theViewState->dialogResult = 1;
        return true;
    };
    dispatchCommand(cmdSearch, 0);
    expectPageHolds(200 * kLineBytes + 3, kKanjiKey.size());
    EXPECT_EQ(engine().theViewState->positionHistory[0].offset, 0) << "the page before the search is kept";

    // With the key set, Page Up searches backward (nothing before) and Page Down forward.
    const std::int64_t at = pageOffset();
    engineKeyEvent(kKeyPageDown);
    EXPECT_EQ(pageOffset(), at) << "no further hit: the page stays";

    // "Open in the browser" hands the key over and clears it.
    frontEndFake->dialogHandler = [](EngineDialog) {
        std::memcpy(engine().theViewState->searchKey, "word", 5);
        engine().theViewState->dialogResult = 5;
        return true;
    };
    frontEndFake->clear();
    dispatchCommand(cmdSearch, 0);
    EXPECT_EQ(frontEndFake->calls, std::vector<std::string>({ "dialog:Search", "events", "browser:word" }));
    EXPECT_EQ(engine().theViewState->searchKey[0], '\0');

    // A dialog that fills the whole buffer leaves a key cut inside it.
    frontEndFake->dialogHandler = [](EngineDialog) {
        std::memset(engine().theViewState->searchKey, 'k', kSearchKeySize);
        engine().theViewState->dialogResult = 0;
        return true;
    };
    dispatchCommand(cmdSearch, 0);
    EXPECT_EQ(std::strlen(engine().theViewState->searchKey), 127u);

    // Cancelled: the key is cleared, so Page Down turns pages again.
    frontEndFake->dialogHandler = nullptr;
    dispatchCommand(cmdSearch, 0);
    EXPECT_EQ(engine().theViewState->searchKey[0], '\0');
    const std::int64_t before = pageOffset();
    engineKeyEvent(kKeyPageDown);
    EXPECT_GT(pageOffset(), before);
}

TEST_F(SearchTest, ASelectionGoesToTheClipboardAndBecomesTheKey)
{
    open(linesBook(100));
    engine().theSettings->searchMode = 0;
    // The middle of the second line across, from near its start to well along it.
    const int across = engine().pageMetrics.pageAcross - engine().plainLayout.sideMarginPx
        - engine().pageMetrics.lineStep * 3 / 2;
    enginePointerEvent(across, 20, 0);
    enginePointerEvent(across, 200, 1);
    EXPECT_EQ(engine().selectionState, selectionShown);
    enginePointerEvent(across, 200, 2);
    EXPECT_EQ(engine().selectionState, selectionNone);
    // The characters whose cells hold along 20 and 200: they follow each other by their advances
    // from the end margin.
    std::size_t first = 0;
    std::size_t last = 0;
    int along = engine().plainLayout.endMarginPx;
    for (std::size_t i = 0; i < kLine.size() - 2; ++i) {
        const int next = along + charAdvance(static_cast<std::uint8_t>(kLine[i]));
        if (along <= 20 && next > 20)
            first = i;
        if (along <= 200 && next > 200)
            last = i;
        along = next;
    }
    ASSERT_LT(first, last);
    const std::string selected = kLine.substr(first, last - first + 1);
    EXPECT_EQ(std::string(engine().theViewState->searchKey), selected);
    EXPECT_EQ(frontEndFake->clipboardText, QString::fromStdString(selected.substr(0, 20)));
    // A selection running backward is cancelled: no clipboard, and the release is no tap.
    frontEndFake->clear();
    engine().theSettings->touchCommands[0] = cmdPopup;
    enginePointerEvent(across, 200, 0);
    enginePointerEvent(across, 20, 1);
    EXPECT_EQ(engine().selectionState, selectionCancelled);
    enginePointerEvent(across, 20, 2);
    EXPECT_EQ(engine().selectionState, selectionNone);
    EXPECT_TRUE(frontEndFake->calls.empty());
}

TEST_F(SearchTest, ContentsOfAPlainBookSearchesForTheSelectedTitle)
{
    // The title on the contents page (line 1) and the same line as a heading further on.
    std::vector<std::uint8_t> book = linesBook(300);
    place(book, 1 * kLineBytes, "qqq");
    place(book, 250 * kLineBytes, "qqq");
    open(book, 50 * kLineBytes);
    engine().theSettings->searchMode = 0;
    dispatchCommand(cmdContents, 0);
    EXPECT_EQ(pageOffset(), 0);
    EXPECT_EQ(engine().theSettings->searchMode, 1);
    EXPECT_EQ(engine().theViewState->savedSearchMode, 1);
    EXPECT_EQ(engine().theSettings->recentBooks[0].jumpSlots[0].offset, 50 * kLineBytes) << "the place left";
    // A page turned in between does not move where the title is looked for.
    dispatchCommand(cmdPageForward, 0);
    dispatchCommand(cmdPageBack, 0);
    // Select the title line: the search runs from the end of the contents page.
    const int across = engine().pageMetrics.pageAcross - engine().plainLayout.sideMarginPx
        - engine().pageMetrics.lineStep * 3 / 2;
    enginePointerEvent(across, 5, 0);
    enginePointerEvent(across, 100, 1);
    enginePointerEvent(across, 100, 2);
    EXPECT_EQ(pageOffset(), 250 * kLineBytes);
    EXPECT_EQ(engine().theSettings->searchMode, 0) << "restored";
    EXPECT_EQ(engine().theViewState->savedSearchMode, 0);
    EXPECT_EQ(engine().theViewState->positionHistory[0].offset, 0);
}

} // namespace
} // namespace commands_test
