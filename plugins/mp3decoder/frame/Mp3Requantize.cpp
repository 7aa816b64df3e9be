// Requantisation (|q|^(4/3) x 2^(exponent / 4) into Q24), middle/side and intensity stereo, and
// the reordering of short blocks from band-window order to frequency-window order.
#include "Mp3KernelLanes.h"
#include "Mp3KernelSets.h"
#include "Mp3PowerLaw.h"
#include "Mp3Primitives.h"
#include "Mp3Tables.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMaxQuantised = 8206; // 8191 + 15, the largest value a Huffman escape can carry

using mp3::clampSample;

// The small-magnitude row of a quarter exponent, null outside the table.
inline const int32_t* smallPowerRow(int quarterExponent)
{
    using mp3::SmallPowerTable;
    if (quarterExponent < SmallPowerTable::kMinExponent || quarterExponent > SmallPowerTable::kMaxExponent)
        return nullptr;
    return mp3::kSmallPowers.value[quarterExponent - SmallPowerTable::kMinExponent];
}

// values[0..count) in place: sign(q) |q|^(4/3) 2^(quarterExponent / 4), in Q24; small is the
// exponent's row of small magnitudes or null.
int requantiseScalar(int32_t* values, int count, int quarterExponent, const int32_t* small)
{
    int status = kMP3Ok;
    // No branch on zero or sign (both unpredictable in a spectrum): the sign is taken off and put
    // back arithmetically.
    for (int i = 0; i < count; ++i) {
        const int32_t q = values[i];
        const int32_t sign = q >> 31; // 0 or -1
        int magnitude = (q ^ sign) - sign;
        int32_t v;
        if (small && magnitude < mp3::SmallPowerTable::kMagnitudes) {
            v = small[magnitude];
        } else {
            if (magnitude > kMaxQuantised) {
                magnitude = kMaxQuantised;
                status = kMP3ValueTooLarge;
            }
            v = mp3::requantiseMagnitude(mp3::derivedTables(), magnitude, quarterExponent);
        }
        values[i] = (v ^ sign) - sign;
    }
    return status;
}

// values[0..count) in place, through the kernel set in use.
int _sReqCore_MP3_32s_I(int32_t* values, int count, int quarterExponent)
{
    return mp3::kernels().requantise(values, count, quarterExponent);
}

struct GranuleLayout {
    bool shortBlocks;
    bool mixed;
    int longBands; // long bands coded before the short part (mixed) or 22 (long blocks)
};

GranuleLayout layoutOf(const MP3SideInfo& si, const MP3FrameHeader& h)
{
    GranuleLayout l {};
    l.shortBlocks = si.winSwitch && si.blockType == 2;
    l.mixed = l.shortBlocks && si.mixedBlock;
    l.longBands = l.shortBlocks ? (l.mixed ? (h.versionId == 1 ? 8 : 6) : 0) : 22;
    return l;
}

void requantiseChannel(int32_t* x, int bound, const MP3ScaleFactors& sf, const MP3SideInfo& si,
    const GranuleLayout& layout, const int16_t* sfbLong, const int16_t* sfbShort, int* status)
{
    const int base = si.globalGain - 210;
    const int sfMultiplier = si.sfScale ? 4 : 2; // scale factor steps of 2^-1 or 2^-0.5
    for (int b = 0; b < layout.longBands; ++b) {
        const int start = sfbLong[b];
        if (start >= bound)
            return;
        const int end = std::min<int>(sfbLong[b + 1], bound);
        const int factor = b < 21 ? sf.longSf[b] + (si.preFlag ? mp3::kPretab[b] : 0) : 0;
        const int s = _sReqCore_MP3_32s_I(x + start, end - start, base - sfMultiplier * factor);
        if (s < 0)
            *status = s;
    }
    if (!layout.shortBlocks)
        return;
    for (int b = layout.mixed ? 3 : 0; b < 13; ++b) {
        const int width = sfbShort[b + 1] - sfbShort[b];
        for (int w = 0; w < 3; ++w) {
            const int start = 3 * sfbShort[b] + w * width;
            if (start >= bound)
                return;
            const int end = std::min(start + width, bound);
            const int factor = b < 12 ? sf.shortSf[b][w] : 0;
            const int s = _sReqCore_MP3_32s_I(
                x + start, end - start, base - 8 * si.subBlockGain[w] - sfMultiplier * factor);
            if (s < 0)
                *status = s;
        }
    }
}

constexpr int64_t kInvSqrt2Q31 = 1518500250; // 2^31 / sqrt(2)

#if MP3_HAVE_X86_KERNELS

} // namespace

