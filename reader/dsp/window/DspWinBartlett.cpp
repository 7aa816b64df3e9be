// Bartlett: the weight 2n / (N-1) grows by one Q31 step per pair.
#include "reader/dsp/window/DspWindow.h"
#include "reader/dsp/window/WindowWalk.h"

namespace dsp {

namespace {

std::int64_t bartlettStep(int length) noexcept
{
    // Length 5 gives 2/4, which is 2^30. Length 3 gets the capped 2147483647 instead of 2^31, but
    // has no pair to weigh with it.
    return dspDivFraction_32s(2, static_cast<std::uint32_t>(length - 1));
}

} // namespace

int dspWinBartlett_16s_InPlace(std::int16_t* sourceDestination, int length) noexcept
{
    if (length < 3)
        return kDspOk;
    std::int16_t* x = sourceDestination;
    x[0] = 0;
    x[length - 1] = 0;
    const std::int64_t step = bartlettStep(length);
    // Each weight is computed from n and only then rounded to Q15: at length 5, n = 1 gives 16384,
    // one half.
    detail::walkPairs(
        x, length, [step](int n) { return (n * step + 32768) >> 16; }, detail::weighQ15,
        [](std::int16_t v) { return v; });
    return kDspOk;
}

int dspWinBartlett_16s_InPlace_Scaled(std::int16_t* sourceDestination, int length, int scale) noexcept
{
    if (length < 3)
        return kDspOk;
    std::int16_t* x = sourceDestination;
    x[0] = 0;
    x[length - 1] = 0;
    const std::int64_t step = bartlettStep(length);
    const auto store
        = [scale](std::int16_t v, std::int64_t w) { return detail::weighScaled(v, w, 31, scale); };
    // The middle goes through store so that the scale reaches it too: with a scale of 2, 1000
    // becomes 250.
    detail::walkPairs(
        x, length, [step](int n) { return n * step; }, store,
        [&](std::int16_t v) { return store(v, std::int64_t { 1 } << 31); });
    return kDspOk;
}

} // namespace dsp
