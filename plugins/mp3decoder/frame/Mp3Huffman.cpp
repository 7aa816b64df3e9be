// Huffman decoding of the quantised spectrum: big-values pairs (with linbits escapes) and count-1
// quadruples, bounded by the bits the granule announces and by the 576 values of a granule.
#include "Mp3BitReader.h"
#include "Mp3Primitives.h"
#include "Mp3Tables.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace mp3 {
namespace {

// Binary decoding tree per code table: node n has children tree[2n] and tree[2n + 1]; a child
// >= 0 is an inner node, a child < 0 is the leaf for symbol (-child - 1).
struct HuffTree {
    int16_t node[2 * 256];
    // First 8 bits at once: a symbol with its code length (1..8), or (length 0) the inner node
    // reached after 8 bits.
    struct Entry {
        int16_t value;
        uint8_t length;
    } first[256];
};

void buildLookup(HuffTree& tree)
{
    for (int prefix = 0; prefix < 256; ++prefix) {
        int at = 0;
        HuffTree::Entry e { 0, 0 };
        for (int b = 0; b < 8; ++b) {
            const int child = tree.node[2 * at + ((prefix >> (7 - b)) & 1)];
            if (child < 0) {
                e = { static_cast<int16_t>(-child - 1), static_cast<uint8_t>(b + 1) };
                break;
            }
            at = child;
            e = { static_cast<int16_t>(at), 0 };
        }
        tree.first[prefix] = e;
    }
}

struct HuffTrees {
    HuffTree pair[32];
    HuffTree quad[2];
};

// Leaves hold the pair as x * 16 + y (tables are at most 16 x 16), so decoding needs no division;
// quadruple tables pass width 16 and keep their index.
void buildTree(HuffTree& tree, const HuffCode* codes, int count, int width)
{
    int nodes = 1;
    std::fill(std::begin(tree.node), std::end(tree.node), int16_t(0));
    for (int symbol = 0; symbol < count; ++symbol) {
        int at = 0;
        const int length = codes[symbol].length;
        for (int b = length - 1; b >= 0; --b) {
            const int bit = (codes[symbol].code >> b) & 1;
            int16_t& child = tree.node[2 * at + bit];
            if (b == 0) {
                child = static_cast<int16_t>(-((symbol / width) * 16 + symbol % width) - 1);
            } else {
                if (child == 0)
                    child = static_cast<int16_t>(nodes++);
                at = child;
            }
        }
    }
    buildLookup(tree);
}

const HuffTrees& trees()
{
    static const HuffTrees* built = [] {
        static HuffTrees t;
        for (int i = 0; i < 32; ++i)
            if (kHuffPairTables[i].codes)
                buildTree(t.pair[i], kHuffPairTables[i].codes,
                    kHuffPairTables[i].xlen * kHuffPairTables[i].ylen, kHuffPairTables[i].ylen);
        buildTree(t.quad[0], kHuffQuadTables[0], 16, 16);
        buildTree(t.quad[1], kHuffQuadTables[1], 16, 16);
        return &t;
    }();
    return *built;
}

// Decodes one symbol from the top of bits (MSB first) and returns it; *length receives the bits
// it used. Every table is a complete prefix code, so the walk ends within 19 bits; a walk of 24
// bits means a damaged tree and stops safely with symbol 0.
inline int decodeSymbol(uint64_t bits, const HuffTree& tree, int* length)
{
    const HuffTree::Entry e = tree.first[bits >> 56];
    if (e.length) {
        *length = e.length;
        return e.value;
    }
    int at = e.value;
    bits <<= 8;
    int used = 8;
    for (;;) {
        const int child = tree.node[2 * at + static_cast<int>(bits >> 63)];
        bits <<= 1;
        ++used;
        if (child < 0) {
            *length = used;
            return -child - 1;
        }
        at = child;
        if (used == 24) {
            *length = used;
            return 0;
        }
    }
}

// A non-zero value takes the sign bit at bit offset `used` of bits; zero has none. No branch:
// zeros and signs are unpredictable in a spectrum.
template <typename T> inline void applySign(uint64_t bits, T& value, int& used)
{
    const bool present = value != 0;
    const bool negative = present && ((bits << used) >> 63) != 0;
    value = negative ? -value : value;
    used += present ? 1 : 0;
}

} // namespace
} // namespace mp3