// (m +- s) / sqrt(2) as in the scalar loop, eight lines at a time; returns the first line left
// over. Requantised values are within +-kMP3SampleLimit (2^28), so m +- s fits 32 bits and
// vpmuldq sees the same factors as the 64-bit products.
MP3_AVX2_KERNEL int mp3::avx2::middleSide(int32_t* left, int32_t* right, int start, int end)
{
    const __m256i factor = _mm256_set1_epi64x(kInvSqrt2Q31);
    int i = start;
    for (; i + 8 <= end; i += 8) {
        const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(left + i));
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(right + i));
        const __m256i sum = _mm256_add_epi32(m, s);
        const __m256i difference = _mm256_sub_epi32(m, s);
        const __m256i sumEven = mp3::roundClamp64<31>(_mm256_mul_epi32(sum, factor));
        const __m256i sumOdd = mp3::roundClamp64<31>(_mm256_mul_epi32(_mm256_srli_epi64(sum, 32), factor));
        const __m256i differenceEven = mp3::roundClamp64<31>(_mm256_mul_epi32(difference, factor));
        const __m256i differenceOdd
            = mp3::roundClamp64<31>(_mm256_mul_epi32(_mm256_srli_epi64(difference, 32), factor));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(left + i),
            _mm256_blend_epi32(sumEven, _mm256_slli_epi64(sumOdd, 32), 0xAA));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(right + i),
            _mm256_blend_epi32(differenceEven, _mm256_slli_epi64(differenceOdd, 32), 0xAA));
    }
    return i;
}

namespace {

#endif

// One stretch of lines [start, end) that shares an intensity position.
struct StereoSegment {
    int start;
    int end;
    bool intensity; // inside the right channel's zero region and a legal position
    int position;
};

void _sStereoLong_MP3_32s_I(int32_t* left, int32_t* right, const StereoSegment& seg, bool ms,
    const MP3FrameHeader& h, int intensityScale)
{
    const mp3::DerivedTables& t = mp3::derivedTables();
    if (seg.intensity) {
        int64_t kl;
        int64_t kr;
        if (h.versionId == 1) {
            const int p = std::clamp(seg.position, 0, 6);
            kl = t.isRatioMpeg1[p][0];
            kr = t.isRatioMpeg1[p][1];
        } else {
            const int p = std::clamp(seg.position, 0, 62);
            const int32_t* io = t.isRatioLsf[intensityScale & 1];
            kl = (p & 1) ? io[(p + 1) / 2] : int64_t(1) << 30;
            kr = (p & 1) || p == 0 ? int64_t(1) << 30 : io[p / 2];
        }
        for (int i = seg.start; i < seg.end; ++i) {
            const int64_t v = left[i];
            left[i] = clampSample((v * kl + (1 << 29)) >> 30);
            right[i] = clampSample((v * kr + (1 << 29)) >> 30);
        }
        return;
    }
    if (!ms)
        return;
    int i = mp3::kernels().middleSide(left, right, seg.start, seg.end);
    for (; i < seg.end; ++i) {
        const int64_t m = left[i];
        const int64_t s = right[i];
        left[i] = clampSample(((m + s) * kInvSqrt2Q31 + (int64_t(1) << 30)) >> 31);
        right[i] = clampSample(((m - s) * kInvSqrt2Q31 + (int64_t(1) << 30)) >> 31);
    }
}

bool anyNonZero(const int32_t* x, int start, int end)
{
    for (int i = start; i < end; ++i)
        if (x[i])
            return true;
    return false;
}

// Long part: the intensity region starts at the first band above the right channel's last
// non-zero line. Returns the first intensity band (bandCount when there is none).
int _sStereoPreprocLong_MP3(const int32_t* right, int bandCount, const int16_t* sfbLong)
{
    int first = bandCount;
    while (first > 0 && !anyNonZero(right, sfbLong[first - 1], sfbLong[first]))
        --first;
    return first;
}

// Short part, per window: the first band of the window's zero region.
void _sStereoPreprocShort_MP3(const int32_t* right, int firstBand, const int16_t* sfbShort, int firstZero[3])
{
    for (int w = 0; w < 3; ++w) {
        int b = 13;
        while (b > firstBand) {
            const int width = sfbShort[b] - sfbShort[b - 1];
            const int start = 3 * sfbShort[b - 1] + w * width;
            if (anyNonZero(right, start, start + width))
                break;
            --b;
        }
        firstZero[w] = b;
    }
}

// MPEG-1 positions run 0..6 (7 means "no intensity"; 8..15 have no defined ratio and are
// treated the same way); LSF positions run up to the band's largest field value, which is the
// "no intensity" mark.
bool legalPosition(int position, int illegal, const MP3FrameHeader& h)
{
    return h.versionId == 1 ? position >= 0 && position < 7 : position != illegal;
}

void _sStereoShort_MP3_32s_I(int32_t* left, int32_t* right, const MP3ScaleFactors& sfRight,
    const GranuleLayout& layout, const int16_t* sfbShort, bool ms, bool intensity, const MP3FrameHeader& h,
    int intensityScale, const int firstZero[3])
{
    for (int b = layout.mixed ? 3 : 0; b < 13; ++b) {
        const int width = sfbShort[b + 1] - sfbShort[b];
        for (int w = 0; w < 3; ++w) {
            StereoSegment seg {};
            seg.start = 3 * sfbShort[b] + w * width;
            seg.end = seg.start + width;
            const int positionBand = b < 12 ? b : 11;
            seg.position = sfRight.shortSf[positionBand][w];
            seg.intensity = intensity && b >= firstZero[w]
                && legalPosition(seg.position, sfRight.isIllegalShort[positionBand], h);
            _sStereoLong_MP3_32s_I(left, right, seg, ms, h, intensityScale);
        }
    }
}

// Short blocks arrive band by band, each band's three windows one after another; the transform
// wants, per frequency line f, the three windows together: index 3 f + w.
void _sReorder_MP3_32s(int32_t* x, int32_t* work, int firstBand, const int16_t* sfbShort)
{
    const int from = 3 * sfbShort[firstBand];
    std::memcpy(work, x + from, sizeof(int32_t) * static_cast<size_t>(576 - from));
    for (int b = firstBand; b < 13; ++b) {
        const int width = sfbShort[b + 1] - sfbShort[b];
        const int start = 3 * sfbShort[b];
        for (int w = 0; w < 3; ++w)
            for (int i = 0; i < width; ++i)
                x[3 * (sfbShort[b] + i) + w] = work[start + w * width + i - from];
    }
}

// Groups the lines of a granule in coding order so that stereo processing sees whole bands.
void _sShortPreproc_MP3(int32_t (*spectrum)[576], int channels, const GranuleLayout* layouts, int32_t* work,
    const int16_t* sfbShort)
{
    for (int ch = 0; ch < channels; ++ch)
        if (layouts[ch].shortBlocks)
            _sReorder_MP3_32s(spectrum[ch], work, layouts[ch].mixed ? 3 : 0, sfbShort);
}

int boundOf(const int32_t* x)
{
    int b = 576;
    while (b > 0 && x[b - 1] == 0)
        --b;
    return b;
}

} // namespace

