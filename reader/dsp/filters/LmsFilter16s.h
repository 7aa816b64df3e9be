// An adaptive FIR filter on 16-bit samples whose 32-bit taps (read as Q15, not limited to -1..1)
// follow the least-mean-squares rule after every sample.
//
// The delay line is kept as the FIR filters keep theirs: 2N samples, each stored at i and i + N,
// newest first from the delay index i (0..N-1), which moves down by one per sample. The output
// is the exact 64-bit sum of taps x window shifted right by 15 and saturated; the error against
// the desired value, times the Q15 step size, moves every tap towards it. Both members return 0;
// without taps (N below 1) the output is 0 and nothing else changes.
#pragma once

#include <cstdint>

namespace dsp {

int dspLmsOne_16s(std::int16_t sample, std::int16_t desired, std::int16_t* output, std::int32_t* taps,
    int tapCount, std::int32_t stepSize, std::int16_t* delayLine, int* delayIndex) noexcept;
int dspLmsOne_16s_InPlace(std::int16_t* sample, std::int16_t desired, std::int32_t* taps, int tapCount,
    std::int32_t stepSize, std::int16_t* delayLine, int* delayIndex) noexcept;

} // namespace dsp
