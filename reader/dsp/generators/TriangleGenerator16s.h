// Triangle waves in 16-bit samples: a direct form computing a block from its arguments alone and
// a recursive form whose position lives in a caller-owned state.
//
// The wave starts at +magnitude at phase 0, falls linearly to -magnitude over the first
// (pi + asymmetry) of each 2 pi turn and rises back over the rest. Units as for the tones: the
// relative frequency is a Q15 fraction of the sampling rate, phase and asymmetry are Q15 radians
// (pi is 102944). Every member returns 0; the generators return at once for a length of 0 or
// below.
#pragma once

#include <cstdint>

namespace dsp {

// All values x 2^15 where they carry the magnitude; ratios in Q30.
struct DspTriangleState {
    std::int64_t peak;
    std::int64_t slope; // current change per sample
    std::int64_t fallingSlope;
    std::int64_t risingSlope;
    std::int64_t riseToFall; // rising length / falling length
    std::int64_t fallToRise;
    std::int64_t value;
};

int dspTriangleStateSize_16s(int* size) noexcept;
int dspTriangleInit_16s(DspTriangleState* state, std::int16_t magnitude, std::int32_t frequency,
    std::int32_t phase, std::int32_t asymmetry) noexcept;
int dspTriangleGenerate_16s(std::int16_t* destination, int length, DspTriangleState* state) noexcept;

int dspTriangle_16s(std::int16_t* destination, int length, std::int16_t magnitude, std::int32_t frequency,
    std::int32_t phase, std::int32_t asymmetry) noexcept;

} // namespace dsp
