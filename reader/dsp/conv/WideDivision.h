// Wide integer division of the correlation family: a signed 64-bit value by an unsigned 32-bit
// divisor with its remainder, and the Q31 reciprocal 2^31 / x.
#pragma once

#include <cstdint>

namespace dsp {

struct DspDivision64 {
    std::int64_t quotient; // truncated towards zero
    std::int64_t remainder; // with the sign of the value
};

// value / divisor; a divisor of 0 gives quotient 0 and the value itself as remainder.
DspDivision64 dspDivide_64s(std::int64_t value, std::uint32_t divisor) noexcept;

// floor(2^31 / x) for a positive x, as a 32-bit pattern (x = 1 gives 0x80000000); 0 for x <= 0.
std::uint32_t dspReciprocalQ31(std::int32_t x) noexcept;

} // namespace dsp
