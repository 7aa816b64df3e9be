// Dot product of two 16-bit arrays with one 16-bit result: the products are summed exactly in
// 64 bits, then saturated (plain) or rounded half up and saturated (scaled).
#pragma once

#include <cstdint>

namespace dsp {

// Both return 0; a length of 0 or below stores nothing.
int dspDotProd_16s(
    const std::int16_t* first, const std::int16_t* second, int length, std::int16_t* result) noexcept;
int dspDotProd_16s_Scaled(const std::int16_t* first, const std::int16_t* second, int length,
    std::int16_t* result, int scale) noexcept;

} // namespace dsp
