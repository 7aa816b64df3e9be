// Polyphase synthesis filter bank: 32 subband samples to 32 PCM samples. The matrixing
// V[n] = sum_k cos((16 + n)(2k + 1) pi / 64) S[k] (n = 0..63) is computed from the 32 values
// A[m] = sum_k cos(m (2k + 1) pi / 64) S[k], m = 0..31, by the cosine's symmetries; the window
// D is applied exactly (integers D x 65536). The baseline and AVX2 kernels form the same integer
// sums; only the order of the additions differs, which integers do not notice.
#include "Mp3Primitives.h"
#include "Mp3Simd.h"
#include "Mp3Tables.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if MP3_HAVE_AVX2_KERNELS
#include <immintrin.h>
#endif

namespace {

inline int32_t clampSample(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, -kMP3SampleLimit, kMP3SampleLimit));
}

// Offsets of the DCT stages of size 32, 16, 8, 4 and 2 in DerivedTables::synthCos.
constexpr int stageOffset(int n)
{
    return n == 32 ? 0 : n == 16 ? 256 : n == 8 ? 320 : n == 4 ? 336 : 340;
}

// First half of one stage of size N: the differences cur[k] - cur[N - 1 - k] (input of the odd
// outputs) into diff; cur keeps the sums, the input of the next stage of size N / 2.
// Inputs are clamped to +-kMP3SampleLimit (2^28) on entry. A stage of size N then sees sums of
// at most 32 / N inputs, so its differences stay within 2^(29 + log2(32 / N)), clamped to 32 bits
// from the stage of size 8 on, and its N / 2 products of a difference and a Q29 cosine add up to
// less than 2^62.
template <int N> inline void stageDifferences(int64_t* cur, int32_t* diff)
{
    for (int k = 0; k < N / 2; ++k) {
        diff[k] = static_cast<int32_t>(std::clamp<int64_t>(cur[k] - cur[N - 1 - k], -INT32_MAX, INT32_MAX));
        cur[k] = cur[k] + cur[N - 1 - k];
    }
}

// Odd output j = 2 jj + 1 of a stage, from its Q29 dot product, placed at a[step * j].
template <int N> inline void stageOutputs(const int64_t* acc, int32_t* a, int step)
{
    for (int jj = 0; jj < N / 2; ++jj)
        a[step * (2 * jj + 1)] = clampSample((acc[jj] + (int64_t(1) << 28)) >> 29);
}

template <int N> inline void stageBaseline(int64_t* cur, int32_t* a, int step, const int32_t* synthCos)
{
    constexpr int half = N / 2;
    int32_t diff[half];
    stageDifferences<N>(cur, diff);
    int64_t acc[half];
    const int32_t* c = synthCos + stageOffset(N);
    for (int jj = 0; jj < half; ++jj, c += half) {
        int64_t sum = 0;
        for (int k = 0; k < half; ++k)
            sum += int64_t(diff[k]) * c[k];
        acc[jj] = sum;
    }
    stageOutputs<N>(acc, a, step);
}

// The 64 new values of V from A, at the history position (a multiple of 64, so no run below
// wraps around the 1024-value history).
inline void storeV(const int32_t* a, int32_t* v, int position)
{
    auto at = [position](int n) { return (position + n) & 1023; };
    for (int n = 0; n < 16; ++n)
        v[at(n)] = a[n + 16];
    v[at(16)] = 0;
    for (int n = 17; n < 48; ++n)
        v[at(n)] = -a[48 - n];
    v[at(48)] = -a[0];
    for (int n = 49; n < 64; ++n)
        v[at(n)] = -a[n - 48];
}

// Q24 x 2^16 window scale = Q40; one LSB of 16-bit PCM is 2^25 of that.
inline short pcmOf(int64_t windowed)
{
    const int64_t sample = (windowed + (int64_t(1) << 24)) >> 25;
    return static_cast<short>(std::clamp<int64_t>(sample, -32768, 32767));
}

