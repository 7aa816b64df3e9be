/*
 * Squares 16-bit elements through one worker, dspSqr_16s_Scaled; the other three functions only
 * fix the scale at 0, pass one array as both source and destination, or do both.
 */
#include "reader/dsp/arith/DspSquare.h"

#include "reader/dsp/arith/ElementWise.h"

namespace dsp {

int dspSqr_16s(const std::int16_t* source, std::int16_t* destination, int length) noexcept
{
    // A scale of 0 leaves saturation alone: 181 gives 32761, while 182 gives 33124 and is stored
    // as 32767.
    return dspSqr_16s_Scaled(source, destination, length, 0);
}

int dspSqr_16s_Scaled(const std::int16_t* source, std::int16_t* destination, int length, int scale) noexcept
{
    // The square (0 to 2^30) fits 32 bits; only the upper bound can be reached.
    return detail::mapElements(
        source, destination, length, [scale](std::int16_t x) { return scaleTo16sTruncating(x * x, scale); });
}

int dspSqr_16s_InPlace(std::int16_t* sourceDestination, int length) noexcept
{
    return dspSqr_16s_Scaled(sourceDestination, sourceDestination, length, 0);
}

int dspSqr_16s_InPlace_Scaled(std::int16_t* sourceDestination, int length, int scale) noexcept
{
    return dspSqr_16s_Scaled(sourceDestination, sourceDestination, length, scale);
}

} // namespace dsp
