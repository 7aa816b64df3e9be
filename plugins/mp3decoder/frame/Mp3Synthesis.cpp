// Polyphase synthesis filter bank: 32 subband samples to 32 PCM samples. The matrixing
// V[n] = sum_k cos((16 + n)(2k + 1) pi / 64) S[k] (n = 0..63) is computed from the 32 values
// A[m] = sum_k cos(m (2k + 1) pi / 64) S[k], m = 0..31, by the cosine's symmetries; the window
// D is applied exactly (integers D x 65536). The baseline, AVX2 and AVX-512 sets (Mp3Simd.h) form
// the same integer sums; only the order of the additions differs, which integers do not notice.
#include "Mp3KernelLanes.h"
#include "Mp3KernelSets.h"
#include "Mp3Primitives.h"
#include "Mp3Tables.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

using mp3::clampSample;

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

// Stages of size 4 and 2 on the four sums the stage of size 8 leaves: a[8], a[24], a[16], a[0].
inline void lastStages(int64_t* cur, int32_t* a, const int32_t* synthCos)
{
    stageBaseline<4>(cur, a, 8, synthCos);
    stageBaseline<2>(cur, a, 16, synthCos);
    a[0] = clampSample(cur[0]);
}

void _sSynthPQMFCore_MP3(const int32_t* s, int32_t* history, int position, short* pcm, int stride)
{
    const int32_t* synthCos = mp3::derivedTables().synthCos;
    int32_t a[32];
    int64_t cur[32];
    for (int k = 0; k < 32; ++k)
        cur[k] = std::clamp(s[k], -kMP3SampleLimit, kMP3SampleLimit);
    stageBaseline<32>(cur, a, 1, synthCos);
    stageBaseline<16>(cur, a, 2, synthCos);
    stageBaseline<8>(cur, a, 4, synthCos);
    lastStages(cur, a, synthCos);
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

// Writes 32 PCM samples every stride-th place.
inline void storePcm(const short* samples, short* pcm, int stride)
{
    if (stride == 1) {
        std::memcpy(pcm, samples, 32 * sizeof(short));
        return;
    }
    for (int j = 0; j < 32; ++j)
        pcm[j * stride] = samples[j];
}

#if MP3_HAVE_X86_KERNELS

// ---- AVX2 -------------------------------------------------------------------------------------

using mp3::permute32;

// An odd output of a stage from its Q29 dot product, as stageOutputs.
MP3_AVX2_KERNEL inline __m256i stageRoundAvx2(__m256i acc)
{
    return mp3::roundClamp64<29>(acc);
}

// Lanes 3 2 1 0 -> 0 1 2 3.
MP3_AVX2_KERNEL inline __m256i reverse64(__m256i x)
{
    return _mm256_permute4x64_epi64(x, 0x1B);
}

// One stage of size N = 32, 16 or 8 on cur (N / 4 vectors of 64-bit lanes, k = 0..N - 1): its
// odd outputs, rounded as stageOutputs, in odd[0..N/8) as 64-bit lanes; cur keeps the sums (N / 8
// vectors). With inputs clamped to 2^28 the differences of these stages fit 32 bits (at most
// 8 x (2^28 - 1) for N = 8), which is what vpmuldq reads, so they need no clamp.
template <int N> MP3_AVX2_KERNEL inline void stageAvx2(__m256i* cur, __m256i* odd, const int64_t* lanes)
{
    constexpr int half = N / 2;
    constexpr int vectors = half / 4;
    alignas(32) int64_t diff[half];
    for (int q = 0; q < vectors; ++q) {
        const __m256i low = cur[q];
        const __m256i high = reverse64(cur[2 * vectors - 1 - q]);
        _mm256_store_si256(reinterpret_cast<__m256i*>(diff + 4 * q), _mm256_sub_epi64(low, high));
        cur[q] = _mm256_add_epi64(low, high);
    }
    __m256i sum[vectors];
    for (int q = 0; q < vectors; ++q)
        sum[q] = _mm256_setzero_si256();
    for (int k = 0; k < half; ++k) {
        const __m256i d = _mm256_set1_epi64x(diff[k]);
        for (int q = 0; q < vectors; ++q) {
            const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes + k * half + 4 * q));
            sum[q] = _mm256_add_epi64(sum[q], _mm256_mul_epi32(d, c));
        }
    }
    for (int q = 0; q < vectors; ++q)
        odd[q] = stageRoundAvx2(sum[q]);
}

