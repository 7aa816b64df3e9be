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
    // At most 2^30 per product, so 2^31 products cannot leave 64 bits. The (length mod 4) first
    // products go singly, the rest four at a time into independent sums.
    std::int64_t sum = 0;
    const int single = length % 4;
    for (int i = 0; i < single; ++i)
        sum += first[i] * second[i];
    std::int64_t lanes[4] = { 0, 0, 0, 0 };
    for (int i = single; i < length; i += 4) {
        lanes[0] += first[i] * second[i];
        lanes[1] += first[i + 1] * second[i + 1];
        lanes[2] += first[i + 2] * second[i + 2];
        lanes[3] += first[i + 3] * second[i + 3];
    }
    *result = scaleTo16s(sum + lanes[0] + lanes[1] + lanes[2] + lanes[3], scale);
    return kDspOk;
}

} // namespace dsp
