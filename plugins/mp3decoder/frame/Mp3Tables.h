// Constant tables of the Layer III decoder: the standard's tables, transcribed in *Tables.cpp, and
// the tables derived from them or from closed formulas (powers, cosines, windows, Huffman
// lookups), written as source by tools/mp3tablegen into Mp3DerivedTables.cpp (a test keeps the
// file in step with its generator), so that nothing is computed when a process starts. Internal
// to the frame library and its tests.
#pragma once

#include <cstdint>

namespace mp3 {

struct HuffCode {
    uint8_t length; // code length in bits, sign and linbits excluded
    uint32_t code; // first transmitted bit = most significant of `length` bits
};

struct HuffTable {
    const HuffCode* codes; // xlen * ylen entries, x-major; null for tables 0, 4 and 14
    int xlen;
    int ylen;
    int linbits;
};

extern const HuffTable kHuffPairTables[32];
extern const HuffCode* const kHuffQuadTables[2]; // count1 table A, table B (16 entries each)

extern const int32_t kSynthWindow[512]; // D[i] x 65536
extern const int32_t kAliasCiMicro[8]; // ci x 1e6

extern const int kBitRateKbps[2][16]; // [versionId][bitRateIndex]; 0 free format, -1 forbidden
extern const int kSamplingHz[2][4]; // [versionId][samplingIndex]; -1 reserved
extern const int kFrameBytes[2][3][15]; // frame length without padding [versionId][sampling][rate]

// Band boundaries, rows in the order 22050, 24000, 16000, 44100, 48000, 32000 Hz, so that the row
// is versionId * 3 + samplingIndex.
extern const int16_t _ipp_pMP3SfbTableLong[6][23];
extern const int16_t _ipp_pMP3SfbTableShort[6][14];

extern const unsigned char kSlenMpeg1[16][2]; // [scalefac_compress] = {slen1, slen2}
extern const unsigned char kScfsiBandStart[5]; // first long band of each scfsi group, then 21
extern const unsigned char kPretab[22];
extern const unsigned char kLsfNrOfSfb[6][3][4]; // [table][block kind][partition]

// One value range of the LSF scalefac_compress split: value - first is a mixed-radix number whose
// digits (most significant first) are slen1..slen4; a radix of 0 means the digit is absent.
struct LsfSlenRule {
    int first;
    int last;
    int table;
    int preflag;
    int radix[4];
};
extern const LsfSlenRule kLsfSlenRules[2][3]; // [0] normal case (value s), [1] intensity (s / 2)

// Tables from closed formulas, evaluated in double precision and rounded to the fixed-point
// formats of the integer decoding path (generated).
struct DerivedTables {
    uint32_t pow43Mantissa[8207]; // n^(4/3) = mantissa x 2^(exponent - 31), mantissa in [2^31, 2^32)
    int8_t pow43Exponent[8207];
    uint32_t pow2Quarter[4]; // 2^(r/4) x 2^31, r = 0..3
    // cos(pi/72 (2i + 19)(2k + 1)) indexed [k][row], rows i = 0..8 then 18..26, Q30
    int32_t imdctCosByInput[18][18];
    int32_t imdctWindow[4][36]; // long windows by block type (2 unused), Q30
    int32_t imdctShort[12][6]; // short window x cosine, Q30
    int32_t aliasCs[8]; // Q31
    int32_t aliasCa[8]; // Q31
    // Odd rows of the DCT stages of the synthesis matrixing: for the stage of size n (32, 16, 8,
    // 4, 2), cos(j (2k + 1) pi / (2n)) for odd j (outer) and k < n / 2 (inner), Q29, one stage
    // after another.
    int32_t synthCos[341];
    int32_t isRatioMpeg1[7][2]; // intensity factors (left, right) for is_pos 0..6, Q30
    int32_t isRatioLsf[2][32]; // io^k for the two LSF intensity scales, Q30
};
extern const DerivedTables kDerivedTables;
inline const DerivedTables& derivedTables()
{
    return kDerivedTables;
}

// The transform and synthesis coefficients laid out for the vector kernels: widened to 64-bit
// lanes (vpmuldq reads the low half of each as a signed factor) and padded to whole vectors.
struct SimdLanes {
    int64_t imdctCos[18][24]; // imdctCosByInput, rows 18..23 zero
    int32_t imdctWindow[4][48]; // imdctWindow, 36..47 zero
    // Odd outputs of the synthesis DCT stages of size 32, 16 and 8, transposed to [k][jj].
    int64_t synthStage32[16 * 16];
    int64_t synthStage16[8 * 8];
    int64_t synthStage8[4 * 4];
    // The synthesis window by run r of 32 history values (D[32 r + j] weighs output j), half h of
    // the 32 outputs, parity p and lane l: D[32 r + 16 h + 2 l + p].
    int64_t synthWindow[16][2][2][8];
};
extern const SimdLanes kSimdLanes;

// |q|^(4/3) 2^(e / 4) in Q24 for the magnitudes 0..15 (nearly every value of a real spectrum) and
// the quarter exponents e a granule produces: global gain 0..255 less 210, less up to 8 x 7 of
// sub-block gain and up to 4 x (31 + 3) of scale factor and preemphasis, so -402..45 (the table
// spans -480..45; anything outside is computed). Made by the same computation as larger
// magnitudes (Mp3PowerLaw.h), so a lookup returns exactly what the computation would.
struct SmallPowerTable {
    static constexpr int kMinExponent = -480;
    static constexpr int kMaxExponent = 45;
    static constexpr int kMagnitudes = 16;
    int32_t value[kMaxExponent - kMinExponent + 1][kMagnitudes];
};
extern const SmallPowerTable kSmallPowers;

// Huffman decoding lookups (generated from kHuffPairTables and kHuffQuadTables).
// Pair lookup of one code table: a first level indexed by the next firstBits bits, then second
// levels for the longer codes. An entry is
//   a leaf (bit 31 clear): bits 0-7 the pair x * 16 + y; bits 8-12 the code length; bits 13-18
//     the code length plus one sign bit per non-zero value; bits 19-20 how many of x and y are
//     15 in a table with linbits (each takes linbits more bits);
//   a link (bit 31 set): bits 0-15 where the second level starts (entries from the first one),
//     bits 16-19 how many bits index it.
constexpr uint32_t kHuffLink = 0x80000000u;
struct HuffPairLookup {
    const uint32_t* entries; // null for tables 0, 4 and 14, which code no values
    int firstBits;
    int linbits;
};
extern const HuffPairLookup kHuffPairLookups[32]; // by table_select
// Count-1 lookups by the next 10 bits, which hold the code and the sign bits after it: bits 0-7
// the values v, w, x, y (two bits each, two's complement, v lowest), bits 8-11 the bits the
// quadruple takes with its signs.
constexpr int kHuffQuadIndexBits = 10;
extern const uint16_t kHuffQuadLookups[2][1 << kHuffQuadIndexBits]; // table A, table B

} // namespace mp3
