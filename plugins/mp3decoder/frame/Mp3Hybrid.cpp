// Hybrid synthesis of one channel and granule: alias-reduction butterflies, inverse MDCT of 18
// (long) or 3 x 6 (short) lines per subband with the block type's window, overlap-add with the
// previous granule, and the sign inversion of odd subbands at odd time slots.
#include "Mp3Primitives.h"
#include "Mp3Simd.h"
#include "Mp3Tables.h"

#include <algorithm>
#include <cstring>

#if MP3_HAVE_AVX2_KERNELS
#include <immintrin.h>
#endif

namespace {

inline int32_t clampSample(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, -kMP3SampleLimit, kMP3SampleLimit));
}

void aliasReduceBaseline(int32_t* x, int boundaries)
{
    const mp3::DerivedTables& t = mp3::derivedTables();
    for (int sb = 1; sb <= boundaries; ++sb) {
        int32_t* lo = x + 18 * sb - 1;
        int32_t* hi = x + 18 * sb;
        for (int i = 0; i < 8; ++i) {
            const int64_t a = lo[-i];
            const int64_t b = hi[i];
            lo[-i] = clampSample((a * t.aliasCs[i] - b * t.aliasCa[i] + (int64_t(1) << 30)) >> 31);
            hi[i] = clampSample((b * t.aliasCs[i] + a * t.aliasCa[i] + (int64_t(1) << 30)) >> 31);
        }
    }
}

// The 36 windowed outputs (Q24) of one long block from its 18 Q30 dot products. The 36-point
// inverse transform has only 18 distinct values: y[17 - i] = -y[i] and y[35 - i] = y[18 + i] for
// i = 0..8.
inline void windowLong(const int64_t* acc, int32_t* z, int blockType)
{
    int32_t y[36];
    for (int row = 0; row < 9; ++row) {
        const int32_t v = clampSample((acc[row] + (int64_t(1) << 29)) >> 30);
        y[row] = v;
        y[17 - row] = -v;
        const int32_t u = clampSample((acc[row + 9] + (int64_t(1) << 29)) >> 30);
        y[row + 18] = u;
        y[35 - row] = u;
    }
    const int32_t* w = mp3::derivedTables().imdctWindow[blockType];
    for (int i = 0; i < 36; ++i)
        z[i] = static_cast<int32_t>((int64_t(y[i]) * w[i] + (int64_t(1) << 29)) >> 30);
}

void longBlockBaseline(const int32_t* in, int32_t* z, int blockType)
{
    const mp3::DerivedTables& t = mp3::derivedTables();
    int64_t acc[18] = {};
    for (int k = 0; k < 18; ++k) {
        const int64_t x = in[k];
        const int32_t* c = t.imdctCosByInput[k];
        for (int row = 0; row < 18; ++row)
            acc[row] += x * c[row];
    }
    windowLong(acc, z, blockType);
}

#if MP3_HAVE_AVX2_KERNELS

// imdctCosByInput widened to 64-bit lanes (the coefficient in the low half, where vpmuldq reads
// its signed factor), rows padded from 18 to 20 with zeros; the long windows padded to 40.
struct LongLanes {
    int64_t cosByInput[18][20];
    int32_t window[4][40];
};

const LongLanes& longLanes()
{
    static const LongLanes* built = [] {
        static LongLanes lanes {};
        const mp3::DerivedTables& t = mp3::derivedTables();
        for (int k = 0; k < 18; ++k)
            for (int row = 0; row < 18; ++row)
                lanes.cosByInput[k][row] = t.imdctCosByInput[k][row];
        for (int type = 0; type < 4; ++type)
            for (int i = 0; i < 36; ++i)
                lanes.window[type][i] = t.imdctWindow[type][i];
        return &lanes;
    }();
    return *built;
}

// Arithmetic right shift of 64-bit lanes (AVX2 has only the logical one).
template <int N> MP3_AVX2_KERNEL inline __m256i shiftRightArithmetic64(__m256i x)
{
    const __m256i signBit = _mm256_set1_epi64x(int64_t(1) << (63 - N));
    return _mm256_sub_epi64(_mm256_xor_si256(_mm256_srli_epi64(x, N), signBit), signBit);
}

