// The steps that wrap an n-point complex FFT into a real FFT of N = 2n samples: the even samples
// ride in the real parts and the odd ones in the imaginary parts; the split turns the packed
// transform into the half spectrum, and the merge turns a half spectrum back into the packed
// input of the inverse (twice its transform, which the inverse's 1/N absorbs).
#pragma once

#include <cstdint>

namespace dsp {

// Bins k and n - k for k = 1 .. n/2 - 1, then the imaginary part of bin n/2 negated. c and sn
// hold 16384 cos(2 pi k / N) and 16384 sin(2 pi k / N) for k = 0 .. n-1.
void dspRealFftSplit(
    std::int32_t* re, std::int32_t* im, int n, const std::int16_t* c, const std::int16_t* sn) noexcept;
void dspRealFftSplitInterleaved(
    std::int32_t* pairs, int n, const std::int16_t* c, const std::int16_t* sn) noexcept;

// Bins k and n - k for k = 1 .. n/2 - 1, then bin n/2 doubled with its imaginary part negated;
// bin 0 is the caller's (it needs bin n).
void dspRealFftMerge(
    std::int32_t* re, std::int32_t* im, int n, const std::int16_t* c, const std::int16_t* sn) noexcept;
void dspRealFftMergeInterleaved(
    std::int32_t* pairs, int n, const std::int16_t* c, const std::int16_t* sn) noexcept;

} // namespace dsp