// first[0], x[7], x[6], ..., x[1]
MP3_AVX2_KERNEL inline __m256i shiftedDown(__m256i x, __m256i first)
{
    return _mm256_blend_epi32(permute32(x, 0, 7, 6, 5, 4, 3, 2, 1), first, 0x01);
}

// One run of the window for the group q of eight outputs.
MP3_AVX2_KERNEL inline void windowStep(
    const int32_t* run, const int64_t (*d)[2][8], int q, __m256i& even, __m256i& odd)
{
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(run + 8 * q));
    const int64_t* dEven = d[q / 2][0] + 4 * (q % 2);
    const int64_t* dOdd = d[q / 2][1] + 4 * (q % 2);
    even = _mm256_add_epi64(
        even, _mm256_mul_epi32(x, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dEven))));
    odd = _mm256_add_epi64(odd,
        _mm256_mul_epi32(
            _mm256_srli_epi64(x, 32), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dOdd))));
}

// pcmOf on every lane of even and odd outputs, merged in order as 32-bit values: the windowed
// sums stay below 2^50, so after the shift the value fits 32 bits (the logical shift leaves the
// same low half), and a saturating pack afterwards is the clamp.
MP3_AVX2_KERNEL inline __m256i pcmLanesAvx2(__m256i even, __m256i odd)
{
    const __m256i round = _mm256_set1_epi64x(int64_t(1) << 24);
    even = _mm256_srli_epi64(_mm256_add_epi64(even, round), 25);
    odd = _mm256_srli_epi64(_mm256_add_epi64(odd, round), 25);
    return _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
}

MP3_AVX2_KERNEL inline void store8(int32_t* p, __m256i x)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x);
}

