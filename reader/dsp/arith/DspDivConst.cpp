#include "reader/dsp/arith/DspDivConst.h"

#include "reader/dsp/frame/DspFrame.h"
#include "reader/dsp/frame/DspSignificantBits.h"

namespace dsp {

namespace {

constexpr int kWidestExponent = 62;

// floor(2^exponent / divisor) for a divisor above 0, by restoring division: the divisor is
// aligned under the highest bit of 2^exponent and subtracted while it fits, one quotient bit per
// step.
std::int64_t pow2QuotientPositive(std::int32_t divisor, int exponent) noexcept
{
    const int alignment = exponent - (dspSignificantBits_32s(divisor) - 1);
    if (alignment < 0)
        return 0;
    std::int64_t remainder = std::int64_t { 1 } << exponent;
    std::int64_t shifted = std::int64_t { divisor } << alignment;
    std::int64_t quotient = 0;
    for (int step = 0; step <= alignment; ++step) {
        if (remainder - shifted >= 0) {
            remainder -= shifted;
            quotient = 2 * quotient + 1;
        } else {
            quotient = 2 * quotient;
        }
        shifted >>= 1;
    }
    return quotient;
}

// 2^exponent / divisor truncated towards zero for a divisor below 0, the same steps on negative
// quantities.
std::int64_t pow2QuotientNegative(std::int32_t divisor, int exponent) noexcept
{
    // The bit count of a negative value is that of its complement, -divisor - 1.
    const int alignment = exponent - dspSignificantBits_32s(divisor);
    if (alignment < 0)
        return 0;
    std::int64_t remainder = -(std::int64_t { 1 } << exponent);
    // divisor x 2^alignment, at least -2^exponent.
    std::int64_t shifted = -(std::int64_t { -static_cast<std::int64_t>(divisor) } << alignment);
    std::int64_t quotient = 0;
    for (int step = 0; step <= alignment; ++step) {
        if (remainder - shifted <= 0) {
            remainder -= shifted;
            quotient = 2 * quotient + 1;
        } else {
            quotient = 2 * quotient;
        }
        shifted = sar64(shifted, 1);
    }
    return -quotient;
}

int subDivConst(const std::int16_t* source, std::int16_t* destination, int length, std::int32_t offset,
    std::int32_t divisor, int exponent, int shift) noexcept
{
    if (length < 1)
        return kDspOk;
    const std::int64_t reciprocal = dspPow2DivWide(divisor, exponent);
    const std::int64_t half = std::int64_t { 1 } << (shift - 1);
    // A difference of magnitude up to `fits` times the reciprocal stays inside 64 bits; larger
    // ones (only with reciprocals beyond 2^31) are far beyond 16 bits after the shift.
    const std::uint64_t magnitude = reciprocal < 0 ? 0 - static_cast<std::uint64_t>(reciprocal)
                                                   : static_cast<std::uint64_t>(reciprocal);
    int reciprocalBits = 0;
    while (reciprocalBits < 64 && (magnitude >> reciprocalBits) != 0)
        ++reciprocalBits;
    const std::int64_t fits = sar64(INT64_MAX - half, reciprocalBits);
    for (int i = 0; i < length; ++i) {
        // The whole quotient saturates, not its low 32 bits, so a far-off offset cannot wrap.
        const std::int64_t difference = std::int64_t { source[i] } - offset;
        if (difference > fits || difference < -fits)
            destination[i] = (difference < 0) == (reciprocal < 0) ? INT16_MAX : INT16_MIN;
        else
            destination[i] = saturate16(sar64(difference * reciprocal + half, shift));
    }
    return kDspOk;
}

} // namespace

std::int64_t dspPow2DivWide(std::int32_t divisor, int exponent) noexcept
{
    if (divisor == 0 || exponent < 0 || exponent > kWidestExponent)
        return 0;
    return divisor > 0 ? pow2QuotientPositive(divisor, exponent) : pow2QuotientNegative(divisor, exponent);
}

std::int32_t dspPow2DivPositive(std::int32_t divisor, int exponent) noexcept
{
    return divisor > 0 ? saturate32(dspPow2DivWide(divisor, exponent)) : 0;
}

std::int32_t dspPow2DivNegative(std::int32_t divisor, int exponent) noexcept
{
    return divisor < 0 ? saturate32(dspPow2DivWide(divisor, exponent)) : 0;
}

int dspSubDivConst_16s(const std::int16_t* source, std::int16_t* destination, int length, std::int32_t offset,
    std::int32_t divisor) noexcept
{
    return subDivConst(source, destination, length, offset, divisor, 17, 17);
}

int dspSubDivConst_16s_Scaled(const std::int16_t* source, std::int16_t* destination, int length,
    std::int32_t offset, std::int32_t divisor, int scale) noexcept
{
    if (scale >= 0)
        return subDivConst(source, destination, length, offset, divisor, 17 - scale, 17);
    return subDivConst(source, destination, length, offset, divisor, 15 - scale, 15);
}

} // namespace dsp
