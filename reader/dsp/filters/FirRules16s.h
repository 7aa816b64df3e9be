// The accumulation rules shared by the FIR filters on 16-bit samples with Q15 taps.
//
// Every rule sums pair sums (the products of taps 2j and 2j + 1 with their samples; pairs always
// start at tap 0, an odd last tap stands alone) after shifting them right, in the groupings that
// keep each partial total small. Pair sums and totals are exact 64-bit values here, so the one
// pair that does not fit 32 bits (two products of -32768 x -32768) keeps its sign instead of
// wrapping negative; every other input gives what a 32-bit accumulation gives.
#pragma once

#include "reader/dsp/frame/DspFrame.h"
#include "reader/dsp/frame/DspVectorLanes.h"

#include <algorithm>
#include <cstdint>

namespace dsp::fir {

using dsp::kVectorKernels;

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

// Adds, for `Outputs` adjacent windows (window + m for output m), the pair sums >> 7 of the taps
// from k up to end (an even count, at most one block of 256) to sums[m]. The vector path takes 8
// taps per step and is bit-identical to the plain one; its 32-bit lanes gather at most 32 values
// of magnitude 2^24 per block.
template <int Outputs, bool Vector>
inline void addShiftedPairs(
    const std::int16_t* taps, const std::int16_t* window, int k, int end, std::int64_t sums[Outputs]) noexcept
{
#if defined(__SSE2__)
    if constexpr (Vector) {
        const __m128i lowest = _mm_set1_epi32(INT32_MIN);
        const __m128i wrapFix = _mm_set1_epi32(1 << 25);
        __m128i lanes[Outputs];
        for (int m = 0; m < Outputs; ++m)
            lanes[m] = _mm_setzero_si128();
        for (; k + 8 <= end; k += 8) {
            const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(taps + k));
            for (int m = 0; m < Outputs; ++m) {
                const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + m + k));
                const __m128i pairs = _mm_madd_epi16(t, w);
                // The one pair sum beyond 32 bits, 2^31 (both products -32768 x -32768), comes back
                // as the lowest value: its shifted value -2^24 is put right to +2^24.
                const __m128i fix = _mm_and_si128(_mm_cmpeq_epi32(pairs, lowest), wrapFix);
                lanes[m] = _mm_add_epi32(lanes[m], _mm_add_epi32(_mm_srai_epi32(pairs, 7), fix));
            }
        }
        for (int m = 0; m < Outputs; ++m)
            sums[m] += sumSignedLanes(lanes[m]);
    }
#endif
    for (; k + 1 < end; k += 2) {
        for (int m = 0; m < Outputs; ++m)
            sums[m] += pairSum(taps, window + m, k) >> 7;
    }
}

// Rule for tap scales F >= 0, for `Outputs` adjacent windows (window + m for output m) reading
// each tap once: blocks of 256 taps, pair sums >> 7, block totals >> 3.
template <int Outputs, bool Vector = kVectorKernels>
inline void totalBlocksAdjacent(
    const std::int16_t* taps, const std::int16_t* window, int tapCount, std::int64_t totals[Outputs]) noexcept
{
    constexpr int kBlockTaps = 256;
    for (int m = 0; m < Outputs; ++m)
        totals[m] = 0;
    for (int block = 0; block < tapCount; block += kBlockTaps) {
        const int end = std::min(tapCount, block + kBlockTaps);
        const int pairEnd = block + ((end - block) & ~1);
        std::int64_t accumulators[Outputs] = {};
        addShiftedPairs<Outputs, Vector>(taps, window, block, pairEnd, accumulators);
        for (int m = 0; m < Outputs; ++m) {
            if (pairEnd < end)
                accumulators[m] += product(taps, window + m, pairEnd) >> 7;
            totals[m] += accumulators[m] >> 3;
        }
    }
}

template <bool Vector = kVectorKernels>
inline std::int64_t totalBlocks(const std::int16_t* taps, const std::int16_t* window, int tapCount) noexcept
{
    std::int64_t total[1];
    totalBlocksAdjacent<1, Vector>(taps, window, tapCount, total);
    return total[0];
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
