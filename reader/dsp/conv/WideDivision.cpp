#include "reader/dsp/conv/WideDivision.h"

namespace dsp {

DspDivision64 dspDivide_64s(std::int64_t value, std::uint32_t divisor) noexcept
{
    if (divisor == 0)
        return { 0, value };
    // On the magnitude, so that the lowest value divides like any other.
    const bool negative = value < 0;
    const std::uint64_t magnitude
        = negative ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
    const std::uint64_t quotient = magnitude / divisor;
    const std::uint64_t remainder = magnitude % divisor;
    // The quotient of the lowest value by 1 is its own magnitude, 2^63, which wraps back to it.
    const auto signedOf = [negative](std::uint64_t m) {
        const std::uint64_t bits = negative ? ~m + 1 : m;
        return static_cast<std::int64_t>(bits);
    };
    return { signedOf(quotient), signedOf(remainder) };
}

std::uint32_t dspReciprocalQ31(std::int32_t x) noexcept
{
    if (x <= 0)
        return 0;
    return static_cast<std::uint32_t>((std::uint64_t { 1 } << 31) / static_cast<std::uint64_t>(x));
}

} // namespace dsp
