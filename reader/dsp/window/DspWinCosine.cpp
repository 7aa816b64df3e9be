// Hann, Hamming and Blackman: weights from cos(n theta), theta = 2 pi / (N-1), in Q30.
#include "reader/dsp/window/DspWindow.h"
#include "reader/dsp/window/WindowWalk.h"

namespace dsp {

namespace {

using detail::CosineRotation;
using detail::walkPairs;
using detail::weighQ15;
using detail::weighScaled;

constexpr std::int64_t kOneQ30 = std::int64_t { 1 } << 30;
constexpr std::int64_t kHammingEndQ15 = 2621; // 0.08

std::int16_t keep(std::int16_t x) noexcept
{
    return x;
}

// A cosine window with plain Q15 weights: ends through endWeight (Q15), pairs through weightOf(c).
template <typename WeightOf>
int plainWindow(std::int16_t* x, int length, std::int64_t endWeight, WeightOf weightOf) noexcept
{
    // Must precede the end writes: at length 0, x[length - 1] would lie before the array.
    if (length < 3)
        return kDspOk;
    x[0] = weighQ15(x[0], endWeight);
    x[length - 1] = weighQ15(x[length - 1], endWeight);
    CosineRotation rotation(length);
    // The rotation advances on each call, so the lambda ignores the pair index and relies on
    // walkPairs asking for one weight per pair in ascending order. The middle element asks for
    // none.
    walkPairs(
        x, length, [&](int) { return weightOf(rotation.next()); }, weighQ15, keep);
    return kDspOk;
}

// The same with Q30 weights and the scale factor; the middle still scales (weight 2^30).
template <typename WeightOf>
int scaledWindow(std::int16_t* x, int length, int scale, std::int64_t endWeight, WeightOf weightOf) noexcept
{
    if (length < 3)
        return kDspOk;
    const auto store = [scale](std::int16_t v, std::int64_t w) { return weighScaled(v, w, 30, scale); };
    // The ends take the scale as well, which matters for Hamming, whose end weight is not zero.
    x[0] = store(x[0], endWeight);
    x[length - 1] = store(x[length - 1], endWeight);
    CosineRotation rotation(length);
    walkPairs(
        x, length, [&](int) { return weightOf(rotation.next()); }, store,
        [&](std::int16_t v) { return store(v, kOneQ30); });
    return kDspOk;
}

// (a+1)/2 - cos/2 - (a/2) cos 2 in Q30, a = alpha / 2^15; above 1 when alpha > 0.
struct BlackmanWeight {
    std::int64_t a;
    std::int64_t b;
    explicit BlackmanWeight(int alpha) noexcept
        : a((std::int64_t { alpha } + 32768) * 16384)
        , b(std::int64_t { alpha } * 16384)
    {
    }
    std::int64_t operator()(std::int64_t c) const noexcept
    {
        // h is cos^2 - 1/2, half of cos 2, hence the shift by 29 and not 30 below. At c = 2^30 the
        // terms cancel to 0, which agrees with the cleared ends; at c = 0 the weight is 1/2 +
        // alpha / 2^15, about 0.34 for an alpha of -5242.
        const std::int64_t h = ((c * c) >> 30) - (std::int64_t { 1 } << 29);
        return a - (c >> 1) - ((b * h) >> 29);
    }
};

} // namespace

int dspWinHann_16s_InPlace(std::int16_t* sourceDestination, int length) noexcept
{
    // (1 - cos) / 2, rounded from Q30 to Q15: a cosine of 0 gives 16384, one half. The end weight
    // of 0 clears both ends.
    return plainWindow(
        sourceDestination, length, 0, [](std::int64_t c) { return (((kOneQ30 - c) >> 1) + 16384) >> 15; });
}

int dspWinHann_16s_InPlace_Scaled(std::int16_t* sourceDestination, int length, int scale) noexcept
{
    return scaledWindow(
        sourceDestination, length, scale, 0, [](std::int64_t c) { return (kOneQ30 - c) >> 1; });
}

int dspWinHamming_16s_InPlace(std::int16_t* sourceDestination, int length) noexcept
{
    // 0.54 - 0.46 cos in Q15. The constants must change together with kHammingEndQ15: a cosine of
    // 1 gives 17694 - 15073 = 2621, the weight of the ends.
    return plainWindow(sourceDestination, length, kHammingEndQ15,
        [](std::int64_t c) { return 17694 - ((((c >> 15) * 15073) + 16384) >> 15); });
}

int dspWinHamming_16s_InPlace_Scaled(std::int16_t* sourceDestination, int length, int scale) noexcept
{
    // 579796992 is 17694 x 2^15: the plain member's formula carried in Q30, with the end weight
    // shifted to match.
    return scaledWindow(sourceDestination, length, scale, kHammingEndQ15 << 15,
        [](std::int64_t c) { return 579796992 - ((c * 15073 + 16384) >> 15); });
}

// The plain Blackman member rounds from Q30 and saturates: with alpha > 0 a weight can exceed 1.
int dspWinBlackman_16s_InPlace(std::int16_t* sourceDestination, int length, int alpha) noexcept
{
    if (length < 3)
        return kDspOk;
    std::int16_t* x = sourceDestination;
    const BlackmanWeight weightOf(alpha);
    x[0] = 0;
    x[length - 1] = 0;
    CosineRotation rotation(length);
    walkPairs(
        x, length, [&](int) { return weightOf(rotation.next()); },
        [](std::int16_t v, std::int64_t w) { return saturate16((w * v + (std::int64_t { 1 } << 29)) >> 30); },
        keep);
    return kDspOk;
}

int dspWinBlackman_16s_InPlace_Scaled(
    std::int16_t* sourceDestination, int length, int alpha, int scale) noexcept
{
    return scaledWindow(sourceDestination, length, scale, 0, BlackmanWeight(alpha));
}

int dspWinBlackmanStd_16s_InPlace(std::int16_t* sourceDestination, int length) noexcept
{
    // About -0.16 in Q15, which makes the weight 0.42 - 0.5 cos + 0.08 cos 2.
    return dspWinBlackman_16s_InPlace(sourceDestination, length, -5242);
}

// alpha = -1 / (4 cos^2(pi / (N-1))), the setting whose side lobes fall off fastest.
int dspWinBlackmanOpt_16s_InPlace(std::int16_t* sourceDestination, int length) noexcept
{
    if (length < 3)
        return kDspOk;
    const std::int32_t halfStep = dspDivFraction_32s(1, 2 * static_cast<std::uint32_t>(length - 1));
    // A Q15 cosine keeps the square within 2^30. The division then yields (1/4) / cos^2 in Q31,
    // shifted down to Q15. At length 5 the cosine is 23170, the square 536848900 and alpha -16384,
    // or -0.5. At length 3 the square is 0 and the quotient is capped, but no pair uses that
    // alpha.
    const std::int32_t q = dspCosTurn_32s(halfStep) >> 15;
    const auto square = static_cast<std::uint32_t>(q * q);
    const int alpha = -(dspDivFraction_32s(1U << 28, square) >> 16);
    return dspWinBlackman_16s_InPlace(sourceDestination, length, alpha);
}

} // namespace dsp
