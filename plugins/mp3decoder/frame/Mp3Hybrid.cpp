// Hybrid synthesis of one channel and granule: alias-reduction butterflies, inverse MDCT of 18
// (long) or 3 x 6 (short) lines per subband with the block type's window, overlap-add with the
// previous granule, and the sign inversion of odd subbands at odd time slots.
#include "Mp3Primitives.h"
#include "Mp3Simd.h"
#include "Mp3Tables.h"

#include <algorithm>
#include <cstring>

namespace {

inline int32_t clampSample(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, -kMP3SampleLimit, kMP3SampleLimit));
}

void aliasReduce(int32_t* x, int boundaries)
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

// 36 windowed outputs (Q24) of one long block. The 36-point inverse transform has only 18
// distinct values: y[17 - i] = -y[i] and y[35 - i] = y[18 + i] for i = 0..8.
MP3_HOT_LOOP void _sMDCTInvHelper1_MP3(const int32_t* in, int32_t* z, int blockType)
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

    int32_t z[36];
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
