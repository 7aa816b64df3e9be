// The entry table: small and large books, the remembered position and the bookmarks of the jump
// jumps, the page indicator's position, segments and the table-of-contents targets.
#include "StructuredBookFixture.h"

#include "reader/engine/book/BookOpening.h"
#include "reader/structured/book/BookPositions.h"
#include "reader/structured/book/EntryTable.h"
#include "reader/structured/book/PageLayoutState.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace structured_test {
namespace {

using EntryTableTest = StructuredBookTest;

// Counts the table items that have a name, which serves as the mark of a filled item. This is the
// table's side of loading; parsedEntries counts the document's side.
int filledItems()
{
    int n = 0;
    for (int i = 0; i < entryCount(); ++i)
        n += entryItemName(entryItemAt(i)) ? 1 : 0;
    return n;
}

// Needs an open book, because the root and its volume are used without a check.
int parsedEntries()
{
    int n = 0;
    for (const auto& entry : documentRoot()->volume->entries)
        n += entry->isParsed() ? 1 : 0;
    return n;
}

// A book of 20 entries keeps every page parsed and knows its exact size; one of 21 keeps only
// the current page and estimates its size from the file size.
TEST_F(EntryTableTest, SmallAndLargeBooks)
{
    for (const int count : { 20, 21 }) {
        const std::string path = writeBook(documentOf(count), {}, QString("book%1.TLF").arg(count));
        ASSERT_TRUE(openBook(path)) << count;
        ASSERT_EQ(entryCount(), count);
        // Ten entries of the length of entry 0 and ten of the length of entry 10 make up the 20.
        // The sum is compared only for the book of 20.
        const std::uint32_t exact = static_cast<std::uint32_t>(entryText(0).size()) * 10
            + static_cast<std::uint32_t>(entryText(10).size()) * 10;
        if (count == 20) {
            EXPECT_EQ(filledItems(), 20);
            EXPECT_EQ(parsedEntries(), 20);
            EXPECT_EQ(entriesTotalSize(), exact);
        } else {
            EXPECT_EQ(filledItems(), 1);
            EXPECT_EQ(parsedEntries(), 1);
            const auto fileSize = static_cast<std::uint32_t>(QFileInfo(QString::fromStdString(path)).size());
            // The estimate is 85.5 percent of the file size, cut to a whole number: 10000 bytes
            // give 8550. Regrouping the factors could round differently and change the result by
            // one.
            EXPECT_EQ(entriesTotalSize(), static_cast<std::uint32_t>(fileSize * 0.9 * 0.95));
            // Moving on must drop the old page as well as load the new one, so both counts stay at
            // 1 while the filled item is now number 12.
            ASSERT_TRUE(selectEntry(12));
            EXPECT_EQ(filledItems(), 1);
            EXPECT_EQ(parsedEntries(), 1);
            EXPECT_NE(entryItemName(entryItemAt(12)), nullptr);
            EXPECT_FALSE(documentRoot()->volume->entries[0]->isParsed());
        }
        EXPECT_EQ(currentEntrySize(), static_cast<std::uint32_t>(entryText(currentEntryIndex()).size()));
        closeBook();
    }
}

// The first slot decides the entry the book opens at. The bookmark count is the number of slots
// whose third value is not -1, the first slot included. An entry outside the three of this book
// falls back to 0, but its slot still counts: 9 and -1 both open entry 0, with 2 and 3 bookmarks.
TEST_F(EntryTableTest, RememberedPositionAndBookmarksOfTheJumpSlots)
{
    const std::string path = writeBook(documentOf(3));
    const struct {
        const char* name;
        std::vector<JumpSlot> jumps;
        int entry;
        int bookmarks;
    } cases[] = {
        { "in range", { { 2, 0, 0 }, { 1, 0, 0 }, { 0, 0, -1 }, { 0, 0, -1 } }, 2, 2 },
        { "beyond the count", { { 9, 40, 2 }, { 0, 0, 0 }, { 0, 0, -1 }, { 0, 0, -1 } }, 0, 2 },
        { "negative", { { -1, 0, 0 }, { 0, 0, 0 }, { 1, 0, 0 }, { 0, 0, -1 } }, 0, 3 },
        { "all four jumps", { { 1, 0, 0 }, { 0, 0, 0 }, { 1, 0, 0 }, { 2, 0, 0 } }, 1, 4 },
    };
    for (const auto& c : cases) {
        // Has to be stored before the open, which takes the position up; the check on the pending
        // position below shows that nothing is left over.
        rememberPosition(path, c.jumps);
        ASSERT_TRUE(openBook(path)) << c.name;
        EXPECT_EQ(currentEntryIndex(), c.entry) << c.name;
        EXPECT_EQ(bookmarkCount(), c.bookmarks) << c.name;
        EXPECT_FALSE(hasPendingPosition()) << c.name;
        closeBook();
        // Nothing of this open may reach the next: no user-data file stays behind.
        QFile::remove(bookDir + "/book.udt");
        QFile::remove(bookDir + "/book.cop");
    }
}

// In a small book the position is the size before the entry plus the offset: 300 + 100 = 400, and
// a text node adds 4. A negative offset counts as 0, and one at the entry's end is held to size -
// 2, so 400 becomes 398 and the position 698. A sum past the total, such as 800 plus nearly 300
// against 1000, gives total - 1. With a size or total of 0 the answer stays 0 instead of wrapping
// below it.
TEST_F(EntryTableTest, PagePositionNeverPassesTheLastByte)
{
    // No book is opened here, so the state, the table and the layout state that the calculation
    // reads are created by hand before the loop fills them.
    ASSERT_TRUE(createBookState());
    bookState()->entryTable = std::make_unique<EntryTable>();
    EntryTable& t = *bookState()->entryTable;
    createPageLayoutState();
    // In the rows with 30 entries each entry's share is 3000 / 30 = 100 and the base comes from
    // the entry's index, while the size before it is left at 0. Offset 150 of 200 scales to 75,
    // giving 2900 + 75 = 2975; offset 20 of 50 scales to 40, giving 1040.
    const struct {
        int count, current;
        std::uint32_t total, before, size;
        std::int32_t offset;
        bool textNode;
        std::uint32_t position;
    } cases[] = {
        { 3, 1, 1000, 300, 400, 100, false, 400 },
        { 3, 1, 1000, 300, 400, 100, true, 404 },
        { 3, 1, 1000, 300, 400, -5, false, 300 },
        { 3, 1, 1000, 300, 400, 400, false, 698 }, // at the entry's end: size - 2
        { 3, 2, 1000, 800, 300, 299, false, 999 }, // past the total: total - 1
        { 1, 0, 1, 0, 1, 5, false, 0 }, // size 1
        { 1, 0, 0, 0, 0, 5, false, 0 }, // size and total 0
        { 1, 0, 0, 0, 0, 0, true, 0 },
        // Large: base 29 x 100 and the offset scaled into the entry's share of 100, so a long
        // last entry stays inside the total and a short one still spans its share.
        { 30, 29, 3000, 0, 200, 150, false, 2975 },
        { 30, 29, 3000, 0, 200, 400, false, 2999 },
        { 30, 10, 3000, 0, 50, 20, false, 1040 },
    };
    for (const auto& c : cases) {
        t.count = c.count;
        t.current = c.current;
        t.totalSize = c.total;
        t.sizeBeforeCurrent = c.before;
        t.currentSize = c.size;
        pageLayoutState()->currentTextOffset = c.offset;
        pageLayoutState()->currentNodeIsText = c.textNode;
        // Matches no total in the table, so a call that leaves the value unwritten is caught.
        std::uint32_t total = 12345;
        EXPECT_EQ(structuredPagePosition(&total), c.position) << c.count << "/" << c.offset;
        EXPECT_EQ(total, c.total);
    }
}

// Stands a hand-made document in for an opened book: one entry with three segments, and two
// contents items, the first without an anchor.
class EntryModelTest : public StructuredBookTest {
protected:
    void SetUp() override
    {
        StructuredBookTest::SetUp();
        root.volume = std::make_unique<BookVolume>();
        auto entry = std::make_unique<BookEntry>();
        entry->volume = root.volume.get();
        // Each segment begins where the one before it ends, so together they cover offsets 0 to
        // 199. Only the last one carries the flag.
        entry->segments = { { 0, 100, "", "", 0 }, { 100, 50, "<a>", "", 0 }, { 150, 50, "<b>", "", 1 } };
        root.volume->entries.push_back(std::move(entry));
        TocItem plain { "一", idFromBytes("PG0001"), blankId() };
        TocItem anchored { "二", idFromBytes("PG0002"), idFromBytes("AN0001") };
        root.toc = { plain, anchored };
        setDocumentRoot(&root);
        ASSERT_TRUE(createBookState());
        bookState()->entryTable = std::make_unique<EntryTable>();
        bookState()->entryTable->count = 1;
        bookState()->entryTable->items.resize(2);
    }
    void TearDown() override
    {
        // The root is a member of this fixture and was registered by address, so it must be
        // withdrawn before the fixture is destroyed.
        setDocumentRoot(nullptr);
        destroyBookState();
        StructuredBookTest::TearDown();
    }
    DocumentRoot root;
};

// Offsets before segment 1 and past the last segment both give start 0 with index 1. The index
// alone therefore does not tell 99 from 100; the start does, being 0 for the one and 100 for the
// other.
TEST_F(EntryModelTest, SegmentOfOffsetAtTheBoundaries)
{
    const struct {
        std::uint32_t offset;
        std::int64_t start;
        int index;
    } cases[] = {
        { 0, 0, 1 }, // segment 0 is never searched
        { 99, 0, 1 },
        { 100, 100, 1 },
        { 149, 100, 1 },
        { 150, 150, 2 },
        { 199, 150, 2 },
        { 200, 0, 1 }, // past the last segment
        { 0xFFFFFFFF, 0, 1 },
    };
    for (const auto& c : cases) {
        // No segment has this index, so an unwritten result shows.
        int index = -7;
        std::uint32_t length = 0;
        EXPECT_EQ(segmentOfOffset(c.offset, &index, &length), c.start) << c.offset;
        EXPECT_EQ(index, c.index) << c.offset;
    }
    std::uint32_t start = 0, length = 0;
    std::uint8_t flag = 0;
    EXPECT_STREQ(segmentAt(2, &start, &length, &flag), "<b>");
    EXPECT_EQ(start, 150u);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(segmentAt(3, &start, &length, &flag), nullptr);
    EXPECT_EQ(segmentAt(-1, &start, &length, &flag), nullptr);
    // Without a document the answer is -1, which differs from the 0 given for an offset past the
    // segments.
    setDocumentRoot(nullptr);
    int index = 0;
    EXPECT_EQ(segmentOfOffset(120, &index, nullptr), -1);
}

TEST_F(EntryModelTest, TableOfContentsTargets)
{
    // Both buffers start out non-empty, so the empty anchor expected for the first item proves
    // that a blank id is written as an empty string, not as six spaces or left untouched.
    char entry[256] = "x";
    char anchor[256] = "x";
    ASSERT_TRUE(tocItemTarget(0, entry, anchor));
    EXPECT_STREQ(entry, "PG0001");
    EXPECT_STREQ(anchor, "");
    ASSERT_TRUE(tocItemTarget(1, entry, anchor));
    EXPECT_STREQ(entry, "PG0002");
    EXPECT_STREQ(anchor, "AN0001");
    // With two items, 2 is the first index past the end.
    EXPECT_FALSE(tocItemTarget(2, entry, anchor));
    EXPECT_FALSE(tocItemTarget(-1, entry, anchor));
    EXPECT_TRUE(hasTableOfContents());
}

} // namespace
} // namespace structured_test
