/*
 * Converts in place between the bins of a packed n-point transform and the half spectrum of a real
 * one. One split and one merge template hold the arithmetic, and the exported functions only
 * choose the memory layout through Bins. Bins k and n - k are worked together because each result
 * needs both inputs; bin 0 is left as it was.
 */
#include "reader/dsp/fft/DspRealFftSteps.h"

namespace dsp {

namespace {

// Bin k lies k * Stride entries into both arrays: with Stride 2 and im one past re, bin 3 is
// pairs[6] and pairs[7].
template <int Stride> struct Bins {
    std::int32_t* re;
    std::int32_t* im;
    std::int32_t& r(int k) const noexcept { return re[k * Stride]; }
    std::int32_t& i(int k) const noexcept { return im[k * Stride]; }
};

inline std::int32_t narrow(std::int64_t value) noexcept
{
    return static_cast<std::int32_t>(value);
}

// Sums and halvings are 64-bit: two bins near full scale would carry out of 32 bits before the
// halving brings them back.
template <int Stride>
void split(const Bins<Stride>& x, int n, const std::int16_t* c, const std::int16_t* sn) noexcept
{
    for (int k = 1; k < n / 2; ++k) {
        const std::int64_t a = x.r(k);
        const std::int64_t b = x.r(n - k);
        const std::int64_t p = x.i(k);
        const std::int64_t q = x.i(n - k);
        const std::int64_t e = (a + b) >> 1;
        const std::int64_t f = (p + q) >> 1;
        const std::int64_t g = (p - q) >> 1;
        const std::int64_t h = (a - b) >> 1;
        // Adding 8192, half of 2^14, makes the Q14 shift round to nearest, once for the sum of
        // both products.
        const std::int64_t t = (f * sn[k] + h * c[k] + 8192) >> 14;
        const std::int64_t u = (h * sn[k] - f * c[k] + 8192) >> 14;
        x.i(k) = narrow(g - t);
        x.i(n - k) = narrow(-t - g);
        x.r(k) = narrow(e - u);
        x.r(n - k) = narrow(e + u);
    }
    // Here k equals n - k and the angle is a quarter turn (c = 0, sn = 16384), so the loop's
    // formulas shrink to a sign change. With n = 1 the index would be bin 0, which must stay
    // untouched.
    if (n >= 2)
        x.i(n / 2) = narrow(-static_cast<std::int64_t>(x.i(n / 2)));
}

template <int Stride>
void merge(const Bins<Stride>& x, int n, const std::int16_t* c, const std::int16_t* sn) noexcept
{
    for (int k = 1; k < n / 2; ++k) {
        const std::int64_t a = x.r(k);
        const std::int64_t b = x.r(n - k);
        const std::int64_t p = x.i(k);
        const std::int64_t q = x.i(n - k);
        const std::int64_t v = (-(p + q) * sn[k] + (a - b) * c[k] + 8192) >> 14;
        const std::int64_t w = (-(p + q) * c[k] + (b - a) * sn[k] + 8192) >> 14;
        x.i(k) = narrow(v + (p - q));
        x.i(n - k) = narrow(v - (p - q));
        x.r(k) = narrow(a + b + w);
        x.r(n - k) = narrow(a + b - w);
    }
    // The same quarter turn gives w = 0 and v = -2p; the factor 2 matches the loop, which has none
    // of split's halvings.
    if (n >= 2) {
        x.r(n / 2) = narrow(2 * static_cast<std::int64_t>(x.r(n / 2)));
        x.i(n / 2) = narrow(-2 * static_cast<std::int64_t>(x.i(n / 2)));
    }
}

} // namespace

void dspRealFftSplit(
    std::int32_t* re, std::int32_t* im, int n, const std::int16_t* c, const std::int16_t* sn) noexcept
{
    split(Bins<1> { re, im }, n, c, sn);
}

void dspRealFftSplitInterleaved(
    std::int32_t* pairs, int n, const std::int16_t* c, const std::int16_t* sn) noexcept
{
    split(Bins<2> { pairs, pairs + 1 }, n, c, sn);
}

void dspRealFftMerge(
    std::int32_t* re, std::int32_t* im, int n, const std::int16_t* c, const std::int16_t* sn) noexcept
{
    merge(Bins<1> { re, im }, n, c, sn);
}

void dspRealFftMergeInterleaved(
    std::int32_t* pairs, int n, const std::int16_t* c, const std::int16_t* sn) noexcept
{
    merge(Bins<2> { pairs, pairs + 1 }, n, c, sn);
}

} // namespace dsp
