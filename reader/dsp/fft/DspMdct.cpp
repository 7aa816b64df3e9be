#include "reader/dsp/fft/DspMdct.h"

#include "reader/dsp/fft/DspBlockFloat.h"
#include "reader/dsp/fft/DspFftKernel.h"
#include "reader/dsp/fft/DspFftTables.h"
#include "reader/dsp/fft/DspTwiddleRule.h"
#include "reader/dsp/frame/DspFrame.h"

namespace dsp {

namespace {

constexpr int kMaxQuarter = 1024;

struct Rotation {
    const std::int16_t* cos;
    const std::int16_t* sin;
};

// Folds the N samples (after a quarter rotation with a sign change) into n complex points and
// rotates them; 16-bit data keeps every product and sum inside 32 bits.
void dspMdctPreRotate(
    const std::int16_t* x, std::int32_t* re, std::int32_t* im, int order, Rotation rot) noexcept
{
    const int big = 1 << order;
    const int quarter = big / 4;
    // u[j] = -x[j + 3N/4] for j < N/4, x[j - N/4] above.
    auto u
        = [x, quarter](int j) -> std::int32_t { return j < quarter ? -x[j + 3 * quarter] : x[j - quarter]; };
    for (int k = 0; k < quarter; ++k) {
        const std::int32_t a = u(2 * k) - u(big - 1 - 2 * k);
        const std::int32_t b = u(big / 2 - 1 - 2 * k) - u(big / 2 + 2 * k);
        const std::int32_t c = rot.cos[k];
        const std::int32_t s = rot.sin[k];
        re[k] = (a * c + b * s + 8192) >> 14;
        im[k] = (b * c - a * s + 8192) >> 14;
    }
}

// X[2k] and X[N/2-1-2k] from the transformed points, 64-bit products truncated by >> 14.
void dspMdctPostRotate(
    const std::int32_t* re, const std::int32_t* im, std::int32_t* dst, int order, Rotation rot) noexcept
{
    const int half = 1 << (order - 1);
    const int quarter = half / 2;
    for (int k = 0; k < quarter; ++k) {
        const std::int64_t a = re[k];
        const std::int64_t b = im[k];
        const std::int64_t c = rot.cos[k];
        const std::int64_t s = rot.sin[k];
        dst[2 * k] = static_cast<std::int32_t>((a * c + b * s) >> 14);
        dst[half - 1 - 2 * k] = static_cast<std::int32_t>((a * s - b * c) >> 14);
    }
}

// The coefficients rotated into n complex points, x 2^-headroom rounded half up. Unscaled, the
// shift and its rounding are constants of the Q14 factors.
template <bool Scaled>
void dspImdctPreRotate(const std::int32_t* src, std::int32_t* re, std::int32_t* im, int order, Rotation rot,
    int headroom) noexcept
{
    const int half = 1 << (order - 1);
    const int quarter = half / 2;
    const int shift = Scaled ? 14 + headroom : 14;
    const std::int64_t rounding = std::int64_t { 1 } << (shift - 1);
    for (int k = 0; k < quarter; ++k) {
        const std::int64_t a = src[2 * k];
        const std::int64_t b = src[half - 1 - 2 * k];
        const std::int64_t c = rot.cos[k];
        const std::int64_t s = rot.sin[k];
        re[k] = static_cast<std::int32_t>((a * c + b * s + rounding) >> shift);
        im[k] = static_cast<std::int32_t>((b * c - a * s + rounding) >> shift);
    }
}

// The FFT of n points runs unscaled in 32 bits: every value it forms is bounded by the sum of the
// magnitudes of the real and imaginary parts of its points, and that sum is at most sqrt(2) times
// the sum of the coefficients' magnitudes. Blocks whose bound stays below 2^31 (less a margin for
// the rounding of the passes) run as they are; a larger block is scaled down by the fewest powers
// of two that bring it there, which costs those low bits and nothing else.
int dspImdctHeadroom(const std::int32_t* src, int order) noexcept
{
    const DspBlockMagnitudes block = dspBlockMagnitudes_32s(src, 1 << (order - 1));
    // 1449 / 1024 is just above sqrt(2); the sum is below 2^42, so the product fits.
    const std::uint64_t bound = block.sum * 1449 / 1024 + 1;
    constexpr std::uint64_t kPassLimit = (std::uint64_t { 1 } << 31) - (std::uint64_t { 1 } << 24);
    int headroom = 0;
    while ((bound >> headroom) >= kPassLimit)
        ++headroom;
    return headroom;
}

// Rotates back with the 2/N scale (and the headroom taken before the FFT) folded into the shift,
// unfolds the symmetric halves and undoes the quarter rotation: y[j + N/4] lands at j, y[j] at
// j + 3N/4 with its sign changed. Every result lies within the defining sum's bound of
// 0.6533 x 2^31 (DspMdct.h) and the transform's errors, far inside 32 bits, scaled or not.
void dspImdctPostRotate(const std::int32_t* re, const std::int32_t* im, std::int32_t* dst, int order,
    Rotation rot, int headroom) noexcept
{
    const int big = 1 << order;
    const int quarter = big / 4;
    const int shift = order + 13 - headroom;
    auto store = [dst, quarter, big](int t, std::int64_t value) {
        if (t >= quarter)
            dst[t - quarter] = static_cast<std::int32_t>(value);
        else
            dst[t + big - quarter] = static_cast<std::int32_t>(-value);
    };
    for (int k = 0; k < quarter; ++k) {
        const std::int64_t a = re[k];
        const std::int64_t b = im[k];
        const std::int64_t c = rot.cos[k];
        const std::int64_t s = rot.sin[k];
        const std::int64_t first = (a * c + b * s) >> shift;
        const std::int64_t second = (b * c - a * s) >> shift;
        store(2 * k, first);
        store(big - 1 - 2 * k, -first);
        store(big / 2 + 2 * k, second);
        store(big / 2 - 1 - 2 * k, -second);
    }
}

void mdctForward(
    const std::int16_t* src, std::int32_t* dst, int order, Rotation rot, const DspFftTwiddles& tw) noexcept
{
    std::int32_t re[kMaxQuarter];
    std::int32_t im[kMaxQuarter];
    dspMdctPreRotate(src, re, im, order, rot);
    if (order > 2)
        dspFftSplitRadixOrdered_32s(re, im, order - 2, tw);
    dspMdctPostRotate(re, im, dst, order, rot);
}

void mdctInverse(
    const std::int32_t* src, std::int32_t* dst, int order, Rotation rot, const DspFftTwiddles& tw) noexcept
{
    std::int32_t re[kMaxQuarter];
    std::int32_t im[kMaxQuarter];
    const int headroom = dspImdctHeadroom(src, order);
    if (headroom == 0)
        dspImdctPreRotate<false>(src, re, im, order, rot, 0);
    else
        dspImdctPreRotate<true>(src, re, im, order, rot, headroom);
    if (order > 2)
        dspFftSplitRadixOrdered_32s(re, im, order - 2, tw);
    dspImdctPostRotate(re, im, dst, order, rot, headroom);
}

Rotation fixedRotation(int order) noexcept
{
    return { tables::mdctRotationCos[order], tables::mdctRotationSin[order] };
}

Rotation specRotation(const DspMdctSpec* setup) noexcept
{
    return { setup->rotationCos, setup->rotationSin };
}

DspFftTwiddles specTwiddles(const DspMdctSpec* setup) noexcept
{
    return { setup->twiddleCos, setup->twiddleSin, setup->twiddleCos3, setup->twiddleSin3 };
}

constexpr int kSmallestOrder = 2;
constexpr int kLargestOrder = 12; // the stack buffers and the rotation tables stop at N = 4096
constexpr int kSmallestTwiddledOrder = 6;

bool orderInRange(int order) noexcept
{
    return order >= kSmallestOrder && order <= kLargestOrder;
}

int twiddleCountOf(int order) noexcept
{
    return order < kSmallestTwiddledOrder ? 0 : (1 << (order - 2)) / 8 - 1;
}

bool hasTwiddleArrays(const DspMdctSpec* setup) noexcept
{
    return setup->twiddleCos != nullptr && setup->twiddleSin != nullptr && setup->twiddleCos3 != nullptr
        && setup->twiddleSin3 != nullptr;
}

// A record filled for this order: its lengths say which order it was filled for, and the arrays
// they count are there.
bool specFits(const DspMdctSpec* setup, int order) noexcept
{
    return setup != nullptr && setup->quarterLength == 1 << (order - 2) && setup->rotationCos != nullptr
        && setup->rotationSin != nullptr && setup->twiddleCount == twiddleCountOf(order)
        && (setup->twiddleCount == 0 || hasTwiddleArrays(setup));
}

} // namespace

int dspMdctInitSpec(DspMdctSpec* setup, int order) noexcept
{
    if (setup == nullptr || !orderInRange(order) || setup->rotationCos == nullptr
        || setup->rotationSin == nullptr || (twiddleCountOf(order) > 0 && !hasTwiddleArrays(setup)))
        return kDspBadArgument;
    const int n = 1 << (order - 2);
    setup->quarterLength = n;
    for (int k = 0; k < n; ++k) {
        setup->rotationCos[k] = tables::mdctRotationCos[order][k];
        setup->rotationSin[k] = tables::mdctRotationSin[order][k];
    }
    if (order < 6) {
        setup->twiddleCount = 0;
        return kDspOk;
    }
    setup->twiddleCount = n / 8 - 1;
    fillSplitRadixTwiddles(tables::quarterCosTable1024, 1 << (12 - order), n, setup->twiddleCos,
        setup->twiddleSin, setup->twiddleCos3, setup->twiddleSin3);
    return kDspOk;
}

int dspMdctFwd256_16s32s(const std::int16_t* src, std::int32_t* dst) noexcept
{
    mdctForward(src, dst, 8, fixedRotation(8), tables::fftFixedTwiddles[6]);
    return kDspOk;
}

int dspMdctFwd2048_16s32s(const std::int16_t* src, std::int32_t* dst) noexcept
{
    mdctForward(src, dst, 11, fixedRotation(11), tables::fftFixedTwiddles[9]);
    return kDspOk;
}

int dspMdctFwd_16s32s(
    const std::int16_t* src, std::int32_t* dst, int order, const DspMdctSpec* setup) noexcept
{
    if (src == nullptr || dst == nullptr || !orderInRange(order) || !specFits(setup, order))
        return kDspBadArgument;
    mdctForward(src, dst, order, specRotation(setup), specTwiddles(setup));
    return kDspOk;
}

int dspMdctInv256_32s(const std::int32_t* src, std::int32_t* dst) noexcept
{
    mdctInverse(src, dst, 8, fixedRotation(8), tables::fftFixedTwiddles[6]);
    return kDspOk;
}

int dspMdctInv2048_32s(const std::int32_t* src, std::int32_t* dst) noexcept
{
    mdctInverse(src, dst, 11, fixedRotation(11), tables::fftFixedTwiddles[9]);
    return kDspOk;
}

int dspMdctInv_32s(const std::int32_t* src, std::int32_t* dst, int order, const DspMdctSpec* setup) noexcept
{
    if (src == nullptr || dst == nullptr || !orderInRange(order) || !specFits(setup, order))
        return kDspBadArgument;
    mdctInverse(src, dst, order, specRotation(setup), specTwiddles(setup));
    return kDspOk;
}

} // namespace dsp
