// Bit counts used to normalise values before a table look-up.
#pragma once

#include <cstdint>

namespace dsp {

// The number of bits needed to write a value of 0 or more (0 for 0, 1 for 1, 31 for 2147483647);
// for a negative value the count of its bitwise complement (0 for -1, 31 for -2147483648).
int dspSignificantBits_32s(std::int32_t value) noexcept;

} // namespace dsp
