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

// Complex transforms run from 1 to 4096 points, real ones from 2 to 4096 samples: the twiddle
// table's resolution.
constexpr int kLargestOrder = 12;

bool complexOrder(int order) noexcept
{
    return order >= 0 && order <= kLargestOrder;
}

bool realOrder(int order) noexcept
{
    return order >= 1 && order <= kLargestOrder;
}

// A record filled for this order: its twiddle count says which order it was filled for, and an
// array it counts must be there.
bool complexSpecFits(const DspFftSpec* setup, int order) noexcept
{
    if (setup == nullptr || setup->twiddleCount != (1 << order) / 8 - 1)
        return false;
    return setup->twiddleCount <= 0
        || (setup->twiddleCos != nullptr && setup->twiddleSin != nullptr && setup->twiddleCos3 != nullptr
            && setup->twiddleSin3 != nullptr);
}

bool realSpecFits(const DspRealFftSpec* realSpec, const DspFftSpec* complexSpec, int order) noexcept
{
    return realSpec != nullptr && realSpec->halfLength == (1 << order) / 2 && realSpec->splitCos != nullptr
        && realSpec->splitSin != nullptr && complexSpecFits(complexSpec, order - 1);
}

} // namespace

int dspFftInitSpec(DspFftSpec* setup, int order) noexcept
{
    if (setup == nullptr || !complexOrder(order))
        return kDspBadArgument;
    const int n = 1 << order;
    if (n / 8 - 1 > 0
        && (setup->twiddleCos == nullptr || setup->twiddleSin == nullptr || setup->twiddleCos3 == nullptr
            || setup->twiddleSin3 == nullptr))
        return kDspBadArgument;
    setup->twiddleCount = n / 8 - 1;
    fillSplitRadixTwiddles(tables::quarterCosTable4096, 1 << (12 - order), n, setup->twiddleCos,
        setup->twiddleSin, setup->twiddleCos3, setup->twiddleSin3);
    return kDspOk;
}

