// Fills of 16-bit sample arrays.
#pragma once

#include <cstdint>

namespace dsp {

// Sets `count` samples to 0; a count of 0 or below writes nothing. Returns 0.
int zeroSamples16s(std::int16_t* samples, int count) noexcept;

} // namespace dsp
