// What the vector paths of the library share: whether the processor has the baseline 128-bit
// integer instructions, and the sums across the four 32-bit lanes of a register.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dsp {

#if defined(__SSE2__)
constexpr bool kVectorKernels = true;

// The four signed lanes widened to 64 bits before they are added (together they can pass 2^31).
inline std::int64_t sumSignedLanes(__m128i lanes) noexcept
{
    const __m128i sign = _mm_srai_epi32(lanes, 31);
    const __m128i halves = _mm_add_epi64(_mm_unpacklo_epi32(lanes, sign), _mm_unpackhi_epi32(lanes, sign));
    return _mm_cvtsi128_si64(_mm_add_epi64(halves, _mm_unpackhi_epi64(halves, halves)));
}

// The four lanes of each register added in 32 bits, wrapping.
inline void addLanes(
    __m128i first, __m128i second, std::int32_t& firstTotal, std::int32_t& secondTotal) noexcept
{
    // Lanes 0 and 1 hold halves of the first total, lanes 2 and 3 of the second.
    const __m128i halves
        = _mm_add_epi32(_mm_unpacklo_epi64(first, second), _mm_unpackhi_epi64(first, second));
    const __m128i totals = _mm_add_epi32(halves, _mm_shuffle_epi32(halves, _MM_SHUFFLE(2, 3, 0, 1)));
    firstTotal = _mm_cvtsi128_si32(totals);
    secondTotal = _mm_cvtsi128_si32(_mm_unpackhi_epi64(totals, totals));
}
#else
constexpr bool kVectorKernels = false;
#endif

} // namespace dsp
