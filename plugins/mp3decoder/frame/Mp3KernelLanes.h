// What the kernels of several stages share: the scalar code's clamp to the sample range, and its
// rounding of a fixed-point sum on vector lanes, (x + 2^(shift - 1)) >> shift with an arithmetic
// shift, clamped to +-kMP3SampleLimit, so that every kernel set gives the baseline's integers.
// Internal to the frame library.
#pragma once

#include "Mp3Intrinsics.h"
#include "Mp3Primitives.h"

#include <algorithm>
#include <cstdint>

namespace mp3 {

inline int32_t clampSample(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, -kMP3SampleLimit, kMP3SampleLimit));
}

#if MP3_HAVE_X86_KERNELS

// ---- AVX2 -------------------------------------------------------------------------------------

// Arithmetic right shift of 64-bit lanes (AVX2 has only the logical one): shift logically, then
// sign-extend from the bit where the sign landed.
template <int N> MP3_AVX2_KERNEL inline __m256i shiftRightArithmetic64(__m256i x)
{
    const __m256i signBit = _mm256_set1_epi64x(int64_t(1) << (63 - N));
    return _mm256_sub_epi64(_mm256_xor_si256(_mm256_srli_epi64(x, N), signBit), signBit);
}

// Four 64-bit sums rounded as the scalar code rounds them: (x + 2^(Shift - 1)) >> Shift, clamped.
template <int Shift> MP3_AVX2_KERNEL inline __m256i roundClamp64(__m256i x)
{
    const __m256i high = _mm256_set1_epi64x(kMP3SampleLimit);
    const __m256i low = _mm256_set1_epi64x(-kMP3SampleLimit);
    x = shiftRightArithmetic64<Shift>(_mm256_add_epi64(x, _mm256_set1_epi64x(int64_t(1) << (Shift - 1))));
    x = _mm256_blendv_epi8(x, high, _mm256_cmpgt_epi64(x, high));
    return _mm256_blendv_epi8(x, low, _mm256_cmpgt_epi64(low, x));
}

MP3_AVX2_KERNEL inline __m256i permute32(
    __m256i x, int i0, int i1, int i2, int i3, int i4, int i5, int i6, int i7)
{
    return _mm256_permutevar8x32_epi32(x, _mm256_setr_epi32(i0, i1, i2, i3, i4, i5, i6, i7));
}

// ---- AVX-512 ----------------------------------------------------------------------------------

// Eight 64-bit sums rounded as roundClamp64.
template <int Shift> MP3_AVX512_KERNEL inline __m512i roundClamp64x8(__m512i x)
{
    x = _mm512_srai_epi64(_mm512_add_epi64(x, _mm512_set1_epi64(int64_t(1) << (Shift - 1))), Shift);
    return _mm512_min_epi64(
        _mm512_max_epi64(x, _mm512_set1_epi64(-kMP3SampleLimit)), _mm512_set1_epi64(kMP3SampleLimit));
}

MP3_AVX512_KERNEL inline __m512i index32(int i0, int i1, int i2, int i3, int i4, int i5, int i6, int i7,
    int i8, int i9, int i10, int i11, int i12, int i13, int i14, int i15)
{
    return _mm512_setr_epi32(i0, i1, i2, i3, i4, i5, i6, i7, i8, i9, i10, i11, i12, i13, i14, i15);
}

#endif

} // namespace mp3
