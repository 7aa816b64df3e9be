// The largest, smallest and mean element of a 16-bit block.
#pragma once

#include <cstdint>

namespace dsp {

// Each returns 0; a length below 1 stores nothing.
int dspMax_16s(const std::int16_t* source, int length, std::int16_t* result) noexcept;
int dspMin_16s(const std::int16_t* source, int length, std::int16_t* result) noexcept;

// The sum of the elements (in 64 bits, so no block length wraps it) divided by the length,
// truncated towards zero.
int dspMean_16s(const std::int16_t* source, int length, std::int16_t* result) noexcept;

} // namespace dsp
