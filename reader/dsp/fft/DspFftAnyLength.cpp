#include "reader/dsp/fft/DspFftAnyLength.h"

#include "reader/dsp/fft/DspBlockFloat.h"
#include "reader/dsp/fft/DspFftKernel.h"
#include "reader/dsp/fft/DspFftSmall.h"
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

// The transforms run in split arrays on the stack, where the passes read whole vectors; small
// transforms take small arrays, whose frames cost less to enter.
template <int Capacity> struct Split {
    std::int32_t re[Capacity];
    std::int32_t im[Capacity];
};

// Small transforms run the steps around the passes in place, where the vector loops would
// not fill a vector and calling them costs more than the work.
template <int C> constexpr bool kSmall = C <= 16;

// The passes on x, then the bit reversal into y: the transform in natural order.
template <int C> void complexPasses(Split<C>& x, Split<C>& y, int order, const DspFftSpec* setup) noexcept
{
    dspFftSplitRadix_32s(x.re, x.im, order, twiddlesOf(setup));
    if constexpr (kSmall<C>) {
        // The reversals of 4 bits; those of fewer bits are them shifted down.
        static constexpr int kReversed16[16] = { 0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15 };
        const int n = 1 << order;
        for (int k = 0; k < n; ++k) {
            const int r = kReversed16[k] >> (4 - order);
            y.re[r] = x.re[k];
            y.im[r] = x.im[k];
        }
    } else {
        dspFftBitReverseCopy_32s(x.re, y.re, order);
        dspFftBitReverseCopy_32s(x.im, y.im, order);
    }
}

// The passes on x and the transform stored in natural order as pairs, each value (the imaginary
// part negated when conjugate) x 2^-shift, rounded and saturated as dspFftStorePairs_32s does.
template <int C>
void passesAndStore(
    Split<C>& x, std::int32_t* dst, int order, const DspFftSpec* setup, int shift, bool conjugate) noexcept
{
    dspFftSplitRadixStore_32s(x.re, x.im, dst, order, twiddlesOf(setup), shift, conjugate);
}

template <int C> DspBlockMagnitudes magnitudesOf(const std::int32_t* values, int count) noexcept
{
    if (kSmall<C> && count < 16) {
        DspBlockMagnitudes block;
        for (int i = 0; i < count; ++i) {
            const std::uint32_t m = magnitude32(values[i]);
            block.bits |= m;
            block.sum += m;
        }
        return block;
    } else {
        return dspBlockMagnitudes_32s(values, count);
    }
}

template <int C> void loadShifted(const std::int32_t* src, Split<C>& x, int n, int e, bool conjugate) noexcept
{
    if (kSmall<C> && n < 8) {
        const std::int64_t imSign = conjugate ? -1 : 1;
        for (int k = 0; k < n; ++k) {
            x.re[k] = dspShiftForPasses(src[2 * k], e);
            x.im[k] = dspShiftForPasses(imSign * src[2 * k + 1], e);
        }
    } else {
        dspFftLoadPairs_32s(src, x.re, x.im, n, e, conjugate);
    }
}

// Pairs x 2^-d with the imaginary parts negated, rounded and saturated.
template <int C> void storeConjugate(const Split<C>& y, std::int32_t* dst, int n, int d) noexcept
{
    // From eight pairs on the vector store pays for its call.
    if (kSmall<C> && n < 8) {
        for (int k = 0; k < n; ++k) {
            dst[2 * k] = dspStoreShift(y.re[k], d);
            dst[2 * k + 1] = dspStoreShift(-static_cast<std::int64_t>(y.im[k]), d);
        }
    } else {
        dspFftStorePairs_32s(y.re, y.im, dst, n, d, true);
    }
}

template <int C> void loadSamples(const std::int16_t* src, Split<C>& x, int n) noexcept
{
    for (int k = 0; k < n; ++k) {
        x.re[k] = src[2 * k];
        x.im[k] = src[2 * k + 1];
    }
}

