// Element-wise squares of 16-bit arrays, saturated to 32767; the scaled members truncate.
#pragma once

#include <cstdint>

namespace dsp {

// Each returns 0; a length below 1 writes nothing.
int dspSqr_16s(const std::int16_t* source, std::int16_t* destination, int length) noexcept;
int dspSqr_16s_Scaled(const std::int16_t* source, std::int16_t* destination, int length, int scale) noexcept;
int dspSqr_16s_InPlace(std::int16_t* sourceDestination, int length) noexcept;
int dspSqr_16s_InPlace_Scaled(std::int16_t* sourceDestination, int length, int scale) noexcept;

} // namespace dsp