using mp3::BitReader;

namespace {

// Decodes pairs into spectrum[begin..end) with one table; returns false if the bits ran out.
bool _sHuffmanGetPairs_MP3(BitReader& reader, int32_t* spectrum, int begin, int end, int tableSelect)
{
    // A local copy stays in registers; the position is written back once at the end.
    BitReader br = reader;
    const auto done = [&reader, &br](bool result) {
        reader = br;
        return result;
    };
    const mp3::HuffTable& table = mp3::kHuffPairTables[tableSelect & 31];
    if (!table.codes) {
        std::fill(spectrum + begin, spectrum + end, 0);
        return true;
    }
    const mp3::HuffTree& tree = mp3::trees().pair[tableSelect & 31];
    const int linbits = table.linbits;
    for (int i = begin; i < end; i += 2) {
        if (br.remaining() <= 0) {
            std::fill(spectrum + i, spectrum + end, 0);
            return done(false);
        }
        // One 64-bit window serves the pair: code (<= 19 bits), two escapes (<= 13 bits each) and
        // two sign bits make at most 47 of its 57 guaranteed bits.
        const uint64_t bits = br.peek64();
        int used = 0;
        const int symbol = mp3::decodeSymbol(bits, tree, &used);
        int x = symbol >> 4;
        int y = symbol & 15;
        if (linbits && x == 15) {
            x += static_cast<int>((bits << used) >> (64 - linbits));
            used += linbits;
        }
        mp3::applySign(bits, x, used);
        if (linbits && y == 15) {
            y += static_cast<int>((bits << used) >> (64 - linbits));
            used += linbits;
        }
        mp3::applySign(bits, y, used);
        br.skip(used);
        spectrum[i] = x;
        spectrum[i + 1] = y;
    }
    return done(!br.overrun());
}

// Decodes quadruples from spectrum[begin] until the bits end; returns the index past the last
// value written.
int _sHuffmanGetQuads_MP3(BitReader& reader, int32_t* spectrum, int begin, int tableSelect)
{
    BitReader br = reader;
    const mp3::HuffTree& tree = mp3::trees().quad[tableSelect & 1];
    int i = begin;
    while (i + 4 <= 576 && br.remaining() > 0) {
        const uint64_t bits = br.peek64();
        int used = 0;
        const int symbol = mp3::decodeSymbol(bits, tree, &used);
        int32_t v[4] = { (symbol >> 3) & 1, (symbol >> 2) & 1, (symbol >> 1) & 1, symbol & 1 };
        for (int32_t& value : v)
            mp3::applySign(bits, value, used);
        br.skip(used);
        // A quadruple that runs past the granule's bits belongs to no value: drop it.
        if (br.overrun())
            break;
        std::copy(v, v + 4, spectrum + i);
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
    BitReader br(*ppBitStream, *pBitOffset, bitsAvailable);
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

    int status = kMP3Ok;
    if (!_sHuffmanGetPairs_MP3(br, spectrum, 0, region1, sideInfo->tableSelect[0])
        || !_sHuffmanGetPairs_MP3(br, spectrum, region1, region2, sideInfo->tableSelect[1])
        || !_sHuffmanGetPairs_MP3(br, spectrum, region2, bigEnd, sideInfo->tableSelect[2]))
        status = kMP3OutOfBits;
    int end = bigEnd;
    if (status == kMP3Ok)
        end = _sHuffmanGetQuads_MP3(br, spectrum, bigEnd, sideInfo->count1TableSelect);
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
