#include "reader/dsp/fft/DspFftFixed.h"

#include "reader/dsp/fft/DspBlockFloat.h"
#include "reader/dsp/fft/DspFftKernel.h"
#include "reader/dsp/fft/DspFftTables.h"
#include "reader/dsp/fft/DspRealFftSteps.h"
#include "reader/dsp/frame/DspFrame.h"

#include <utility>

namespace dsp {

namespace {

inline void swapBoth(std::int32_t* re, std::int32_t* im, int a, int b) noexcept
{
    std::swap(re[a], re[b]);
    std::swap(im[a], im[b]);
}

// One value as the load of the passes shifts it: x 2^-shift rounded half up when shift > 0, else
// left within 32 bits.
inline std::int32_t shiftedForPasses(std::int32_t value, int shift) noexcept
{
    return shift > 0 ? dspShiftForPasses(value, shift)
                     : static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << -shift);
}

template <int Order> void complexTransform(const std::int32_t* src, std::int32_t* dst, bool inverse) noexcept
{
    constexpr int n = 1 << Order;
    // Scratch for the passes where they run in memory.
    std::int32_t re[n];
    std::int32_t im[n];
    // The block is scaled by 2^-e for the passes. The inverse runs the forward passes on the
    // conjugate and conjugates the result. Forward: x 2^e x 2^-Order; inverse: x 2^e.
    dspFftScaledSplitRadixStore_32s(src, re, im, dst, Order, nullptr, inverse, inverse ? 0 : Order);
}

template <int Log2N> void realForward(const std::int16_t* src, std::int32_t* dst) noexcept
{
    constexpr int n = 1 << (Log2N - 1);
    // The fixed input shift leaves the sum of N full-scale samples just inside 32 bits.
    constexpr int s = 16 - Log2N;
    std::int32_t packedRe[n];
    std::int32_t packedIm[n];
    dspFftRealLoadSamples_16s32s(src, packedRe, packedIm, n, s);
    dspFftSplitRadixFixed_32s(packedRe, packedIm, Log2N - 1);
    dspFftRealSplitStore_32s(packedRe, packedIm, dst, Log2N - 1, tables::realFftSplitCos[Log2N],
        tables::realFftSplitSin[Log2N], s);
}

template <int Log2N> void realInverse(const std::int32_t* src, std::int32_t* dst) noexcept
{
    constexpr int n = 1 << (Log2N - 1);
    const DspBlockMagnitudes block = dspBlockMagnitudes_32s(src, 2 * (n + 1));
    if (block.bits == 0) {
        for (int i = 0; i < 2 * n; ++i)
            dst[i] = 0;
        return;
    }
    // The passes of n points make N times each pair of samples (the merge doubles the packed
    // spectrum), so the headroom is counted from log2 N.
    const int e = dspBlockShift(block, Log2N, 4);
    std::int32_t re[n];
    std::int32_t im[n];
    // The merge, and the conjugate the forward passes take for the inverse.
    dspFftRealMergeLoad_32s(
        src, re, im, Log2N - 1, e, tables::realFftSplitCos[Log2N], tables::realFftSplitSin[Log2N]);
    const std::int64_t r0 = shiftedForPasses(src[0], e);
    const std::int64_t rn = shiftedForPasses(src[2 * n], e);
    re[0] = static_cast<std::int32_t>(r0 + rn);
    im[0] = wrapSub32(0, static_cast<std::int32_t>(r0 - rn));
    dspFftSplitRadixFixed_32s(re, im, Log2N - 1);
    dspFftReverseStorePairs_32s(re, im, dst, Log2N - 1, Log2N - e, true);
}

} // namespace

