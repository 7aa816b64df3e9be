#include "reader/dsp/arith/DspDotProd.h"

#include "reader/dsp/frame/DspFrame.h"

namespace dsp {

int dspDotProd_16s(
    const std::int16_t* first, const std::int16_t* second, int length, std::int16_t* result) noexcept
{
    return dspDotProd_16s_Scaled(first, second, length, result, 0);
}

int dspDotProd_16s_Scaled(const std::int16_t* first, const std::int16_t* second, int length,
    std::int16_t* result, int scale) noexcept
{
    if (length < 1)
        return kDspOk;
    // At most 2^30 per product, so 2^31 products cannot leave 64 bits.
    std::int64_t sum = 0;
    for (int i = 0; i < length; ++i)
        sum += first[i] * second[i];
    *result = scaleTo16s(sum, scale);
    return kDspOk;
}

} // namespace dsp
