/*
 * Computes buffer lengths from three integers; the product form wraps on overflow, while the
 * division form works in 64 bits and saturates.
 */
#include "reader/dsp/arith/DspLengthArith.h"

#include "reader/dsp/frame/DspFrame.h"

namespace dsp {

int dspMulAddLength(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t* result) noexcept
{
    *result = wrapAdd32(wrapMul32(a, b), c);
    return kDspOk;
}

int dspDivLengthUp(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t* result) noexcept
{
    if (b == 0) {
        *result = 0;
        return kDspOk;
    }
    // In 64 bits the quotient of -2^31 by -1 exists instead of trapping.
    const std::int64_t quotient = std::int64_t { a } / b;
    // For a = 7, b = 2, c = 0 the remainder 1 exceeds 0, so 4 is stored.
    const std::int64_t remainder = a - quotient * b;
    *result = saturate32(remainder > c ? quotient + 1 : quotient);
    return kDspOk;
}

} // namespace dsp
