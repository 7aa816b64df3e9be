// Constant tables of the exponential and logarithm members (generated into DspExpLogTables.cpp
// by tools/dsptables). Threshold tables hold, for k >= 1, the largest input whose count stays
// below k; their entry 0 is never compared.
#pragma once

#include <cstdint>

namespace dsp::tables {

extern const std::int32_t expIntDownTable[22]; // round(2^21 (e/2)^n), n = 0..21
extern const std::int64_t expIntDownExtraTable[42]; // the same for n = 22..63
extern const std::int32_t expIntUpTable[21]; // round(2^27 (e/2)^x), x = -11..9 at x + 11
extern const std::int32_t expIntUpExtraTable[5]; // the same for x = -16..-12 at x + 16
extern const std::int32_t expQ15FineTable[64]; // round(2^30 e^((j - 32) / 32768))
extern const std::int32_t expQ15MidTable[64]; // round(2^30 e^(32 (j - 32) / 32768))
extern const std::int32_t expQ15CoarseTable[64]; // round(2^29 e^(1024 (j - 32) / 32768))

extern const std::int32_t lnRoundThresholds[16]; // floor(e^(k - 1/2))
extern const std::int32_t lnFloorThresholds[16]; // floor(e^k)
extern const std::int32_t lnSmallTable[128]; // round(2^28 ln x)
extern const std::int32_t lnMantissaTable[128]; // round(2^27 ln((128 + i) / 256))
extern const std::int32_t lnSlopeTable[128]; // round(2^43 / (128 + i)^2)
extern const std::int32_t lnQ15RoundThresholds[16]; // floor(32768 e^(k - 15.5))
extern const std::int32_t lnQ15FloorThresholds[16]; // floor(32768 e^(k - 15))
extern const std::int32_t lnQ15SmallTable[128]; // round(2^25 ln(x / 32768))

extern const std::int32_t log10RoundThresholds[8]; // floor(10^(k - 1/2))
extern const std::int32_t log10FloorThresholds[8]; // 10^k
extern const std::int32_t log10SmallTable[128]; // round(2^28 log10 x)
extern const std::int32_t log10MantissaTable[128]; // round(2^28 log10((128 + i) / 256))
extern const std::int32_t log10SlopeTable[128]; // round(2^44 log10(e) / (128 + i)^2)
extern const std::int32_t log10Q15RoundThresholds[8]; // floor(32768 10^(k - 7.5))
extern const std::int32_t log10Q15FloorThresholds[8]; // floor(32768 10^(k - 7))
extern const std::int32_t log10Q15SmallTable[128]; // round(2^25 log10(x / 32768))

} // namespace dsp::tables