void dspFftBitReversePairs(std::int32_t* re, std::int32_t* im, int order) noexcept
{
    const int half = 1 << (order - 1);
    const std::int32_t* entry = tables::fftPairReverseTable[order];
    for (; *entry != 0; entry += 2) {
        const int j = entry[0];
        const int r = entry[1];
        swapBoth(re, im, j, r);
        swapBoth(re, im, half + r, j + 1);
        swapBoth(re, im, r + 1, half + j);
        swapBoth(re, im, half + r + 1, half + j + 1);
    }
    // The 0 that ends the pairs is itself the first index equal to its own reversal.
    swapBoth(re, im, half, 1);
    for (++entry; *entry != 0; ++entry)
        swapBoth(re, im, half + *entry, *entry + 1);
}

int dspRealFftFwd128_16s32s(const std::int16_t* src, std::int32_t* dst) noexcept
{
    realForward<7>(src, dst);
    return kDspOk;
}
int dspRealFftFwd256_16s32s(const std::int16_t* src, std::int32_t* dst) noexcept
{
    realForward<8>(src, dst);
    return kDspOk;
}
int dspRealFftFwd512_16s32s(const std::int16_t* src, std::int32_t* dst) noexcept
{
    realForward<9>(src, dst);
    return kDspOk;
}
int dspRealFftFwd1024_16s32s(const std::int16_t* src, std::int32_t* dst) noexcept
{
    realForward<10>(src, dst);
    return kDspOk;
}

int dspRealFftInv128_32s(const std::int32_t* src, std::int32_t* dst) noexcept
{
    realInverse<7>(src, dst);
    return kDspOk;
}
int dspRealFftInv256_32s(const std::int32_t* src, std::int32_t* dst) noexcept
{
    realInverse<8>(src, dst);
    return kDspOk;
}
int dspRealFftInv512_32s(const std::int32_t* src, std::int32_t* dst) noexcept
{
    realInverse<9>(src, dst);
    return kDspOk;
}
int dspRealFftInv1024_32s(const std::int32_t* src, std::int32_t* dst) noexcept
{
    realInverse<10>(src, dst);
    return kDspOk;
}

int dspFftFwd32_32s(const std::int32_t* src, std::int32_t* dst) noexcept
{
    complexTransform<5>(src, dst, false);
    return kDspOk;
}
int dspFftFwd64_32s(const std::int32_t* src, std::int32_t* dst) noexcept
{
    complexTransform<6>(src, dst, false);
    return kDspOk;
}
int dspFftFwd128_32s(const std::int32_t* src, std::int32_t* dst) noexcept
{
    complexTransform<7>(src, dst, false);
    return kDspOk;
}
int dspFftFwd256_32s(const std::int32_t* src, std::int32_t* dst) noexcept
{
    complexTransform<8>(src, dst, false);
    return kDspOk;
}
int dspFftFwd512_32s(const std::int32_t* src, std::int32_t* dst) noexcept
{
    complexTransform<9>(src, dst, false);
    return kDspOk;
}
int dspFftFwd1024_32s(const std::int32_t* src, std::int32_t* dst) noexcept
{
    complexTransform<10>(src, dst, false);
    return kDspOk;
}

int dspFftInv32_32s(const std::int32_t* src, std::int32_t* dst) noexcept
{
    complexTransform<5>(src, dst, true);
    return kDspOk;
}
int dspFftInv64_32s(const std::int32_t* src, std::int32_t* dst) noexcept
{
    complexTransform<6>(src, dst, true);
    return kDspOk;
}
int dspFftInv128_32s(const std::int32_t* src, std::int32_t* dst) noexcept
{
    complexTransform<7>(src, dst, true);
    return kDspOk;
}
int dspFftInv256_32s(const std::int32_t* src, std::int32_t* dst) noexcept
{
    complexTransform<8>(src, dst, true);
    return kDspOk;
}
int dspFftInv512_32s(const std::int32_t* src, std::int32_t* dst) noexcept
{
    complexTransform<9>(src, dst, true);
    return kDspOk;
}
int dspFftInv1024_32s(const std::int32_t* src, std::int32_t* dst) noexcept
{
    complexTransform<10>(src, dst, true);
    return kDspOk;
}

} // namespace dsp
