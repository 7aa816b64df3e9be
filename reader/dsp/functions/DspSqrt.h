// Element-wise square roots of 16-bit arrays, of an integer input (sqrt x) or a Q15 input
// (sqrt(x / 32768)): the root times 2^-S rounded half up and saturated into 16 bits. A negative
// element leaves its result unwritten and makes the member return -2; otherwise they return 0. A
// length of 0 or below writes nothing.
#pragma once

#include <cstdint>

namespace dsp {

int dspSqrt_16s_InPlace(std::int16_t* sourceDestination, int length) noexcept;
int dspSqrt_16s(const std::int16_t* source, std::int16_t* destination, int length) noexcept;
int dspSqrt_16s_InPlace_Scaled(std::int16_t* sourceDestination, int length, int scale) noexcept;
int dspSqrt_16s_Scaled(const std::int16_t* source, std::int16_t* destination, int length, int scale) noexcept;

int dspSqrtQ15_16s_InPlace_Scaled(std::int16_t* sourceDestination, int length, int scale) noexcept;
int dspSqrtQ15_16s_Scaled(
    const std::int16_t* source, std::int16_t* destination, int length, int scale) noexcept;
int dspSqrtQ15_16s_InPlace(std::int16_t* sourceDestination, int length) noexcept;
int dspSqrtQ15_16s(const std::int16_t* source, std::int16_t* destination, int length) noexcept;

} // namespace dsp