// (x + 2^29) >> 30 on 64-bit lanes, clamped to the sample range.
MP3_AVX2_KERNEL inline __m256i roundQ30Clamped(__m256i x)
{
    const __m256i high = _mm256_set1_epi64x(kMP3SampleLimit);
    const __m256i low = _mm256_set1_epi64x(-kMP3SampleLimit);
    x = shiftRightArithmetic64<30>(_mm256_add_epi64(x, _mm256_set1_epi64x(int64_t(1) << 29)));
    x = _mm256_blendv_epi8(x, high, _mm256_cmpgt_epi64(x, high));
    return _mm256_blendv_epi8(x, low, _mm256_cmpgt_epi64(low, x));
}

// ((x + 2^30) >> 31) on 64-bit lanes, clamped to the sample range.
MP3_AVX2_KERNEL inline __m256i roundQ31Clamped(__m256i x)
{
    const __m256i high = _mm256_set1_epi64x(kMP3SampleLimit);
    const __m256i low = _mm256_set1_epi64x(-kMP3SampleLimit);
    x = shiftRightArithmetic64<31>(_mm256_add_epi64(x, _mm256_set1_epi64x(int64_t(1) << 30)));
    x = _mm256_blendv_epi8(x, high, _mm256_cmpgt_epi64(x, high));
    return _mm256_blendv_epi8(x, low, _mm256_cmpgt_epi64(low, x));
}

// The eight butterflies of a boundary on one vector each side: lane i holds lo[-i] (reversed
// load) and hi[i]. Products of 32-bit values and Q31 factors are exact in vpmuldq, as in the
// 64-bit scalar code; boundaries touch disjoint lines, so their order does not matter.
MP3_AVX2_KERNEL void aliasReduceAvx2(int32_t* x, int boundaries)
{
    const mp3::DerivedTables& t = mp3::derivedTables();
    const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i cs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.aliasCs));
    const __m256i ca = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.aliasCa));
    const __m256i csOdd = _mm256_srli_epi64(cs, 32);
    const __m256i caOdd = _mm256_srli_epi64(ca, 32);
    for (int sb = 1; sb <= boundaries; ++sb) {
        int32_t* lo = x + 18 * sb - 8;
        int32_t* hi = x + 18 * sb;
        const __m256i a
            = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lo)), reverse);
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hi));
        const __m256i aOdd = _mm256_srli_epi64(a, 32);
        const __m256i bOdd = _mm256_srli_epi64(b, 32);
        const __m256i loEven
            = roundQ31Clamped(_mm256_sub_epi64(_mm256_mul_epi32(a, cs), _mm256_mul_epi32(b, ca)));
        const __m256i loOdd
            = roundQ31Clamped(_mm256_sub_epi64(_mm256_mul_epi32(aOdd, csOdd), _mm256_mul_epi32(bOdd, caOdd)));
        const __m256i hiEven
            = roundQ31Clamped(_mm256_add_epi64(_mm256_mul_epi32(b, cs), _mm256_mul_epi32(a, ca)));
        const __m256i hiOdd
            = roundQ31Clamped(_mm256_add_epi64(_mm256_mul_epi32(bOdd, csOdd), _mm256_mul_epi32(aOdd, caOdd)));
        const __m256i loNew = _mm256_blend_epi32(loEven, _mm256_slli_epi64(loOdd, 32), 0xAA);
        const __m256i hiNew = _mm256_blend_epi32(hiEven, _mm256_slli_epi64(hiOdd, 32), 0xAA);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lo), _mm256_permutevar8x32_epi32(loNew, reverse));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(hi), hiNew);
    }
}