template <int C> void storePairs(const Split<C>& x, std::int32_t* dst, int n) noexcept
{
    for (int k = 0; k < n; ++k) {
        dst[2 * k] = x.re[k];
        dst[2 * k + 1] = x.im[k];
    }
}

void clear(std::int32_t* values, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        values[i] = 0;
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

namespace {

template <int C>
int complexForward(const std::int16_t* src, std::int32_t* dst, int order, const DspFftSpec* setup) noexcept
{
    // The arrays serve the passes where they run in memory.
    Split<C> x;
    dspFftSamplesSplitRadixStore_16s32s(src, x.re, x.im, dst, order, twiddlesOf(setup));
    return kDspOk;
}

template <int C>
int complexInverse(const std::int32_t* src, std::int32_t* dst, int order, const DspFftSpec* setup) noexcept
{
    // The block is scaled by 2^-e for the passes, and the inverse runs the forward passes on the
    // conjugate and conjugates the result, x 2^e x 2^-order.
    Split<C> x;
    const DspFftTwiddles twiddles = twiddlesOf(setup);
    dspFftScaledSplitRadixStore_32s(src, x.re, x.im, dst, order, &twiddles, true, order);
    return kDspOk;
}

// Transforms of 2, 4 and 8 points with every step inline and the size known at compile time.
template <int Order> int smallForward(const std::int16_t* src, std::int32_t* dst) noexcept
{
    constexpr int n = 1 << Order;
    std::int32_t re[n];
    std::int32_t im[n];
    for (int k = 0; k < n; ++k) {
        re[k] = src[2 * k];
        im[k] = src[2 * k + 1];
    }
    fftsmall::passes<Order>(re, im);
    for (int k = 0; k < n; ++k) {
        dst[2 * k] = re[fftsmall::reversed<Order>(k)];
        dst[2 * k + 1] = im[fftsmall::reversed<Order>(k)];
    }
    return kDspOk;
}

template <int Order> int smallInverse(const std::int32_t* src, std::int32_t* dst) noexcept
{
    constexpr int n = 1 << Order;
    DspBlockMagnitudes block;
    for (int i = 0; i < 2 * n; ++i) {
        const std::uint32_t m = magnitude32(src[i]);
        block.bits |= m;
        block.sum += m;
    }
    if (block.bits == 0) {
        clear(dst, 2 * n);
        return kDspOk;
    }
    const int e = dspBlockShift(block, Order, 1);
    // The forward passes on the conjugate, and the result conjugated.
    std::int32_t re[n];
    std::int32_t im[n];
    if (e >= 0) {
        for (int k = 0; k < n; ++k) {
            re[k] = src[2 * k] >> e;
            im[k] = fftsmall::negatedDown(src[2 * k + 1], e);
        }
    } else {
        for (int k = 0; k < n; ++k) {
            re[k] = fftsmall::up(src[2 * k], -e);
            im[k] = fftsmall::up(wrapSub32(0, src[2 * k + 1]), -e);
        }
    }
    fftsmall::passes<Order>(re, im);
    const int d = Order - e;
    if (d > 0) {
        for (int k = 0; k < n; ++k) {
            dst[2 * k] = fftsmall::roundedDown(re[fftsmall::reversed<Order>(k)], d);
            dst[2 * k + 1] = fftsmall::negatedRoundedDown(im[fftsmall::reversed<Order>(k)], d);
        }
    } else {
        const int left = -d;
        const std::int32_t high = INT32_MAX >> left;
        const std::int32_t low = INT32_MIN >> left;
        for (int k = 0; k < n; ++k) {
            dst[2 * k] = fftsmall::saturatedUp(re[fftsmall::reversed<Order>(k)], left, high, low);
            dst[2 * k + 1] = fftsmall::negatedSaturatedUp(im[fftsmall::reversed<Order>(k)], left, high, low);
        }
    }
    return kDspOk;
}

template <int C>
int RealcomplexForward(const std::int16_t* src, std::int32_t* dst, int order, const DspRealFftSpec* realSpec,
    const DspFftSpec* complexSpec) noexcept
{
    const int n = (1 << order) / 2;
    Split<C> x;
    Split<C> y;
    loadSamples(src, x, n);
    Split<C>* z = &x;
    if (order > 1) {
        complexPasses(x, y, order - 1, complexSpec);
        z = &y;
    }
    const std::int32_t r0 = z->re[0];
    const std::int32_t i0 = z->im[0];
    z->re[0] = r0 + i0;
    z->im[0] = 0;
    dspRealFftSplit(z->re, z->im, n, realSpec->splitCos, realSpec->splitSin);
    storePairs(*z, dst, n);
    dst[2 * n] = r0 - i0;
    dst[2 * n + 1] = 0;
    return kDspOk;
}

template <int C>
int RealcomplexInverse(const std::int32_t* src, std::int32_t* dst, int order, const DspRealFftSpec* realSpec,
    const DspFftSpec* complexSpec) noexcept
{
    const int n = (1 << order) / 2;
    const DspBlockMagnitudes block = magnitudesOf<C>(src, 2 * (n + 1));
    if (block.bits == 0) {
        clear(dst, 2 * n);
        return kDspOk;
    }
    const int e = dspBlockShift(block, order, 4);
    Split<C> x;
    loadShifted(src, x, n, e, false);
    dspRealFftMerge(x.re, x.im, n, realSpec->splitCos, realSpec->splitSin);
    // Bins 0 and N/2 are summed before the shift, in 64 bits: two bins near full scale would
    // carry out of 32.
    const std::int64_t r0 = src[0];
    const std::int64_t rn = src[2 * n];
    x.re[0] = dspShiftForPasses(r0 + rn, e);
    x.im[0] = dspShiftForPasses(r0 - rn, e);
    for (int k = 0; k < n; ++k)
        x.im[k] = wrapSub32(0, x.im[k]);
    if constexpr (!kSmall<C>) {
        passesAndStore(x, dst, order - 1, complexSpec, order - e, true);
        return kDspOk;
    }
    Split<C> y;
    Split<C>* z = &x;
    if (order > 1) {
        complexPasses(x, y, order - 1, complexSpec);
        z = &y;
    }
    storeConjugate(*z, dst, n, order - e);
    return kDspOk;
}

} // namespace

int dspFftFwd_16s32s(const std::int16_t* src, std::int32_t* dst, int order, const DspFftSpec* setup) noexcept
{
    if (order == 1)
        return smallForward<1>(src, dst);
    if (order == 2)
        return smallForward<2>(src, dst);
    if (order == 3)
        return smallForward<3>(src, dst);
    if (order <= 4)
        return complexForward<16>(src, dst, order, setup);
    return order <= 6 ? complexForward<64>(src, dst, order, setup)
                      : complexForward<4096>(src, dst, order, setup);
}

int dspFftInv_32s(const std::int32_t* src, std::int32_t* dst, int order, const DspFftSpec* setup) noexcept
{
    if (order == 1)
        return smallInverse<1>(src, dst);
    if (order == 2) {
        dspFftInverseFour_32s(src, dst);
        return kDspOk;
    }
    if (order == 3)
        return smallInverse<3>(src, dst);
    if (order <= 4)
        return complexInverse<16>(src, dst, order, setup);
    return order <= 6 ? complexInverse<64>(src, dst, order, setup)
                      : complexInverse<4096>(src, dst, order, setup);
}

int dspRealFftFwd_16s32s(const std::int16_t* src, std::int32_t* dst, int order,
    const DspRealFftSpec* realSpec, const DspFftSpec* complexSpec) noexcept
{
    return order <= 4 ? RealcomplexForward<16>(src, dst, order, realSpec, complexSpec)
                      : RealcomplexForward<4096>(src, dst, order, realSpec, complexSpec);
}

int dspRealFftInv_32s(const std::int32_t* src, std::int32_t* dst, int order, const DspRealFftSpec* realSpec,
    const DspFftSpec* complexSpec) noexcept
{
    return order <= 4 ? RealcomplexInverse<16>(src, dst, order, realSpec, complexSpec)
                      : RealcomplexInverse<4096>(src, dst, order, realSpec, complexSpec);
}

} // namespace dsp
