/*
 * Runs a direct FIR over a doubled delay line: a new sample is stored, a contiguous window
 * starting at it goes to a dot-product kernel, and the index steps down. The one-sample functions
 * do this once per call. The vector functions batch samples, four at a time without a scale and
 * two with one, and hold back some upper-copy stores until the kernel has read the old values. The
 * delay line and its index are the only state kept between calls.
 */
#include "reader/dsp/filters/FirFamily16s.h"

#include "reader/dsp/filters/FirFilter16s.h"
#include "reader/dsp/filters/FirKernels16s.h"

namespace dsp {

namespace {

int stepDown(int index, int tapCount) noexcept
{
    return index == 0 ? tapCount - 1 : index - 1;
}

// Picks the accumulation rule by scale. Lower scales keep more low bits of the sum, so less may be
// dropped before the final rounding: scale 0 shifts by 7, 3 and then 5, scale -4 by 2, 6 and then
// 3, and scale -5 by 10 in one step, each adding up to 15 + scale.
std::int16_t scaledOutput(
    const std::int16_t* taps, const std::int16_t* window, int tapCount, int scale) noexcept
{
    if (scale >= 0)
        return firDotProductScaled16s(taps, window, tapCount, scale);
    if (scale >= -4)
        return firDotProductScaledMid16s(taps, window, tapCount, scale);
    return firDotProductScaledWide16s(taps, window, tapCount, scale);
}

// Stores the sample at both places, returns the window's start and steps the index.
const std::int16_t* push(std::int16_t sample, std::int16_t* delayLine, int tapCount, int& index) noexcept
{
    delayLine[index] = sample;
    delayLine[index + tapCount] = sample;
    const std::int16_t* window = delayLine + index;
    // Steps only after the window is taken. With 4 taps and index 2 the sample lands at 2 and 6,
    // the window is places 2 to 5, and the next sample goes to 1.
    index = stepDown(index, tapCount);
    return window;
}

} // namespace

int dspFirOne_16s(std::int16_t sample, std::int16_t* output, const std::int16_t* taps, int tapCount,
    std::int16_t* delayLine, int* delayIndex) noexcept
{
    // Must come before push, which without taps would step index 0 to -1.
    if (tapCount < 1) {
        *output = 0;
        return 0;
    }
    const std::int16_t* window = push(sample, delayLine, tapCount, *delayIndex);
    *output = firDotProduct16s(taps, window, tapCount);
    return 0;
}

int dspFirOne_16s_InPlace(std::int16_t* sample, const std::int16_t* taps, int tapCount,
    std::int16_t* delayLine, int* delayIndex) noexcept
{
    return dspFirOne_16s(*sample, sample, taps, tapCount, delayLine, delayIndex);
}

int dspFirOne_16s_Scaled(std::int16_t sample, std::int16_t* output, const std::int16_t* taps, int tapCount,
    std::int16_t* delayLine, int* delayIndex, int scale) noexcept
{
    if (tapCount < 1) {
        *output = 0;
        return 0;
    }
    const std::int16_t* window = push(sample, delayLine, tapCount, *delayIndex);
    *output = scaledOutput(taps, window, tapCount, scale);
    return 0;
}

int dspFirOne_16s_InPlace_Scaled(std::int16_t* sample, const std::int16_t* taps, int tapCount,
    std::int16_t* delayLine, int* delayIndex, int scale) noexcept
{
    return dspFirOne_16s_Scaled(*sample, sample, taps, tapCount, delayLine, delayIndex, scale);
}

int dspFir_16s(const std::int16_t* source, std::int16_t* destination, int length, const std::int16_t* taps,
    int tapCount, std::int16_t* delayLine, int* delayIndex) noexcept
{
    if (length <= 0 || tapCount < 1)
        return 0;
    int index = *delayIndex;
    int n = 0;
    while (n + 4 <= length) {
        // Singles run until the index wraps to tapCount - 1. With fewer than 4 taps the index
        // never reaches 3, so every sample takes this path.
        if (index < 3) {
            // The four newest samples would not lie contiguous across the wrap: one alone.
            const std::int16_t* window = push(source[n], delayLine, tapCount, index);
            destination[n] = firDotProduct16s(taps, window, tapCount);
            ++n;
            continue;
        }
        const std::int16_t x[4] = { source[n], source[n + 1], source[n + 2], source[n + 3] };
        delayLine[index] = x[0];
        delayLine[index + tapCount] = x[0];
        // The three newer samples go below the first in the lower copy only: their upper places
        // still hold the oldest samples of the older windows until the kernel has run.
        for (int m = 1; m < 4; ++m)
            delayLine[index - m] = x[m];
        std::int16_t outputs[4];
        // With 8 taps and index 5, the samples sit at 5, 4, 3 and 2 and the kernel starts at 2.
        // The oldest output reads places 5 to 12, so places 10 to 12 must keep their old samples
        // until it returns.
        firDotProductQuad16s(outputs, taps, delayLine + index - 3, tapCount);
        for (int m = 1; m < 4; ++m)
            delayLine[index - m + tapCount] = x[m];
        // The kernel returns the newest output first, so the order is reversed here.
        for (int m = 0; m < 4; ++m)
            destination[n + m] = outputs[3 - m];
        index = index == 3 ? tapCount - 1 : index - 4;
        n += 4;
    }
    for (; n < length; ++n) {
        const std::int16_t* window = push(source[n], delayLine, tapCount, index);
        destination[n] = firDotProduct16s(taps, window, tapCount);
    }
    *delayIndex = index;
    return 0;
}

int dspFir_16s_Scaled(const std::int16_t* source, std::int16_t* destination, int length,
    const std::int16_t* taps, int tapCount, std::int16_t* delayLine, int* delayIndex, int scale) noexcept
{
    if (length < 1 || tapCount < 1)
        return 0;
    int index = *delayIndex;
    // This limit must match the one in scaledOutput, or the pairs below would use a different rule
    // from the single samples.
    if (scale <= -5) {
        for (int n = 0; n < length; ++n) {
            const std::int16_t* window = push(source[n], delayLine, tapCount, index);
            destination[n] = firDotProductScaledWide16s(taps, window, tapCount, scale);
        }
        *delayIndex = index;
        return 0;
    }
    int n = 0;
    for (; n + 1 < length; n += 2) {
        // Both samples are read before any output is stored, which the in-place call relies on.
        const std::int16_t first = source[n];
        const std::int16_t second = source[n + 1];
        delayLine[index] = first;
        delayLine[index + tapCount] = first;
        // A pair needs no special case at the wrap. With 4 taps and index 0, first is at 0 and 4
        // and second at 3, so the windows are places 3 to 6 and 4 to 7.
        const int secondPlace = stepDown(index, tapCount);
        delayLine[secondPlace] = second;
        std::int16_t outputs[2];
        if (scale >= 0)
            firDotProductPairScaled16s(outputs, taps, delayLine + secondPlace, tapCount, scale);
        else
            firDotProductPairScaledMid16s(outputs, taps, delayLine + secondPlace, tapCount, scale);
        // Until the kernel has run, this place holds the oldest sample in the first output's
        // window.
        delayLine[secondPlace + tapCount] = second;
        destination[n] = outputs[0];
        destination[n + 1] = outputs[1];
        index = stepDown(secondPlace, tapCount);
    }
    if (n < length) {
        const std::int16_t* window = push(source[n], delayLine, tapCount, index);
        destination[n] = scaledOutput(taps, window, tapCount, scale);
    }
    *delayIndex = index;
    return 0;
}

int dspFir_16s_InPlace_Scaled(std::int16_t* samples, int length, const std::int16_t* taps, int tapCount,
    std::int16_t* delayLine, int* delayIndex, int scale) noexcept
{
    return dspFir_16s_Scaled(samples, samples, length, taps, tapCount, delayLine, delayIndex, scale);
}

} // namespace dsp
