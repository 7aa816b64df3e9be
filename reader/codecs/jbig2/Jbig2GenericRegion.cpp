// Decoding of immediate generic regions: template 2 with its adaptive pixel at the nominal place
// (2, −1), no skipping, typical prediction when the region asks for it. The 10-bit context of
// pixel (x, y), from bit 9 down: (x−1, y−2) (x, y−2) (x+1, y−2) (x−2, y−1) (x−1, y−1) (x, y−1)
// (x+1, y−1) (x+2, y−1) (x−2, y) (x−1, y); pixels outside the bitmap count as 0.
#include "reader/codecs/jbig2/Jbig2Decoder.h"

#include <cstring>

namespace {

// The context of the typical-prediction bit SLTP in template 2.
constexpr std::uint32_t kSltpContext = 0xE5;
// Region data: @0 u32 width, @4 u32 height, @8 u32 x, @12 u32 y, @16 combination operator,
// @17 flags (bit 0 MMR, bits 1-2 template, bit 3 typical prediction, bits 4-7 must be 0),
// @18 the adaptive pixel's two signed bytes, @20 the arithmetically coded data.
constexpr std::uint64_t kRegionHeaderBytes = 20;
constexpr std::uint32_t kFlagMmr = 0x01;
constexpr std::uint32_t kFlagTypicalPrediction = 0x08;
constexpr std::uint32_t kFlagsUnknown = 0xF0;
constexpr std::uint32_t kTemplate2 = 2;

// One decision as mq_decode makes it, on registers held in the caller's locals: the byte-wide
// context tables could alias a decoder record, which would force a reload of every register per
// pixel. Byte input goes through the record.
struct MqRegisters {
    std::uint32_t A;
    std::uint32_t C;
    int CT;
};

inline int decodeDecision(
    MqRegisters& r, MqDecoder* mq, std::uint8_t* mps, std::uint8_t* state, std::uint32_t cx)
{
    const std::uint32_t* row = kMqStates + state[cx];
    const std::uint32_t qe = row[kMqQe];
    int symbol;
    r.A -= qe;
    if ((r.C >> 16) < r.A) {
        if (r.A & 0x8000)
            return mps[cx];
        if (r.A < qe) {
            symbol = 1 - mps[cx];
            mps[cx] = static_cast<std::uint8_t>(mps[cx] ^ row[kMqSwitch]);
            state[cx] = static_cast<std::uint8_t>(row[kMqNlps]);
        } else {
            symbol = mps[cx];
            state[cx] = static_cast<std::uint8_t>(row[kMqNmps]);
        }
    } else {
        r.C -= r.A << 16;
        if (r.A < qe) {
            symbol = mps[cx];
            state[cx] = static_cast<std::uint8_t>(row[kMqNmps]);
        } else {
            symbol = 1 - mps[cx];
            mps[cx] = static_cast<std::uint8_t>(mps[cx] ^ row[kMqSwitch]);
            state[cx] = static_cast<std::uint8_t>(row[kMqNlps]);
        }
        r.A = qe;
    }
    do {
        if (r.CT == 0) {
            mq->C = r.C;
            mq_byte_in(mq);
            r.C = mq->C;
            r.CT = mq->CT;
        }
        r.A <<= 1;
        r.C <<= 1;
        --r.CT;
    } while ((r.A & 0x8000) == 0);
    return symbol;
}

// Decodes one row. The rows above are read through 24-bit windows of three of their bytes: for
// the byte b being decoded, bits 23-16 hold byte b − 1, bits 15-8 byte b and bits 7-0 byte b + 1,
// so pixel 8b + k sits at bit 15 − k. Bits beyond a row's width are 0 in the bitmap, which gives
// the zero pixels to the right of the region.
void decodeRow(MqDecoder* mq, std::uint8_t* mps, std::uint8_t* state, const Jbig2Bitmap& bitmap,
    std::uint8_t* row, const std::uint8_t* above1, const std::uint8_t* above2)
{
    const std::uint32_t rowBytes = bitmap.rowBytes;
    std::uint32_t window1 = above1 == nullptr ? 0 : (std::uint32_t { above1[0] } << 8);
    std::uint32_t window2 = above2 == nullptr ? 0 : (std::uint32_t { above2[0] } << 8);
    std::uint32_t history = 0; // (x − 2, y) in bit 1, (x − 1, y) in bit 0
    std::uint32_t pixelsLeft = bitmap.width;
    MqRegisters registers { mq->A, mq->C, mq->CT };
    for (std::uint32_t b = 0; b < rowBytes; ++b) {
        if (b + 1 < rowBytes) {
            window1 |= above1 == nullptr ? 0 : above1[b + 1];
            window2 |= above2 == nullptr ? 0 : above2[b + 1];
        }
        const int count = pixelsLeft < 8 ? static_cast<int>(pixelsLeft) : 8;
        std::uint32_t out = 0;
        for (int k = 0; k < count; ++k) {
            const std::uint32_t cx
                = (((window2 >> (14 - k)) & 0x07) << 7) | (((window1 >> (13 - k)) & 0x1F) << 2) | history;
            const std::uint32_t bit
                = static_cast<std::uint32_t>(decodeDecision(registers, mq, mps, state, cx));
            out |= bit << (7 - k);
            history = ((history << 1) | bit) & 0x03;
        }
        row[b] = static_cast<std::uint8_t>(out);
        pixelsLeft -= static_cast<std::uint32_t>(count);
        window1 = (window1 << 8) & 0xFFFF00;
        window2 = (window2 << 8) & 0xFFFF00;
    }
    mq->A = registers.A;
    mq->C = registers.C;
    mq->CT = registers.CT;
}

void jbig2_decode_generic(MqDecoder* mq, Jbig2Tables tables, Jbig2Bitmap* bitmap, bool typicalPrediction)
{
    int ltp = 0;
    for (std::uint32_t y = 0; y < bitmap->height; ++y) {
        std::uint8_t* row = bitmap->data.data() + std::size_t { y } * bitmap->stride;
        if (typicalPrediction) {
            ltp ^= mq_decode(mq, tables.mps, tables.state, kSltpContext);
            if (ltp != 0) {
                // A row like the one above (all zero above the first row), with no pixel coded.
                if (y == 0)
                    std::memset(row, 0, bitmap->rowBytes);
                else
                    std::memcpy(row, row - bitmap->stride, bitmap->rowBytes);
                continue;
            }
        }
        const std::uint8_t* above1 = y >= 1 ? row - bitmap->stride : nullptr;
        const std::uint8_t* above2 = y >= 2 ? row - 2 * std::size_t { bitmap->stride } : nullptr;
        decodeRow(mq, tables.mps, tables.state, *bitmap, row, above1, above2);
    }
}

} // namespace

