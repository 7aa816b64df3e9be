// Huffman decoding of the quantised spectrum: big-values pairs (with linbits escapes) and count-1
// quadruples, bounded by the bits the granule announces and by the 576 values of a granule.
//
// Speed: one table lookup per pair or quadruple (two for the longer codes), from a 64-bit window
// of the stream kept in a register. The lookup also says how many bits the symbol takes with
// its sign and escape bits, so the next lookup can start before the values are worked out.
#include "Mp3BitReader.h"
#include "Mp3Primitives.h"
#include "Mp3Tables.h"

#include <algorithm>
#include <cstring>

namespace {

// MSB-first bit window over the granule's bytes. Bytes from the one after the last readable bit
// on read as zero and are never touched, so a damaged length cannot read beyond the main data.
// After refill() at least 56 bits are valid; the window is refilled before every symbol, and a
// symbol with its signs and escapes takes at most 19 + 2 x 13 + 2 = 47 bits.
class BitWindow {
public:
    BitWindow(const unsigned char* data, int bitOffset, int bitCount)
        : data_(data)
        , endByte_((bitOffset + std::max(bitCount, 0) + 7) >> 3)
        , position_(bitOffset)
        , end_(bitOffset + std::max(bitCount, 0))
    {
        refill();
        buffer_ <<= bitOffset;
        valid_ -= bitOffset;
    }

    // Tops the window up to 56..63 valid bits. The bits below the valid ones already hold the
    // stream's next bits (or zeros), so merging the same bytes again changes nothing.
    void refill()
    {
        const uint64_t word = mp3::loadBe64Bounded(data_, byte_, endByte_);
        buffer_ |= word >> valid_;
        byte_ += (63 - valid_) >> 3;
        valid_ |= 56;
    }

    uint64_t bits() const { return buffer_; }
    void consume(int n)
    {
        buffer_ <<= n;
        valid_ -= n;
        position_ += n;
    }
    int position() const { return position_; }
    int end() const { return end_; }
    int remaining() const { return end_ - position_; }
    bool overrun() const { return position_ > end_; }

private:
    const unsigned char* data_;
    int endByte_; // bytes [0, endByte_) may be read
    int byte_ = 0; // next byte to merge into the window
    uint64_t buffer_ = 0; // MSB first
    int valid_ = 0; // bits of buffer_ that are the stream's, counted from the top
    int position_; // bits consumed from data_
    int end_;
};

// A non-zero value takes the sign bit at bit offset `at` of bits; zero has none. No branch:
// zeros and signs are unpredictable in a spectrum.
inline int32_t withSign(uint64_t bits, int32_t value, int& at)
{
    const auto present = static_cast<uint32_t>(value != 0);
    const int32_t negative = -static_cast<int32_t>(static_cast<uint32_t>((bits << at) >> 63) & present);
    at += static_cast<int>(present);
    return (value ^ negative) - negative;
}

// The entry of the code at the top of bits. The table's fields are passed as values: kept in
// registers, they need no reload after every store of a decoded value.
inline uint32_t pairEntry(const uint32_t* entries, int firstBits, uint64_t bits)
{
    uint32_t e = entries[bits >> (64 - firstBits)];
    if (e & mp3::kHuffLink) {
        const int subBits = static_cast<int>((e >> 16) & 15);
        e = entries[(e & 0xFFFF) + ((bits << firstBits) >> (64 - subBits))];
    }
    return e;
}

// Decodes pairs into spectrum[begin..end) with one table; returns kMP3OutOfBits if the bits ran
// out (the rest of the range is then zero), kMP3BadSideInfo if a range that holds values names a
// table without codes (4 and 14; table 0 means all zero).
int _sHuffmanGetPairs_MP3(BitWindow& reader, int32_t* spectrum, int begin, int end, int tableSelect)
{
    const mp3::HuffPairLookup& table = mp3::kHuffPairLookups[tableSelect & 31];
    if (!table.entries) {
        std::fill(spectrum + begin, spectrum + end, 0);
        return (tableSelect & 31) != 0 && begin < end ? kMP3BadSideInfo : kMP3Ok;
    }
    // A local copy stays in registers; the position is written back once at the end.
    BitWindow br = reader;
    const uint32_t* const entries = table.entries;
    const int firstBits = table.firstBits;
    const int linbits = table.linbits;
    bool complete = true;
    int i = begin;
    if (linbits == 0) {
        for (; i < end; i += 2) {
            if (br.remaining() <= 0) {
                complete = false;
                break;
            }
            br.refill();
            const uint64_t bits = br.bits();
            const uint32_t e = pairEntry(entries, firstBits, bits);
            br.consume(static_cast<int>((e >> 13) & 63));
            int at = static_cast<int>((e >> 8) & 31);
            const int32_t x = withSign(bits, static_cast<int32_t>((e >> 4) & 15), at);
            const int32_t y = withSign(bits, static_cast<int32_t>(e & 15), at);
            spectrum[i] = x;
            spectrum[i + 1] = y;
        }
    } else {
        for (; i < end; i += 2) {
            if (br.remaining() <= 0) {
                complete = false;
                break;
            }
            br.refill();
            const uint64_t bits = br.bits();
            const uint32_t e = pairEntry(entries, firstBits, bits);
            br.consume(static_cast<int>((e >> 13) & 63) + static_cast<int>((e >> 19) & 3) * linbits);
            int at = static_cast<int>((e >> 8) & 31);
            int32_t x = static_cast<int32_t>((e >> 4) & 15);
            int32_t y = static_cast<int32_t>(e & 15);
            // Escapes: linbits more bits after the code (for x) or after x's sign (for y).
            if (x == 15) {
                x += static_cast<int32_t>((bits << at) >> (64 - linbits));
                at += linbits;
            }
            x = withSign(bits, x, at);
            if (y == 15) {
                y += static_cast<int32_t>((bits << at) >> (64 - linbits));
                at += linbits;
            }
            y = withSign(bits, y, at);
            spectrum[i] = x;
            spectrum[i + 1] = y;
        }
    }
    if (!complete)
        std::fill(spectrum + i, spectrum + end, 0);
    reader = br;
    return complete && !br.overrun() ? kMP3Ok : kMP3OutOfBits;
}

// Decodes quadruples from spectrum[begin] until the bits end; returns the index past the last
// value written.
int _sHuffmanGetQuads_MP3(BitWindow& reader, int32_t* spectrum, int begin, int tableSelect)
{
    BitWindow br = reader;
    const uint16_t* lookup = mp3::kHuffQuadLookups[tableSelect & 1];
    int i = begin;
    while (i + 4 <= 576 && br.remaining() > 0) {
        br.refill();
        const uint32_t e = lookup[br.bits() >> (64 - mp3::kHuffQuadIndexBits)];
        br.consume(static_cast<int>(e >> 8));
        // A quadruple that runs past the granule's bits belongs to no value: drop it.
        if (br.overrun())
            break;
        // Two-bit fields to -1, 0 or 1 by an arithmetic shift.
        for (int k = 0; k < 4; ++k)
            spectrum[i + k] = static_cast<int32_t>(e << (30 - 2 * k)) >> 30;
        i += 4;
    }
    reader = br;
    return i;
}

} // namespace

