// Constant Q14 tables of the transforms (16384 stands for 1.0). They are generated from their
// formulas by tools/dsptables into DspFftTables.cpp, which is checked in.
#pragma once

#include <cstdint>

namespace dsp {

// Split-radix twiddles of an n-point transform (n/8 - 1 entries each): cos and sin of
// 2 pi k / n and of 6 pi k / n, k = 1 .. n/8 - 1.
struct DspFftTwiddles {
    const std::int16_t* cos;
    const std::int16_t* sin;
    const std::int16_t* cos3;
    const std::int16_t* sin3;
};

namespace tables {

// Entry i = round(16384 cos(2 pi i / 1024)), i = 0..255: a quarter period, from which every
// split-radix twiddle of up to 1024 points is taken by symmetry.
extern const std::int16_t quarterCosTable1024[256];
// Entry i = round(16384 cos(2 pi i / 4096)), i = 0..1023 (transforms of up to 4096 points).
extern const std::int16_t quarterCosTable4096[1024];

// Indexed by order 2..12 (N = 2^order samples), null below: N/4 entries each,
// entry k = round(16384 cos(2 pi (k + 1/8) / N)) and round(16384 sin(2 pi (k + 1/8) / N)).
extern const std::int16_t* const mdctRotationCos[13];
extern const std::int16_t* const mdctRotationSin[13];

// Indexed by log2 n for n = 32..1024, empty below: the twiddles the fixed-length members use,
// filled by the same rule as a setup record.
extern const DspFftTwiddles fftFixedTwiddles[11];

// Indexed by order 5..10 (n = 2^order complex points), null below: the even indices below n/2
// by their order-bit reversal, first the pairs (j, r) with j < r, then 0, then each nonzero even
// index equal to its own reversal (largest first), then 0.
extern const std::int32_t* const fftPairReverseTable[11];

// Indexed by log2 N for N = 128..1024, null below: N/2 entries each,
// entry k = round(16384 cos(2 pi k / N)) and round(16384 sin(2 pi k / N)).
extern const std::int16_t* const realFftSplitCos[11];
extern const std::int16_t* const realFftSplitSin[11];

} // namespace tables

} // namespace dsp
