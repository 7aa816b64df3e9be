// Copying and filling 16-bit arrays. Filling with zeros is zeroSamples16s
// (reader/dsp/SampleFill16s.h), which the sound path shares.
#pragma once

#include <cstdint>

namespace dsp {

// destination[i] = source[i]; the arrays must not overlap. Returns 0; a length below 1 copies
// nothing.
int dspCopy_16s(const std::int16_t* source, std::int16_t* destination, int length) noexcept;

// destination[i] = value. Returns 0; a length below 1 writes nothing.
int dspFill_16s(std::int16_t value, std::int16_t* destination, int length) noexcept;

} // namespace dsp