int dspRealFftInitSpec(DspRealFftSpec* setup, int order) noexcept
{
    if (setup == nullptr || !realOrder(order) || setup->splitCos == nullptr || setup->splitSin == nullptr)
        return kDspBadArgument;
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
    if (e > 0) {
        for (int k = 0; k < n; ++k) {
            re[k] = fftsmall::roundedDown(src[2 * k], e);
            im[k] = fftsmall::negatedRoundedDown(src[2 * k + 1], e);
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

// Transforms of 32 samples and more (the smaller ones below run in straight lines).
template <int C>
int realForward(const std::int16_t* src, std::int32_t* dst, int order, const DspRealFftSpec* realSpec,
    const DspFftSpec* complexSpec) noexcept
{
    const int n = (1 << order) / 2;
    Split<C> x;
    dspFftRealLoadSamples_16s32s(src, x.re, x.im, n, 0);
    dspFftSplitRadix_32s(x.re, x.im, order - 1, twiddlesOf(complexSpec));
    dspFftRealSplitStore_32s(x.re, x.im, dst, order - 1, realSpec->splitCos, realSpec->splitSin, 0);
    return kDspOk;
}

// Transforms of 32 samples and more (the smaller ones below run in straight lines).
template <int C>
int realInverse(const std::int32_t* src, std::int32_t* dst, int order, const DspRealFftSpec* realSpec,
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
    // The merge, and the conjugate the forward passes take for the inverse.
    dspFftRealMergeLoad_32s(src, x.re, x.im, order - 1, e, realSpec->splitCos, realSpec->splitSin);
    // Bins 0 and N/2 are summed before the shift, in 64 bits: two bins near full scale would
    // carry out of 32.
    const std::int64_t r0 = src[0];
    const std::int64_t rn = src[2 * n];
    x.re[0] = dspShiftForPasses(r0 + rn, e);
    x.im[0] = wrapSub32(0, dspShiftForPasses(r0 - rn, e));
    passesAndStore(x, dst, order - 1, complexSpec, order - e, true);
    return kDspOk;
}

// The inverse of N = 2^Order samples (Order 1 .. 4): the same steps as the longer transforms,
// in straight lines without the calls and loops that cost more than the work at this size; from
// 16 samples on, after the block shift, in the kernel's vectors. Each size is a function of its
// own, entered without the register saves the longer transforms' dispatch needs.
template <int Order>
__attribute__((noinline)) int smallRealInverse(
    const std::int32_t* src, std::int32_t* dst, const DspRealFftSpec* realSpec) noexcept
{
    constexpr int n = 1 << (Order - 1);
    // The sum of the magnitudes as the sums of their high and low halves, which 32 bits hold
    // for this few values.
    std::uint32_t bits = 0;
    std::uint32_t highs = 0;
    std::uint32_t lows = 0;
    for (int i = 0; i < 2 * (n + 1); ++i) {
        const std::uint32_t m = magnitude32(src[i]);
        bits |= m;
        highs += m >> 16;
        lows += m & 0xFFFFU;
    }
    if (bits == 0) {
        clear(dst, 2 * n);
        return kDspOk;
    }
    DspBlockMagnitudes block;
    block.bits = bits;
    block.sum = (std::uint64_t { highs } << 16) + lows;
    const int e = dspBlockShift(block, Order, 4);
    if constexpr (Order == 4) {
        // Eight points fill the vectors of the kernel.
        dspFftRealInverse16_32s(src, dst, e, Order - e, realSpec->splitCos, realSpec->splitSin);
    } else {
        // A value x 2^-e rounded half up when e > 0, else shifted left.
        const int left = e < 0 ? -e : 0;
        const auto shifted = [left, e](std::int32_t v) {
            return e > 0 ? fftsmall::roundedDown(v, e)
                         : static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << left);
        };
        std::int32_t re[n];
        std::int32_t im[n];
        const std::int16_t* c = realSpec->splitCos;
        const std::int16_t* sn = realSpec->splitSin;
        // The merge of bins k and n - k, and the conjugate the forward passes take for the inverse.
        // The block shift leaves the shifted magnitudes summing to less than 2^29, so the sums and
        // differences are exact in 32 bits.
        for (int k = 1; k < n / 2; ++k) {
            const std::int32_t a = shifted(src[2 * k]);
            const std::int32_t b = shifted(src[2 * (n - k)]);
            const std::int32_t p = shifted(src[2 * k + 1]);
            const std::int32_t q = shifted(src[2 * (n - k) + 1]);
            const std::int64_t difference = a - b;
            const std::int64_t sum = p + q;
            const std::int32_t v = static_cast<std::int32_t>((difference * c[k] - sum * sn[k] + 8192) >> 14);
            const std::int32_t w
                = static_cast<std::int32_t>((-(sum * c[k]) - difference * sn[k] + 8192) >> 14);
            im[k] = wrapSub32(wrapSub32(0, v), p - q);
            im[n - k] = wrapSub32(p - q, v);
            re[k] = wrapAdd32(a + b, w);
            re[n - k] = wrapSub32(a + b, w);
        }
        if constexpr (n >= 2) {
            const std::int32_t middleRe = shifted(src[n]);
            const std::int32_t middleIm = shifted(src[n + 1]);
            re[n / 2] = wrapAdd32(middleRe, middleRe);
            im[n / 2] = wrapAdd32(middleIm, middleIm);
        }
        // Bins 0 and N/2 are summed before the shift, in 64 bits: two bins near full scale would
        // carry out of 32.
        const std::int64_t r0 = src[0];
        const std::int64_t rn = src[2 * n];
        re[0] = dspShiftForPasses(r0 + rn, e);
        im[0] = wrapSub32(0, dspShiftForPasses(r0 - rn, e));
        if constexpr (Order >= 2)
            fftsmall::passes<Order - 1>(re, im);
        // The reversals of 2 bits; those of fewer bits are them shifted down.
        constexpr int kReversed4[4] = { 0, 2, 1, 3 };
        // Each value (the imaginary part negated) x 2^-d, rounded half up when d > 0 (which cannot
        // leave 32 bits), else saturated into 32 bits.
        const int d = Order - e;
        if (d > 0) {
            const std::int64_t half = std::int64_t { 1 } << (d - 1);
            for (int k = 0; k < n; ++k) {
                const int r = kReversed4[k] >> (3 - Order);
                dst[2 * r] = static_cast<std::int32_t>((re[k] + half) >> d);
                dst[2 * r + 1] = static_cast<std::int32_t>((half - im[k]) >> d);
            }
        } else {
            for (int k = 0; k < n; ++k) {
                const int r = kReversed4[k] >> (3 - Order);
                dst[2 * r] = saturate32(static_cast<std::int64_t>(re[k]) * (std::int64_t { 1 } << -d));
                dst[2 * r + 1] = saturate32(-static_cast<std::int64_t>(im[k]) * (std::int64_t { 1 } << -d));
            }
        }
    }
    return kDspOk;
}

// The forward transform of 2 to 16 samples (Order 1 .. 4) in straight lines: the passes of the
// packed points, their bit reversal, the split and the store, as the longer transforms do them,
// without the calls that cost more than the work at this size; a function of its own per size.
template <int Order>
__attribute__((noinline)) int smallRealForward(
    const std::int16_t* src, std::int32_t* dst, const DspRealFftSpec* realSpec) noexcept
{
    constexpr int n = 1 << (Order - 1);
    std::int32_t packedRe[n];
    std::int32_t packedIm[n];
    for (int k = 0; k < n; ++k) {
        packedRe[k] = src[2 * k];
        packedIm[k] = src[2 * k + 1];
    }
    if constexpr (Order >= 2)
        fftsmall::passes<Order - 1>(packedRe, packedIm);
    // The reversals of 3 bits; those of fewer bits are them shifted down.
    constexpr int kReversed8[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };
    std::int32_t re[n];
    std::int32_t im[n];
    for (int k = 0; k < n; ++k) {
        re[kReversed8[k] >> (4 - Order)] = packedRe[k];
        im[kReversed8[k] >> (4 - Order)] = packedIm[k];
    }
    // The split, bin n/2's imaginary part negated with it; bins 0 and n come from the packed bin 0.
    dspRealFftSplit(re, im, n, realSpec->splitCos, realSpec->splitSin);
    dst[0] = re[0] + im[0];
    dst[1] = 0;
    for (int k = 1; k < n; ++k) {
        dst[2 * k] = re[k];
        dst[2 * k + 1] = im[k];
    }
    dst[2 * n] = re[0] - im[0];
    dst[2 * n + 1] = 0;
    return kDspOk;
}

} // namespace

int dspFftFwd_16s32s(const std::int16_t* src, std::int32_t* dst, int order, const DspFftSpec* setup) noexcept
{
    if (src == nullptr || dst == nullptr || !complexOrder(order) || !complexSpecFits(setup, order))
        return kDspBadArgument;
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
    if (src == nullptr || dst == nullptr || !complexOrder(order) || !complexSpecFits(setup, order))
        return kDspBadArgument;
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
    if (src == nullptr || dst == nullptr || !realOrder(order) || !realSpecFits(realSpec, complexSpec, order))
        return kDspBadArgument;
    switch (order) {
    case 1:
        return smallRealForward<1>(src, dst, realSpec);
    case 2:
        return smallRealForward<2>(src, dst, realSpec);
    case 3:
        return smallRealForward<3>(src, dst, realSpec);
    case 4:
        return smallRealForward<4>(src, dst, realSpec);
    default:
        break;
    }
    return order <= 7 ? realForward<64>(src, dst, order, realSpec, complexSpec)
                      : realForward<2048>(src, dst, order, realSpec, complexSpec);
}

int dspRealFftInv_32s(const std::int32_t* src, std::int32_t* dst, int order, const DspRealFftSpec* realSpec,
    const DspFftSpec* complexSpec) noexcept
{
    if (src == nullptr || dst == nullptr || !realOrder(order) || !realSpecFits(realSpec, complexSpec, order))
        return kDspBadArgument;
    switch (order) {
    case 1:
        return smallRealInverse<1>(src, dst, realSpec);
    case 2:
        return smallRealInverse<2>(src, dst, realSpec);
    case 3:
        return smallRealInverse<3>(src, dst, realSpec);
    case 4:
        return smallRealInverse<4>(src, dst, realSpec);
    default:
        return order <= 7 ? realInverse<64>(src, dst, order, realSpec, complexSpec)
                          : realInverse<2048>(src, dst, order, realSpec, complexSpec);
    }
}

} // namespace dsp