void synthBaseline(const int32_t* s, int32_t* history, int position, short* pcm, int stride)
{
    const int32_t* synthCos = mp3::derivedTables().synthCos;
    int32_t a[32];
    int64_t cur[32];
    for (int k = 0; k < 32; ++k)
        cur[k] = std::clamp(s[k], -kMP3SampleLimit, kMP3SampleLimit);
    stageBaseline<32>(cur, a, 1, synthCos);
    stageBaseline<16>(cur, a, 2, synthCos);
    stageBaseline<8>(cur, a, 4, synthCos);
    stageBaseline<4>(cur, a, 8, synthCos);
    stageBaseline<2>(cur, a, 16, synthCos);
    a[0] = clampSample(cur[0]);
    storeV(a, history, position);

    int64_t acc[32] = {};
    for (int i = 0; i < 8; ++i) {
        const int32_t* v0 = history + ((position + 128 * i) & 1023);
        const int32_t* v1 = history + ((position + 128 * i + 96) & 1023);
        const int32_t* d0 = mp3::kSynthWindow + 64 * i;
        const int32_t* d1 = d0 + 32;
        for (int j = 0; j < 32; ++j)
            acc[j] += int64_t(d0[j]) * v0[j] + int64_t(d1[j]) * v1[j];
    }
    for (int j = 0; j < 32; ++j)
        pcm[j * stride] = pcmOf(acc[j]);
}

#if MP3_HAVE_AVX2_KERNELS

// Odd-output coefficients of the stages of size 32, 16 and 8 transposed to [k][jj] and widened to
// 64-bit lanes with the coefficient in the low half, where vpmuldq reads its signed factor.
struct SynthLanes {
    int64_t stage32[16 * 16];
    int64_t stage16[8 * 8];
    int64_t stage8[4 * 4];
};

const SynthLanes& synthLanes()
{
    static const SynthLanes* built = [] {
        static SynthLanes lanes;
        const int32_t* c = mp3::derivedTables().synthCos;
        auto fill = [c](int64_t* dst, int n) {
            const int half = n / 2;
            for (int jj = 0; jj < half; ++jj)
                for (int k = 0; k < half; ++k)
                    dst[k * half + jj] = c[stageOffset(n) + jj * half + k];
        };
        fill(lanes.stage32, 32);
        fill(lanes.stage16, 16);
        fill(lanes.stage8, 8);
        return &lanes;
    }();
    return *built;
}

// Arithmetic right shift of 64-bit lanes (AVX2 has only the logical one): shift logically, then
// sign-extend from the bit where the sign landed.
template <int N> MP3_AVX2_KERNEL inline __m256i shiftRightArithmetic64(__m256i x)
{
    const __m256i signBit = _mm256_set1_epi64x(int64_t(1) << (63 - N));
    return _mm256_sub_epi64(_mm256_xor_si256(_mm256_srli_epi64(x, N), signBit), signBit);
}

MP3_AVX2_KERNEL inline __m256i clamp64(__m256i x, int64_t lowest, int64_t highest)
{
    const __m256i high = _mm256_set1_epi64x(highest);
    const __m256i low = _mm256_set1_epi64x(lowest);
    x = _mm256_blendv_epi8(x, high, _mm256_cmpgt_epi64(x, high));
    return _mm256_blendv_epi8(x, low, _mm256_cmpgt_epi64(low, x));
}

MP3_AVX2_KERNEL inline __m256i load8(const int32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

MP3_AVX2_KERNEL inline void store8(int32_t* p, __m256i x)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x);
}

// Lanes 3 2 1 0 -> 0 1 2 3.
MP3_AVX2_KERNEL inline __m256i reverse64(__m256i x)
{
    return _mm256_permute4x64_epi64(x, 0x1B);
}

