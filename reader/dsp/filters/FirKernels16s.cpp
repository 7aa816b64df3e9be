/*
 * Each kernel pairs a total from the shared rules with the finish of the same rule, which rounds
 * and saturates. The two must match, because the finish shifts only by what the total has left of
 * 15 + scale: block totals have already dropped 10 bits, group totals 8 and wide totals none.
 */
#include "reader/dsp/filters/FirKernels16s.h"

#include "reader/dsp/filters/FirRules16s.h"

namespace dsp {

std::int16_t firDotProductScaled16s(
    const std::int16_t* taps, const std::int16_t* window, int tapCount, int scale) noexcept
{
    return fir::finishBlocks(fir::totalBlocks(taps, window, tapCount), scale);
}

std::int16_t firDotProductScaledMid16s(
    const std::int16_t* taps, const std::int16_t* window, int tapCount, int scale) noexcept
{
    return fir::finishGroups(fir::totalGroups(taps, window, tapCount, false), scale);
}

std::int16_t firDotProductScaledWide16s(
    const std::int16_t* taps, const std::int16_t* window, int tapCount, int scale) noexcept
{
    return fir::finishWide(fir::totalWide(taps, window, tapCount), scale);
}

void firDotProductQuad16s(
    std::int16_t outputs[4], const std::int16_t* taps, const std::int16_t* window, int tapCount) noexcept
{
    // One pass over the taps serves all four windows, so it reads window[0] to window[tapCount +
    // 2].
    std::int64_t totals[4];
    fir::totalBlocksAdjacent<4>(taps, window, tapCount, totals);
    for (int m = 0; m < 4; ++m)
        outputs[m] = fir::finishBlocks(totals[m], 0);
}

void firDotProductPairScaled16s(std::int16_t outputs[2], const std::int16_t* taps, const std::int16_t* window,
    int tapCount, int scale) noexcept
{
    std::int64_t totals[2];
    fir::totalBlocksAdjacent<2>(taps, window, tapCount, totals);
    // Totals come newest first, so they are swapped to give the older output first.
    outputs[0] = fir::finishBlocks(totals[1], scale);
    outputs[1] = fir::finishBlocks(totals[0], scale);
}

void firDotProductPairScaledMid16s(std::int16_t outputs[2], const std::int16_t* taps,
    const std::int16_t* window, int tapCount, int scale) noexcept
{
    // Passing true shifts the remainder once as a whole: a pair sum of 128 and a last product of
    // 128 give (32 + 32) >> 6 = 1, where the one-output rule gives 0 + 0.
    outputs[0] = fir::finishGroups(fir::totalGroups(taps, window + 1, tapCount, true), scale);
    outputs[1] = fir::finishGroups(fir::totalGroups(taps, window, tapCount, true), scale);
}

} // namespace dsp
