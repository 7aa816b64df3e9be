/*
 * Filters one sample with the current taps, then corrects the taps by the remaining error. The
 * caller owns the taps, delay line and index, and must pass all three unchanged from one call to
 * the next.
 */
#include "reader/dsp/filters/LmsFilter16s.h"

#include "reader/dsp/frame/DspFrame.h"

namespace dsp {

int dspLmsOne_16s(std::int16_t sample, std::int16_t desired, std::int16_t* output, std::int32_t* taps,
    int tapCount, std::int32_t stepSize, std::int16_t* delayLine, int* delayIndex) noexcept
{
    if (tapCount < 1) {
        *output = 0;
        return 0;
    }
    const int i = *delayIndex;
    const std::int16_t* window = delayLine + i;
    delayLine[i] = sample;
    // Even and odd taps in two accumulators (a first tap alone when the count is odd).
    std::int64_t even = 0;
    std::int64_t odd = 0;
    int k = 0;
    if (tapCount % 2 != 0) {
        even = static_cast<std::int64_t>(taps[0]) * window[0];
        k = 1;
    }
    for (; k + 1 < tapCount; k += 2) {
        even += static_cast<std::int64_t>(taps[k]) * window[k];
        odd += static_cast<std::int64_t>(taps[k + 1]) * window[k + 1];
    }
    const std::int16_t y = saturate16((even + odd) >> 15);
    // The second copy spares the window any wrap-around: with 4 taps and index 3 it spans entries
    // 3 to 6, where 4 to 6 repeat 0 to 2.
    delayLine[i + tapCount] = sample;
    *output = y;

    const std::int32_t error = desired - y;
    if (error != 0) {
        std::int32_t gain = wrapMul32(stepSize, error);
        // A gain within 16 bits times a 16-bit sample fits 32 bits, so the shift can follow the
        // product and keep precision. A larger gain is shifted first.
        if (gain >= INT16_MIN && gain <= INT16_MAX) {
            for (k = 0; k < tapCount; ++k)
                taps[k] = wrapAdd32(taps[k], (gain * window[k]) >> 15);
        } else {
            gain >>= 15;
            for (k = 0; k < tapCount; ++k)
                taps[k] = wrapAdd32(taps[k], wrapMul32(gain, window[k]));
        }
    }
    *delayIndex = i == 0 ? tapCount - 1 : i - 1;
    return 0;
}

// The input is passed by value, so the output can overwrite it.
int dspLmsOne_16s_InPlace(std::int16_t* sample, std::int16_t desired, std::int32_t* taps, int tapCount,
    std::int32_t stepSize, std::int16_t* delayLine, int* delayIndex) noexcept
{
    return dspLmsOne_16s(*sample, desired, sample, taps, tapCount, stepSize, delayLine, delayIndex);
}

} // namespace dsp
