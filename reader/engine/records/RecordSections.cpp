/*
 * Frames and checks the sections of a record file. A writer calls beginSection, writes the fields
 * and hands the returned start to endSection, which fills in the length; nested sections close
 * innermost first. Readers check the head, then take the fields in the order they were written.
 */
#include "reader/engine/records/RecordSections.h"

#include "reader/engine/state/ReaderEngine.h"

#include <cstring>

namespace {

constexpr long kSectionHeadBytes = 6; // u16 tag, u32 length

// True when `n` bytes from `p` end at or before the end of the image.
bool fitsInImage(const std::uint8_t* p, std::size_t n)
{
    if (!engine().recordContext || !engine().recordContext->data || p < engine().recordContext->data)
        return false;
    const std::size_t offset = static_cast<std::size_t>(p - engine().recordContext->data);
    return offset <= engine().recordContext->dataLength && n <= engine().recordContext->dataLength - offset;
}

} // namespace

long beginSection(std::uint16_t tag)
{
    // Without a file the start is 0, and the writes below mark an existing context failed.
    const long start
        = engine().recordContext && engine().recordContext->file ? bwTell(engine().recordContext->file) : 0;
    writeU16(tag);
    writeU32(0);
    return start;
}

void endSection(long start)
{
    writeU8(0);
    if (!engine().recordContext || !engine().recordContext->file)
        return;
    // With a start of 100 and the position at 120 after the closing 0, the length is 120 - 100 - 6
    // = 14, patched in at 102, just past the tag.
    const long length = bwTell(engine().recordContext->file) - start - kSectionHeadBytes;
    patchU32(static_cast<std::uint32_t>(length), start + 2);
}

bool readSectionHead(std::uint16_t tag, std::int32_t& length, const std::uint8_t*& cursor)
{
    const std::uint8_t* p = cursor;
    std::uint16_t found = 0;
    std::uint32_t raw = 0;
    if (!readBE(found, p) || found != tag || !readBE(raw, p))
        return false;
    length = static_cast<std::int32_t>(raw);
    // Unlike a field read, a section may end exactly at the image's end. `cursor` moves only when
    // the whole head is accepted.
    if (length < 0 || !fitsInImage(p, static_cast<std::size_t>(length)))
        return false;
    cursor = p;
    return true;
}

bool skipTo(const std::uint8_t* start, std::int32_t length, const std::uint8_t*& cursor)
{
    if (length < 0 || !fitsInImage(start, kSectionHeadBytes + static_cast<std::size_t>(length)))
        return false;
    cursor = start + kSectionHeadBytes + length;
    return true;
}

bool readText(RecordString& str, const std::uint8_t*& cursor)
{
    return readString(str, cursor) && (str.length == 0 || str.bytes);
}

std::string toStdString(const RecordString& str)
{
    if (!str.bytes)
        return std::string();
    return std::string(reinterpret_cast<const char*>(str.bytes), str.length);
}

bool equalBytes(const RecordString& str, const std::string& text)
{
    if (str.length != text.size())
        return false;
    return str.length == 0 || (str.bytes && std::memcmp(str.bytes, text.data(), str.length) == 0);
}
