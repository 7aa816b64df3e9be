// Auto- and cross-correlation of 16-bit arrays, accumulated exactly in 64 bits and delivered as
// 16-bit values: raw lag sums, sums divided by the array length, and sums divided by the number
// of terms of each lag, plain or scaled by 2^-S.
//
// The lag sum of x (length n) for lag k is A(k) = x[0] x[k] + ... + x[n-1-k] x[n-1]. Raw sums
// scale down by truncation; means round. Lag counts, last lags and lengths must be at least 1 and
// the lags must stay below the length; outside that, nothing is written. Every member returns 0.
#pragma once

#include <cstdint>

namespace dsp {

// destination[k] = A(k) for k = 0..count-1, saturated; the scaled form truncates A(k) x 2^-S.
int dspAutocorrelate_16s(
    const std::int16_t* source, int length, std::int16_t* destination, int count) noexcept;
int dspAutocorrelate_16s_Scaled(
    const std::int16_t* source, int length, std::int16_t* destination, int count, int scale) noexcept;

// destination[k] = A(k) / n rounded, for k = 0..lastLag (lastLag + 1 elements).
int dspAutocorrelateMean_16s(
    const std::int16_t* source, int length, std::int16_t* destination, int lastLag) noexcept;
int dspAutocorrelateMean_16s_Scaled(
    const std::int16_t* source, int length, std::int16_t* destination, int lastLag, int scale) noexcept;

// destination[k] = A(k) / (n - k) truncated towards zero, for k = 0..count-1.
int dspAutocorrelateLagMean_16s(
    const std::int16_t* source, int length, std::int16_t* destination, int count) noexcept;
int dspAutocorrelateLagMean_16s_Scaled(
    const std::int16_t* source, int length, std::int16_t* destination, int count, int scale) noexcept;

// destination[j] (j < destinationLength) = sum over i < cnt of first[i] x second[lowestLag + j + i],
// cnt = min(secondLength - (lowestLag + j), firstLength); 0 where cnt is 0 or less.
int dspCrossCorrelate_16s(const std::int16_t* first, int firstLength, const std::int16_t* second,
    int secondLength, std::int16_t* destination, int destinationLength, int lowestLag) noexcept;
int dspCrossCorrelate_16s_Scaled(const std::int16_t* first, int firstLength, const std::int16_t* second,
    int secondLength, std::int16_t* destination, int destinationLength, int lowestLag, int scale) noexcept;

} // namespace dsp
