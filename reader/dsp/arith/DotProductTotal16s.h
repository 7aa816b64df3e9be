// The exact 64-bit sum of the products of two 16-bit arrays, by the plain rule (the (length mod 4)
// first products singly, then four at a time) or by the vector path, which gives the same sum for
// every input.
#pragma once

#include "reader/dsp/frame/DspVectorLanes.h"

#include <algorithm>
#include <cstdint>

namespace dsp::arith {

// At most 2^30 per product, so 2^31 products cannot leave 64 bits.
template <bool Vector = kVectorKernels>
inline std::int64_t dotProductTotal16s(
    const std::int16_t* first, const std::int16_t* second, int length) noexcept
{
    std::int64_t total = 0;
    int k = 0;
#if defined(__SSE2__)
    if constexpr (Vector) {
        // Eight products a step, as four pair sums. A pair sum lies in [-2^31 + 2^16, 2^31]; the one
        // value beyond 32 bits (both products -32768 x -32768) wraps to the lowest, so each lane takes
        // the pair sum minus one, which always fits. Its upper 16 bits are gathered exactly, the whole
        // value wrapping; the wrapped total less the upper parts leaves the exact total of the lower
        // 16 bits. Over 2^13 steps the upper totals of the four lanes together stay within 2^30 and
        // the lower ones below 2^31, so each adds up across its lanes in 32 bits; then the lanes
        // are emptied.
        constexpr int kStepsPerRound = 1 << 13;
        const __m128i one = _mm_set1_epi32(1);
        while (length - k >= 8) {
            const int steps = std::min((length - k) / 8, kStepsPerRound);
            __m128i upper = _mm_setzero_si128();
            __m128i wrapped = _mm_setzero_si128();
            const auto pairsAt = [&](int at) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + at));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + at));
                return _mm_sub_epi32(_mm_madd_epi16(a, b), one);
            };
            const int end = k + 8 * steps;
            for (; k + 32 <= end; k += 32) {
                const __m128i p0 = pairsAt(k);
                const __m128i p1 = pairsAt(k + 8);
                const __m128i p2 = pairsAt(k + 16);
                const __m128i p3 = pairsAt(k + 24);
                const __m128i upper01 = _mm_add_epi32(_mm_srai_epi32(p0, 16), _mm_srai_epi32(p1, 16));
                const __m128i upper23 = _mm_add_epi32(_mm_srai_epi32(p2, 16), _mm_srai_epi32(p3, 16));
                upper = _mm_add_epi32(upper, _mm_add_epi32(upper01, upper23));
                wrapped = _mm_add_epi32(wrapped, _mm_add_epi32(_mm_add_epi32(p0, p1), _mm_add_epi32(p2, p3)));
            }
            for (; k < end; k += 8) {
                const __m128i pairs = pairsAt(k);
                upper = _mm_add_epi32(upper, _mm_srai_epi32(pairs, 16));
                wrapped = _mm_add_epi32(wrapped, pairs);
            }
            std::int32_t upperTotal = 0;
            std::int32_t wrappedTotal = 0;
            addLanes(upper, wrapped, upperTotal, wrappedTotal);
            const auto lowerTotal
                = static_cast<std::uint32_t>(wrappedTotal) - (static_cast<std::uint32_t>(upperTotal) << 16);
            total += std::int64_t { upperTotal } * 65536 + lowerTotal + std::int64_t { 4 } * steps;
        }
        for (; k < length; ++k)
            total += first[k] * second[k];
        return total;
    }
#endif
    const int single = length % 4;
    for (; k < single; ++k)
        total += first[k] * second[k];
    std::int64_t lanes[4] = { 0, 0, 0, 0 };
    for (; k < length; k += 4) {
        lanes[0] += first[k] * second[k];
        lanes[1] += first[k + 1] * second[k + 1];
        lanes[2] += first[k + 2] * second[k + 2];
        lanes[3] += first[k + 3] * second[k + 3];
    }
    return total + lanes[0] + lanes[1] + lanes[2] + lanes[3];
}

} // namespace dsp::arith
