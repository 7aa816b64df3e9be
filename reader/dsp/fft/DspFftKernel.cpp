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

// The factors of one pass for every j = 1 .. Q-1 but the eighth point, laid out by j so that the
// butterflies run over contiguous data and factors. Below the eighth point they are the table
// entries of j x 2^p; above it, at Q - j, the same entries give e^(-2 pi i (Q - j) / S) =
// sin1 - i cos1 and e^(-6 pi i (Q - j) / S) = -sin3 + i cos3.
struct PassFactors {
    std::int32_t c1[1024];
    std::int32_t s1[1024];
    std::int32_t c3[1024];
    std::int32_t s3[1024];
};

inline void dspFftButterflyTwiddleMirror(PassFactors& f, int q, int j, std::int32_t cos1, std::int32_t sin1,
    std::int32_t cos3, std::int32_t sin3) noexcept
{
    f.c1[q - j] = sin1;
    f.s1[q - j] = cos1;
    f.c3[q - j] = -sin3;
    f.s3[q - j] = -cos3;
}

void passFactors(PassFactors& f, int p, int q, int e, const DspFftTwiddles& tw) noexcept
{
    for (int j = 1; j < e; ++j) {
        const int t = (j << p) - 1;
        f.c1[j] = tw.cos[t];
        f.s1[j] = tw.sin[t];
        f.c3[j] = tw.cos3[t];
        f.s3[j] = tw.sin3[t];
        dspFftButterflyTwiddleMirror(f, q, j, tw.cos[t], tw.sin[t], tw.cos3[t], tw.sin3[t]);
    }
}

inline std::int64_t wide(std::int32_t value) noexcept
{
    return value;
}

// (s + 8192) >> 14 kept to 32 bits: only bits 14..45 of the 64-bit sum survive the narrowing, so a
// logical shift gives the same result.
inline std::int32_t roundQ14Narrow(std::int64_t sum) noexcept
{
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(sum + kQ14Round) >> 14));
}

// The general butterflies at j = from .. to-1 of one group, whose quarters start at r0..r3 (real
// parts) and m0..m3 (imaginary parts): u x (c1 - i s1) into the third quarter and v x (c3 - i s3)
// into the fourth, each product a 64-bit sum of two products. The quarters never overlap.
template <int Stride>
__attribute__((always_inline)) inline void butterflyRun(std::int32_t* __restrict r0,
    std::int32_t* __restrict r1, std::int32_t* __restrict r2, std::int32_t* __restrict r3,
    std::int32_t* __restrict m0, std::int32_t* __restrict m1, std::int32_t* __restrict m2,
    std::int32_t* __restrict m3, int from, int to, const PassFactors& f) noexcept
{
    for (int j = from; j < to; ++j) {
        const int k = j * Stride;
        const std::uint32_t a0 = static_cast<std::uint32_t>(r0[k]);
        const std::uint32_t a1 = static_cast<std::uint32_t>(r1[k]);
        const std::uint32_t a2 = static_cast<std::uint32_t>(r2[k]);
        const std::uint32_t a3 = static_cast<std::uint32_t>(r3[k]);
        const std::uint32_t b0 = static_cast<std::uint32_t>(m0[k]);
        const std::uint32_t b1 = static_cast<std::uint32_t>(m1[k]);
        const std::uint32_t b2 = static_cast<std::uint32_t>(m2[k]);
        const std::uint32_t b3 = static_cast<std::uint32_t>(m3[k]);
        r0[k] = wrapTo32(a0 + a2);
        r1[k] = wrapTo32(a1 + a3);
        m0[k] = wrapTo32(b0 + b2);
        m1[k] = wrapTo32(b1 + b3);
        const std::uint32_t r1d = a0 - a2;
        const std::uint32_t r2d = a1 - a3;
        const std::uint32_t s1d = b0 - b2;
        const std::uint32_t s2d = b1 - b3;
        const std::int32_t ur = wrapTo32(r1d + s2d);
        const std::int32_t ui = wrapTo32(s1d - r2d);
        const std::int32_t vr = wrapTo32(r1d - s2d);
        const std::int32_t vi = wrapTo32(s1d + r2d);
        r2[k] = roundQ14Narrow(wide(ur) * f.c1[j] + wide(ui) * f.s1[j]);
        m2[k] = roundQ14Narrow(wide(ui) * f.c1[j] - wide(ur) * f.s1[j]);
        r3[k] = roundQ14Narrow(wide(vr) * f.c3[j] + wide(vi) * f.s3[j]);
        m3[k] = roundQ14Narrow(wide(vi) * f.c3[j] - wide(vr) * f.s3[j]);
    }
}

