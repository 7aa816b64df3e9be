/*
 * Changes the sampling rate by inserting zeros or dropping elements, with no filtering. The caller
 * keeps the phase between blocks: downsampling takes it as the next index to keep, upsampling
 * spends it as leading zeros.
 */
#include "reader/dsp/copy/DspResample.h"

#include "reader/dsp/frame/DspFrame.h"

#include <algorithm>

namespace dsp {

int dspUpsample_16s(const std::int16_t* source, int length, std::int32_t* phase, std::int16_t* destination,
    int factor) noexcept
{
    if (length < 1 || factor < 1)
        return kDspOk;
    const std::int32_t leading = std::max(*phase, std::int32_t { 0 });
    std::fill_n(destination, leading, std::int16_t { 0 });
    std::int16_t* out = destination + leading;
    for (int i = 0; i < length; ++i) {
        *out++ = source[i];
        out = std::fill_n(out, factor - 1, std::int16_t { 0 });
    }
    *phase = 0;
    return kDspOk;
}

int dspDownsample_16s(const std::int16_t* source, int length, std::int32_t* phase, std::int16_t* destination,
    int factor) noexcept
{
    if (length < 1 || factor < 1)
        return kDspOk;
    // Length 10, factor 4 and phase 0 keep elements 0, 4 and 8; k ends at 12, so the next block
    // starts at phase 2.
    std::int64_t k = std::max(*phase, std::int32_t { 0 });
    if (k >= length) {
        *phase = static_cast<std::int32_t>(k - length);
        return kDspOk;
    }
    // 64-bit steps, so a factor near 2^31 cannot wrap the index.
    for (; k < length; k += factor)
        *destination++ = source[k];
    *phase = static_cast<std::int32_t>(k - length);
    return kDspOk;
}

} // namespace dsp
