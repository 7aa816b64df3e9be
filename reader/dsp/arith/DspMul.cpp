/*
 * Multiplies 32-bit or 16-bit arrays element by element, by a constant or by a second array. Each
 * function builds a rule for its scale and passes it to a mapper from ElementWise.h, whose return
 * value it hands back. The unscaled functions use the same rules with a scale of 0, so scaled and
 * unscaled results cannot drift apart. The two widths differ in how they scale down: the 32-bit
 * rule rounds, the 16-bit rule truncates.
 */
#include "reader/dsp/arith/DspMul.h"

#include "reader/dsp/arith/ElementWise.h"

namespace dsp {

namespace {

// The exact product of two 32-bit values in 64 bits, rounded and saturated.
auto rule32(int scale)
{
    // Widening a before the multiplication matters: a 32-bit product such as 65536 * 65536 = 2^32
    // would overflow before the scaling could bring it back into range.
    return [scale](std::int32_t a, std::int32_t b) { return scaleTo32s(std::int64_t { a } * b, scale); };
}

// The exact product of two 16-bit values in 32 bits, truncated when scaled down, saturated.
auto rule16(int scale)
{
    // Both operands promote to int, where the largest product, -32768 * -32768 = 2^30, still fits.
    // A product of 3 at scale 1 becomes 1 here, while rule32 rounds it to 2.
    return [scale](std::int16_t a, std::int16_t b) { return scaleTo16sTruncating(a * b, scale); };
}

} // namespace

int dspMulConst_32s_InPlace_Scaled(
    std::int32_t constant, std::int32_t* sourceDestination, int length, int scale) noexcept
{
    // The rule is built once per call and the lambda borrows it by reference, so this local has to
    // stay alive until the mapper returns.
    const auto rule = rule32(scale);
    return detail::mapElements(
        sourceDestination, sourceDestination, length, [&](std::int32_t x) { return rule(constant, x); });
}

int dspMulConst_32s_InPlace(std::int32_t constant, std::int32_t* sourceDestination, int length) noexcept
{
    const auto rule = rule32(0);
    return detail::mapElements(
        sourceDestination, sourceDestination, length, [&](std::int32_t x) { return rule(constant, x); });
}

int dspMul_32s_InPlace_Scaled(
    const std::int32_t* source, std::int32_t* sourceDestination, int length, int scale) noexcept
{
    // The same array is both second operand and destination, so its old values are consumed.
    // Operand order is free here because multiplication commutes; the subtraction counterparts
    // have to care about it.
    return detail::mapElementPairs(source, sourceDestination, sourceDestination, length, rule32(scale));
}

int dspMul_32s_InPlace(const std::int32_t* source, std::int32_t* sourceDestination, int length) noexcept
{
    return detail::mapElementPairs(source, sourceDestination, sourceDestination, length, rule32(0));
}

int dspMul_32s_Scaled(const std::int32_t* first, const std::int32_t* second, std::int32_t* destination,
    int length, int scale) noexcept
{
    return detail::mapElementPairs(first, second, destination, length, rule32(scale));
}

int dspMul_32s(
    const std::int32_t* first, const std::int32_t* second, std::int32_t* destination, int length) noexcept
{
    return detail::mapElementPairs(first, second, destination, length, rule32(0));
}

int dspMulConst_32s_Scaled(std::int32_t constant, const std::int32_t* source, std::int32_t* destination,
    int length, int scale) noexcept
{
    const auto rule = rule32(scale);
    // The constant keeps its full 32 bits, since the rule widens it with each element.
    return detail::mapElements(
        source, destination, length, [&](std::int32_t x) { return rule(constant, x); });
}

int dspMulConst_32s(
    std::int32_t constant, const std::int32_t* source, std::int32_t* destination, int length) noexcept
{
    const auto rule = rule32(0);
    return detail::mapElements(
        source, destination, length, [&](std::int32_t x) { return rule(constant, x); });
}

int dspMulConst_16s_InPlace_Scaled(
    std::int16_t constant, std::int16_t* sourceDestination, int length, int scale) noexcept
{
    const auto rule = rule16(scale);
    // Reading and writing the same array works because each result depends only on the old element
    // at its own index.
    return detail::mapElements(
        sourceDestination, sourceDestination, length, [&](std::int16_t x) { return rule(constant, x); });
}

int dspMulConst_16s_InPlace(std::int16_t constant, std::int16_t* sourceDestination, int length) noexcept
{
    const auto rule = rule16(0);
    return detail::mapElements(
        sourceDestination, sourceDestination, length, [&](std::int16_t x) { return rule(constant, x); });
}

int dspMul_16s_InPlace_Scaled(
    const std::int16_t* source, std::int16_t* sourceDestination, int length, int scale) noexcept
{
    return detail::mapElementPairs(source, sourceDestination, sourceDestination, length, rule16(scale));
}

int dspMul_16s_InPlace(const std::int16_t* source, std::int16_t* sourceDestination, int length) noexcept
{
    return detail::mapElementPairs(source, sourceDestination, sourceDestination, length, rule16(0));
}

int dspMul_16s_Scaled(const std::int16_t* first, const std::int16_t* second, std::int16_t* destination,
    int length, int scale) noexcept
{
    // Takes the rule directly, with no wrapping lambda, because both factors come from arrays.
    return detail::mapElementPairs(first, second, destination, length, rule16(scale));
}

int dspMul_16s(
    const std::int16_t* first, const std::int16_t* second, std::int16_t* destination, int length) noexcept
{
    return detail::mapElementPairs(first, second, destination, length, rule16(0));
}

int dspMulConst_16s_Scaled(std::int16_t constant, const std::int16_t* source, std::int16_t* destination,
    int length, int scale) noexcept
{
    const auto rule = rule16(scale);
    return detail::mapElements(
        source, destination, length, [&](std::int16_t x) { return rule(constant, x); });
}

int dspMulConst_16s(
    std::int16_t constant, const std::int16_t* source, std::int16_t* destination, int length) noexcept
{
    // With scale 0 no bits are dropped, so saturation is the only change to the product: 200 * 200
    // = 40000 is stored as 32767.
    const auto rule = rule16(0);
    return detail::mapElements(
        source, destination, length, [&](std::int16_t x) { return rule(constant, x); });
}

} // namespace dsp
