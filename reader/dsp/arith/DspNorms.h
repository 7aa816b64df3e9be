// Norms of 16-bit arrays (or of the difference of two) as one 32-bit value, and the mean square
// as one 16-bit value. The Euclidean norms take the floor of the root of the 64-bit sum of
// squares; sums of magnitudes are kept in 64 bits and saturate at 2147483647. Scaled results
// truncate when scaling down and saturate when scaling up. Every member returns 0; the members
// other than the scaled Euclidean norms store nothing for a length below 1.
#pragma once

#include <cstdint>

namespace dsp {

// Euclidean norms; a length of 0 or below stores 0.
int dspNormL2_16s_Scaled(const std::int16_t* source, int length, std::int32_t* result, int scale) noexcept;
int dspDiffNormL2_16s_Scaled(const std::int16_t* first, const std::int16_t* second, int length,
    std::int32_t* result, int scale) noexcept;
int dspNormL2_16s(const std::int16_t* source, int length, std::int32_t* result) noexcept;
int dspDiffNormL2_16s(
    const std::int16_t* first, const std::int16_t* second, int length, std::int32_t* result) noexcept;

// Sums of magnitudes.
int dspNormL1_16s_Scaled(const std::int16_t* source, int length, std::int32_t* result, int scale) noexcept;
int dspNormL1_16s(const std::int16_t* source, int length, std::int32_t* result) noexcept;
int dspDiffNormL1_16s(
    const std::int16_t* first, const std::int16_t* second, int length, std::int32_t* result) noexcept;
int dspDiffNormL1_16s_Scaled(const std::int16_t* first, const std::int16_t* second, int length,
    std::int32_t* result, int scale) noexcept;

// Largest magnitudes (that of -32768 is 32768).
int dspNormInf_16s(const std::int16_t* source, int length, std::int32_t* result) noexcept;
int dspNormInf_16s_Scaled(const std::int16_t* source, int length, std::int32_t* result, int scale) noexcept;
int dspDiffNormInf_16s(
    const std::int16_t* first, const std::int16_t* second, int length, std::int32_t* result) noexcept;
int dspDiffNormInf_16s_Scaled(const std::int16_t* first, const std::int16_t* second, int length,
    std::int32_t* result, int scale) noexcept;

// (sum of squares) / length rounded down, times 2^-scale, saturated to 32767.
int dspMeanSquare_16s(const std::int16_t* source, int length, std::int16_t* result) noexcept;
int dspMeanSquare_16s_Scaled(
    const std::int16_t* source, int length, std::int16_t* result, int scale) noexcept;

} // namespace dsp
