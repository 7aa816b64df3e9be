#include "reader/dsp/fft/DspFftAnyLength.h"

#include "reader/dsp/fft/DspBlockFloat.h"
#include "reader/dsp/fft/DspFftKernel.h"
#include "reader/dsp/fft/DspFftTables.h"
#include "reader/dsp/fft/DspRealFftSteps.h"
#include "reader/dsp/fft/DspTwiddleRule.h"
#include "reader/dsp/frame/DspFrame.h"

namespace dsp {

namespace {

DspFftTwiddles twiddlesOf(const DspFftSpec* setup) noexcept
{
    return { setup->twiddleCos, setup->twiddleSin, setup->twiddleCos3, setup->twiddleSin3 };
}

void complexPasses(std::int32_t* pairs, int order, const DspFftSpec* setup) noexcept
{
    dspFftSplitRadixInterleaved_32s(pairs, order, twiddlesOf(setup));
    dspFftBitReverseInterleaved(pairs, order);
}

void clear(std::int32_t* values, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        values[i] = 0;
}

// Every pair ((re + r) >> d, (r - im) >> d): x 2^-d and conjugated back after the inverse ran
// the forward passes on the conjugate.
void storeConjugate(std::int32_t* pairs, int count, int d) noexcept
{
    for (int k = 0; k < count; ++k) {
        pairs[2 * k] = dspStoreShift(pairs[2 * k], d);
        pairs[2 * k + 1] = dspStoreShift(-static_cast<std::int64_t>(pairs[2 * k + 1]), d);
    }
}

} // namespace

int dspFftInitSpec(DspFftSpec* setup, int order) noexcept
{
    const int n = 1 << order;
    setup->twiddleCount = n / 8 - 1;
    fillSplitRadixTwiddles(tables::quarterCosTable4096, 1 << (12 - order), n, setup->twiddleCos,
        setup->twiddleSin, setup->twiddleCos3, setup->twiddleSin3);
    return kDspOk;
}

int dspRealFftInitSpec(DspRealFftSpec* setup, int order) noexcept
{
    const int n = (1 << order) / 2;
    const int stride = 1 << (12 - order);
    const std::int16_t* table = tables::quarterCosTable4096;
    setup->halfLength = n;
    setup->splitCos[0] = table[0];
    setup->splitSin[0] = 0;
    if (n < 2)
        return kDspOk;
    setup->splitSin[n / 2] = table[0];
    for (int k = 1; k < n / 2; ++k) {
        const std::int16_t c = table[stride * k];
        setup->splitCos[k] = c;
        setup->splitCos[n - k] = static_cast<std::int16_t>(-c);
        setup->splitSin[n / 2 - k] = c;
        setup->splitSin[n / 2 + k] = c;
    }
    setup->splitCos[n / 2] = 0;
    return kDspOk;
}

int dspFftFwd_16s32s(const std::int16_t* src, std::int32_t* dst, int order, const DspFftSpec* setup) noexcept
{
    const int n = 1 << order;
    for (int i = 0; i < 2 * n; ++i)
        dst[i] = src[i];
    complexPasses(dst, order, setup);
    return kDspOk;
}

int dspFftInv_32s(const std::int32_t* src, std::int32_t* dst, int order, const DspFftSpec* setup) noexcept
{
    const int n = 1 << order;
    const DspBlockMagnitudes block = dspBlockMagnitudes_32s(src, 2 * n);
    if (block.bits == 0) {
        clear(dst, 2 * n);
        return kDspOk;
    }
    const int e = dspBlockShift(block, order, 1);
    for (int k = 0; k < n; ++k) {
        dst[2 * k] = dspShiftForPasses(src[2 * k], e);
        dst[2 * k + 1] = dspShiftForPasses(-static_cast<std::int64_t>(src[2 * k + 1]), e);
    }
    complexPasses(dst, order, setup);
    storeConjugate(dst, n, order - e);
    return kDspOk;
}

int dspRealFftFwd_16s32s(const std::int16_t* src, std::int32_t* dst, int order,
    const DspRealFftSpec* realSpec, const DspFftSpec* complexSpec) noexcept
{
    const int n = (1 << order) / 2;
    for (int i = 0; i < 2 * n; ++i)
        dst[i] = src[i];
    if (order > 1)
        complexPasses(dst, order - 1, complexSpec);
    const std::int32_t r0 = dst[0];
    const std::int32_t i0 = dst[1];
    dst[0] = r0 + i0;
    dst[1] = 0;
    dspRealFftSplitInterleaved(dst, n, realSpec->splitCos, realSpec->splitSin);
    dst[2 * n] = r0 - i0;
    dst[2 * n + 1] = 0;
    return kDspOk;
}

int dspRealFftInv_32s(const std::int32_t* src, std::int32_t* dst, int order, const DspRealFftSpec* realSpec,
    const DspFftSpec* complexSpec) noexcept
{
    const int n = (1 << order) / 2;
    const DspBlockMagnitudes block = dspBlockMagnitudes_32s(src, 2 * (n + 1));
    if (block.bits == 0) {
        clear(dst, 2 * n);
        return kDspOk;
    }
    const int e = dspBlockShift(block, order, 4);
    for (int i = 0; i < 2 * n; ++i)
        dst[i] = dspShiftForPasses(src[i], e);
    dspRealFftMergeInterleaved(dst, n, realSpec->splitCos, realSpec->splitSin);
    // Bins 0 and N/2 are summed before the shift, in 64 bits: two bins near full scale would
    // carry out of 32.
    const std::int64_t r0 = src[0];
    const std::int64_t rn = src[2 * n];
    dst[0] = dspShiftForPasses(r0 + rn, e);
    dst[1] = dspShiftForPasses(r0 - rn, e);
    for (int k = 0; k < n; ++k)
        dst[2 * k + 1] = wrapSub32(0, dst[2 * k + 1]);
    if (order > 1)
        complexPasses(dst, order - 1, complexSpec);
    storeConjugate(dst, n, order - e);
    return kDspOk;
}

} // namespace dsp
