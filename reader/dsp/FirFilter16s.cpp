/*
 * Runs a 16-bit FIR filter over a buffer in place, keeping its history between calls in the
 * caller's delay line and index. The line holds 2 x tapCount samples, each stored at i and i +
 * tapCount, so a window starting at any index below tapCount is contiguous. The index steps down,
 * which puts the newest sample under taps[0]. Samples go through the same dot product in pairs,
 * then a last odd one singly.
 */
#include "reader/dsp/FirFilter16s.h"

#include <algorithm>

namespace dsp {

namespace {

constexpr int kBlockTaps = 256;

std::int16_t saturate(std::int64_t value)
{
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, -32768, 32767));
}

std::int64_t product(const std::int16_t* taps, const std::int16_t* window, int k)
{
    return static_cast<std::int64_t>(taps[k]) * window[k];
}

} // namespace

std::int16_t firDotProduct16s(const std::int16_t* taps, const std::int16_t* window, int tapCount)
{
    std::int64_t total = 0;
    for (int block = 0; block < tapCount; block += kBlockTaps) {
        const int end = std::min(tapCount, block + kBlockTaps);
        std::int64_t accumulator = 0;
        int k = block;
        // Each pair is shifted as one sum, so the grouping affects the low bits: products 64 and
        // 64 give 1 together but 0 apart.
        for (; k + 1 < end; k += 2)
            accumulator += (product(taps, window, k) + product(taps, window, k + 1)) >> 7;
        if (k < end)
            accumulator += product(taps, window, k) >> 7;
        total += accumulator >> 3;
    }
    // The shifts 7, 3 and 5 total 15, and 16 is half of the last divisor: one tap 16384 on sample
    // 101 gives 12928, 1616, then 1632 >> 5 = 51.
    return saturate((total + 16) >> 5);
}

void firDotProductPair16s(
    std::int16_t outputs[2], const std::int16_t* taps, const std::int16_t* window, int tapCount)
{
    outputs[0] = firDotProduct16s(taps, window, tapCount);
    outputs[1] = firDotProduct16s(taps, window + 1, tapCount);
}

int firFilterQ15InPlace16s(std::int16_t* samples, int count, const std::int16_t* taps, int tapCount,
    std::int16_t* delayLine, int* delayIndex)
{
    if (count <= 0 || tapCount <= 0)
        return 0;
    int index = *delayIndex;
    const auto stepDown = [tapCount](int i) { return i == 0 ? tapCount - 1 : i - 1; };
    int n = 0;
    for (; n + 1 < count; n += 2) {
        const std::int16_t first = samples[n];
        const std::int16_t second = samples[n + 1];
        delayLine[index] = first;
        delayLine[index + tapCount] = first;
        // The second sample goes just below the first; at index 0 that is the top of the upper
        // copy, whose window reaches the first sample's copy.
        const int secondPlace = (index == 0 ? tapCount : index) - 1;
        delayLine[secondPlace] = second;
        std::int16_t outputs[2];
        firDotProductPair16s(outputs, taps, delayLine + secondPlace, tapCount);
        // Stored only now: the first sample's window still needed the oldest sample it replaces.
        delayLine[secondPlace + tapCount] = second;
        // The window at secondPlace starts with the second sample, so the outputs come back in
        // reverse order.
        samples[n] = outputs[1];
        samples[n + 1] = outputs[0];
        index = stepDown(secondPlace);
    }
    if (n < count) {
        delayLine[index] = samples[n];
        delayLine[index + tapCount] = samples[n];
        samples[n] = firDotProduct16s(taps, delayLine + index, tapCount);
        index = stepDown(index);
    }
    *delayIndex = index;
    return 0;
}

} // namespace dsp
