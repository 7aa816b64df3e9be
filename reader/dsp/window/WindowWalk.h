// The walk that every window but Kaiser shares: both ends, the pairs (n, N-1-n) from the ends
// inwards with one weight each, and the middle element of an odd length with weight 1.
#pragma once

#include "reader/dsp/frame/DspFrame.h"
#include "reader/dsp/window/DspWindowMath.h"

#include <cstdint>

namespace dsp::detail {

// x w / 2^15 rounded, for a Q15 weight.
inline std::int16_t weighQ15(std::int16_t x, std::int64_t weight) noexcept
{
    return saturate16((weight * x + 16384) >> 15);
}

// x w 2^-(fractionBits + S) rounded and saturated.
inline std::int16_t weighScaled(std::int16_t x, std::int64_t weight, int fractionBits, int scale) noexcept
{
    return scaleTo16s(weight * x, fractionBits + scale);
}

// Calls pair(n) for n = 1, 2, ... while n < N-1-n, weighting both elements of the pair with the
// weight it returns through store(x, weight); the middle of an odd length goes through middle(x).
template <typename Weight, typename Store, typename Middle>
void walkPairs(std::int16_t* x, int length, Weight weight, Store store, Middle middle) noexcept
{
    int n = 1;
    for (; n < length - 1 - n; ++n) {
        const std::int64_t w = weight(n);
        x[n] = store(x[n], w);
        x[length - 1 - n] = store(x[length - 1 - n], w);
    }
    if (n == length - 1 - n)
        x[n] = middle(x[n]);
}

// cos(2 pi n / (N-1)) in Q30 for n = 1, 2, ..., by a rotation started from one table cosine: call
// next() once per pair, in order.
class CosineRotation {
public:
    explicit CosineRotation(int length) noexcept
    {
        const std::int32_t step = dspDivFraction_32s(1, static_cast<std::uint32_t>(length - 1));
        cosStep_ = dspCosTurn_32s(step);
        sinStep_ = dspCosTurn_32s((1 << 29) - step);
        cos_ = cosStep_;
        sin_ = sinStep_;
    }

    std::int64_t next() noexcept
    {
        const std::int64_t current = cos_;
        const std::int64_t c = (cos_ * cosStep_ - sin_ * sinStep_) >> 30;
        sin_ = (cos_ * sinStep_ + sin_ * cosStep_) >> 30;
        cos_ = c;
        return current;
    }

private:
    std::int64_t cosStep_ = 0;
    std::int64_t sinStep_ = 0;
    std::int64_t cos_ = 0;
    std::int64_t sin_ = 0;
};

} // namespace dsp::detail
