/*
 * Adds two arrays, or a constant and an array, in 32-bit and 16-bit forms. The unscaled functions
 * pass scale 0 to the scaled ones, which build a sum rule with sum32 or sum16 and leave the loop
 * and the return value to detail::mapElements or detail::mapElementPairs. In-place forms give the
 * same array as input and destination. The two widths differ when scaled down: 32-bit sums are
 * rounded, 16-bit sums truncated.
 */
#include "reader/dsp/arith/DspAdd.h"

#include "reader/dsp/arith/ElementWise.h"

namespace dsp {

namespace {

// The exact sum of two 32-bit values in 64 bits, rounded and saturated.
auto sum32(int scale)
{
    // Widening a before the addition makes b widen too: 2147483647 + 1 would overflow in 32 bits
    // but is 2147483648 here.
    return [scale](std::int32_t a, std::int32_t b) { return scaleTo32s(std::int64_t { a } + b, scale); };
}

// The exact sum of two 16-bit values, truncated when scaled down, saturated.
auto sum16(int scale)
{
    // Both operands promote to int, where the sum lies in -65536..65534 and cannot overflow: 30000
    // + 10000 reaches the scaling as 40000.
    return [scale](std::int16_t a, std::int16_t b) { return scaleTo16sTruncating(a + b, scale); };
}

} // namespace

int dspAddConst_32s_InPlace_Scaled(
    std::int32_t constant, std::int32_t* sourceDestination, int length, int scale) noexcept
{
    return dspAddConst_32s_Scaled(constant, sourceDestination, sourceDestination, length, scale);
}

int dspAdd_32s_InPlace_Scaled(
    const std::int32_t* source, std::int32_t* sourceDestination, int length, int scale) noexcept
{
    // The second operand is also the destination, so its old values are replaced while source is
    // only read.
    return detail::mapElementPairs(source, sourceDestination, sourceDestination, length, sum32(scale));
}

int dspAdd_32s_Scaled(const std::int32_t* first, const std::int32_t* second, std::int32_t* destination,
    int length, int scale) noexcept
{
    return detail::mapElementPairs(first, second, destination, length, sum32(scale));
}

int dspAddConst_32s_Scaled(std::int32_t constant, const std::int32_t* source, std::int32_t* destination,
    int length, int scale) noexcept
{
    const auto rule = sum32(scale);
    // The rule takes two operands but each step supplies one, so the lambda fixes constant as the
    // other; it refers to the local rule, which lives until the return.
    return detail::mapElements(
        source, destination, length, [&](std::int32_t x) { return rule(constant, x); });
}

int dspAddConst_32s_InPlace(std::int32_t constant, std::int32_t* sourceDestination, int length) noexcept
{
    return dspAddConst_32s_Scaled(constant, sourceDestination, sourceDestination, length, 0);
}

int dspAdd_32s_InPlace(const std::int32_t* source, std::int32_t* sourceDestination, int length) noexcept
{
    // The second input doubles as the destination, which leads to the same mapElementPairs call as
    // dspAdd_32s_InPlace_Scaled with scale 0.
    return dspAdd_32s_Scaled(source, sourceDestination, sourceDestination, length, 0);
}

int dspAdd_32s(
    const std::int32_t* first, const std::int32_t* second, std::int32_t* destination, int length) noexcept
{
    return dspAdd_32s_Scaled(first, second, destination, length, 0);
}

int dspAddConst_32s(
    std::int32_t constant, const std::int32_t* source, std::int32_t* destination, int length) noexcept
{
    return dspAddConst_32s_Scaled(constant, source, destination, length, 0);
}

int dspAddConst_16s_InPlace_Scaled(
    std::int16_t constant, std::int16_t* sourceDestination, int length, int scale) noexcept
{
    return dspAddConst_16s_Scaled(constant, sourceDestination, sourceDestination, length, scale);
}

int dspAdd_16s_InPlace_Scaled(
    const std::int16_t* source, std::int16_t* sourceDestination, int length, int scale) noexcept
{
    return detail::mapElementPairs(source, sourceDestination, sourceDestination, length, sum16(scale));
}

int dspAdd_16s_Scaled(const std::int16_t* first, const std::int16_t* second, std::int16_t* destination,
    int length, int scale) noexcept
{
    return detail::mapElementPairs(first, second, destination, length, sum16(scale));
}

int dspAddConst_16s_Scaled(std::int16_t constant, const std::int16_t* source, std::int16_t* destination,
    int length, int scale) noexcept
{
    const auto rule = sum16(scale);
    return detail::mapElements(
        source, destination, length, [&](std::int16_t x) { return rule(constant, x); });
}

int dspAddConst_16s_InPlace(std::int16_t constant, std::int16_t* sourceDestination, int length) noexcept
{
    return dspAddConst_16s_Scaled(constant, sourceDestination, sourceDestination, length, 0);
}

int dspAdd_16s_InPlace(const std::int16_t* source, std::int16_t* sourceDestination, int length) noexcept
{
    return dspAdd_16s_Scaled(source, sourceDestination, sourceDestination, length, 0);
}

int dspAdd_16s(
    const std::int16_t* first, const std::int16_t* second, std::int16_t* destination, int length) noexcept
{
    return dspAdd_16s_Scaled(first, second, destination, length, 0);
}

int dspAddConst_16s(
    std::int16_t constant, const std::int16_t* source, std::int16_t* destination, int length) noexcept
{
    // Scale 0 still sends each sum through scaleTo16sTruncating, so an unscaled sum beyond 16 bits
    // saturates instead of wrapping.
    return dspAddConst_16s_Scaled(constant, source, destination, length, 0);
}

} // namespace dsp
