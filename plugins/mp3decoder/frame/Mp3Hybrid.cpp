// Hybrid synthesis of one channel and granule: alias-reduction butterflies, inverse MDCT of 18
// (long) or 3 x 6 (short) lines per subband with the block type's window, overlap-add with the
// previous granule, and the sign inversion of odd subbands at odd time slots. The baseline,
// AVX2 and AVX-512 sets (Mp3Simd.h) form the same integer sums with the same roundings.
#include "Mp3KernelLanes.h"
#include "Mp3KernelSets.h"
#include "Mp3Primitives.h"
#include "Mp3Tables.h"

#include <algorithm>
#include <cstring>

namespace {

using mp3::clampSample;

void aliasReduceScalar(int32_t* x, int boundaries)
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

// The 36 windowed outputs (Q24) of one long block. The 36-point inverse transform has only 18
// distinct values, rounded from 18 Q30 dot products: y[17 - i] = -y[i] and y[35 - i] = y[18 + i]
// for i = 0..8.
void _sMDCTInvHelper1_MP3(const int32_t* in, int32_t* z, int blockType)
{
    const mp3::DerivedTables& t = mp3::derivedTables();
    int64_t acc[18] = {};
    for (int k = 0; k < 18; ++k) {
        const int64_t x = in[k];
        const int32_t* c = t.imdctCosByInput[k];
        for (int row = 0; row < 18; ++row)
            acc[row] += x * c[row];
    }
    int32_t y[36];
    for (int row = 0; row < 9; ++row) {
        const int32_t v = clampSample((acc[row] + (int64_t(1) << 29)) >> 30);
        y[row] = v;
        y[17 - row] = -v;
        const int32_t u = clampSample((acc[row + 9] + (int64_t(1) << 29)) >> 30);
        y[row + 18] = u;
        y[35 - row] = u;
    }
    const int32_t* w = t.imdctWindow[blockType];
    for (int i = 0; i < 36; ++i)
        z[i] = static_cast<int32_t>((int64_t(y[i]) * w[i] + (int64_t(1) << 29)) >> 30);
}

// 36 outputs (Q24) of three overlapped short blocks (in holds the windows interleaved: 3 m + w).
// Inlined into each set, where the compiler vectorises it for that set's instructions.
inline __attribute__((always_inline)) void _sMDCTInvHelper2_MP3(const int32_t* in, int32_t* z)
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
inline void _sMDCTInvHelper3_MP3(const int32_t* z, int32_t* out, int32_t* overlap, bool invertOdd)
{
    for (int i = 0; i < 18; ++i) {
        int32_t v = clampSample(int64_t(z[i]) + overlap[i]);
        if (invertOdd && (i & 1))
            v = -v;
        out[32 * i] = v;
        overlap[i] = z[18 + i];
    }
}

#if MP3_HAVE_X86_KERNELS

// ---- AVX2 -------------------------------------------------------------------------------------

using mp3::permute32;
using mp3::roundClamp64;
using mp3::shiftRightArithmetic64;

// The low halves of the 64-bit lanes of a and b, in order: a0 a1 a2 a3 b0 b1 b2 b3.
MP3_AVX2_KERNEL inline __m256i lowHalves(__m256i a, __m256i b)
{
    const __m256 packed = _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0x88);
    return _mm256_permute4x64_epi64(_mm256_castps_si256(packed), 0xD8);
}

// (y w + 2^29) >> 30 on eight 32-bit lanes (w from memory): the even lanes by vpmuldq directly,
// the odd ones after a 32-bit shift.
MP3_AVX2_KERNEL inline __m256i windowQ30(__m256i y, const int32_t* window)
{
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window));
    const __m256i round = _mm256_set1_epi64x(int64_t(1) << 29);
    const __m256i even = shiftRightArithmetic64<30>(_mm256_add_epi64(_mm256_mul_epi32(y, w), round));
    const __m256i odd = shiftRightArithmetic64<30>(
        _mm256_add_epi64(_mm256_mul_epi32(_mm256_srli_epi64(y, 32), _mm256_srli_epi64(w, 32)), round));
    return _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
}