// z must hold 40 values; z[36..39] are scratch.
MP3_AVX2_KERNEL void longBlockAvx2(const int32_t* in, int32_t* z, int blockType)
{
    const LongLanes& lanes = longLanes();
    // Five named accumulators (rows 0-3, 4-7, ..., 16-19) stay in registers.
    __m256i s0 = _mm256_setzero_si256();
    __m256i s1 = s0;
    __m256i s2 = s0;
    __m256i s3 = s0;
    __m256i s4 = s0;
    for (int k = 0; k < 18; ++k) {
        const __m256i x = _mm256_set1_epi32(in[k]);
        const __m256i* c = reinterpret_cast<const __m256i*>(lanes.cosByInput[k]);
        s0 = _mm256_add_epi64(s0, _mm256_mul_epi32(x, _mm256_loadu_si256(c)));
        s1 = _mm256_add_epi64(s1, _mm256_mul_epi32(x, _mm256_loadu_si256(c + 1)));
        s2 = _mm256_add_epi64(s2, _mm256_mul_epi32(x, _mm256_loadu_si256(c + 2)));
        s3 = _mm256_add_epi64(s3, _mm256_mul_epi32(x, _mm256_loadu_si256(c + 3)));
        s4 = _mm256_add_epi64(s4, _mm256_mul_epi32(x, _mm256_loadu_si256(c + 4)));
    }
    alignas(32) int64_t r[20];
    _mm256_store_si256(reinterpret_cast<__m256i*>(r), roundQ30Clamped(s0));
    _mm256_store_si256(reinterpret_cast<__m256i*>(r + 4), roundQ30Clamped(s1));
    _mm256_store_si256(reinterpret_cast<__m256i*>(r + 8), roundQ30Clamped(s2));
    _mm256_store_si256(reinterpret_cast<__m256i*>(r + 12), roundQ30Clamped(s3));
    _mm256_store_si256(reinterpret_cast<__m256i*>(r + 16), roundQ30Clamped(s4));
    // The symmetries of windowLong.
    alignas(32) int32_t y[40];
    for (int row = 0; row < 9; ++row) {
        const auto v = static_cast<int32_t>(r[row]);
        y[row] = v;
        y[17 - row] = -v;
        const auto u = static_cast<int32_t>(r[row + 9]);
        y[row + 18] = u;
        y[35 - row] = u;
    }
    y[36] = y[37] = y[38] = y[39] = 0;
    // z = (y w + 2^29) >> 30, even lanes by vpmuldq directly, odd ones after a 32-bit shift.
    const int32_t* w = lanes.window[blockType];
    const __m256i round = _mm256_set1_epi64x(int64_t(1) << 29);
    for (int q = 0; q < 5; ++q) {
        const __m256i yv = _mm256_load_si256(reinterpret_cast<const __m256i*>(y + 8 * q));
        const __m256i wv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 8 * q));
        const __m256i even = shiftRightArithmetic64<30>(_mm256_add_epi64(_mm256_mul_epi32(yv, wv), round));
        const __m256i odd = shiftRightArithmetic64<30>(
            _mm256_add_epi64(_mm256_mul_epi32(_mm256_srli_epi64(yv, 32), _mm256_srli_epi64(wv, 32)), round));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(z + 8 * q),
            _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA));
    }
}

// _sMDCTInvHelper3_MP3 on vectors. |z| and |overlap| stay below 2^28 + 2^28, so 32-bit sums are
// exact and the clamp of the 64-bit version becomes a 32-bit one.
MP3_AVX2_KERNEL void overlapAddAvx2(const int32_t* z, int32_t* out, int32_t* overlap, bool invertOdd)
{
    const __m256i high = _mm256_set1_epi32(kMP3SampleLimit);
    const __m256i low = _mm256_set1_epi32(-kMP3SampleLimit);
    const __m256i signs = invertOdd ? _mm256_setr_epi32(1, -1, 1, -1, 1, -1, 1, -1) : _mm256_set1_epi32(1);
    alignas(32) int32_t v[16];
    for (int q = 0; q < 2; ++q) {
        const __m256i zv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(z + 8 * q));
        const __m256i ov = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(overlap + 8 * q));
        __m256i sum = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(zv, ov), low), high);
        _mm256_store_si256(reinterpret_cast<__m256i*>(v + 8 * q), _mm256_sign_epi32(sum, signs));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(overlap + 8 * q),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(z + 18 + 8 * q)));
    }
    for (int i = 0; i < 16; ++i)
        out[32 * i] = v[i];
    for (int i = 16; i < 18; ++i) {
        int32_t t = std::clamp(z[i] + overlap[i], -kMP3SampleLimit, kMP3SampleLimit);
        out[32 * i] = invertOdd && (i & 1) ? -t : t;
        overlap[i] = z[18 + i];
    }
}

