/*
 * Builds each sample by adding a constant change to a running value and correcting that value
 * where the wave turns. On the stateful path the caller reserves the reported size, the init call
 * derives both slopes and the starting value, and each generate call resumes where the last one
 * stopped. The direct path needs no state: it tracks a phase beside the value. At a turn the
 * stateful path folds the overshoot back, while the direct path recomputes the value from the
 * phase, so rounding in its change builds up over one part only.
 */
#include "reader/dsp/generators/TriangleGenerator16s.h"

#include "reader/dsp/frame/DspFrame.h"

#include <algorithm>

namespace dsp {

namespace {

constexpr std::int64_t kTurnsPerRadian = 1367130551; // 2^32 / pi
constexpr std::int64_t kPiQ15 = 102944;
constexpr std::int64_t kPeriod = std::int64_t { 1 } << 30; // phase units of one turn
constexpr std::int64_t kOne = std::int64_t { 1 } << 30; // Q30

// numerator / denominator in Q30, for 0 <= numerator and denominator > 0.
std::int64_t fractionQ30(std::int64_t numerator, std::int64_t denominator) noexcept
{
    return static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(numerator) << 30) / static_cast<std::uint64_t>(denominator));
}

// Divisions by lengths of the wave's parts: an asymmetry at or beyond pi would leave a part of no
// length, which is kept at one unit instead of dividing by zero.
std::int64_t atLeastOne(std::int64_t length) noexcept
{
    return std::max<std::int64_t>(length, 1);
}

} // namespace

int dspTriangleStateSize_16s(int* size) noexcept
{
    *size = static_cast<int>(sizeof(DspTriangleState));
    return 0;
}

int dspTriangleInit_16s(DspTriangleState* state, std::int16_t magnitude, std::int32_t frequency,
    std::int32_t phase, std::int32_t asymmetry) noexcept
{
    const std::int64_t mag = magnitude;
    const std::int64_t falling = atLeastOne(kPiQ15 + asymmetry);
    const std::int64_t rising = atLeastOne(kPiQ15 - asymmetry);
    // k is the change per sample times a part's length, so dividing by each length gives that
    // part's slope. Magnitude 1000, frequency 1024 and asymmetry 0 give 4096000, or 125 x 2^15: 16
    // samples down and 16 back up.
    const std::int64_t k = mag * (4 * kPiQ15) * frequency;
    state->peak = mag * 32768;
    state->fallingSlope = -k / falling;
    state->risingSlope = k / rising;
    state->riseToFall = rising * kOne / falling;
    state->fallToRise = falling * kOne / rising;
    std::int64_t t = 0;
    // t runs from 1 to -1 over the fall and back to 1 over the rise, in Q30. Nothing reduces the
    // phase here, so it has to lie within one turn already.
    if (phase >= falling) {
        state->slope = state->risingSlope;
        t = (static_cast<std::int64_t>(phase) - falling) * (std::int64_t { 1 } << 31) / rising - kOne;
    } else {
        state->slope = state->fallingSlope;
        t = kOne - static_cast<std::int64_t>(phase) * (std::int64_t { 1 } << 31) / falling;
    }
    state->value = (t * mag) >> 15;
    return 0;
}

int dspTriangleGenerate_16s(std::int16_t* destination, int length, DspTriangleState* state) noexcept
{
    if (length <= 0)
        return 0;
    std::int64_t value = state->value;
    std::int64_t slope = state->slope;
    const std::int64_t peak = state->peak;
    for (int n = 0; n < length; ++n) {
        destination[n] = saturate16(value >> 15);
        value += slope;
        // Past a turning point the overshoot comes back at the other slope, in proportion to the
        // two slopes' magnitudes.
        if (slope > 0 && value > peak) {
            // With a rising slope of 300 and a falling slope of -100 the ratio is 1/3, so 90 above
            // the peak becomes 30 below it.
            value = peak - (((value - peak) * state->riseToFall) >> 30);
            slope = state->fallingSlope;
        } else if (slope < 0 && value < -peak) {
            value = -peak + (((-peak - value) * state->fallToRise) >> 30);
            slope = state->risingSlope;
        }
    }
    state->value = value;
    state->slope = slope;
    return 0;
}

int dspTriangle_16s(std::int16_t* destination, int length, std::int16_t magnitude, std::int32_t frequency,
    std::int32_t phase, std::int32_t asymmetry) noexcept
{
    if (length <= 0)
        return 0;
    const std::int64_t mag = magnitude;
    const std::int64_t step = static_cast<std::int64_t>(frequency) * 32768;
    // Length of the falling part, half a turn at asymmetry 0. The clamp leaves both parts at least
    // one unit long, so neither division meets a zero.
    const std::int64_t h = std::clamp<std::int64_t>(
        (std::int64_t { 1 } << 29) + ((asymmetry * kTurnsPerRadian) >> 18), 1, kPeriod - 1);
    std::int64_t at = (phase * kTurnsPerRadian) >> 18;
    const auto fallingValue = [&](std::int64_t p) { return (mag * (kOne - 2 * fractionQ30(p, h))) >> 15; };
    const auto risingValue
        = [&](std::int64_t p) { return (mag * (2 * fractionQ30(p - h, kPeriod - h) - kOne)) >> 15; };
    const std::int64_t fallingChange = -((mag * 2 * fractionQ30(step, h) + 16384) >> 15);
    const std::int64_t risingChange = (mag * 2 * fractionQ30(step, kPeriod - h) + 16384) >> 15;
    bool falling = at < h;
    std::int64_t value = falling ? fallingValue(at) : risingValue(at);
    std::int64_t change = falling ? fallingChange : risingChange;
    for (int n = 0; n < length; ++n) {
        if (at > kPeriod - 1) {
            at -= kPeriod;
            falling = true;
            value = fallingValue(at);
            change = fallingChange;
        }
        // Tested after the wrap, not as its alternative: when the falling part is shorter than a
        // step, one sample can both wrap and land on the rise.
        if (falling && at >= h) {
            falling = false;
            value = risingValue(at);
            change = risingChange;
        }
        destination[n] = saturate16((value + 16384) >> 15);
        value += change;
        at += step;
    }
    return 0;
}

} // namespace dsp