// One stage of size N = 32, 16 or 8 on cur (N / 4 vectors of 64-bit lanes, k = 0..N - 1): the
// odd outputs, rounded and clamped as in stageOutputs, into odd[0..N/2) as 64-bit lanes; cur
// keeps the sums (N / 8 vectors; for N = 8 the lower half of cur[0]).
template <int N> MP3_AVX2_KERNEL inline void stageAvx2(__m256i* cur, int64_t* odd, const int64_t* lanes)
{
    constexpr int half = N / 2;
    constexpr int vectors = half / 4;
    alignas(32) int64_t diff[half];
    for (int q = 0; q < vectors; ++q) {
        const __m256i low = cur[q];
        const __m256i high = reverse64(cur[2 * vectors - 1 - q]);
        // With clamped inputs only the stage of size 8 can reach the 32-bit clamp (see
        // stageDifferences); the larger stages skip it.
        __m256i d = _mm256_sub_epi64(low, high);
        if (N == 8)
            d = clamp64(d, -INT32_MAX, INT32_MAX);
        _mm256_store_si256(reinterpret_cast<__m256i*>(diff + 4 * q), d);
        cur[q] = _mm256_add_epi64(low, high);
    }
    __m256i sum[vectors];
    for (int q = 0; q < vectors; ++q)
        sum[q] = _mm256_setzero_si256();
    for (int k = 0; k < half; ++k) {
        // The low 32 bits of each lane hold the clamped difference, which vpmuldq reads.
        const __m256i d = _mm256_set1_epi64x(diff[k]);
        for (int q = 0; q < vectors; ++q) {
            const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes + k * half + 4 * q));
            sum[q] = _mm256_add_epi64(sum[q], _mm256_mul_epi32(d, c));
        }
    }
    const __m256i round = _mm256_set1_epi64x(int64_t(1) << 28);
    for (int q = 0; q < vectors; ++q) {
        const __m256i v = clamp64(
            shiftRightArithmetic64<29>(_mm256_add_epi64(sum[q], round)), -kMP3SampleLimit, kMP3SampleLimit);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(odd + 4 * q), v);
    }
}

