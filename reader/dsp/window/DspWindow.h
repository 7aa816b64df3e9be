// Symmetric windows applied in place to a 16-bit array of length N: Bartlett, Hann, Hamming,
// Blackman (free parameter alpha in Q15, and its standard and optimal settings) and Kaiser
// (alpha in Q15). The plain members round the product back to 16 bits (saturating), the `_Scaled`
// members scale it by 2^-S, round and saturate; an odd length's middle element has weight 1.
// Lengths below 3 (below 2 for Kaiser) leave the array unchanged. Every member returns 0, except
// Kaiser for an alpha whose largest Bessel argument a (N-1) / 2 does not fit its Q21 range (below
// 1024): it returns kDspBadArgument and leaves the array unchanged.
#pragma once

#include <cstdint>

namespace dsp {

int dspWinBartlett_16s_InPlace(std::int16_t* sourceDestination, int length) noexcept;
int dspWinBartlett_16s_InPlace_Scaled(std::int16_t* sourceDestination, int length, int scale) noexcept;
int dspWinHann_16s_InPlace(std::int16_t* sourceDestination, int length) noexcept;
int dspWinHann_16s_InPlace_Scaled(std::int16_t* sourceDestination, int length, int scale) noexcept;
int dspWinHamming_16s_InPlace(std::int16_t* sourceDestination, int length) noexcept;
int dspWinHamming_16s_InPlace_Scaled(std::int16_t* sourceDestination, int length, int scale) noexcept;
int dspWinBlackman_16s_InPlace(std::int16_t* sourceDestination, int length, int alpha) noexcept;
int dspWinBlackman_16s_InPlace_Scaled(
    std::int16_t* sourceDestination, int length, int alpha, int scale) noexcept;
int dspWinBlackmanStd_16s_InPlace(std::int16_t* sourceDestination, int length) noexcept;
int dspWinBlackmanOpt_16s_InPlace(std::int16_t* sourceDestination, int length) noexcept;
int dspWinKaiser_16s_InPlace(std::int16_t* sourceDestination, int length, int alpha) noexcept;
int dspWinKaiser_16s_InPlace_Scaled(
    std::int16_t* sourceDestination, int length, int alpha, int scale) noexcept;

} // namespace dsp