// Eight sums of z and overlap, clamped as in the scalar code (32-bit sums are exact: |z| and
// |overlap| stay within 2^28), with the signs of odd time slots in odd subbands.
MP3_AVX2_KERNEL inline __m256i overlapSum(__m256i z, const int32_t* overlap, __m256i signs)
{
    const __m256i s = _mm256_add_epi32(z, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(overlap)));
    const __m256i clamped = _mm256_min_epi32(
        _mm256_max_epi32(s, _mm256_set1_epi32(-kMP3SampleLimit)), _mm256_set1_epi32(kMP3SampleLimit));
    return _mm256_sign_epi32(clamped, signs);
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
            = roundClamp64<31>(_mm256_sub_epi64(_mm256_mul_epi32(a, cs), _mm256_mul_epi32(b, ca)));
        const __m256i loOdd = roundClamp64<31>(
            _mm256_sub_epi64(_mm256_mul_epi32(aOdd, csOdd), _mm256_mul_epi32(bOdd, caOdd)));
        const __m256i hiEven
            = roundClamp64<31>(_mm256_add_epi64(_mm256_mul_epi32(b, cs), _mm256_mul_epi32(a, ca)));
        const __m256i hiOdd = roundClamp64<31>(
            _mm256_add_epi64(_mm256_mul_epi32(bOdd, csOdd), _mm256_mul_epi32(aOdd, caOdd)));
        const __m256i loNew = _mm256_blend_epi32(loEven, _mm256_slli_epi64(loOdd, 32), 0xAA);
        const __m256i hiNew = _mm256_blend_epi32(hiEven, _mm256_slli_epi64(hiOdd, 32), 0xAA);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lo), _mm256_permutevar8x32_epi32(loNew, reverse));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(hi), hiNew);
    }
}

// Overlap-add of 18 outputs held in three vectors (z[16..17] in the low lanes of z2): the sums
// out, stride 32. |z| and |overlap| stay within 2^28, so 32-bit sums are exact and the clamp of
// the scalar code becomes a 32-bit one.
MP3_AVX2_KERNEL inline void overlapAddAvx2(
    __m256i z0, __m256i z1, __m256i z2, int32_t* out, const int32_t* overlap, bool invertOdd)
{
    const __m256i signs = invertOdd ? _mm256_setr_epi32(1, -1, 1, -1, 1, -1, 1, -1) : _mm256_set1_epi32(1);
    alignas(32) int32_t v[24];
    _mm256_store_si256(reinterpret_cast<__m256i*>(v), overlapSum(z0, overlap, signs));
    _mm256_store_si256(reinterpret_cast<__m256i*>(v + 8), overlapSum(z1, overlap + 8, signs));
    _mm256_store_si256(reinterpret_cast<__m256i*>(v + 16), z2);
    for (int i = 0; i < 16; ++i)
        out[32 * i] = v[i];
    for (int i = 16; i < 18; ++i) {
        const int32_t t = std::clamp(v[i] + overlap[i], -kMP3SampleLimit, kMP3SampleLimit);
        out[32 * i] = invertOdd && (i & 1) ? -t : t;
    }
}

