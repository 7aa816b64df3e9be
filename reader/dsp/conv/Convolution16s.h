// Full linear convolution of 16-bit arrays in one and two dimensions, and the destination sizes
// it needs.
//
// Every product is summed exactly in 64 bits over the overlap only, then scaled (scaled members)
// and saturated once per element. A scale-down by S adds 2^(S-1) (nothing for S beyond 31) and
// shifts right; a scale-up saturates whatever would leave the 16-bit range. Images are stored row
// by row without gaps. Lengths, column and row counts below 1 write nothing. Every member
// returns 0.
#pragma once

#include <cstdint>

namespace dsp {

int dspConvOutputLength(int firstLength, int secondLength, int* destinationLength) noexcept;
int dspConv2DOutputSize(int firstColumns, int firstRows, int secondColumns, int secondRows,
    int* destinationColumns, int* destinationRows) noexcept;

// destination[n] = sum over k of first[n - k] x second[k], firstLength + secondLength - 1 elements.
int dspConv_16s(const std::int16_t* first, int firstLength, const std::int16_t* second, int secondLength,
    std::int16_t* destination) noexcept;
int dspConv_16s_Scaled(const std::int16_t* first, int firstLength, const std::int16_t* second,
    int secondLength, std::int16_t* destination, int scale) noexcept;

// destination(i, j) = sum of first(i - k, j - l) x second(k, l); (columns sum - 1) x (rows sum - 1).
int dspConv2D_16s(const std::int16_t* first, int firstColumns, int firstRows, const std::int16_t* second,
    int secondColumns, int secondRows, std::int16_t* destination) noexcept;
int dspConv2D_16s_Scaled(const std::int16_t* first, int firstColumns, int firstRows,
    const std::int16_t* second, int secondColumns, int secondRows, std::int16_t* destination,
    int scale) noexcept;

} // namespace dsp
