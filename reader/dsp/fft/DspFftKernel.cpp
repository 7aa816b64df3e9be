#include "reader/dsp/fft/DspFftKernel.h"

#include "reader/dsp/frame/DspFrame.h"

#include <utility>

namespace dsp {

namespace {

constexpr std::int64_t kQ14Round = 8192;
// sqrt(1/2) in Q14.
constexpr std::int64_t kHalfSqrt2 = 11585;

inline std::int32_t roundQ14(std::int64_t sum) noexcept
{
    return static_cast<std::int32_t>((sum + kQ14Round) >> 14);
}

// A view of n complex points spaced Stride words apart: split arrays use 1, interleaved pairs 2.
template <int Stride> struct Points {
    std::int32_t* re;
    std::int32_t* im;
    std::int32_t& r(int k) const noexcept { return re[k * Stride]; }
    std::int32_t& i(int k) const noexcept { return im[k * Stride]; }
};

// The L-shaped head shared by every butterfly of a group: the sums go to i0 and i1, and the
// differences u = (x0 - x2) - i (x1 - x3), v = (x0 - x2) + i (x1 - x3) are returned.
struct Differences {
    std::int32_t ur, ui, vr, vi;
};

template <int Stride> inline Differences butterflyHead(const Points<Stride>& x, int i0, int q) noexcept
{
    const int i1 = i0 + q;
    const int i2 = i1 + q;
    const int i3 = i2 + q;
    const std::int32_t r1 = wrapSub32(x.r(i0), x.r(i2));
    const std::int32_t r2 = wrapSub32(x.r(i1), x.r(i3));
    const std::int32_t s1 = wrapSub32(x.i(i0), x.i(i2));
    const std::int32_t s2 = wrapSub32(x.i(i1), x.i(i3));
    x.r(i0) = wrapAdd32(x.r(i0), x.r(i2));
    x.r(i1) = wrapAdd32(x.r(i1), x.r(i3));
    x.i(i0) = wrapAdd32(x.i(i0), x.i(i2));
    x.i(i1) = wrapAdd32(x.i(i1), x.i(i3));
    return { wrapAdd32(r1, s2), wrapSub32(s1, r2), wrapSub32(r1, s2), wrapAdd32(s1, r2) };
}

// Twiddle-free butterfly: u and v are stored as they are.
template <int Stride> inline void dspFftButterflyZero(const Points<Stride>& x, int i0, int q) noexcept
{
    const Differences d = butterflyHead(x, i0, q);
    x.r(i0 + 2 * q) = d.ur;
    x.i(i0 + 2 * q) = d.ui;
    x.r(i0 + 3 * q) = d.vr;
    x.i(i0 + 3 * q) = d.vi;
}

// The butterfly at the eighth point: u x e^(-i pi/4) and v x e^(-3i pi/4), each component
// multiplied by sqrt(1/2) on its own in 64 bits and rounded before the sums.
template <int Stride> inline void dspFftButterflyEighth(const Points<Stride>& x, int i0, int q) noexcept
{
    const Differences d = butterflyHead(x, i0, q);
    const std::int32_t a = roundQ14(d.ur * kHalfSqrt2);
    const std::int32_t b = roundQ14(d.ui * kHalfSqrt2);
    const std::int32_t c = roundQ14(d.vr * kHalfSqrt2);
    const std::int32_t e = roundQ14(d.vi * kHalfSqrt2);
    x.r(i0 + 2 * q) = wrapAdd32(a, b);
    x.i(i0 + 2 * q) = wrapSub32(b, a);
    x.r(i0 + 3 * q) = wrapSub32(e, c);
    x.i(i0 + 3 * q) = wrapTo32(0U - static_cast<std::uint32_t>(c) - static_cast<std::uint32_t>(e));
}

// The general butterfly at j: u x (cos1 - i sin1), v x (cos3 - i sin3).
template <int Stride>
inline void dspFftButterflyTwiddle(const Points<Stride>& x, int i0, int q, std::int64_t c1, std::int64_t s1,
    std::int64_t c3, std::int64_t s3) noexcept
{
    const Differences d = butterflyHead(x, i0, q);
    x.r(i0 + 2 * q) = roundQ14(d.ur * c1 + d.ui * s1);
    x.i(i0 + 2 * q) = roundQ14(d.ui * c1 - d.ur * s1);
    x.r(i0 + 3 * q) = roundQ14(d.vr * c3 + d.vi * s3);
    x.i(i0 + 3 * q) = roundQ14(d.vi * c3 - d.vr * s3);
}

// The butterfly at Q - j with the entries of j: e^(-2 pi i (Q - j) / S) = sin1 - i cos1 and
// e^(-6 pi i (Q - j) / S) = -sin3 + i cos3.
template <int Stride>
inline void dspFftButterflyTwiddleMirror(const Points<Stride>& x, int i0, int q, std::int64_t c1,
    std::int64_t s1, std::int64_t c3, std::int64_t s3) noexcept
{
    const Differences d = butterflyHead(x, i0, q);
    x.r(i0 + 2 * q) = roundQ14(d.ur * s1 + d.ui * c1);
    x.i(i0 + 2 * q) = roundQ14(d.ui * s1 - d.ur * c1);
    x.r(i0 + 3 * q) = roundQ14(-(d.vr * s3) - d.vi * c3);
    x.i(i0 + 3 * q) = roundQ14(d.vr * c3 - d.vi * s3);
}

// The closing length-2 butterflies (a, b) -> (a + b, a - b).
template <int Stride> inline void dspFftLastPass(const Points<Stride>& x, int n) noexcept
{
    for (int is = 0, id = 4; is < n; is = 2 * id - 2, id *= 4) {
        for (int i = is; i < n; i += id) {
            const std::int32_t a = x.r(i);
            const std::int32_t b = x.r(i + 1);
            x.r(i) = wrapAdd32(a, b);
            x.r(i + 1) = wrapSub32(a, b);
            const std::int32_t c = x.i(i);
            const std::int32_t e = x.i(i + 1);
            x.i(i) = wrapAdd32(c, e);
            x.i(i + 1) = wrapSub32(c, e);
        }
    }
}

template <int Stride>
void splitRadixPasses(const Points<Stride>& x, int order, const DspFftTwiddles& tw) noexcept
{
    const int n = 1 << order;
    for (int p = 0; p <= order - 2; ++p) {
        const int span = n >> p;
        const int q = span >> 2;
        const int e = span >> 3;
        // Visit the group starts of the split-radix walk; each group's butterflies touch only
        // its own four quarters, so doing them group by group keeps the data close.
        for (int is = 0, id = 2 * span; is < n; is = 2 * id - span, id *= 4) {
            for (int i0 = is; i0 < n; i0 += id) {
                dspFftButterflyZero(x, i0, q);
                if (q > 1)
                    dspFftButterflyEighth(x, i0 + e, q);
                for (int j = 1; j < e; ++j) {
                    const int t = (j << p) - 1;
                    const std::int64_t c1 = tw.cos[t];
                    const std::int64_t s1 = tw.sin[t];
                    const std::int64_t c3 = tw.cos3[t];
                    const std::int64_t s3 = tw.sin3[t];
                    dspFftButterflyTwiddle(x, i0 + j, q, c1, s1, c3, s3);
                    dspFftButterflyTwiddleMirror(x, i0 + q - j, q, c1, s1, c3, s3);
                }
            }
        }
    }
    dspFftLastPass(x, n);
}

template <int Stride> inline void swapPoints(const Points<Stride>& x, int a, int b) noexcept
{
    std::swap(x.r(a), x.r(b));
    std::swap(x.i(a), x.i(b));
}

// Bit reversal over the even indices below n/2: with r the reversal of an even j, the reversals
// of j + 1, j + n/2 and j + n/2 + 1 are r + n/2, r + 1 and r + n/2 + 1, so one reversal places
// four points.
template <int Stride> void bitReverse(const Points<Stride>& x, int order) noexcept
{
    const int n = 1 << order;
    if (n < 4)
        return;
    const int half = n / 2;
    // Reversed index of every even j below n/2 at j/2; reversal of j + 2^t is that of j plus
    // n / 2^(t+1).
    std::int32_t reversed[1024];
    reversed[0] = 0;
    for (int t = 1; (1 << t) < half; ++t) {
        const int step = 1 << t;
        for (int j = 0; j < step; j += 2)
            reversed[(j + step) / 2] = reversed[j / 2] + (n >> (t + 1));
    }
    for (int j = 0; j < half; j += 2) {
        const int r = reversed[j / 2];
        if (r > j) {
            swapPoints(x, j, r);
            swapPoints(x, j + half + 1, r + half + 1);
            swapPoints(x, j + half, r + 1);
            swapPoints(x, j + 1, r + half);
        } else if (r == j) {
            swapPoints(x, j + 1, r + half);
        }
    }
}

} // namespace

void dspFftSplitRadix_32s(
    std::int32_t* re, std::int32_t* im, int order, const DspFftTwiddles& twiddles) noexcept
{
    splitRadixPasses(Points<1> { re, im }, order, twiddles);
}

void dspFftSplitRadixOrdered_32s(
    std::int32_t* re, std::int32_t* im, int order, const DspFftTwiddles& twiddles) noexcept
{
    splitRadixPasses(Points<1> { re, im }, order, twiddles);
    bitReverse(Points<1> { re, im }, order);
}

void dspFftSplitRadixInterleaved_32s(std::int32_t* pairs, int order, const DspFftTwiddles& twiddles) noexcept
{
    splitRadixPasses(Points<2> { pairs, pairs + 1 }, order, twiddles);
}

void dspFftBitReverse(std::int32_t* re, std::int32_t* im, int order) noexcept
{
    bitReverse(Points<1> { re, im }, order);
}

void dspFftBitReverseInterleaved(std::int32_t* pairs, int order) noexcept
{
    bitReverse(Points<2> { pairs, pairs + 1 }, order);
}

} // namespace dsp
