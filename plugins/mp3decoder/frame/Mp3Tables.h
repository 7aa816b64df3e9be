// Constant tables of the Layer III decoder (standard tables in *Tables.cpp, derived tables built
// once on first use). Internal to the frame library and its tests.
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

// Derived tables, computed once (thread-safe) on first use.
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
const DerivedTables& derivedTables();

} // namespace mp3
