// Fixed-length FFTs on interleaved complex data (pair k = (re, im) at 2k, 2k + 1):
//  - forward real, N 16-bit samples to the half spectrum of N/2 + 1 pairs, unscaled;
//  - inverse real, half spectrum to N samples, scaled by 1/N (the imaginary parts of bins 0 and
//    N/2 are ignored);
//  - forward complex, scaled by 1/n; inverse complex, unscaled.
// Every member returns 0; source and destination must not overlap. Results that do not fit 32
// bits saturate.
#pragma once

#include <cstdint>

namespace dsp {

int dspRealFftFwd128_16s32s(const std::int16_t* src, std::int32_t* dst) noexcept;
int dspRealFftFwd256_16s32s(const std::int16_t* src, std::int32_t* dst) noexcept;
int dspRealFftFwd512_16s32s(const std::int16_t* src, std::int32_t* dst) noexcept;
int dspRealFftFwd1024_16s32s(const std::int16_t* src, std::int32_t* dst) noexcept;

int dspRealFftInv128_32s(const std::int32_t* src, std::int32_t* dst) noexcept;
int dspRealFftInv256_32s(const std::int32_t* src, std::int32_t* dst) noexcept;
int dspRealFftInv512_32s(const std::int32_t* src, std::int32_t* dst) noexcept;
int dspRealFftInv1024_32s(const std::int32_t* src, std::int32_t* dst) noexcept;

int dspFftFwd32_32s(const std::int32_t* src, std::int32_t* dst) noexcept;
int dspFftFwd64_32s(const std::int32_t* src, std::int32_t* dst) noexcept;
int dspFftFwd128_32s(const std::int32_t* src, std::int32_t* dst) noexcept;
int dspFftFwd256_32s(const std::int32_t* src, std::int32_t* dst) noexcept;
int dspFftFwd512_32s(const std::int32_t* src, std::int32_t* dst) noexcept;
int dspFftFwd1024_32s(const std::int32_t* src, std::int32_t* dst) noexcept;

int dspFftInv32_32s(const std::int32_t* src, std::int32_t* dst) noexcept;
int dspFftInv64_32s(const std::int32_t* src, std::int32_t* dst) noexcept;
int dspFftInv128_32s(const std::int32_t* src, std::int32_t* dst) noexcept;
int dspFftInv256_32s(const std::int32_t* src, std::int32_t* dst) noexcept;
int dspFftInv512_32s(const std::int32_t* src, std::int32_t* dst) noexcept;
int dspFftInv1024_32s(const std::int32_t* src, std::int32_t* dst) noexcept;

// Puts the bit-reversed result of the passes of 2^order points (order 5..10) in natural order
// with fftPairReverseTable.
void dspFftBitReversePairs(std::int32_t* re, std::int32_t* im, int order) noexcept;

} // namespace dsp
