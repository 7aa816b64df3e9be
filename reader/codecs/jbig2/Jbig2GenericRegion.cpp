// The segments of a page as the decoder takes them: immediate generic regions are read, checked,
// decoded and placed on the page; segments that paint nothing are passed over; every other kind is
// refused, so that a page is never handed back without part of what it shows.
#include "reader/codecs/jbig2/Jbig2Decoder.h"
#include "reader/codecs/jbig2/Jbig2GenericDecode.h"
#include "reader/codecs/jbig2/Jbig2PageCompose.h"

namespace {

// Region data: @0 u32 width, @4 u32 height, @8 u32 x, @12 u32 y, @16 the external combination
// operator (bits 0-2; the other bits must be 0), @17 flags (bit 0 MMR, bits 1-2 template, bit 3
// typical prediction, bits 4-7 must be 0), @18 the adaptive pixels as (x, y) pairs of signed bytes
// (four pairs for template 0, one for the others), then the arithmetically coded data.
constexpr std::uint64_t kRegionFixedBytes = 18;
constexpr std::uint32_t kFlagMmr = 0x01;
constexpr std::uint32_t kFlagTypicalPrediction = 0x08;
constexpr std::uint32_t kFlagsUnknown = 0xF0;
constexpr std::uint32_t kLastOperator = kJbig2Replace;
// Extension data starts with its type; bit 31 marks an extension a decoder must understand.
constexpr std::uint64_t kExtensionTypeBytes = 4;
constexpr std::uint32_t kExtensionNecessary = 0x80000000;
constexpr std::uint32_t kDefaultPixelFlag = 0x04;

std::int8_t signedByte(std::uint32_t value)
{
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(value));
}

// Whether decoding straight into the page gives what decoding apart and combining would: the
// region covers a page that no region has painted yet, and the operator gives the region's pixels
// over the page's default value.
bool decodesStraightIntoPage(const Jbig2Page& page, std::uint32_t width, std::uint32_t height,
    std::uint32_t x, std::uint32_t y, std::uint32_t op)
{
    if (page.painted || x != 0 || y != 0 || width != page.bitmap.width || height != page.bitmap.height)
        return false;
    const bool defaultOne = (page.flags & kDefaultPixelFlag) != 0;
    return op == kJbig2Replace || (!defaultOne && (op == kJbig2Or || op == kJbig2Xor))
        || (defaultOne && (op == kJbig2And || op == kJbig2Xnor));
}

int passOverOrRefuse(const Jbig2Segment& segment)
{
    switch (segment.type) {
    case kJbig2SymbolDictionary:
    case kJbig2PatternDictionary:
    case kJbig2PageInformation:
    case kJbig2EndOfPage:
    case kJbig2EndOfStripe:
    case kJbig2EndOfFile:
    case kJbig2Profiles:
    case kJbig2Tables:
        return 0;
    case kJbig2Extension: {
        if (segment.dataLength < kExtensionTypeBytes)
            return 1;
        const std::uint8_t* p = segment.data;
        const std::uint32_t type = (std::uint32_t { p[0] } << 24) | (std::uint32_t { p[1] } << 16)
            | (std::uint32_t { p[2] } << 8) | p[3];
        return (type & kExtensionNecessary) != 0 ? 1 : 0;
    }
    default:
        // Text, halftone and refinement regions, intermediate regions, and types not known.
        return 1;
    }
}

} // namespace

int jbig2_decode_page(Jbig2Page* page) noexcept
{
    if (page->bitmap.data.empty())
        return 1;
    jbig2_fill_bitmap(&page->bitmap, (page->flags & kDefaultPixelFlag) != 0 ? 1 : 0);
    page->painted = false;
    for (Jbig2Segment* segment : page->segments) {
        if (jbig2_generic_region(segment) != 0)
            return 1;
    }
    return 0;
}

int jbig2_generic_region(Jbig2Segment* segment) noexcept
{
    if (segment->type != kJbig2ImmediateGenericRegion
        && segment->type != kJbig2ImmediateLosslessGenericRegion)
        return passOverOrRefuse(*segment);
    bitreader_init(segment->reader, segment->data, segment->dataLength);
    return jbig2_generic_region_body(segment);
}

int jbig2_generic_region_body(Jbig2Segment* segment) noexcept
{
    BitReader* reader = segment->reader;
    Jbig2Page* page = segment->page;
    if (page == nullptr || page->bitmap.data.empty() || bitreader_remaining(reader) < kRegionFixedBytes)
        return 1;
    segment->regionWidth = bitreader_read_bits(reader, 32);
    segment->regionHeight = bitreader_read_bits(reader, 32);
    const std::uint32_t x = bitreader_read_bits(reader, 32);
    const std::uint32_t y = bitreader_read_bits(reader, 32);
    const std::uint32_t op = bitreader_read_bits(reader, 8);
    const std::uint32_t flags = bitreader_read_bits(reader, 8);
    if ((flags & kFlagMmr) != 0 || (flags & kFlagsUnknown) != 0 || op > kLastOperator)
        return 1;
    Jbig2GenericCoding coding;
    coding.templateId = static_cast<int>((flags >> 1) & 0x03);
    coding.typicalPrediction = (flags & kFlagTypicalPrediction) != 0;
    const int adaptiveCount = jbig2_adaptive_pixel_count(coding.templateId);
    if (bitreader_remaining(reader) < 2 * static_cast<std::uint64_t>(adaptiveCount))
        return 1;
    for (int i = 0; i < adaptiveCount; ++i) {
        coding.at[i].dx = signedByte(bitreader_read_bits(reader, 8));
        coding.at[i].dy = signedByte(bitreader_read_bits(reader, 8));
        if (!jbig2_adaptive_pixel_allowed(coding.at[i]))
            return 1;
    }
    const std::uint32_t width = segment->regionWidth;
    const std::uint32_t height = segment->regionHeight;
    if (width == 0 || height == 0 || std::uint64_t { x } + width > page->bitmap.width
        || std::uint64_t { y } + height > page->bitmap.height)
        return 1;
    const Jbig2Tables tables = jbig2_tables();
    if (tables.mps == nullptr || tables.state == nullptr)
        return 1;

    const bool straight = decodesStraightIntoPage(*page, width, height, x, y, op);
    Jbig2Bitmap region;
    if (!straight && jbig2_alloc_bitmap(width, height, &region) != 0)
        return 1;
    segment->mq->reader = reader;
    mq_decoder_init(segment->mq);
    const std::uint64_t contexts = std::uint64_t { 1 } << jbig2_context_bits(coding.templateId);
    clear_bytes(tables.mps, contexts);
    clear_bytes(tables.state, contexts);
    jbig2_decode_generic(segment->mq, tables, straight ? &page->bitmap : &region, coding);
    if (!straight)
        jbig2_compose(&page->bitmap, region, x, y, static_cast<Jbig2Operator>(op));
    page->painted = true;
    return 0;
}