// One long subband from its 18 lines to its 18 outputs and 18 new overlap values, with the
// transform's symmetries worked out in registers.
MP3_AVX2_KERNEL void longSubbandAvx2(
    const int32_t* in, int32_t* out, int32_t* overlap, int blockType, bool invertOdd)
{
    const mp3::SimdLanes& lanes = mp3::kSimdLanes;
    // Five accumulators (rows 0-3, 4-7, ..., 16-19) stay in registers.
    __m256i s0 = _mm256_setzero_si256();
    __m256i s1 = s0;
    __m256i s2 = s0;
    __m256i s3 = s0;
    __m256i s4 = s0;
    for (int k = 0; k < 18; ++k) {
        const __m256i x = _mm256_set1_epi32(in[k]);
        const __m256i* c = reinterpret_cast<const __m256i*>(lanes.imdctCos[k]);
        s0 = _mm256_add_epi64(s0, _mm256_mul_epi32(x, _mm256_loadu_si256(c)));
        s1 = _mm256_add_epi64(s1, _mm256_mul_epi32(x, _mm256_loadu_si256(c + 1)));
        s2 = _mm256_add_epi64(s2, _mm256_mul_epi32(x, _mm256_loadu_si256(c + 2)));
        s3 = _mm256_add_epi64(s3, _mm256_mul_epi32(x, _mm256_loadu_si256(c + 3)));
        s4 = _mm256_add_epi64(s4, _mm256_mul_epi32(x, _mm256_loadu_si256(c + 4)));
    }
    // r[0..19] as 32-bit values: p0 = r0..r7, p1 = r8..r15, p2 = r16..r19.
    const __m256i p0 = lowHalves(roundClamp64<30>(s0), roundClamp64<30>(s1));
    const __m256i p1 = lowHalves(roundClamp64<30>(s2), roundClamp64<30>(s3));
    const __m256i p2 = lowHalves(roundClamp64<30>(s4), roundClamp64<30>(s4));

    // y[0..8] = r0..r8, y[9..17] = -r8..-r0, y[18..26] = r9..r17, y[27..35] = r17..r9, in the
    // head (y0..y17, outputs) and the tail (y18..y35, the next overlap).
    const __m256i minus = _mm256_set1_epi32(-1);
    const __m256i y0 = p0;
    const __m256i y8 = _mm256_sign_epi32(_mm256_blend_epi32(permute32(p0, 0, 0, 7, 6, 5, 4, 3, 2),
                                             _mm256_broadcastd_epi32(_mm256_castsi256_si128(p1)), 0x03),
        _mm256_setr_epi32(1, -1, -1, -1, -1, -1, -1, -1));
    const __m256i y16 = _mm256_sign_epi32(permute32(p0, 1, 0, 0, 0, 0, 0, 0, 0), minus); // y16, y17
    const __m256i t18 = _mm256_blend_epi32(
        permute32(p1, 1, 2, 3, 4, 5, 6, 7, 7), permute32(p2, 0, 0, 0, 0, 0, 0, 0, 0), 0x80);
    const __m256i t26 = _mm256_blend_epi32(
        permute32(p1, 0, 0, 0, 7, 6, 5, 4, 3), permute32(p2, 1, 1, 0, 0, 0, 0, 0, 0), 0x07);
    const __m256i t34 = permute32(p1, 2, 1, 1, 1, 1, 1, 1, 1); // y34 = r10, y35 = r9

    const int32_t* w = lanes.imdctWindow[blockType];
    overlapAddAvx2(windowQ30(y0, w), windowQ30(y8, w + 8), windowQ30(y16, w + 16), out, overlap, invertOdd);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(overlap), windowQ30(t18, w + 18));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(overlap + 8), windowQ30(t26, w + 26));
    alignas(32) int32_t tail[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(tail), windowQ30(t34, w + 34));
    overlap[16] = tail[0];
    overlap[17] = tail[1];
}

// Lines of a short subband by the compiler's vectorisation for this set.
MP3_AVX2_KERNEL void shortSubbandAvx2(const int32_t* in, int32_t* out, int32_t* overlap, bool invertOdd)
{
    int32_t z[36];
    _sMDCTInvHelper2_MP3(in, z);
    _sMDCTInvHelper3_MP3(z, out, overlap, invertOdd);
}

// ---- AVX-512 ----------------------------------------------------------------------------------

