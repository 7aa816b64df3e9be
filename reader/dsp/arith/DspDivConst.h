// Division by a constant without a divide per element: the divisor becomes a fixed-point
// reciprocal 2^k / divisor once (restoring division), and each element is multiplied by it and
// rounded.
#pragma once

#include <cstdint>

namespace dsp {

// 2^exponent / divisor truncated towards zero, exact in 64 bits for exponents 0 to 62 (0 outside
// them, and for a divisor of 0). The reciprocals of divisors of magnitude 1 need 32 bits and a
// sign at exponent 31, which is why the quotient is kept wide.
std::int64_t dspPow2DivWide(std::int32_t divisor, int exponent) noexcept;

// 2^exponent / divisor for a divisor above 0, truncated; saturated into 32 bits (only 2^31 / 1
// does not fit).
std::int32_t dspPow2DivPositive(std::int32_t divisor, int exponent) noexcept;

// 2^exponent / divisor for a divisor below 0, truncated towards zero (0 or negative).
std::int32_t dspPow2DivNegative(std::int32_t divisor, int exponent) noexcept;

// destination[i] = (source[i] - offset) / divisor, rounded half up through the reciprocal
// 2^17 / divisor, saturated into 16 bits. A divisor of 0 stores 0 everywhere. Returns 0; a length
// below 1 writes nothing.
int dspSubDivConst_16s(const std::int16_t* source, std::int16_t* destination, int length, std::int32_t offset,
    std::int32_t divisor) noexcept;

// As dspSubDivConst_16s, scaled by 2^-scale: the reciprocal is 2^(17 - S) / divisor for S >= 0
// and 2^(15 - S) / divisor (with a final shift by 15) for S < 0.
int dspSubDivConst_16s_Scaled(const std::int16_t* source, std::int16_t* destination, int length,
    std::int32_t offset, std::int32_t divisor, int scale) noexcept;

} // namespace dsp
