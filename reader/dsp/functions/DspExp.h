// Element-wise exponential of 16-bit arrays, of an integer input (e^x) or a Q15 input
// (e^(x / 32768)): the exact value times 2^-S rounded half up and saturated into 16 bits,
// computed from tables without division or floating point. Each returns 0; a length of 0 or
// below writes nothing.
#pragma once

#include <cstdint>

namespace dsp {

int dspExp_16s_InPlace_Scaled(std::int16_t* sourceDestination, int length, int scale) noexcept;
int dspExp_16s_Scaled(const std::int16_t* source, std::int16_t* destination, int length, int scale) noexcept;
int dspExp_16s_InPlace(std::int16_t* sourceDestination, int length) noexcept;
int dspExp_16s(const std::int16_t* source, std::int16_t* destination, int length) noexcept;

int dspExpQ15_16s_InPlace_Scaled(std::int16_t* sourceDestination, int length, int scale) noexcept;
int dspExpQ15_16s_Scaled(
    const std::int16_t* source, std::int16_t* destination, int length, int scale) noexcept;
int dspExpQ15_16s_InPlace(std::int16_t* sourceDestination, int length) noexcept;
int dspExpQ15_16s(const std::int16_t* source, std::int16_t* destination, int length) noexcept;

} // namespace dsp
