// The fixed-point routines behind the window functions: cosine of a fraction of a turn, the
// modified Bessel function I0, e^x / sqrt(x), normalisation, square root and fractional division.
#pragma once

#include <cstdint>

namespace dsp {

// cos(2 pi angle / 2^31) in Q30, for an angle in units of 2^-31 turn (2^29 is a quarter turn).
std::int32_t dspCosTurn_32s(std::int32_t angle) noexcept;

// I0(x) for x in Q21, as mantissa x 2^(exponent - 31); the mantissa is returned.
std::int32_t dspBesselI0_32s(std::int16_t* exponent, std::int32_t x) noexcept;

// e^x / sqrt(x) for x >= 1 in Q21 (the whole range up to 1024), in the same form; mantissa 0 and
// exponent 0 below 1.
std::int32_t dspExpOverSqrt_32s(std::int16_t* exponent, std::int32_t x) noexcept;

// Shifts a positive value left until bit 30 is set and returns the shift; values below 1 stay
// unchanged and give 0.
int dspNormalize_32s(std::int32_t* value) noexcept;

// floor(sqrt(v) x 2^15) for v >= 0; 0 for v below 1.
std::int32_t dspSqrtQ15_32s(std::int32_t value) noexcept;

// a / b in Q31 rounded to nearest, a remainder of exactly half rounding down; 2147483647 when
// b = 0 or a >= b.
std::int32_t dspDivFraction_32s(std::uint32_t numerator, std::uint32_t denominator) noexcept;

} // namespace dsp
