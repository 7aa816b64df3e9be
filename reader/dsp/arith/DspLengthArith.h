// Output-length arithmetic for callers that size their buffers.
#pragma once

#include <cstdint>

namespace dsp {

// *result = a * b + c, wrapping in 32 bits. Returns 0.
int dspMulAddLength(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t* result) noexcept;

// *result = q = a / b truncated towards zero, plus 1 when the remainder a - b q exceeds c. The
// one quotient that leaves 32 bits (-2147483648 / -1) saturates; a divisor of 0 stores 0.
// Returns 0.
int dspDivLengthUp(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t* result) noexcept;

} // namespace dsp