int ippsHuffmanDecodeSfb_MP3_1u32s(const unsigned char** ppBitStream, int* pBitOffset, int32_t* spectrum,
    int* nonZeroBound, const MP3SideInfo* sideInfo, const MP3FrameHeader* header, int bitsAvailable,
    const int16_t* sfbLong, const int16_t* sfbShort)
{
    if (!ppBitStream || !*ppBitStream || !pBitOffset || !spectrum || !nonZeroBound || !sideInfo || !header
        || !sfbLong || !sfbShort)
        return kMP3BadArgument;
    BitWindow br(*ppBitStream, *pBitOffset, bitsAvailable);
    const int bigEnd = std::min(sideInfo->bigValues, 288) * 2;
    int region1;
    int region2;
    if (sideInfo->winSwitch) {
        // Short blocks (mixed or not) switch tables at line 36, start and stop blocks after the
        // eighth long band; there is no third region.
        region1 = sideInfo->blockType == 2 ? 36 : sfbLong[8];
        region2 = 576;
    } else {
        const int r0 = std::min(sideInfo->region0Count + 1, 22);
        const int r1 = std::min(sideInfo->region0Count + sideInfo->region1Count + 2, 22);
        region1 = sfbLong[r0];
        region2 = sfbLong[r1];
    }
    region1 = std::min(region1, bigEnd);
    region2 = std::min(std::max(region2, region1), bigEnd);

    // After a region that fails nothing more is decoded: the values up to the end of the
    // big-values region become zero (the spectrum may still hold another granule's values).
    const int bounds[4] = { 0, region1, region2, bigEnd };
    int status = kMP3Ok;
    for (int r = 0; r < 3 && status == kMP3Ok; ++r) {
        status = _sHuffmanGetPairs_MP3(br, spectrum, bounds[r], bounds[r + 1], sideInfo->tableSelect[r]);
        if (status != kMP3Ok)
            std::fill(spectrum + bounds[r + 1], spectrum + bigEnd, 0);
    }
    int end = bigEnd;
    if (status == kMP3Ok) {
        end = _sHuffmanGetQuads_MP3(br, spectrum, bigEnd, sideInfo->count1TableSelect);
        // The codes of a well-formed granule end exactly where its length says. Streams that
        // end a little early or late exist (stuffing bits), so this is only a warning.
        if (br.position() != br.end())
            status = kMP3LengthMismatch;
    }
    std::fill(spectrum + end, spectrum + 576, 0);

    int bound = end;
    while (bound > 0 && spectrum[bound - 1] == 0)
        --bound;
    *nonZeroBound = bound;

    const int used = std::min(br.position(), br.end()) - *pBitOffset;
    const int bitPos = *pBitOffset + std::max(used, 0);
    *ppBitStream += bitPos >> 3;
    *pBitOffset = bitPos & 7;
    return status;
}

int ippsHuffmanDecode_MP3_1u32s(const unsigned char** ppBitStream, int* pBitOffset, int32_t* spectrum,
    int* nonZeroBound, const MP3SideInfo* sideInfo, const MP3FrameHeader* header, int bitsAvailable)
{
    if (!header || header->samplingIndex > 2 || header->versionId < 0 || header->versionId > 1)
        return kMP3BadArgument;
    const int row = header->versionId * 3 + header->samplingIndex;
    return ippsHuffmanDecodeSfb_MP3_1u32s(ppBitStream, pBitOffset, spectrum, nonZeroBound, sideInfo, header,
        bitsAvailable, mp3::_ipp_pMP3SfbTableLong[row], mp3::_ipp_pMP3SfbTableShort[row]);
}
