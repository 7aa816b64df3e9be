// The per-book option file as a book opening reads it: any bytes beside the sample book are read
// onto it. A file that was read whole writes back and reads again to the same values.
#include "reader/engine/records/BookOptionsFile.h"

#include "support/FuzzCheck.h"
#include "support/RecordFileHarness.h"
#include "tests/support/reader/SampleRecordBook.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RecordFileHarness harness("cop");
    harness.writeInput(data, size);
    FakeStructuredBook book;
    fillSampleBookTables(book);
    const int read = readBookOptions(harness.bookPath.c_str());
    CHECK(read == 0 || read == 1);
    for (const EntryRecord& entry : book.entries) {
        // Texts come from the file, never longer than it.
        CHECK(!entry.currentText || entry.currentText->size() <= size);
        CHECK(entry.currentText.has_value() == entry.initialText.has_value());
    }
    if (read == 1) {
        const BookDisplayLayer layer = book.displayLayer;
        CHECK(writeBookOptions(harness.bookPath.c_str()) == 1);
        FakeStructuredBook again;
        fillSampleBookTables(again);
        CHECK(readBookOptions(harness.bookPath.c_str()) == 1);
        CHECK(again.displayLayer.fontName == layer.fontName);
        CHECK(again.displayLayer.fontSize == layer.fontSize && again.displayLayer.bold == layer.bold);
        // An entry changed by its override byte is written whatever its texts, and read back.
        for (std::size_t n = 0; n < book.entries.size(); ++n) {
            const std::uint8_t mark = book.entries[n].overrideByte;
            CHECK(mark < 1 || mark > 127 || again.entries[n].overrideByte == mark);
        }
    }
    harness.endInput();
    return 0;
}