MP3_AVX2_KERNEL void synthAvx2(const int32_t* s, int32_t* history, int position, short* pcm, int stride)
{
    const mp3::SimdLanes& lanes = mp3::kSimdLanes;
    __m256i cur[8];
    const __m128i high = _mm_set1_epi32(kMP3SampleLimit);
    const __m128i low = _mm_set1_epi32(-kMP3SampleLimit);
    for (int q = 0; q < 8; ++q) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * q));
        cur[q] = _mm256_cvtepi32_epi64(_mm_min_epi32(_mm_max_epi32(x, low), high));
    }
    // Odd outputs: odd32[q] holds a[8q + 1, 3, 5, 7], odd16[m] a[16m + 2, 6, 10, 14],
    // odd8 a[4, 12, 20, 28], all as 64-bit lanes.
    __m256i odd32[4];
    __m256i odd16[2];
    __m256i odd8;
    stageAvx2<32>(cur, odd32, lanes.synthStage32);
    stageAvx2<16>(cur, odd16, lanes.synthStage16);
    stageAvx2<8>(cur, &odd8, lanes.synthStage8);
    alignas(32) int64_t rest[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(rest), cur[0]);
    int32_t a[32];
    lastStages(rest, a, mp3::derivedTables().synthCos);
    const __m256i scalars = _mm256_setr_epi64x(a[0], a[8], a[16], a[24]);

    // a[8q .. 8q + 7] in order, from the even places (lane 0 a scalar, lanes 1 and 3 from odd16,
    // lane 2 from odd8) and the odd ones.
    __m256i av[4];
    {
        const __m256i e0 = _mm256_permute4x64_epi64(odd16[0], 0x40); // lanes 1, 3 <- 0, 1
        const __m256i e1 = _mm256_permute4x64_epi64(odd16[0], 0xEA); // lanes 1, 3 <- 2, 3
        const __m256i e2 = _mm256_permute4x64_epi64(odd16[1], 0x40);
        const __m256i e3 = _mm256_permute4x64_epi64(odd16[1], 0xEA);
        const __m256i even[4] = { e0, e1, e2, e3 };
        const __m256i fromOdd8[4]
            = { _mm256_permute4x64_epi64(odd8, 0x00), _mm256_permute4x64_epi64(odd8, 0x55),
                  _mm256_permute4x64_epi64(odd8, 0xAA), _mm256_permute4x64_epi64(odd8, 0xFF) };
        const __m256i fromScalars[4]
            = { _mm256_permute4x64_epi64(scalars, 0x00), _mm256_permute4x64_epi64(scalars, 0x55),
                  _mm256_permute4x64_epi64(scalars, 0xAA), _mm256_permute4x64_epi64(scalars, 0xFF) };
        for (int q = 0; q < 4; ++q) {
            const __m256i evens
                = _mm256_blend_epi32(_mm256_blend_epi32(even[q], fromOdd8[q], 0x30), fromScalars[q], 0x03);
            av[q] = _mm256_blend_epi32(evens, _mm256_slli_epi64(odd32[q], 32), 0xAA);
        }
    }

    // V (see storeV): v[0..15] = a[16..31], v[16..47] = -a[32..1] (a[32] = 0),
    // v[48..63] = -a[0..15]. The position is a multiple of 64, so the run does not wrap.
    int32_t* v = history + position;
    const __m256i zero = _mm256_setzero_si256();
    store8(v, av[2]);
    store8(v + 8, av[3]);
    store8(v + 16, _mm256_sub_epi32(zero, shiftedDown(av[3], zero)));
    store8(v + 24, _mm256_sub_epi32(zero, shiftedDown(av[2], av[3])));
    store8(v + 32, _mm256_sub_epi32(zero, shiftedDown(av[1], av[2])));
    store8(v + 40, _mm256_sub_epi32(zero, shiftedDown(av[0], av[1])));
    store8(v + 48, _mm256_sub_epi32(zero, av[0]));
    store8(v + 56, _mm256_sub_epi32(zero, av[1]));

    // Window: run r of 32 history values weighs every output; per group q of eight outputs the
    // even ones by vpmuldq directly, the odd ones after a 32-bit shift of the history values.
    __m256i e0 = zero, e1 = zero, e2 = zero, e3 = zero;
    __m256i o0 = zero, o1 = zero, o2 = zero, o3 = zero;
    for (int r = 0; r < 16; ++r) {
        const int32_t* run = history + ((position + 64 * r + 32 * (r & 1)) & 1023);
        const int64_t(*d)[2][8] = lanes.synthWindow[r];
        windowStep(run, d, 0, e0, o0);
        windowStep(run, d, 1, e1, o1);
        windowStep(run, d, 2, e2, o2);
        windowStep(run, d, 3, e3, o3);
    }
    const __m256i first
        = _mm256_permute4x64_epi64(_mm256_packs_epi32(pcmLanesAvx2(e0, o0), pcmLanesAvx2(e1, o1)), 0xD8);
    const __m256i second
        = _mm256_permute4x64_epi64(_mm256_packs_epi32(pcmLanesAvx2(e2, o2), pcmLanesAvx2(e3, o3)), 0xD8);
    alignas(32) short samples[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(samples), first);
    _mm256_store_si256(reinterpret_cast<__m256i*>(samples + 16), second);
    storePcm(samples, pcm, stride);
}

// ---- AVX-512 ----------------------------------------------------------------------------------

// An odd output of a stage from its Q29 dot product, as stageOutputs.
MP3_AVX512_KERNEL inline __m512i stageRound512(__m512i acc)
{
    return mp3::roundClamp64x8<29>(acc);
}

MP3_AVX512_KERNEL inline __m256i stageRound256(__m256i acc)
{
    const __m256i x = _mm256_srai_epi64(_mm256_add_epi64(acc, _mm256_set1_epi64x(int64_t(1) << 28)), 29);
    return _mm256_min_epi64(
        _mm256_max_epi64(x, _mm256_set1_epi64x(-kMP3SampleLimit)), _mm256_set1_epi64x(kMP3SampleLimit));
}

using mp3::index32;

// pcmOf on sixteen outputs (see pcmLanesAvx2); the saturating narrowing is the clamp.
MP3_AVX512_KERNEL inline __m256i pcmLanes512(__m512i even, __m512i odd)
{
    const __m512i round = _mm512_set1_epi64(int64_t(1) << 24);
    even = _mm512_srli_epi64(_mm512_add_epi64(even, round), 25);
    odd = _mm512_srli_epi64(_mm512_add_epi64(odd, round), 25);
    return _mm512_cvtsepi32_epi16(_mm512_mask_blend_epi32(0xAAAA, even, _mm512_slli_epi64(odd, 32)));
}