int mp3::baseline::middleSide(int32_t*, int32_t*, int start, int)
{
    return start;
}

int mp3::baseline::requantise(int32_t* values, int count, int quarterExponent)
{
    return requantiseScalar(values, count, quarterExponent, smallPowerRow(quarterExponent));
}

#if MP3_HAVE_X86_KERNELS

// Eight values at a time while their magnitudes are below 16: the row's sixteen entries sit in two
// vectors, and each lane picks from both and keeps the one its magnitude points into.
MP3_AVX2_KERNEL int mp3::avx2::requantise(int32_t* values, int count, int quarterExponent)
{
    const int32_t* small = smallPowerRow(quarterExponent);
    int status = kMP3Ok;
    int i = 0;
    if (small) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(small));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(small + 8));
        const __m256i seven = _mm256_set1_epi32(7);
        const __m256i fifteen = _mm256_set1_epi32(15);
        for (; i + 8 <= count; i += 8) {
            int32_t* at = values + i;
            const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
            const __m256i magnitude = _mm256_abs_epi32(q);
            if (_mm256_movemask_epi8(_mm256_cmpgt_epi32(magnitude, fifteen))) {
                status = std::min(status, requantiseScalar(at, 8, quarterExponent, small));
                continue;
            }
            const __m256i v = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(low, magnitude),
                _mm256_permutevar8x32_epi32(high, magnitude), _mm256_cmpgt_epi32(magnitude, seven));
            // The sign of q, and zero for q = 0 (whose entry is zero anyway).
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), _mm256_sign_epi32(v, q));
        }
    }
    return std::min(status, requantiseScalar(values + i, count - i, quarterExponent, small));
}

// Sixteen values at a time, the band's tail under a mask.
MP3_AVX512_KERNEL int mp3::avx512::requantise(int32_t* values, int count, int quarterExponent)
{
    const int32_t* small = smallPowerRow(quarterExponent);
    if (!small)
        return requantiseScalar(values, count, quarterExponent, small);
    int status = kMP3Ok;
    const __m512i row = _mm512_loadu_si512(small);
    const __m512i fifteen = _mm512_set1_epi32(15);
    const __m512i zero = _mm512_setzero_si512();
    for (int i = 0; i < count; i += 16) {
        const int n = std::min(16, count - i);
        const auto lanes = static_cast<__mmask16>((1u << n) - 1);
        int32_t* at = values + i;
        const __m512i q = _mm512_maskz_loadu_epi32(lanes, at);
        const __m512i magnitude = _mm512_abs_epi32(q);
        if (_mm512_mask_cmpgt_epi32_mask(lanes, magnitude, fifteen)) {
            status = std::min(status, requantiseScalar(at, n, quarterExponent, small));
            continue;
        }
        const __m512i v = _mm512_permutexvar_epi32(magnitude, row);
        _mm512_mask_storeu_epi32(at, lanes, _mm512_mask_sub_epi32(v, _mm512_movepi32_mask(q), zero, v));
    }
    return status;
}

