/*
 * Takes absolute values of 16-bit arrays, in place or into another array.
 */
#include "reader/dsp/arith/DspAbs.h"

#include "reader/dsp/arith/ElementWise.h"

namespace dsp {

int dspAbs_16s_InPlace(std::int16_t* sourceDestination, int length) noexcept
{
    return dspAbs_16s(sourceDestination, sourceDestination, length);
}

int dspAbs_16s(const std::int16_t* source, std::int16_t* destination, int length) noexcept
{
    // Negation happens in int, so -32768 becomes 32768 before saturate16 limits it.
    return detail::mapElements(
        source, destination, length, [](std::int16_t x) { return saturate16(x < 0 ? -x : x); });
}

} // namespace dsp
