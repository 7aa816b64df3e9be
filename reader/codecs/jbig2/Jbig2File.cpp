// Reading of a JBIG2 file's structure: the file header, the segment headers, where each segment's
// data lies, the page information, and the page bitmap and context tables that a decode needs.
// Every length from the file is compared with the bytes left before it is used.
#include "reader/codecs/jbig2/Jbig2Decoder.h"

#include <new>

namespace {

constexpr std::uint8_t kFileId[8] = { 0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A };
constexpr std::uint8_t kSequentialOrganisation = 0x01;
constexpr std::uint8_t kPageCountUnknown = 0x02;
constexpr std::uint32_t kUnknownDataLength = 0xFFFFFFFF;
constexpr std::uint32_t kPageInformationBytes = 19;

bool jbig2_check_magic(BitReader* reader) noexcept
{
    bool same = true;
    for (std::uint8_t expected : kFileId)
        same = bitreader_read_bits(reader, 8) == expected && same;
    return same && !reader->overrun;
}

// One segment header: @0 u32 number; @4 flags (bits 0-5 type, bit 6 four-byte page association);
// then the referred-to count with the retention flags, the referred-to numbers, the page
// association and a u32 data length. False when the header is cut short.
bool jbig2_read_segment_header(BitReader* reader, Jbig2Segment* segment) noexcept
{
    segment->number = bitreader_read_bits(reader, 32);
    const std::uint32_t flags = bitreader_read_bits(reader, 8);
    segment->type = static_cast<std::uint8_t>(flags & 0x3F);
    const bool longPageAssociation = (flags & 0x40) != 0;
    const std::uint32_t countByte = bitreader_read_bits(reader, 8);
    std::uint64_t referredCount = countByte >> 5;
    if (referredCount > 4) {
        // Long form: a 29-bit count, then one retention bit for this segment and each referred one.
        referredCount = (std::uint64_t { countByte & 0x1F } << 24) | bitreader_read_bits(reader, 24);
        bitreader_skip_bytes(reader, (referredCount + 1 + 7) / 8);
    }
    const std::uint64_t numberBytes = segment->number <= 256 ? 1 : segment->number <= 65536 ? 2 : 4;
    if (referredCount > bitreader_remaining(reader) / numberBytes)
        return false;
    bitreader_skip_bytes(reader, referredCount * numberBytes);
    segment->pageAssociation = bitreader_read_bits(reader, longPageAssociation ? 32 : 8);
    segment->dataLength = bitreader_read_bits(reader, 32);
    return !reader->overrun;
}

std::uint32_t readBe32(const std::uint8_t* p) noexcept
{
    return (std::uint32_t { p[0] } << 24) | (std::uint32_t { p[1] } << 16) | (std::uint32_t { p[2] } << 8)
        | p[3];
}

// Page information data: @0 u32 width, @4 u32 height, @8 and @12 the resolutions (not used),
// @16 the page flags (bit 2 the default pixel value), @17 u16 striping (not used).
void jbig2_read_page_info(const Jbig2Segment& segment, Jbig2Page* page) noexcept
{
    page->width = readBe32(segment.data);
    page->height = readBe32(segment.data + 4);
    page->flags = segment.data[16];
    page->number = segment.pageAssociation;
}

int openStructure(Jbig2Decoder* decoder)
{
    BitReader* reader = &decoder->reader;
    bitreader_init(reader, decoder->data, decoder->data == nullptr ? 0 : decoder->length);
    decoder->segments.reserve(kJbig2MaxSegments);
    if (!jbig2_check_magic(reader))
        return 1;
    const std::uint32_t flags = bitreader_read_bits(reader, 8);
    if ((flags & kSequentialOrganisation) != 0)
        return 1;
    if ((flags & kPageCountUnknown) == 0)
        bitreader_skip_bytes(reader, 4);
    if (reader->overrun)
        return 1;

    for (;;) {
        if (decoder->segmentCount == kJbig2MaxSegments)
            return 1;
        Jbig2Segment segment;
        if (!jbig2_read_segment_header(reader, &segment) || segment.dataLength == kUnknownDataLength)
            return 1;
        decoder->segments.push_back(segment);
        ++decoder->segmentCount;
        if (segment.type == kJbig2EndOfFile)
            break;
    }
    for (Jbig2Segment& segment : decoder->segments) {
        if (segment.dataLength > bitreader_remaining(reader))
            return 1;
        segment.data = bitreader_position(reader);
        bitreader_skip_bytes(reader, segment.dataLength);
    }

    decoder->mpsTable.assign(kJbig2ContextTableBytes, 0);
    decoder->stateTable.assign(kJbig2ContextTableBytes, 0);
    jbig2_tables().mps = decoder->mpsTable.data();
    jbig2_tables().state = decoder->stateTable.data();

    const Jbig2Segment* pageInfo = nullptr;
    for (Jbig2Segment& segment : decoder->segments) {
        segment.reader = reader;
        segment.mq = &decoder->mq;
        if (segment.type != kJbig2PageInformation)
            continue;
        if (pageInfo != nullptr)
            return 1;
        pageInfo = &segment;
    }
    if (pageInfo == nullptr || pageInfo->dataLength < kPageInformationBytes)
        return 1;
    decoder->pageCount = 1;
    decoder->pages.resize(1);
    Jbig2Page& page = decoder->pages[0];
    jbig2_read_page_info(*pageInfo, &page);
    for (Jbig2Segment& segment : decoder->segments) {
        segment.page = &page;
        page.segments.push_back(&segment);
    }
    return 0;
}

} // namespace

Jbig2Tables& jbig2_tables() noexcept
{
    thread_local Jbig2Tables tables;
    return tables;
}

int jbig2_open(Jbig2Decoder* decoder) noexcept
{
    decoder->segmentCount = 0;
    decoder->pageCount = 0;
    decoder->segments.clear();
    decoder->pages.clear();
    int result = 1;
    try {
        result = openStructure(decoder);
    } catch (const std::bad_alloc&) {
        result = 1;
    }
    if (result != 0)
        jbig2_close(decoder);
    return result;
}

int jbig2_alloc_bitmap(std::uint32_t width, std::uint32_t height, Jbig2Bitmap* bitmap) noexcept
{
    if (width == 0 || height == 0 || width > kJbig2MaxSide || height > kJbig2MaxSide)
        return 1;
    const std::uint32_t rowBytes = (width + 7) / 8;
    const std::uint32_t stride = rowBytes + (rowBytes & 1);
    const std::uint64_t bytes = std::uint64_t { stride } * height;
    if (bytes > kJbig2MaxBitmapBytes)
        return 1;
    try {
        bitmap->data.assign(static_cast<std::size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    bitmap->width = width;
    bitmap->height = height;
    bitmap->rowBytes = rowBytes;
    bitmap->stride = stride;
    return 0;
}

void jbig2_free_bitmap(Jbig2Bitmap* bitmap) noexcept
{
    bitmap->data.clear();
    bitmap->data.shrink_to_fit();
    bitmap->width = bitmap->height = bitmap->rowBytes = bitmap->stride = 0;
}

void jbig2_close(Jbig2Decoder* decoder) noexcept
{
    if (jbig2_tables().mps == decoder->mpsTable.data() || jbig2_tables().state == decoder->stateTable.data())
        jbig2_tables() = Jbig2Tables {};
    decoder->mpsTable = {};
    decoder->stateTable = {};
    decoder->pages = {};
    decoder->segments = {};
    decoder->segmentCount = 0;
    decoder->pageCount = 0;
}