// The runs are built twice, for processors with and without 256-bit integer vectors, and the
// loader picks one; both give the same results.
__attribute__((target_clones("avx2", "default"))) void butterflyRunSplit(std::int32_t* __restrict r0,
    std::int32_t* __restrict r1, std::int32_t* __restrict r2, std::int32_t* __restrict r3,
    std::int32_t* __restrict m0, std::int32_t* __restrict m1, std::int32_t* __restrict m2,
    std::int32_t* __restrict m3, int from, int to, const PassFactors& f) noexcept
{
    butterflyRun<1>(r0, r1, r2, r3, m0, m1, m2, m3, from, to, f);
}

__attribute__((target_clones("avx2", "default"))) void butterflyRunInterleaved(std::int32_t* __restrict r0,
    std::int32_t* __restrict r1, std::int32_t* __restrict r2, std::int32_t* __restrict r3,
    std::int32_t* __restrict m0, std::int32_t* __restrict m1, std::int32_t* __restrict m2,
    std::int32_t* __restrict m3, int from, int to, const PassFactors& f) noexcept
{
    butterflyRun<2>(r0, r1, r2, r3, m0, m1, m2, m3, from, to, f);
}

template <int Stride>
inline void dspFftButterflyTwiddle(
    const Points<Stride>& x, int i0, int q, int from, int to, const PassFactors& f) noexcept
{
    if (from >= to)
        return;
    auto run = Stride == 1 ? butterflyRunSplit : butterflyRunInterleaved;
    run(&x.r(i0), &x.r(i0 + q), &x.r(i0 + 2 * q), &x.r(i0 + 3 * q), &x.i(i0), &x.i(i0 + q), &x.i(i0 + 2 * q),
        &x.i(i0 + 3 * q), from, to, f);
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
inline void splitRadixPasses(const Points<Stride>& x, int order, const DspFftTwiddles& tw) noexcept
{
    const int n = 1 << order;
    PassFactors factors;
    for (int p = 0; p <= order - 2; ++p) {
        const int span = n >> p;
        const int q = span >> 2;
        const int e = span >> 3;
        passFactors(factors, p, q, e, tw);
        // Visit the group starts of the split-radix walk; each group's butterflies touch only
        // its own four quarters, so doing them group by group keeps the data close.
        for (int is = 0, id = 2 * span; is < n; is = 2 * id - span, id *= 4) {
            for (int i0 = is; i0 < n; i0 += id) {
                dspFftButterflyZero(x, i0, q);
                if (q > 1)
                    dspFftButterflyEighth(x, i0 + e, q);
                dspFftButterflyTwiddle(x, i0, q, 1, e, factors);
                dspFftButterflyTwiddle(x, i0, q, e + 1, q, factors);
            }
        }
    }
    dspFftLastPass(x, n);
}

void passesSplit(std::int32_t* re, std::int32_t* im, int order, const DspFftTwiddles& tw) noexcept
{
    splitRadixPasses(Points<1> { re, im }, order, tw);
}

void passesInterleaved(std::int32_t* pairs, int order, const DspFftTwiddles& tw) noexcept
{
    splitRadixPasses(Points<2> { pairs, pairs + 1 }, order, tw);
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

void dspFftSelectBuild(DspFftBuild) noexcept { }

void dspFftSplitRadix_32s(
    std::int32_t* re, std::int32_t* im, int order, const DspFftTwiddles& twiddles) noexcept
{
    passesSplit(re, im, order, twiddles);
}

void dspFftSplitRadixOrdered_32s(
    std::int32_t* re, std::int32_t* im, int order, const DspFftTwiddles& twiddles) noexcept
{
    passesSplit(re, im, order, twiddles);
    bitReverse(Points<1> { re, im }, order);
}

void dspFftSplitRadixInterleaved_32s(std::int32_t* pairs, int order, const DspFftTwiddles& twiddles) noexcept
{
    passesInterleaved(pairs, order, twiddles);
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
