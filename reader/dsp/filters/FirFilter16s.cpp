#include "reader/dsp/filters/FirFilter16s.h"

#include "reader/dsp/filters/FirRules16s.h"

namespace dsp {

std::int16_t firDotProduct16s(const std::int16_t* taps, const std::int16_t* window, int tapCount) noexcept
{
    return fir::finishBlocks(fir::totalBlocks(taps, window, tapCount), 0);
}

void firDotProductPair16s(
    std::int16_t outputs[2], const std::int16_t* taps, const std::int16_t* window, int tapCount) noexcept
{
    std::int64_t totals[2];
    fir::totalBlocksAdjacent<2>(taps, window, tapCount, totals);
    outputs[0] = fir::finishBlocks(totals[0], 0);
    outputs[1] = fir::finishBlocks(totals[1], 0);
}

int firFilterQ15InPlace16s(std::int16_t* samples, int count, const std::int16_t* taps, int tapCount,
    std::int16_t* delayLine, int* delayIndex) noexcept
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
        // The second sample goes where the stepped index points. At index 0 that is the top of
        // the lower copy (tapCount - 1), whose window runs on into the first sample's upper copy;
        // nothing is ever read before the delay line.
        const int secondPlace = stepDown(index);
        delayLine[secondPlace] = second;
        std::int16_t outputs[2];
        firDotProductPair16s(outputs, taps, delayLine + secondPlace, tapCount);
        // Stored only now: the first sample's window still needed the oldest sample it replaces.
        delayLine[secondPlace + tapCount] = second;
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