MP3_AVX512_KERNEL void shortSubbandAvx512(const int32_t* in, int32_t* out, int32_t* overlap, bool invertOdd)
{
    int32_t z[36];
    _sMDCTInvHelper2_MP3(in, z);
    _sMDCTInvHelper3_MP3(z, out, overlap, invertOdd);
}

using mp3::index32;

// (s + 2^29) >> 30 on 64-bit lanes, clamped to the sample range, narrowed to 32 bits.
MP3_AVX512_KERNEL inline __m256i roundQ30Narrow(__m512i s)
{
    return _mm512_cvtepi64_epi32(mp3::roundClamp64x8<30>(s));
}

// (y w + 2^29) >> 30 on sixteen 32-bit lanes (w from memory), as windowQ30.
MP3_AVX512_KERNEL inline __m512i windowQ30x16(__m512i y, const int32_t* window)
{
    const __m512i w = _mm512_loadu_si512(window);
    const __m512i round = _mm512_set1_epi64(int64_t(1) << 29);
    const __m512i even = _mm512_srai_epi64(_mm512_add_epi64(_mm512_mul_epi32(y, w), round), 30);
    const __m512i odd = _mm512_srai_epi64(
        _mm512_add_epi64(_mm512_mul_epi32(_mm512_srli_epi64(y, 32), _mm512_srli_epi64(w, 32)), round), 30);
    return _mm512_mask_blend_epi32(0xAAAA, even, _mm512_slli_epi64(odd, 32));
}

// One long subband (see longSubbandAvx2): rows 0-7, 8-15 and 16-23 (16..17 used) of the dot
// products in three vectors, the symmetries by two-table permutes.
MP3_AVX512_KERNEL void longSubbandAvx512(
    const int32_t* in, int32_t* out, int32_t* overlap, int blockType, bool invertOdd)
{
    const mp3::SimdLanes& lanes = mp3::kSimdLanes;
    __m512i s0 = _mm512_setzero_si512();
    __m512i s1 = s0;
    __m512i s2 = s0;
    for (int k = 0; k < 18; ++k) {
        const __m512i x = _mm512_set1_epi32(in[k]);
        const int64_t* c = lanes.imdctCos[k];
        s0 = _mm512_add_epi64(s0, _mm512_mul_epi32(x, _mm512_loadu_si512(c)));
        s1 = _mm512_add_epi64(s1, _mm512_mul_epi32(x, _mm512_loadu_si512(c + 8)));
        s2 = _mm512_add_epi64(s2, _mm512_mul_epi32(x, _mm512_loadu_si512(c + 16)));
    }
    // r = r0..r15, rHigh = r16, r17 (and padding).
    const __m512i r = _mm512_inserti64x4(_mm512_castsi256_si512(roundQ30Narrow(s0)), roundQ30Narrow(s1), 1);
    const __m512i rHigh = _mm512_castsi256_si512(roundQ30Narrow(s2));
    const __m512i zero = _mm512_setzero_si512();

    // Head y0..y15 = r0..r8, -r8..-r2; y16, y17 = -r1, -r0.
    __m512i y0 = _mm512_permutexvar_epi32(index32(0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 7, 6, 5, 4, 3, 2), r);
    y0 = _mm512_mask_sub_epi32(y0, 0xFE00, zero, y0);
    const __m512i y16 = _mm512_sub_epi32(
        zero, _mm512_permutexvar_epi32(index32(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), r));
    // Tail y18..y33 = r9..r17, r17..r11 (16 and 17 index rHigh); y34, y35 = r10, r9 in lanes 2 and 3,
    // where the window from w[32] on meets them.
    const __m512i t18 = _mm512_permutex2var_epi32(
        r, index32(9, 10, 11, 12, 13, 14, 15, 16, 17, 17, 16, 15, 14, 13, 12, 11), rHigh);
    const __m512i t34 = _mm512_permutexvar_epi32(index32(9, 9, 10, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9), r);

    const int32_t* w = lanes.imdctWindow[blockType];
    // Overlap-add (see overlapAddAvx2, the vector form of _sMDCTInvHelper3_MP3) and the new overlap.
    __m512i sum = _mm512_add_epi32(windowQ30x16(y0, w), _mm512_loadu_si512(overlap));
    sum = _mm512_min_epi32(
        _mm512_max_epi32(sum, _mm512_set1_epi32(-kMP3SampleLimit)), _mm512_set1_epi32(kMP3SampleLimit));
    if (invertOdd)
        sum = _mm512_mask_sub_epi32(sum, 0xAAAA, zero, sum);
    alignas(64) int32_t v[16];
    _mm512_store_si512(v, sum);
    alignas(64) int32_t z16[16];
    _mm512_store_si512(z16, windowQ30x16(y16, w + 16));
    alignas(64) int32_t z34[16];
    _mm512_store_si512(z34, windowQ30x16(t34, w + 32));
    for (int i = 0; i < 16; ++i)
        out[32 * i] = v[i];
    for (int i = 16; i < 18; ++i) {
        const int32_t t = std::clamp(z16[i - 16] + overlap[i], -kMP3SampleLimit, kMP3SampleLimit);
        out[32 * i] = invertOdd && (i & 1) ? -t : t;
    }
    _mm512_storeu_si512(overlap, windowQ30x16(t18, w + 18));
    overlap[16] = z34[2];
    overlap[17] = z34[3];
}

