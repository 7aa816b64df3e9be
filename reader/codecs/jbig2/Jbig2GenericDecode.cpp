// The template decoders. The fixed pixels of the rows above are read through 24-bit windows of
// three of their bytes (for the byte b being decoded, bits 23-16 hold byte b − 1, bits 15-8 byte b
// and bits 7-0 byte b + 1, so pixel 8b + k + d sits at bit 15 − k − d), and those of the current
// row from the run of pixels just decoded. Each template's fixed pixels on a row are one unbroken
// run, so a row gives its part of the context with one shift and one mask. Adaptive pixels at their
// nominal places fall inside those runs too; moved ones are read one by one from the bitmap.
#include "reader/codecs/jbig2/Jbig2GenericDecode.h"

#include <cstring>
#include <vector>

namespace {

// The fixed contexts of the typical-prediction bit SLTP, one per template, in the bit order above.
constexpr std::uint32_t kSltpContext[4] = { 0x9B25, 0x0795, 0x00E5, 0x0195 };
constexpr int kContextBits[4] = { 16, 13, 10, 10 };
constexpr Jbig2AdaptivePixel kNominal[4][4] = {
    { { 3, -1 }, { -3, -1 }, { 2, -2 }, { -2, -2 } },
    { { 3, -1 }, {}, {}, {} },
    { { 2, -1 }, {}, {}, {} },
    { { 2, -1 }, {}, {}, {} },
};
// The context bit of each adaptive pixel slot.
constexpr int kAdaptiveBit[4][4] = { { 4, 10, 11, 15 }, { 3 }, { 2 }, { 4 } };
// Adaptive pixels on the current row this close are taken from the register of decoded pixels.
constexpr int kHistoryPixels = 32;

// One decision as mq_decode makes it, on registers held in the caller's locals: the byte-wide
// context tables could alias a decoder record, which would force a reload of every register per
// pixel. Byte input goes through the record.
struct MqRegisters {
    std::uint32_t A;
    std::uint32_t C;
    int CT;
};

inline std::uint32_t decodeDecision(
    MqRegisters& r, MqDecoder* mq, std::uint8_t* mps, std::uint8_t* state, std::uint32_t cx)
{
    const std::uint32_t* row = kMqStates + state[cx];
    const std::uint32_t qe = row[kMqQe];
    std::uint32_t symbol;
    r.A -= qe;
    if ((r.C >> 16) < r.A) {
        if (r.A & 0x8000)
            return mps[cx];
        if (r.A < qe) {
            symbol = 1u - mps[cx];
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
            symbol = 1u - mps[cx];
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

// Where a moved adaptive pixel is read for the row being decoded: from a row's bytes (a row of
// zeros above the bitmap), or, on the current row near the pixel, from the register of decoded
// pixels.
struct AdaptiveSource {
    const std::uint8_t* row = nullptr;
    std::uint32_t dx = 0; // as added to x, wrapping for a pixel to the left
    int historyShift = -1; // ≥ 0: bit of the register that holds it
    int contextBit = 0;
};

inline std::uint32_t adaptiveBits(
    const AdaptiveSource* sources, int count, std::uint32_t x, std::uint32_t width, std::uint32_t history)
{
    std::uint32_t bits = 0;
    for (int i = 0; i < count; ++i) {
        const AdaptiveSource& s = sources[i];
        std::uint32_t bit;
        if (s.historyShift >= 0) {
            bit = (history >> s.historyShift) & 1;
        } else {
            // A pixel left of the bitmap wraps to a large x, which the width test also takes.
            const std::uint32_t at = x + s.dx;
            bit = at < width ? (s.row[at >> 3] >> (7 - (at & 7))) & 1 : 0;
        }
        bits |= bit << s.contextBit;
    }
    return bits;
}

// The context of pixel 8b + k from the windows of the rows above and the register of the pixels
// decoded on its own row (pixel x − 1 in bit 0); with Nominal the adaptive pixels are inside the
// runs, else their bits are left 0.
template <int Template, bool Nominal>
inline std::uint32_t fixedContext(std::uint32_t above1, std::uint32_t above2, int k, std::uint32_t history)
{
    if constexpr (Template == 0) {
        if constexpr (Nominal)
            return (((above2 >> (13 - k)) & 0x1F) << 11) | (((above1 >> (12 - k)) & 0x7F) << 4)
                | (history & 0xF);
        else
            return (((above2 >> (14 - k)) & 0x07) << 12) | (((above1 >> (13 - k)) & 0x1F) << 5)
                | (history & 0xF);
    } else if constexpr (Template == 1) {
        if constexpr (Nominal)
            return (((above2 >> (13 - k)) & 0x0F) << 9) | (((above1 >> (12 - k)) & 0x3F) << 3)
                | (history & 0x7);
        else
            return (((above2 >> (13 - k)) & 0x0F) << 9) | (((above1 >> (13 - k)) & 0x1F) << 4)
                | (history & 0x7);
    } else if constexpr (Template == 2) {
        if constexpr (Nominal)
            return (((above2 >> (14 - k)) & 0x07) << 7) | (((above1 >> (13 - k)) & 0x1F) << 2)
                | (history & 0x3);
        else
            return (((above2 >> (14 - k)) & 0x07) << 7) | (((above1 >> (14 - k)) & 0x0F) << 3)
                | (history & 0x3);
    } else {
        if constexpr (Nominal)
            return (((above1 >> (13 - k)) & 0x3F) << 4) | (history & 0xF);
        else
            return (((above1 >> (14 - k)) & 0x1F) << 5) | (history & 0xF);
    }
}

struct RowJob {
    std::uint8_t* row;
    const std::uint8_t* above1; // null above the bitmap
    const std::uint8_t* above2;
    const AdaptiveSource* adaptive; // Nominal false only
    int adaptiveCount;
};

template <int Template, bool Nominal>
void decodeRow(
    MqDecoder* mq, std::uint8_t* mps, std::uint8_t* state, const Jbig2Bitmap& bitmap, const RowJob& job)
{
    const std::uint32_t rowBytes = bitmap.rowBytes;
    const std::uint8_t* above1 = job.above1;
    const std::uint8_t* above2 = job.above2;
    std::uint32_t window1 = above1 == nullptr ? 0 : (std::uint32_t { above1[0] } << 8);
    std::uint32_t window2 = above2 == nullptr ? 0 : (std::uint32_t { above2[0] } << 8);
    std::uint32_t history = 0;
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
            std::uint32_t cx = fixedContext<Template, Nominal>(window1, window2, k, history);
            if constexpr (!Nominal)
                cx |= adaptiveBits(job.adaptive, job.adaptiveCount, 8 * b + static_cast<std::uint32_t>(k),
                    bitmap.width, history);
            const std::uint32_t bit = decodeDecision(registers, mq, mps, state, cx);
            out |= bit << (7 - k);
            history = (history << 1) | bit;
        }
        job.row[b] = static_cast<std::uint8_t>(out);
        pixelsLeft -= static_cast<std::uint32_t>(count);
        window1 = (window1 << 8) & 0xFFFF00;
        window2 = (window2 << 8) & 0xFFFF00;
    }
    mq->A = registers.A;
    mq->C = registers.C;
    mq->CT = registers.CT;
}

using RowDecoder = void (*)(MqDecoder*, std::uint8_t*, std::uint8_t*, const Jbig2Bitmap&, const RowJob&);

RowDecoder rowDecoder(int templateId, bool nominal)
{
    static constexpr RowDecoder decoders[4][2] = {
        { decodeRow<0, false>, decodeRow<0, true> },
        { decodeRow<1, false>, decodeRow<1, true> },
        { decodeRow<2, false>, decodeRow<2, true> },
        { decodeRow<3, false>, decodeRow<3, true> },
    };
    return decoders[templateId][nominal ? 1 : 0];
}

bool atNominalPlaces(const Jbig2GenericCoding& coding)
{
    for (int i = 0; i < jbig2_adaptive_pixel_count(coding.templateId); ++i) {
        const Jbig2AdaptivePixel nominal = kNominal[coding.templateId][i];
        if (coding.at[i].dx != nominal.dx || coding.at[i].dy != nominal.dy)
            return false;
    }
    return true;
}

} // namespace

int jbig2_adaptive_pixel_count(int templateId) noexcept
{
    return templateId == 0 ? 4 : 1;
}

bool jbig2_adaptive_pixel_allowed(Jbig2AdaptivePixel pixel) noexcept
{
    return pixel.dy < 0 || (pixel.dy == 0 && pixel.dx < 0);
}

int jbig2_context_bits(int templateId) noexcept
{
    return kContextBits[templateId];
}

void jbig2_decode_generic(
    MqDecoder* mq, Jbig2Tables tables, Jbig2Bitmap* bitmap, const Jbig2GenericCoding& coding) noexcept
{
    const int templateId = coding.templateId;
    const bool nominal = atNominalPlaces(coding);
    const RowDecoder decode = rowDecoder(templateId, nominal);
    const int adaptiveCount = nominal ? 0 : jbig2_adaptive_pixel_count(templateId);
    // Rows above the bitmap read as zeros.
    std::vector<std::uint8_t> zeros;
    if (!nominal)
        zeros.assign(bitmap->rowBytes, 0);
    AdaptiveSource adaptive[4];
    int ltp = 0;
    for (std::uint32_t y = 0; y < bitmap->height; ++y) {
        std::uint8_t* row = bitmap->data.data() + std::size_t { y } * bitmap->stride;
        if (coding.typicalPrediction) {
            ltp ^= mq_decode(mq, tables.mps, tables.state, kSltpContext[templateId]);
            if (ltp != 0) {
                // A row like the one above (all zero above the first row), with no pixel coded.
                if (y == 0)
                    std::memset(row, 0, bitmap->rowBytes);
                else
                    std::memcpy(row, row - bitmap->stride, bitmap->rowBytes);
                continue;
            }
        }
        for (int i = 0; i < adaptiveCount; ++i) {
            const Jbig2AdaptivePixel at = coding.at[i];
            AdaptiveSource& source = adaptive[i];
            source.contextBit = kAdaptiveBit[templateId][i];
            source.dx = static_cast<std::uint32_t>(at.dx);
            source.historyShift = at.dy == 0 && -at.dx <= kHistoryPixels ? -at.dx - 1 : -1;
            const std::int64_t atRow = std::int64_t { y } + at.dy;
            source.row = atRow < 0 ? zeros.data() : bitmap->data.data() + std::size_t(atRow) * bitmap->stride;
        }
        RowJob job;
        job.row = row;
        job.above1 = y >= 1 ? row - bitmap->stride : nullptr;
        job.above2 = y >= 2 ? row - 2 * std::size_t { bitmap->stride } : nullptr;
        job.adaptive = adaptive;
        job.adaptiveCount = adaptiveCount;
        decode(mq, tables.mps, tables.state, *bitmap, job);
    }
}
