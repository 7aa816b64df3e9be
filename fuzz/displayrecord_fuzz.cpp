// Fuzz target for the book display record (tag, length, direction, holding, counted strings,
// line-break codes and sets): a record that reads leaves the cursor at its end, inside the input,
// and no string longer than the input.
#include "support/FuzzCheck.h"
#include "reader/structured/document/DocumentParsing.h"

#include <cstddef>
#include <cstdint>

namespace {

bool fits(const std::optional<std::string>& text, std::size_t size)
{
    return !text || text->size() <= size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RecordCursor cursor(data, size);
    DisplayRecord record;
    const int status = readDisplayRecord(cursor, record);
    CHECK(status == kDocOk || status == kDocParseError);
    if (status != kDocOk)
        return 0;
    CHECK(cursor.ok() && cursor.position() >= 6 && cursor.position() <= size);
    for (const auto* text :
        { &record.charSpacing, &record.lineSpacing, &record.margin, &record.fontNames, &record.fontSize,
            &record.lineStartForbidden, &record.lineEndForbidden, &record.thirdLineBreakSet })
        CHECK(fits(*text, size));
    return 0;
}