MP3_AVX512_KERNEL void synthAvx512(const int32_t* s, int32_t* history, int position, short* pcm, int stride)
{
    const mp3::SimdLanes& lanes = mp3::kSimdLanes;
    const __m512i limit = _mm512_set1_epi32(kMP3SampleLimit);
    const __m512i negativeLimit = _mm512_set1_epi32(-kMP3SampleLimit);
    const __m512i in0 = _mm512_min_epi32(_mm512_max_epi32(_mm512_loadu_si512(s), negativeLimit), limit);
    const __m512i in1 = _mm512_min_epi32(_mm512_max_epi32(_mm512_loadu_si512(s + 16), negativeLimit), limit);
    // k = 0..7, 8..15, 16..23, 24..31 as 64-bit lanes
    __m512i c0 = _mm512_cvtepi32_epi64(_mm512_castsi512_si256(in0));
    __m512i c1 = _mm512_cvtepi32_epi64(_mm512_extracti64x4_epi64(in0, 1));
    const __m512i c2 = _mm512_cvtepi32_epi64(_mm512_castsi512_si256(in1));
    const __m512i c3 = _mm512_cvtepi32_epi64(_mm512_extracti64x4_epi64(in1, 1));
    const __m512i reverse = _mm512_setr_epi64(7, 6, 5, 4, 3, 2, 1, 0);
    alignas(64) int64_t diff[16];

    // Stage 32 (differences within 2^29, see stageAvx2).
    {
        const __m512i high0 = _mm512_permutexvar_epi64(reverse, c3);
        const __m512i high1 = _mm512_permutexvar_epi64(reverse, c2);
        _mm512_store_si512(diff, _mm512_sub_epi64(c0, high0));
        _mm512_store_si512(diff + 8, _mm512_sub_epi64(c1, high1));
        c0 = _mm512_add_epi64(c0, high0);
        c1 = _mm512_add_epi64(c1, high1);
    }
    __m512i sum0 = _mm512_setzero_si512();
    __m512i sum1 = sum0;
    for (int k = 0; k < 16; ++k) {
        const __m512i d = _mm512_set1_epi64(diff[k]);
        sum0 = _mm512_add_epi64(sum0, _mm512_mul_epi32(d, _mm512_loadu_si512(lanes.synthStage32 + 16 * k)));
        sum1 = _mm512_add_epi64(
            sum1, _mm512_mul_epi32(d, _mm512_loadu_si512(lanes.synthStage32 + 16 * k + 8)));
    }
    // a[1, 3, ..., 31]
    const __m512i odd32
        = _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvtepi64_epi32(stageRound512(sum0))),
            _mm512_cvtepi64_epi32(stageRound512(sum1)), 1);

    // Stage 16.
    {
        const __m512i high = _mm512_permutexvar_epi64(reverse, c1);
        _mm512_store_si512(diff, _mm512_sub_epi64(c0, high));
        c0 = _mm512_add_epi64(c0, high);
    }
    __m512i sum16 = _mm512_setzero_si512();
    for (int k = 0; k < 8; ++k)
        sum16 = _mm512_add_epi64(sum16,
            _mm512_mul_epi32(_mm512_set1_epi64(diff[k]), _mm512_loadu_si512(lanes.synthStage16 + 8 * k)));
    const __m256i odd16 = _mm512_cvtepi64_epi32(stageRound512(sum16)); // a[2, 6, ..., 30]

    // Stage 8 on the eight sums left.
    __m256i rest;
    {
        const __m256i lowHalf = _mm512_castsi512_si256(c0);
        const __m256i highHalf = _mm256_permute4x64_epi64(_mm512_extracti64x4_epi64(c0, 1), 0x1B);
        _mm256_store_si256(reinterpret_cast<__m256i*>(diff), _mm256_sub_epi64(lowHalf, highHalf));
        rest = _mm256_add_epi64(lowHalf, highHalf);
    }
    __m256i sum8 = _mm256_setzero_si256();
    for (int k = 0; k < 4; ++k)
        sum8 = _mm256_add_epi64(sum8,
            _mm256_mul_epi32(_mm256_set1_epi64x(diff[k]),
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes.synthStage8 + 4 * k))));
    const __m128i odd8 = _mm256_cvtepi64_epi32(stageRound256(sum8)); // a[4, 12, 20, 28]

    alignas(32) int64_t restValues[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(restValues), rest);
    int32_t a[32];
    lastStages(restValues, a, mp3::derivedTables().synthCos);

    // evens = a[2, 6, ..., 30], a[4, 12, 20, 28], a[0], a[8], a[16], a[24]
    const __m512i evens = _mm512_inserti64x4(_mm512_castsi256_si512(odd16),
        _mm256_inserti128_si256(_mm256_castsi128_si256(odd8), _mm_setr_epi32(a[0], a[8], a[16], a[24]), 1),
        1);
    // Indices 0..15 pick from odd32, 16..31 from evens.
    const __m512i low = _mm512_permutex2var_epi32(
        odd32, index32(28, 0, 16, 1, 24, 2, 17, 3, 29, 4, 18, 5, 25, 6, 19, 7), evens);
    const __m512i high = _mm512_permutex2var_epi32(
        odd32, index32(30, 8, 20, 9, 26, 10, 21, 11, 31, 12, 22, 13, 27, 14, 23, 15), evens);

    // V (see storeV).
    int32_t* v = history + position;
    const __m512i zero = _mm512_setzero_si512();
    _mm512_storeu_si512(v, high);
    _mm512_storeu_si512(v + 16,
        _mm512_sub_epi32(zero,
            _mm512_maskz_permutexvar_epi32(
                0xFFFE, index32(0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1), high)));
    _mm512_storeu_si512(v + 32,
        _mm512_sub_epi32(zero,
            _mm512_permutex2var_epi32(
                low, index32(16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1), high)));
    _mm512_storeu_si512(v + 48, _mm512_sub_epi32(zero, low));

    // Window, sixteen outputs per half h, even and odd ones apart (see synthAvx2).
    __m512i even0 = zero, odd0 = zero, even1 = zero, odd1 = zero;
    for (int r = 0; r < 16; ++r) {
        const int32_t* run = history + ((position + 64 * r + 32 * (r & 1)) & 1023);
        const int64_t(*d)[2][8] = lanes.synthWindow[r];
        const __m512i x0 = _mm512_loadu_si512(run);
        const __m512i x1 = _mm512_loadu_si512(run + 16);
        even0 = _mm512_add_epi64(even0, _mm512_mul_epi32(x0, _mm512_loadu_si512(d[0][0])));
        odd0 = _mm512_add_epi64(
            odd0, _mm512_mul_epi32(_mm512_srli_epi64(x0, 32), _mm512_loadu_si512(d[0][1])));
        even1 = _mm512_add_epi64(even1, _mm512_mul_epi32(x1, _mm512_loadu_si512(d[1][0])));
        odd1 = _mm512_add_epi64(
            odd1, _mm512_mul_epi32(_mm512_srli_epi64(x1, 32), _mm512_loadu_si512(d[1][1])));
    }
    alignas(32) short samples[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(samples), pcmLanes512(even0, odd0));
    _mm256_store_si256(reinterpret_cast<__m256i*>(samples + 16), pcmLanes512(even1, odd1));
    storePcm(samples, pcm, stride);
}

#endif

} // namespace

namespace mp3 {

void baseline::synthesize(const int32_t* subbands, int32_t* history, int position, short* pcm, int stride)
{
    _sSynthPQMFCore_MP3(subbands, history, position, pcm, stride);
}

#if MP3_HAVE_X86_KERNELS
void avx2::synthesize(const int32_t* subbands, int32_t* history, int position, short* pcm, int stride)
{
    synthAvx2(subbands, history, position, pcm, stride);
}

void avx512::synthesize(const int32_t* subbands, int32_t* history, int position, short* pcm, int stride)
{
    synthAvx512(subbands, history, position, pcm, stride);
}
#endif

} // namespace mp3

int ippsSynthPQMF_MP3_32s16s(
    const int32_t* subbandSamples, short* pcm, int32_t* history, int* position, int stride)
{
    if (!subbandSamples || !pcm || !history || !position || stride < 1)
        return kMP3BadArgument;
    const int newPosition = (*position - 64) & 1023;
    mp3::kernels().synthesize(subbandSamples, history, newPosition, pcm, stride);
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
