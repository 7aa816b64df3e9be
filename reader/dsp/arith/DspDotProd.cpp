/*
 * Hands both arrays to one helper that totals the products in 64 bits and narrows the total to 16
 * bits only at the end, so partial sums do not clip.
 */
#include "reader/dsp/arith/DspDotProd.h"

#include "reader/dsp/arith/DotProductTotal16s.h"
#include "reader/dsp/frame/DspFrame.h"

namespace dsp {

int dspDotProd_16s(
    const std::int16_t* first, const std::int16_t* second, int length, std::int16_t* result) noexcept
{
    // Leaves *result as the caller had it.
    if (length < 1)
        return kDspOk;
    *result = saturate16(arith::dotProductTotal16s(first, second, length));
    return kDspOk;
}

int dspDotProd_16s_Scaled(const std::int16_t* first, const std::int16_t* second, int length,
    std::int16_t* result, int scale) noexcept
{
    if (length < 1)
        return kDspOk;
    *result = scaleTo16s(arith::dotProductTotal16s(first, second, length), scale);
    return kDspOk;
}

} // namespace dsp