#endif

} // namespace

namespace mp3 {

void baseline::hybrid(int32_t* spectrum, int32_t* out, int32_t* overlap, int aliasBoundaries,
    int longSubbands, int transforms, int blockType)
{
    if (aliasBoundaries > 0)
        aliasReduceScalar(spectrum, aliasBoundaries);
    int32_t z[36];
    for (int sb = 0; sb < transforms; ++sb) {
        if (sb < longSubbands)
            _sMDCTInvHelper1_MP3(spectrum + 18 * sb, z, blockType);
        else
            _sMDCTInvHelper2_MP3(spectrum + 18 * sb, z);
        _sMDCTInvHelper3_MP3(z, out + sb, overlap + 18 * sb, sb & 1);
    }
}

#if MP3_HAVE_X86_KERNELS

MP3_AVX2_KERNEL void avx2::hybrid(int32_t* spectrum, int32_t* out, int32_t* overlap, int aliasBoundaries,
    int longSubbands, int transforms, int blockType)
{
    if (aliasBoundaries > 0)
        aliasReduceAvx2(spectrum, aliasBoundaries);
    for (int sb = 0; sb < transforms; ++sb) {
        if (sb < longSubbands)
            longSubbandAvx2(spectrum + 18 * sb, out + sb, overlap + 18 * sb, blockType, sb & 1);
        else
            shortSubbandAvx2(spectrum + 18 * sb, out + sb, overlap + 18 * sb, sb & 1);
    }
}

MP3_AVX512_KERNEL void avx512::hybrid(int32_t* spectrum, int32_t* out, int32_t* overlap, int aliasBoundaries,
    int longSubbands, int transforms, int blockType)
{
    if (aliasBoundaries > 0)
        aliasReduceAvx2(spectrum, aliasBoundaries);
    for (int sb = 0; sb < transforms; ++sb) {
        if (sb < longSubbands)
            longSubbandAvx512(spectrum + 18 * sb, out + sb, overlap + 18 * sb, blockType, sb & 1);
        else
            shortSubbandAvx512(spectrum + 18 * sb, out + sb, overlap + 18 * sb, sb & 1);
    }
}

#endif

} // namespace mp3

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
    const int transforms = std::min(32, usedSubbands + (boundaries == usedSubbands ? 1 : 0));
    mp3::kernels().hybrid(spectrum, out, overlap, std::max(boundaries, 0), longSubbands, transforms,
        shortBlocks ? 0 : blockType);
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