#endif

void aliasReduce(int32_t* x, int boundaries)
{
#if MP3_HAVE_AVX2_KERNELS
    if (mp3::avx2KernelsActive()) {
        aliasReduceAvx2(x, boundaries);
        return;
    }
#endif
    aliasReduceBaseline(x, boundaries);
}

void _sMDCTInvHelper1_MP3(const int32_t* in, int32_t* z, int blockType)
{
#if MP3_HAVE_AVX2_KERNELS
    if (mp3::avx2KernelsActive()) {
        longBlockAvx2(in, z, blockType);
        return;
    }
#endif
    longBlockBaseline(in, z, blockType);
}

// 36 outputs (Q24) of three overlapped short blocks (in holds the windows interleaved: 3 m + w).
MP3_HOT_LOOP void _sMDCTInvHelper2_MP3(const int32_t* in, int32_t* z)
{
    const auto& c = mp3::derivedTables().imdctShort;
    int64_t acc36[36] = {};
    for (int w = 0; w < 3; ++w) {
        for (int i = 0; i < 12; ++i) {
            int64_t acc = 0;
            for (int k = 0; k < 6; ++k)
                acc += int64_t(in[3 * k + w]) * c[i][k];
            acc36[6 + 6 * w + i] += acc;
        }
    }
    for (int i = 0; i < 36; ++i)
        z[i] = clampSample((acc36[i] + (int64_t(1) << 29)) >> 30);
}

// Overlap-add of one subband: 18 samples out (stride 32), 18 kept for the next granule.
void _sMDCTInvHelper3_MP3(const int32_t* z, int32_t* out, int32_t* overlap, bool invertOdd)
{
#if MP3_HAVE_AVX2_KERNELS
    if (mp3::avx2KernelsActive()) {
        overlapAddAvx2(z, out, overlap, invertOdd);
        return;
    }
#endif
    for (int i = 0; i < 18; ++i) {
        int32_t v = clampSample(int64_t(z[i]) + overlap[i]);
        if (invertOdd && (i & 1))
            v = -v;
        out[32 * i] = v;
        overlap[i] = z[18 + i];
    }
}

} // namespace

int ippsMDCTInv_MP3_32s(int32_t* spectrum, int32_t* out, int32_t* overlap, int nonZeroBound,
    int* previousTransforms, int blockType, int mixedBlock)
{
    if (!spectrum || !out || !overlap || !previousTransforms)
        return kMP3BadArgument;
    blockType &= 3;
    const bool shortBlocks = blockType == 2;
    const int longSubbands = shortBlocks ? (mixedBlock ? 2 : 0) : 32;
    const int usedSubbands = (std::clamp(nonZeroBound, 0, 576) + 17) / 18;

    // Butterflies between long subbands only; they spread values 8 lines into the next subband.
    const int boundaries = std::min({ longSubbands - 1, usedSubbands, 31 });
    if (boundaries > 0)
        aliasReduce(spectrum, boundaries);
    const int transforms = std::min(32, usedSubbands + (boundaries == usedSubbands ? 1 : 0));

    int32_t z[40]; // 36 used; the AVX2 kernel writes whole vectors
    for (int sb = 0; sb < transforms; ++sb) {
        if (sb < longSubbands)
            _sMDCTInvHelper1_MP3(spectrum + 18 * sb, z, shortBlocks ? 0 : blockType);
        else
            _sMDCTInvHelper2_MP3(spectrum + 18 * sb, z);
        _sMDCTInvHelper3_MP3(z, out + sb, overlap + 18 * sb, sb & 1);
    }
    // Silent subbands: only the previous granule's tail remains.
    for (int sb = transforms; sb < 32; ++sb) {
        int32_t* tail = overlap + 18 * sb;
        for (int i = 0; i < 18; ++i) {
            out[32 * i + sb] = (sb & 1) && (i & 1) ? -tail[i] : tail[i];
            tail[i] = 0;
        }
    }
    *previousTransforms = transforms;
    return kMP3Ok;
}
