// Rules shared by every member of the fixed-point signal library: status results, saturation,
// the scale factor and the 64-bit shifts that carry it, and wrapping sums.
//
// A `_Scaled` member stores V x 2^-S for each exact (wide) result V:
//  - S > 0: the rounding constant 2^(S-1) is added and the 64-bit value shifted right
//    arithmetically by S (halves round towards plus infinity), then saturated;
//  - S = 0: V is only saturated;
//  - S < 0: V is compared against the destination's bounds shifted right by -S first, so the left
//    shift never overflows: above the upper bound stores the largest value, below the lower bound
//    the smallest, anything else is shifted left by -S.
// Fast 16-bit members use the truncating variant, which drops the rounding constant for S > 0.
#pragma once

#include <cstdint>

namespace dsp {

// Status results of every member.
constexpr int kDspOk = 0;
// An argument the member cannot work with (an order outside its range, a missing or mismatched
// setup record, a window parameter beyond its fixed-point range): nothing was written.
constexpr int kDspBadArgument = -1;
// At least one source element lay outside the member's domain; the others were still processed.
constexpr int kDspOutOfDomain = -2;

inline std::int16_t saturate16(std::int64_t value) noexcept
{
    if (value > INT16_MAX)
        return INT16_MAX;
    if (value < INT16_MIN)
        return INT16_MIN;
    return static_cast<std::int16_t>(value);
}

inline std::int32_t saturate32(std::int64_t value) noexcept
{
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// Two's-complement reinterpretations; the standard makes the unsigned-to-signed direction
// implementation-defined before C++20, and every compiler we build with wraps.
inline std::int32_t wrapTo32(std::uint32_t bits) noexcept
{
    return static_cast<std::int32_t>(bits);
}
inline std::int64_t wrapTo64(std::uint64_t bits) noexcept
{
    return static_cast<std::int64_t>(bits);
}

// Sums and products that wrap modulo 2^32 or 2^64, done in unsigned arithmetic so that an
// overflow is defined.
inline std::int32_t wrapAdd32(std::int32_t a, std::int32_t b) noexcept
{
    return wrapTo32(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t wrapSub32(std::int32_t a, std::int32_t b) noexcept
{
    return wrapTo32(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline std::int32_t wrapMul32(std::int32_t a, std::int32_t b) noexcept
{
    return wrapTo32(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
inline std::int64_t wrapAdd64(std::int64_t a, std::int64_t b) noexcept
{
    return wrapTo64(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
inline std::int64_t wrapSub64(std::int64_t a, std::int64_t b) noexcept
{
    return wrapTo64(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}

namespace detail {

inline std::uint32_t lowHalf(std::int64_t value) noexcept
{
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value));
}
inline std::uint32_t highHalf(std::int64_t value) noexcept
{
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) >> 32);
}
inline std::int64_t joinHalves(std::uint32_t low, std::uint32_t high) noexcept
{
    return wrapTo64((static_cast<std::uint64_t>(high) << 32) | low);
}

} // namespace detail

// Left shift of a 64-bit value held as two 32-bit halves; bits above the 64th are lost. Counts
// of 0 or below return the value; counts of 64 or more return 0 (a plain shift by such a count
// would be undefined, and hardware masks it).
inline std::int64_t shl64(std::int64_t value, int count) noexcept
{
    if (count <= 0)
        return value;
    if (count >= 64)
        return 0;
    const std::uint32_t low = detail::lowHalf(value);
    const std::uint32_t high = detail::highHalf(value);
    if (count < 32) {
        const unsigned n = static_cast<unsigned>(count);
        return detail::joinHalves(low << n, (high << n) | (low >> (32U - n)));
    }
    const unsigned n = static_cast<unsigned>(count - 32);
    return detail::joinHalves(0U, low << n);
}

// Arithmetic (sign-filling) right shift of a 64-bit value held as two 32-bit halves. Counts of 0
// or below return the value; counts of 64 or more leave only the sign (0 or -1).
inline std::int64_t sar64(std::int64_t value, int count) noexcept
{
    if (count <= 0)
        return value;
    const std::uint32_t low = detail::lowHalf(value);
    const std::int32_t high = wrapTo32(detail::highHalf(value));
    const std::uint32_t sign = high < 0 ? 0xFFFFFFFFU : 0U;
    if (count >= 64)
        return detail::joinHalves(sign, sign);
    if (count < 32) {
        const unsigned n = static_cast<unsigned>(count);
        const std::uint32_t newHigh = static_cast<std::uint32_t>(high >> n);
        const std::uint32_t newLow = (low >> n) | (static_cast<std::uint32_t>(high) << (32U - n));
        return detail::joinHalves(newLow, newHigh);
    }
    const unsigned n = static_cast<unsigned>(count - 32);
    return detail::joinHalves(static_cast<std::uint32_t>(high >> n), sign);
}

// The rounding constant 2^(S-1) of a scale-down by S (S >= 1), built with the same left shift.
inline std::int64_t roundingConstant(int scale) noexcept
{
    return shl64(1, scale - 1);
}

namespace detail {

// V x 2^-S rounded (or truncated) and clamped into minValue..maxValue.
inline std::int64_t scaleInto(
    std::int64_t value, int scale, std::int64_t minValue, std::int64_t maxValue, bool rounding) noexcept
{
    std::int64_t result = value;
    if (scale > 0) {
        result = sar64(rounding ? wrapAdd64(value, roundingConstant(scale)) : value, scale);
    } else if (scale < 0) {
        const int up = -scale;
        if (value > sar64(maxValue, up))
            return maxValue;
        if (value < sar64(minValue, up))
            return minValue;
        result = shl64(value, up);
    }
    if (result > maxValue)
        return maxValue;
    if (result < minValue)
        return minValue;
    return result;
}

} // namespace detail

// V x 2^-S rounded half up and saturated into a 32-bit element.
inline std::int32_t scaleTo32s(std::int64_t value, int scale) noexcept
{
    return static_cast<std::int32_t>(detail::scaleInto(value, scale, INT32_MIN, INT32_MAX, true));
}

// V x 2^-S rounded half up and saturated into a 16-bit element.
inline std::int16_t scaleTo16s(std::int64_t value, int scale) noexcept
{
    return static_cast<std::int16_t>(detail::scaleInto(value, scale, INT16_MIN, INT16_MAX, true));
}

// V x 2^-S into a 16-bit element, truncating (towards minus infinity) when scaling down.
inline std::int16_t scaleTo16sTruncating(std::int64_t value, int scale) noexcept
{
    return static_cast<std::int16_t>(detail::scaleInto(value, scale, INT16_MIN, INT16_MAX, false));
}

} // namespace dsp