#endif

int ippsReQuantizeSfb_MP3_32s_I(int32_t (*spectrum)[576], int* nonZeroBound,
    const MP3ScaleFactors* scaleFactors, const MP3SideInfo* sideInfo, const MP3FrameHeader* header,
    int32_t* work, const int16_t* sfbLong, const int16_t* sfbShort)
{
    if (!spectrum || !nonZeroBound || !scaleFactors || !sideInfo || !header || !work || !sfbLong || !sfbShort)
        return kMP3BadArgument;
    const int channels = header->channelMode == 3 ? 1 : 2;
    int status = kMP3Ok;
    GranuleLayout layouts[2];
    for (int ch = 0; ch < channels; ++ch) {
        layouts[ch] = layoutOf(sideInfo[ch], *header);
        const int bound = std::clamp(nonZeroBound[ch], 0, 576);
        std::fill(spectrum[ch] + bound, spectrum[ch] + 576, 0);
        requantiseChannel(
            spectrum[ch], bound, scaleFactors[ch], sideInfo[ch], layouts[ch], sfbLong, sfbShort, &status);
    }

    const bool joint = channels == 2 && header->channelMode == 1;
    const bool ms = joint && (header->modeExtension & 2);
    const bool intensity = joint && (header->modeExtension & 1);
    if (ms || intensity) {
        int32_t* left = spectrum[0];
        int32_t* right = spectrum[1];
        const MP3ScaleFactors& sfRight = scaleFactors[1];
        // Both channels share the right channel's block layout in joint stereo.
        const GranuleLayout& layout = layouts[1];
        const int intensityScale = sideInfo[1].sfCompress & 1;
        int firstZero[3] = { 13, 13, 13 };
        int firstLong = layout.longBands;
        if (intensity) {
            if (layout.shortBlocks) {
                _sStereoPreprocShort_MP3(right, layout.mixed ? 3 : 0, sfbShort, firstZero);
                // The long part of a mixed block takes intensity only when the whole short part
                // of the right channel is zero.
                const int firstShort = layout.mixed ? 3 : 0;
                const bool shortAllZero
                    = firstZero[0] == firstShort && firstZero[1] == firstShort && firstZero[2] == firstShort;
                firstLong = shortAllZero ? _sStereoPreprocLong_MP3(right, layout.longBands, sfbLong)
                                         : layout.longBands;
            } else {
                firstLong = _sStereoPreprocLong_MP3(right, 22, sfbLong);
            }
        }
        for (int b = 0; b < layout.longBands; ++b) {
            StereoSegment seg {};
            seg.start = sfbLong[b];
            seg.end = sfbLong[b + 1];
            const int positionBand = b < 21 ? b : 20;
            seg.position = sfRight.longSf[positionBand];
            seg.intensity = intensity && b >= firstLong
                && legalPosition(seg.position, sfRight.isIllegalLong[positionBand], *header);
            _sStereoLong_MP3_32s_I(left, right, seg, ms, *header, intensityScale);
        }
        if (layout.shortBlocks)
            _sStereoShort_MP3_32s_I(
                left, right, sfRight, layout, sfbShort, ms, intensity, *header, intensityScale, firstZero);
    }

    _sShortPreproc_MP3(spectrum, channels, layouts, work, sfbShort);
    for (int ch = 0; ch < channels; ++ch)
        nonZeroBound[ch] = boundOf(spectrum[ch]);
    return status;
}

int ippsReQuantize_MP3_32s_I(int32_t (*spectrum)[576], int* nonZeroBound, const MP3ScaleFactors* scaleFactors,
    const MP3SideInfo* sideInfo, const MP3FrameHeader* header, int32_t* work)
{
    if (!header || header->samplingIndex > 2 || header->versionId < 0 || header->versionId > 1)
        return kMP3BadArgument;
    const int row = header->versionId * 3 + header->samplingIndex;
    return ippsReQuantizeSfb_MP3_32s_I(spectrum, nonZeroBound, scaleFactors, sideInfo, header, work,
        mp3::_ipp_pMP3SfbTableLong[row], mp3::_ipp_pMP3SfbTableShort[row]);
}
