// Cosine tones in 16-bit samples: a direct form that computes a block from its arguments alone,
// and a recursive form that turns a phasor in a caller-owned state, so that consecutive calls
// continue one tone.
//
// Units: the relative frequency is a Q15 fraction of the sampling rate (0.5 is 16384), the phase
// is in Q15 radians (pi is 102944), the magnitude is a 16-bit value. Every member returns 0; the
// generators return at once for a length of 0 or below.
#pragma once

#include <cstdint>

namespace dsp {

// Cosine and sine of the phase step in Q30, then the phasor (magnitude x cos and sin of the
// current phase, x 2^15).
struct DspToneState {
    std::int32_t stepCos;
    std::int32_t stepSin;
    std::int32_t real;
    std::int32_t imaginary;
};

int dspToneStateSize_16s(int* size) noexcept;
int dspToneInit_16s(
    DspToneState* state, std::int16_t magnitude, std::int32_t frequency, std::int32_t phase) noexcept;
int dspToneGenerate_16s(std::int16_t* destination, int length, DspToneState* state) noexcept;

// magnitude x cos(phase + 2 pi frequency n) for n = 0..length-1, from the quarter-turn table.
int dspTone_16s(std::int16_t* destination, int length, std::int16_t magnitude, std::int32_t frequency,
    std::int32_t phase) noexcept;

} // namespace dsp
