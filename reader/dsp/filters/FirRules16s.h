// The accumulation rules shared by the FIR filters on 16-bit samples with Q15 taps.
//
// Every rule sums pair sums (the products of taps 2j and 2j + 1 with their samples; pairs always
// start at tap 0, an odd last tap stands alone) after shifting them right, in the groupings that
// keep each partial total small. Pair sums and totals are exact 64-bit values here, so the one
// pair that does not fit 32 bits (two products of -32768 x -32768) keeps its sign instead of
// wrapping negative; every other input gives what a 32-bit accumulation gives.
#pragma once

#include "reader/dsp/frame/DspFrame.h"

#include <algorithm>
#include <cstdint>

namespace dsp::fir {

inline std::int64_t product(const std::int16_t* taps, const std::int16_t* window, int k) noexcept
{
    return static_cast<std::int64_t>(taps[k] * window[k]);
}

inline std::int64_t pairSum(const std::int16_t* taps, const std::int16_t* window, int k) noexcept
{
    return product(taps, window, k) + product(taps, window, k + 1);
}

// Rounds total x 2^-shift, halves upwards, for shift >= 1. Totals stay far below 2^56, so a
// shift beyond that leaves 0 (or -1 for a negative total, as the shift itself would).
inline std::int64_t roundShift(std::int64_t total, int shift) noexcept
{
    if (shift > 60)
        return total < 0 ? -1 : 0;
    return (total + (std::int64_t { 1 } << (shift - 1))) >> shift;
}

// Rule for tap scales F >= 0: blocks of 256 taps, pair sums >> 7, block totals >> 3.
inline std::int64_t totalBlocks(const std::int16_t* taps, const std::int16_t* window, int tapCount) noexcept
{
    constexpr int kBlockTaps = 256;
    std::int64_t total = 0;
    for (int block = 0; block < tapCount; block += kBlockTaps) {
        const int end = std::min(tapCount, block + kBlockTaps);
        std::int64_t accumulator = 0;
        int k = block;
        for (; k + 1 < end; k += 2)
            accumulator += pairSum(taps, window, k) >> 7;
        if (k < end)
            accumulator += product(taps, window, k) >> 7;
        total += accumulator >> 3;
    }
    return total;
}

// The same rule for `Outputs` adjacent windows (window + m for output m), reading each tap once.
template <int Outputs>
void totalBlocksAdjacent(
    const std::int16_t* taps, const std::int16_t* window, int tapCount, std::int64_t totals[Outputs]) noexcept
{
    constexpr int kBlockTaps = 256;
    for (int m = 0; m < Outputs; ++m)
        totals[m] = 0;
    for (int block = 0; block < tapCount; block += kBlockTaps) {
        const int end = std::min(tapCount, block + kBlockTaps);
        std::int64_t accumulators[Outputs] = {};
        int k = block;
        for (; k + 1 < end; k += 2) {
            const int t0 = taps[k];
            const int t1 = taps[k + 1];
            for (int m = 0; m < Outputs; ++m)
                accumulators[m]
                    += (static_cast<std::int64_t>(t0 * window[k + m]) + t1 * window[k + m + 1]) >> 7;
        }
        if (k < end) {
            for (int m = 0; m < Outputs; ++m)
                accumulators[m] += product(taps, window + m, k) >> 7;
        }
        for (int m = 0; m < Outputs; ++m)
            totals[m] += accumulators[m] >> 3;
    }
}

inline std::int16_t finishBlocks(std::int64_t total, int scale) noexcept
{
    return saturate16(roundShift(total, scale + 5));
}

// Rules for tap scales -4..-1: groups of 8 taps whose pair sums >> 2 are totalled and >> 6. The
// one-output rule takes a remainder of 4..7 taps as a half group, then a pair and a last single
// product each >> 8; the two-output rule takes the whole remainder like a group.
inline std::int64_t totalGroups(
    const std::int16_t* taps, const std::int16_t* window, int tapCount, bool remainderAsGroup) noexcept
{
    std::int64_t total = 0;
    int k = 0;
    for (; k + 8 <= tapCount; k += 8) {
        const std::int64_t group = (pairSum(taps, window, k) >> 2) + (pairSum(taps, window, k + 2) >> 2)
            + (pairSum(taps, window, k + 4) >> 2) + (pairSum(taps, window, k + 6) >> 2);
        total += group >> 6;
    }
    if (remainderAsGroup) {
        std::int64_t group = 0;
        for (; k + 1 < tapCount; k += 2)
            group += pairSum(taps, window, k) >> 2;
        if (k < tapCount)
            group += product(taps, window, k) >> 2;
        return total + (group >> 6);
    }
    if (k + 4 <= tapCount) {
        total += ((pairSum(taps, window, k) >> 2) + (pairSum(taps, window, k + 2) >> 2)) >> 6;
        k += 4;
    }
    if (k + 2 <= tapCount) {
        total += pairSum(taps, window, k) >> 8;
        k += 2;
    }
    if (k < tapCount)
        total += product(taps, window, k) >> 8;
    return total;
}

inline std::int16_t finishGroups(std::int64_t total, int scale) noexcept
{
    return saturate16(roundShift(total, scale + 7));
}

// Rule for tap scales <= -5: one 64-bit total, rounded once by 2^(F + 15).
inline std::int64_t totalWide(const std::int16_t* taps, const std::int16_t* window, int tapCount) noexcept
{
    std::int64_t total = 0;
    int k = 0;
    for (; k + 1 < tapCount; k += 2)
        total += pairSum(taps, window, k);
    if (k < tapCount)
        total += product(taps, window, k);
    return total;
}

inline std::int16_t finishWide(std::int64_t total, int scale) noexcept
{
    const int shift = scale + 15;
    if (shift > 0)
        return saturate16(roundShift(total, shift));
    // Scales below -15 multiply: any non-zero total saturates long before the shift overflows.
    const std::int64_t bounded = std::clamp<std::int64_t>(total, -65536, 65536);
    return saturate16(bounded * (std::int64_t { 1 } << std::min(-shift, 20)));
}

} // namespace dsp::fir
