// The per-book user-data file as a book opening reads it: any bytes beside the sample book are
// read onto it (an unreadable file is set aside). A file that was read whole writes back and
// reads again with the same bookmarks.
#include "reader/engine/records/UserDataFile.h"

#include "support/FuzzCheck.h"
#include "support/RecordFileHarness.h"
#include "tests/support/reader/SampleRecordBook.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RecordFileHarness harness("udt");
    harness.writeInput(data, size);
    FakeStructuredBook book;
    fillSampleBookTables(book);
    const int read = readUserData(harness.bookPath.c_str(), true);
    CHECK(read == 0 || read == 1);
    CHECK(book.bookmarkTable.count <= kMaxBookmarks);
    // Every object-state record read takes at least six bytes of the file.
    for (const EntryRecord& entry : book.entries)
        CHECK(entry.objectStates.size() <= size / 6);
    if (read == 1) {
        CHECK(writeUserData(harness.bookPath.c_str()) == 1);
        FakeStructuredBook again;
        fillSampleBookTables(again);
        CHECK(readUserData(harness.bookPath.c_str(), false) == 1);
        CHECK(again.bookmarkTable.count == book.bookmarkTable.count);
        for (int n = 0; n < book.bookmarkTable.count; ++n) {
            const BookmarkRecord& before = book.bookmarkTable.records[static_cast<std::size_t>(n)];
            const BookmarkRecord& after = again.bookmarkTable.records[static_cast<std::size_t>(n)];
            CHECK(after.position.entry == before.position.entry);
            CHECK((after.position.offset == -1) == (before.position.offset == -1));
        }
    }
    harness.endInput();
    return 0;
}