void jbig2_generic_region(Jbig2Segment* segment) noexcept
{
    bitreader_init(segment->reader, segment->data, segment->dataLength);
    if (segment->type == kJbig2ImmediateGenericRegion)
        jbig2_generic_region_body(segment);
}

void jbig2_generic_region_body(Jbig2Segment* segment) noexcept
{
    BitReader* reader = segment->reader;
    Jbig2Bitmap* page = segment->page;
    if (bitreader_remaining(reader) < kRegionHeaderBytes || page == nullptr)
        return;
    segment->regionWidth = bitreader_read_bits(reader, 32);
    segment->regionHeight = bitreader_read_bits(reader, 32);
    bitreader_skip_bytes(reader, 9);
    // The region is written straight into the page, so only a region covering the whole page is
    // decoded; its location and combination operator do not matter then.
    if (segment->regionWidth != page->width || segment->regionHeight != page->height || page->data.empty())
        return;
    const std::uint32_t flags = bitreader_read_bits(reader, 8);
    if ((flags & kFlagMmr) != 0 || (flags & kFlagsUnknown) != 0)
        return;
    // The adaptive pixel is taken at its nominal place whatever these bytes say.
    bitreader_skip_bytes(reader, 2);
    if (((flags >> 1) & 0x03) != kTemplate2)
        return;
    const Jbig2Tables tables = jbig2_tables();
    if (tables.mps == nullptr || tables.state == nullptr)
        return;
    segment->mq->reader = reader;
    mq_decoder_init(segment->mq);
    clear_bytes(tables.mps, kJbig2ContextTableBytes);
    clear_bytes(tables.state, kJbig2ContextTableBytes);
    jbig2_decode_generic(segment->mq, tables, page, (flags & kFlagTypicalPrediction) != 0);
}
