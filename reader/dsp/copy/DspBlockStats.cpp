/*
 * Reduces a block to one value in a single pass. An empty block leaves *result untouched and still
 * returns kDspOk, so the status does not tell whether a value was stored.
 */
#include "reader/dsp/copy/DspBlockStats.h"

#include "reader/dsp/frame/DspFrame.h"

#include <algorithm>

namespace dsp {

int dspMax_16s(const std::int16_t* source, int length, std::int16_t* result) noexcept
{
    if (length >= 1)
        *result = *std::max_element(source, source + length);
    return kDspOk;
}

int dspMin_16s(const std::int16_t* source, int length, std::int16_t* result) noexcept
{
    if (length >= 1)
        *result = *std::min_element(source, source + length);
    return kDspOk;
}

// Elements -3 and -4 sum to -7, which over 2 gives -3.
int dspMean_16s(const std::int16_t* source, int length, std::int16_t* result) noexcept
{
    if (length < 1)
        return kDspOk;
    std::int64_t sum = 0;
    for (int i = 0; i < length; ++i)
        sum += source[i];
    // The mean of 16-bit values is a 16-bit value.
    *result = static_cast<std::int16_t>(sum / length);
    return kDspOk;
}

} // namespace dsp
