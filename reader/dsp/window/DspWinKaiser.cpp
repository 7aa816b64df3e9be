// Kaiser: I0(a sqrt(n (N-1-n))) / I0(a (N-1) / 2) with I0 as mantissa and exponent.
#include "reader/dsp/frame/DspFrame.h"
#include "reader/dsp/window/DspWindow.h"
#include "reader/dsp/window/WindowWalk.h"

namespace dsp {

namespace {

// The largest weight exponent a store meets: the weights are at most 1, which a Q31 fraction
// reaches with an exponent of 1 at most.
constexpr int kLargestWeightExponent = 32;

std::int32_t clampArgument(std::int64_t value) noexcept
{
    return value > INT32_MAX ? INT32_MAX : (value < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(value));
}

// a (N-1) / 2 in Q21 (alpha x (N-1) x 32), the largest Bessel argument of the window; false when
// it does not fit 32 bits.
bool middleArgument(int length, int alpha, std::int32_t* argument) noexcept
{
    const std::int64_t value = std::int64_t { alpha } * (length - 1) * 32;
    if (value > INT32_MAX || value < -INT32_MAX)
        return false;
    *argument = static_cast<std::int32_t>(value);
    return true;
}

// sqrt(P) in Q15 for P >= 0 of up to 62 bits: P beyond 32 bits is quartered until it fits and
// its root doubled back, which keeps the root's 30 leading bits.
std::int64_t rootQ15(std::int64_t product) noexcept
{
    int doublings = 0;
    while (product > INT32_MAX) {
        product >>= 2;
        ++doublings;
    }
    return std::int64_t { dspSqrtQ15_32s(static_cast<std::int32_t>(product)) } << doublings;
}

// The walk of both Kaiser members: pairs n = 0, 1, ... (ends included) with the weight as a Q31
// fraction q and a power of two, q 2^(exponent) / 2^31. The caller has checked the middle argument.
template <typename Store>
void kaiserPairs(std::int16_t* x, int length, int alpha, std::int32_t middle, Store store) noexcept
{
    std::int16_t denominatorExponent = 0;
    std::int32_t denominator = dspBesselI0_32s(&denominatorExponent, middle);
    denominatorExponent = static_cast<std::int16_t>(denominatorExponent - dspNormalize_32s(&denominator));
    // n (N-1-n) as a running sum: it grows by N - 2 - 2n from pair n to pair n + 1; it passes 32
    // bits from N of about 92682.
    std::int64_t product = 0;
    for (int n = 0; length - 1 - 2 * n > 0; ++n) {
        const std::int64_t root = rootQ15(product);
        // a sqrt(P) in Q21: a Q15 alpha times a Q15 root, at most the middle argument.
        std::int16_t exponent = 0;
        std::int32_t value = dspBesselI0_32s(&exponent, clampArgument((std::int64_t { alpha } * root) >> 9));
        if (value >= denominator) {
            value >>= 1;
            ++exponent;
        }
        const std::int32_t q
            = dspDivFraction_32s(static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(denominator));
        const int k = exponent - denominatorExponent > kLargestWeightExponent
            ? kLargestWeightExponent
            : exponent - denominatorExponent;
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
    std::int32_t middle = 0;
    if (!middleArgument(length, alpha, &middle))
        return kDspBadArgument;
    // The middle of an odd length has weight 1 and stays as it is.
    kaiserPairs(sourceDestination, length, alpha, middle, [](std::int16_t v, std::int32_t q, int k) {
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
    std::int32_t middle = 0;
    if (!middleArgument(length, alpha, &middle))
        return kDspBadArgument;
    kaiserPairs(sourceDestination, length, alpha, middle, [scale](std::int16_t v, std::int32_t q, int k) {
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
