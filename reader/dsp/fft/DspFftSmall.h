// Complex transforms of 2, 4 and 8 points in words, for the members of any length: the same
// sums, differences and rounded products as the kernel's passes form for these sizes (no
// twiddles enter them), worked out inline with the size known at compile time, and the result
// put in natural order.
#pragma once

#include "reader/dsp/frame/DspFrame.h"

#include <cstdint>

namespace dsp {

namespace fftsmall {

// x sqrt(1/2) in Q14, rounded as the passes round: (x 11585 + 8192) >> 14 in 64 bits.
inline std::int32_t timesHalfSqrt2(std::int32_t x) noexcept
{
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::int64_t { x } * 11585 + 8192) >> 14));
}

inline void two(std::int32_t* re, std::int32_t* im, int a, int b) noexcept
{
    const std::int32_t r = re[a];
    const std::int32_t m = im[a];
    re[a] = wrapAdd32(r, re[b]);
    re[b] = wrapSub32(r, re[b]);
    im[a] = wrapAdd32(m, im[b]);
    im[b] = wrapSub32(m, im[b]);
}

// The L-shaped head on points i, i + q, i + 2q, i + 3q: the sums into the first two, and
// u = (r1 + s2, s1 - r2), v = (r1 - s2, s1 + r2) returned in ur, ui, vr, vi.
struct Differences {
    std::int32_t ur, ui, vr, vi;
};

inline Differences head(std::int32_t* re, std::int32_t* im, int i, int q) noexcept
{
    const std::int32_t r1 = wrapSub32(re[i], re[i + 2 * q]);
    const std::int32_t r2 = wrapSub32(re[i + q], re[i + 3 * q]);
    const std::int32_t s1 = wrapSub32(im[i], im[i + 2 * q]);
    const std::int32_t s2 = wrapSub32(im[i + q], im[i + 3 * q]);
    re[i] = wrapAdd32(re[i], re[i + 2 * q]);
    re[i + q] = wrapAdd32(re[i + q], re[i + 3 * q]);
    im[i] = wrapAdd32(im[i], im[i + 2 * q]);
    im[i + q] = wrapAdd32(im[i + q], im[i + 3 * q]);
    return { wrapAdd32(r1, s2), wrapSub32(s1, r2), wrapSub32(r1, s2), wrapAdd32(s1, r2) };
}

inline void four(std::int32_t* re, std::int32_t* im) noexcept
{
    const Differences d = head(re, im, 0, 1);
    re[2] = d.ur;
    im[2] = d.ui;
    re[3] = d.vr;
    im[3] = d.vi;
    two(re, im, 0, 1);
}

inline void eight(std::int32_t* re, std::int32_t* im) noexcept
{
    const Differences z = head(re, im, 0, 2);
    re[4] = z.ur;
    im[4] = z.ui;
    re[6] = z.vr;
    im[6] = z.vi;
    // The eighth point rounds each product on its own.
    const Differences d = head(re, im, 1, 2);
    const std::int32_t a = timesHalfSqrt2(d.ur);
    const std::int32_t b = timesHalfSqrt2(d.ui);
    const std::int32_t c = timesHalfSqrt2(d.vr);
    const std::int32_t e = timesHalfSqrt2(d.vi);
    re[5] = wrapAdd32(a, b);
    im[5] = wrapSub32(b, a);
    re[7] = wrapSub32(e, c);
    im[7] = wrapSub32(wrapSub32(0, c), e);
    four(re, im);
    two(re, im, 4, 5);
    two(re, im, 6, 7);
}

// The transform of 2^Order points (Order 1..3) in place, left in bit-reversed order.
template <int Order> inline void passes(std::int32_t* re, std::int32_t* im) noexcept
{
    static_assert(Order >= 1 && Order <= 3, "two, four or eight points");
    if constexpr (Order == 1)
        two(re, im, 0, 1);
    else if constexpr (Order == 2)
        four(re, im);
    else
        eight(re, im);
}

// The load's and the store's scaling in words. v x 2^left kept to 32 bits.
inline std::int32_t up(std::int32_t v, int left) noexcept
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << left);
}

// v x 2^-shift rounded half up, shift > 0.
inline std::int32_t roundedDown(std::int32_t v, int shift) noexcept
{
    return (v >> shift) + ((v >> (shift - 1)) & 1);
}

// -v x 2^-shift rounded half up, shift > 0: with v = 2^shift a + b, it is -(a + (b > half)).
inline std::int32_t negatedRoundedDown(std::int32_t v, int shift) noexcept
{
    const std::uint32_t below = (std::uint32_t { 1 } << shift) - 1U;
    const std::uint32_t half = std::uint32_t { 1 } << (shift - 1);
    return wrapSub32(0, (v >> shift) + ((static_cast<std::uint32_t>(v) & below) > half ? 1 : 0));
}

// v x 2^left saturated into 32 bits, for left >= 0: high = INT32_MAX >> left, low = INT32_MIN >> left.
inline std::int32_t saturatedUp(std::int32_t v, int left, std::int32_t high, std::int32_t low) noexcept
{
    const std::int32_t shifted = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << left);
    return v > high ? INT32_MAX : (v < low ? INT32_MIN : shifted);
}

// -v x 2^left saturated: high where v < -high (and at v = -2^31), low where v > -low.
inline std::int32_t negatedSaturatedUp(std::int32_t v, int left, std::int32_t high, std::int32_t low) noexcept
{
    const std::int32_t shifted
        = static_cast<std::int32_t>(static_cast<std::uint32_t>(wrapSub32(0, v)) << left);
    const bool tooHigh = v < -high || v == INT32_MIN;
    const bool tooLow = left > 0 && v > wrapSub32(0, low);
    return tooHigh ? INT32_MAX : (tooLow ? INT32_MIN : shifted);
}

// The index whose value lands at k in natural order: the reversal of k in Order bits.
template <int Order> constexpr int reversed(int k) noexcept
{
    int r = 0;
    for (int b = 0; b < Order; ++b)
        r |= ((k >> b) & 1) << (Order - 1 - b);
    return r;
}

} // namespace fftsmall

} // namespace dsp
