// Q15 FIR filtering of 16-bit samples: the one-output dot product, its two-output kernel and the
// plain in-place vector filter.
//
// Arithmetic of every output: the products taps[k] x window[k] are summed in pairs (taps 2j and
// 2j + 1), each pair sum shifted right by 7 (an odd last product alone likewise) and accumulated;
// the taps run in blocks of 256, each block's accumulator shifted right by 3 and added to a total;
// the output is (total + 16) >> 5 saturated to -32768..32767, which for short filters is the Q15
// product sum rounded to 16 bits. Sums are kept in 64 bits, so no choice of taps or samples wraps.
#pragma once

#include <cstdint>

namespace dsp {

// One output. `window` points at the newest sample; window[0 .. tapCount - 1] are the tapCount
// most recent samples, newest first. tapCount is at least 1.
std::int16_t firDotProduct16s(const std::int16_t* taps, const std::int16_t* window, int tapCount) noexcept;

// Two adjacent outputs over window[0 .. tapCount]: outputs[0] over window[0 ..] (the newer sample)
// and outputs[1] over window[1 ..] (the older one).
void firDotProductPair16s(
    std::int16_t outputs[2], const std::int16_t* taps, const std::int16_t* window, int tapCount) noexcept;

// Filters `count` samples in place. The delay line holds 2 x tapCount samples, each stored twice
// (at i and i + tapCount) so that every window is contiguous; *delayIndex (0 .. tapCount - 1) is
// where the next sample goes and moves down by one per sample, wrapping to tapCount - 1. The
// delay line and index carry the filter from one call to the next. A count of 0 or below changes
// nothing. Returns 0.
int firFilterQ15InPlace16s(std::int16_t* samples, int count, const std::int16_t* taps, int tapCount,
    std::int16_t* delayLine, int* delayIndex) noexcept;

} // namespace dsp
