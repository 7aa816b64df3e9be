#include "reader/dsp/window/DspWindowMath.h"

#include <cmath>

namespace dsp {

int dspNormalize_32s(std::int32_t* value) noexcept
{
    if (*value < 1)
        return 0;
    int shift = 0;
    while (*value < (1 << 30)) {
        *value *= 2;
        ++shift;
    }
    return shift;
}

std::int32_t dspSqrtQ15_32s(std::int32_t value) noexcept
{
    if (value < 1)
        return 0;
    // The integer root of v 2^30 is exactly the truncated Q15 root; the double estimate is off by
    // at most one, which the two corrections take back.
    const std::uint64_t scaled = static_cast<std::uint64_t>(value) << 30;
    auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(scaled)));
    while (root * root > scaled)
        --root;
    while ((root + 1) * (root + 1) <= scaled)
        ++root;
    return static_cast<std::int32_t>(root);
}

std::int32_t dspDivFraction_32s(std::uint32_t numerator, std::uint32_t denominator) noexcept
{
    if (denominator == 0 || numerator >= denominator)
        return INT32_MAX;
    const std::uint64_t scaled = static_cast<std::uint64_t>(numerator) << 31;
    std::uint64_t quotient = scaled / denominator;
    const std::uint64_t remainder = scaled % denominator;
    if (2 * remainder > denominator)
        ++quotient;
    return static_cast<std::int32_t>(quotient);
}

} // namespace dsp
