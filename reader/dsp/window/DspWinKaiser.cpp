// Kaiser: I0(a sqrt(n (N-1-n))) / I0(a (N-1) / 2) with I0 as mantissa and exponent.
#include "reader/dsp/window/DspWindow.h"
#include "reader/dsp/window/WindowWalk.h"

namespace dsp {

namespace {

std::int32_t clampArgument(std::int64_t value) noexcept
{
    return value > INT32_MAX ? INT32_MAX : (value < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(value));
}

// The walk of both Kaiser members: pairs n = 0, 1, ... (ends included) with the weight as a Q31
// fraction q and a power of two, q 2^(exponent) / 2^31.
template <typename Store> void kaiserPairs(std::int16_t* x, int length, int alpha, Store store) noexcept
{
    std::int16_t denominatorExponent = 0;
    std::int32_t denominator
        = dspBesselI0_32s(&denominatorExponent, clampArgument(std::int64_t { alpha } * (length - 1) * 32));
    denominatorExponent = static_cast<std::int16_t>(denominatorExponent - dspNormalize_32s(&denominator));
    // n (N-1-n) as a running sum: it grows by N - 2 - 2n from pair n to pair n + 1.
    std::int32_t product = 0;
    for (int n = 0; length - 1 - 2 * n > 0; ++n) {
        const std::int32_t root = dspSqrtQ15_32s(product); // Q15
        // a sqrt(P) in Q21: a Q15 alpha times a Q15 root needs up to 41 bits before the shift.
        std::int16_t exponent = 0;
        std::int32_t value = dspBesselI0_32s(&exponent, clampArgument((std::int64_t { alpha } * root) >> 9));
        if (value >= denominator) {
            value >>= 1;
            ++exponent;
        }
        const std::int32_t q
            = dspDivFraction_32s(static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(denominator));
        const int k = exponent - denominatorExponent;
        x[n] = store(x[n], q, k);
        x[length - 1 - n] = store(x[length - 1 - n], q, k);
        product += length - 2 - 2 * n;
    }
}

} // namespace

int dspWinKaiser_16s_InPlace(std::int16_t* sourceDestination, int length, int alpha) noexcept
{
    if (length < 2)
        return kDspOk;
    // The middle of an odd length has weight 1 and stays as it is.
    kaiserPairs(sourceDestination, length, alpha, [](std::int16_t v, std::int32_t q, int k) {
        std::int64_t weight = 0;
        if (k >= 0)
            weight = std::int64_t { q } << k;
        else if (k >= -31)
            weight = std::int64_t { q } >> -k;
        return static_cast<std::int16_t>((weight * v) >> 31);
    });
    return kDspOk;
}

// Like every scaled window the products are rounded and the middle of an odd length is scaled
// (and saturated) too.
int dspWinKaiser_16s_InPlace_Scaled(
    std::int16_t* sourceDestination, int length, int alpha, int scale) noexcept
{
    if (length < 2)
        return kDspOk;
    kaiserPairs(sourceDestination, length, alpha, [scale](std::int16_t v, std::int32_t q, int k) {
        std::int32_t normalised = q;
        const int z = dspNormalize_32s(&normalised);
        const int shift = k - scale - z;
        if (shift < -16)
            return std::int16_t { 0 };
        return scaleTo16s(std::int64_t { normalised } * v, 31 - shift);
    });
    if (length % 2 != 0) {
        std::int16_t& middle = sourceDestination[length / 2];
        middle = detail::weighScaled(middle, std::int64_t { 1 } << 31, 31, scale);
    }
    return kDspOk;
}

} // namespace dsp
