// Saturating absolute value of 16-bit arrays: -32768 gives 32767.
#pragma once

#include <cstdint>

namespace dsp {

// Both return 0; a length of 0 or below writes nothing.
int dspAbs_16s_InPlace(std::int16_t* sourceDestination, int length) noexcept;
int dspAbs_16s(const std::int16_t* source, std::int16_t* destination, int length) noexcept;

} // namespace dsp