MP3_AVX2_KERNEL void synthAvx2(const int32_t* s, int32_t* history, int position, short* pcm, int stride)
{
    const SynthLanes& lanes = synthLanes();
    __m256i cur[8];
    const __m128i high = _mm_set1_epi32(kMP3SampleLimit);
    const __m128i low = _mm_set1_epi32(-kMP3SampleLimit);
    for (int q = 0; q < 8; ++q) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * q));
        cur[q] = _mm256_cvtepi32_epi64(_mm_min_epi32(_mm_max_epi32(x, low), high));
    }
    alignas(32) int64_t odd32[16];
    alignas(32) int64_t odd16[8];
    alignas(32) int64_t odd8[4];
    stageAvx2<32>(cur, odd32, lanes.stage32);
    stageAvx2<16>(cur, odd16, lanes.stage16);
    // Stage 8 works on the two vectors of sums; the four it leaves go on in scalar code.
    stageAvx2<8>(cur, odd8, lanes.stage8);
    alignas(32) int64_t rest[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(rest), cur[0]);

    // a[0..31] plus a[32] = 0, so that the reversed runs of V below read whole vectors.
    alignas(32) int32_t a[40];
    for (int jj = 0; jj < 16; ++jj)
        a[2 * jj + 1] = static_cast<int32_t>(odd32[jj]);
    for (int jj = 0; jj < 8; ++jj)
        a[4 * jj + 2] = static_cast<int32_t>(odd16[jj]);
    for (int jj = 0; jj < 4; ++jj)
        a[8 * jj + 4] = static_cast<int32_t>(odd8[jj]);
    const int32_t* synthCos = mp3::derivedTables().synthCos;
    stageBaseline<4>(rest, a, 8, synthCos);
    stageBaseline<2>(rest, a, 16, synthCos);
    a[0] = clampSample(rest[0]);
    for (int i = 32; i < 40; ++i)
        a[i] = 0;

    // V (see storeV): v[0..15] = a[16..31], v[16..47] = -a[32..1] (a[32] = 0),
    // v[48..63] = -a[0..15]. The position is a multiple of 64, so the run does not wrap.
    int32_t* v = history + position;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    store8(v, load8(a + 16));
    store8(v + 8, load8(a + 24));
    store8(v + 16, _mm256_sub_epi32(zero, _mm256_permutevar8x32_epi32(load8(a + 25), reverse)));
    store8(v + 24, _mm256_sub_epi32(zero, _mm256_permutevar8x32_epi32(load8(a + 17), reverse)));
    store8(v + 32, _mm256_sub_epi32(zero, _mm256_permutevar8x32_epi32(load8(a + 9), reverse)));
    store8(v + 40, _mm256_sub_epi32(zero, _mm256_permutevar8x32_epi32(load8(a + 1), reverse)));
    store8(v + 48, _mm256_sub_epi32(zero, load8(a)));
    store8(v + 56, _mm256_sub_epi32(zero, load8(a + 8)));

    // Eight outputs per group q: vpmuldq multiplies the even 32-bit lanes (outputs 0, 2, 4, 6 of
    // the group); shifting both factors down by 32 bits brings the odd ones there.
    const __m256i round = _mm256_set1_epi64x(int64_t(1) << 24);
    alignas(32) int32_t out[32];
    for (int q = 0; q < 4; ++q) {
        __m256i even = _mm256_setzero_si256();
        __m256i oddSum = _mm256_setzero_si256();
        for (int i = 0; i < 8; ++i) {
            const int32_t* v0 = history + ((position + 128 * i) & 1023) + 8 * q;
            const int32_t* v1 = history + ((position + 128 * i + 96) & 1023) + 8 * q;
            const int32_t* d0 = mp3::kSynthWindow + 64 * i + 8 * q;
            const __m256i dA = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d0));
            const __m256i vA = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v0));
            const __m256i dB = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d0 + 32));
            const __m256i vB = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v1));
            even = _mm256_add_epi64(even, _mm256_mul_epi32(dA, vA));
            even = _mm256_add_epi64(even, _mm256_mul_epi32(dB, vB));
            oddSum = _mm256_add_epi64(
                oddSum, _mm256_mul_epi32(_mm256_srli_epi64(dA, 32), _mm256_srli_epi64(vA, 32)));
            oddSum = _mm256_add_epi64(
                oddSum, _mm256_mul_epi32(_mm256_srli_epi64(dB, 32), _mm256_srli_epi64(vB, 32)));
        }
        // pcmOf on both: round, shift, saturate to 16 bits; then even and odd back in order.
        even = clamp64(shiftRightArithmetic64<25>(_mm256_add_epi64(even, round)), -32768, 32767);
        oddSum = clamp64(shiftRightArithmetic64<25>(_mm256_add_epi64(oddSum, round)), -32768, 32767);
        const __m256i merged = _mm256_blend_epi32(even, _mm256_slli_epi64(oddSum, 32), 0xAA);
        _mm256_store_si256(reinterpret_cast<__m256i*>(out + 8 * q), merged);
    }
    for (int j = 0; j < 32; ++j)
        pcm[j * stride] = static_cast<short>(out[j]);
}

#endif

} // namespace

int ippsSynthPQMF_MP3_32s16s(
    const int32_t* subbandSamples, short* pcm, int32_t* history, int* position, int stride)
{
    if (!subbandSamples || !pcm || !history || !position || stride < 1)
        return kMP3BadArgument;
    const int newPosition = (*position - 64) & 1023;
#if MP3_HAVE_AVX2_KERNELS
    if (mp3::avx2KernelsActive())
        synthAvx2(subbandSamples, history, newPosition, pcm, stride);
    else
#endif
        synthBaseline(subbandSamples, history, newPosition, pcm, stride);
    *position = newPosition;
    return kMP3Ok;
}

void _ippsZero_Audio_32s(int32_t* dst, int length)
{
    if (dst && length > 0)
        std::memset(dst, 0, sizeof(int32_t) * static_cast<size_t>(length));
}

void _ippsSet_Audio_32s(int32_t* dst, int32_t value, int length)
{
    if (dst && length > 0)
        std::fill(dst, dst + length, value);
}

void _ippsCopy_Audio_32s(int32_t* dst, const int32_t* src, int length)
{
    if (dst && src && length > 0)
        std::memmove(dst, src, sizeof(int32_t) * static_cast<size_t>(length));
}
