// The open book's bookmarks: default and stored titles, renaming, deleting (bad indexes change
// nothing), and the pending position.
#include "reader/structured/book/BookPositions.h"
#include "reader/structured/book/StructuredBookState.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test starts with a fresh book state and fills the bookmark table directly through
// bookState(), so only the functions under test read or change it afterwards.
class BookmarksTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies use bookState()
    // without checking it.
    void SetUp() override { ASSERT_TRUE(createBookState()); }
    void TearDown() override { destroyBookState(); }

    // Bookmarks at entries 10, 11, ... with the given titles (empty: the default title).
    static void fill(const std::vector<QString>& titles)
    {
        BookmarkTable& table = bookState()->bookmarks;
        // The reset matters to tests that fill repeatedly: titles and positions of the previous
        // case must not linger in records past the new count.
        table = BookmarkTable {};
        for (std::size_t n = 0; n < titles.size(); ++n) {
            table.records[n].position = JumpSlot { static_cast<std::int32_t>(10 + n), 0, 0 };
            // An empty title leaves the optional unset, which is what makes bookmarkTitle() fall
            // back to the default.
            if (!titles[n].isEmpty())
                table.records[n].title = titles[n];
        }
        table.count = static_cast<std::uint16_t>(titles.size());
    }

    static std::vector<QString> titles()
    {
        std::vector<QString> out;
        for (int n = 0; n < bookmarkCount(); ++n)
            out.push_back(bookmarkTitle(n));
        return out;
    }

    // Entry numbers identify the bookmarks themselves, so a shift is visible even where the
    // default titles before and after look the same.
    static std::vector<int> entries()
    {
        std::vector<int> out;
        for (int n = 0; n < bookmarkCount(); ++n)
            out.push_back(bookState()->bookmarks.records[static_cast<std::size_t>(n)].position.entry);
        return out;
    }
};

const QString kAuto1 = QString::fromUtf8("自動 1");
const QString kAuto2 = QString::fromUtf8("自動 2");
const QString kChapter = QString::fromUtf8("第一章");

TEST_F(BookmarksTest, TitlesTable)
{
    fill({ "", "", kChapter, "", "" });
    // Defaults follow the place in the table: indexes 0 and 1 have their own wording, and from
    // index 2 the number is the index less one, so index 3 gives 2.
    const struct {
        int n;
        QString title;
    } cases[] = {
        { -1, "" },
        { 0, kAuto1 },
        { 1, kAuto2 },
        { 2, kChapter },
        { 3, QString::fromUtf8("しおり 2") },
        { 4, QString::fromUtf8("しおり 3") },
        { 5, "" }, // the count
        { 40, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(bookmarkTitle(c.n), c.title) << c.n;

    setBookmarkTitle(3, QString::fromUtf8("栞"));
    EXPECT_EQ(bookmarkTitle(3), QString::fromUtf8("栞"));
    // An empty title brings the default back.
    setBookmarkTitle(2, "");
    EXPECT_EQ(bookmarkTitle(2), QString::fromUtf8("しおり 1"));
    // Renaming at the count or at a negative index must not add a bookmark.
    setBookmarkTitle(5, "x");
    setBookmarkTitle(-1, "x");
    EXPECT_EQ(bookmarkCount(), 5);
}

TEST_F(BookmarksTest, DeleteTable)
{
    // In "middle", entry 13 slides from index 3 to 2, so its default number drops from 2 to 1,
    // while a stored title such as the chapter's moves with its record.
    const struct {
        const char* name;
        std::vector<QString> before;
        int index;
        std::vector<QString> after;
        std::vector<int> entries;
    } cases[] = {
        // Bookmark 1 moves to 0 and takes its default title there.
        { "first", { "", "", kChapter }, 0, { kAuto1, kChapter }, { 11, 12 } },
        { "middle", { "", "", kChapter, "" }, 2, { kAuto1, kAuto2, QString::fromUtf8("しおり 1") },
            { 10, 11, 13 } },
        { "last", { "", "", kChapter }, 2, { kAuto1, kAuto2 }, { 10, 11 } },
        { "at the count", { "", "" }, 2, { kAuto1, kAuto2 }, { 10, 11 } },
        { "negative", { "", "" }, -1, { kAuto1, kAuto2 }, { 10, 11 } },
        { "none at all", {}, 0, {}, {} },
    };
    for (const auto& c : cases) {
        fill(c.before);
        deleteBookmark(c.index);
        EXPECT_EQ(titles(), c.after) << c.name;
        EXPECT_EQ(entries(), c.entries) << c.name;
        // The place that fell free holds nothing.
        const BookmarkRecord& freed = bookState()->bookmarks.records[c.after.size()];
        EXPECT_FALSE(freed.title.has_value()) << c.name;
        EXPECT_EQ(freed.position.offset, -1) << c.name;
    }
}

TEST_F(BookmarksTest, SetBookmarksAndPendingPosition)
{
    fill({ "", "", "" });
    // An offset of -1 marks a record as unset even though its index is below the count.
    bookState()->bookmarks.records[1].position.offset = -1;
    EXPECT_TRUE(isBookmarkSet(0));
    EXPECT_FALSE(isBookmarkSet(1));
    EXPECT_TRUE(isBookmarkSet(2));
    EXPECT_FALSE(isBookmarkSet(3));
    EXPECT_FALSE(isBookmarkSet(-1));

    // The first field alone does not make a position pending; one of the other two must be above
    // zero, and negative values do not count.
    const struct {
        BookPosition pending;
        bool has;
    } cases[] = {
        { { 3, 0, 0 }, false },
        { { 0, 1, 0 }, true },
        { { 0, 0, 1 }, true },
        { { 0, -4, -1 }, false },
    };
    for (const auto& c : cases) {
        bookState()->pending = c.pending;
        EXPECT_EQ(hasPendingPosition(), c.has) << c.pending.textOffset << "/" << c.pending.charOffset;
    }
    EXPECT_FALSE(documentHasError());
    markDocumentError();
    EXPECT_TRUE(documentHasError());
    // Without a state the queries give neutral answers and deleting does nothing. TearDown then
    // destroys a second time, which must also be harmless.
    destroyBookState();
    EXPECT_FALSE(documentHasError());
    EXPECT_EQ(bookmarkCount(), 0);
    EXPECT_EQ(bookmarkTitle(0), "");
    deleteBookmark(0);
}

} // namespace
