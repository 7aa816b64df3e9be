/*
 * Subtracts 32-bit or 16-bit elements, with an array or a constant on either side. Each function
 * builds rule32 or rule16 for its scale and runs it through a mapper from ElementWise.h. Both
 * rules compute left minus right, so the direction of a function is decided by the order in which
 * its arguments reach the rule. The in-place array forms need the most care, since the mapper
 * passes the source element first and the element to be overwritten second.
 */
#include "reader/dsp/arith/DspSub.h"

#include "reader/dsp/arith/ElementWise.h"

namespace dsp {

namespace {

// The exact difference left - right of two 32-bit values in 64 bits, rounded and saturated.
auto rule32(int scale)
{
    // Widening left first keeps the difference exact: 2147483647 - (-1) is 2147483648 in 64 bits,
    // which saturates to 2147483647 at scale 0 instead of overflowing.
    return [scale](std::int32_t left, std::int32_t right) {
        return scaleTo32s(std::int64_t { left } - right, scale);
    };
}

// The exact difference of two 16-bit values, truncated when scaled down, saturated.
auto rule16(int scale)
{
    // The subtraction runs in int, so results from -65535 to 65535 are exact before scaling. For
    // 30000 - (-10000) = 40000, scale 0 stores 32767 while scale 1 stores 20000, because
    // saturation comes after the shift. A difference of 3 at scale 1 gives 1 here and 2 under
    // rule32.
    return
        [scale](std::int16_t left, std::int16_t right) { return scaleTo16sTruncating(left - right, scale); };
}

} // namespace

int dspSubConst_32s_InPlace_Scaled(
    std::int32_t constant, std::int32_t* sourceDestination, int length, int scale) noexcept
{
    const auto rule = rule32(scale);
    // The element goes on the left and the constant on the right; swapping them would turn this
    // into dspSubFromConst_32s_InPlace_Scaled.
    return detail::mapElements(
        sourceDestination, sourceDestination, length, [&](std::int32_t x) { return rule(x, constant); });
}

int dspSubConst_32s_InPlace(std::int32_t constant, std::int32_t* sourceDestination, int length) noexcept
{
    const auto rule = rule32(0);
    return detail::mapElements(
        sourceDestination, sourceDestination, length, [&](std::int32_t x) { return rule(x, constant); });
}

int dspSub_32s_InPlace_Scaled(
    const std::int32_t* source, std::int32_t* sourceDestination, int length, int scale) noexcept
{
    const auto rule = rule32(scale);
    // The lambda swaps its arguments because the source element arrives first but has to be
    // subtracted. With 3 in the source and 10 in the array, it stores 10 - 3 = 7; passing the rule
    // directly would store -7.
    return detail::mapElementPairs(source, sourceDestination, sourceDestination, length,
        [&](std::int32_t a, std::int32_t y) { return rule(y, a); });
}

int dspSub_32s_InPlace(const std::int32_t* source, std::int32_t* sourceDestination, int length) noexcept
{
    const auto rule = rule32(0);
    return detail::mapElementPairs(source, sourceDestination, sourceDestination, length,
        [&](std::int32_t a, std::int32_t y) { return rule(y, a); });
}

int dspSub_32s_Scaled(const std::int32_t* first, const std::int32_t* second, std::int32_t* destination,
    int length, int scale) noexcept
{
    // No swap is needed: first arrives as left and second as right.
    return detail::mapElementPairs(first, second, destination, length, rule32(scale));
}

int dspSub_32s(
    const std::int32_t* first, const std::int32_t* second, std::int32_t* destination, int length) noexcept
{
    return detail::mapElementPairs(first, second, destination, length, rule32(0));
}

int dspSubConst_32s_Scaled(std::int32_t constant, const std::int32_t* source, std::int32_t* destination,
    int length, int scale) noexcept
{
    const auto rule = rule32(scale);
    // Only the constant is captured on the right side, so the source array stays unchanged unless
    // it is also the destination.
    return detail::mapElements(
        source, destination, length, [&](std::int32_t x) { return rule(x, constant); });
}

int dspSubConst_32s(
    std::int32_t constant, const std::int32_t* source, std::int32_t* destination, int length) noexcept
{
    const auto rule = rule32(0);
    return detail::mapElements(
        source, destination, length, [&](std::int32_t x) { return rule(x, constant); });
}

int dspSubFromConst_32s_InPlace_Scaled(
    std::int32_t constant, std::int32_t* sourceDestination, int length, int scale) noexcept
{
    const auto rule = rule32(scale);
    // Here the constant is on the left, so a constant of 10 and an element of 3 store 7.
    return detail::mapElements(
        sourceDestination, sourceDestination, length, [&](std::int32_t x) { return rule(constant, x); });
}

int dspSubFromConst_32s_InPlace(std::int32_t constant, std::int32_t* sourceDestination, int length) noexcept
{
    const auto rule = rule32(0);
    return detail::mapElements(
        sourceDestination, sourceDestination, length, [&](std::int32_t x) { return rule(constant, x); });
}

int dspSubFrom_32s_InPlace_Scaled(
    const std::int32_t* source, std::int32_t* sourceDestination, int length, int scale) noexcept
{
    // Passing the rule unswapped is deliberate: the source element becomes left and the old array
    // element right, giving source minus array, the reverse of dspSub_32s_InPlace_Scaled.
    return detail::mapElementPairs(source, sourceDestination, sourceDestination, length, rule32(scale));
}

int dspSubFrom_32s_InPlace(const std::int32_t* source, std::int32_t* sourceDestination, int length) noexcept
{
    return detail::mapElementPairs(source, sourceDestination, sourceDestination, length, rule32(0));
}

int dspSubConst_16s_InPlace_Scaled(
    std::int16_t constant, std::int16_t* sourceDestination, int length, int scale) noexcept
{
    const auto rule = rule16(scale);
    // Both the constant and the elements are 16 bits wide, so the range noted for rule16 holds
    // here too.
    return detail::mapElements(
        sourceDestination, sourceDestination, length, [&](std::int16_t x) { return rule(x, constant); });
}

int dspSubConst_16s_InPlace(std::int16_t constant, std::int16_t* sourceDestination, int length) noexcept
{
    const auto rule = rule16(0);
    return detail::mapElements(
        sourceDestination, sourceDestination, length, [&](std::int16_t x) { return rule(x, constant); });
}

int dspSub_16s_InPlace_Scaled(
    const std::int16_t* source, std::int16_t* sourceDestination, int length, int scale) noexcept
{
    const auto rule = rule16(scale);
    // Swapped for the same reason as in the 32-bit form: the array element has to be the left
    // operand.
    return detail::mapElementPairs(source, sourceDestination, sourceDestination, length,
        [&](std::int16_t a, std::int16_t y) { return rule(y, a); });
}

int dspSub_16s_InPlace(const std::int16_t* source, std::int16_t* sourceDestination, int length) noexcept
{
    const auto rule = rule16(0);
    return detail::mapElementPairs(source, sourceDestination, sourceDestination, length,
        [&](std::int16_t a, std::int16_t y) { return rule(y, a); });
}

int dspSub_16s_Scaled(const std::int16_t* first, const std::int16_t* second, std::int16_t* destination,
    int length, int scale) noexcept
{
    return detail::mapElementPairs(first, second, destination, length, rule16(scale));
}

int dspSub_16s(
    const std::int16_t* first, const std::int16_t* second, std::int16_t* destination, int length) noexcept
{
    // At scale 0 truncation has nothing to drop, so results differ from exact subtraction only
    // where they saturate.
    return detail::mapElementPairs(first, second, destination, length, rule16(0));
}

int dspSubConst_16s_Scaled(std::int16_t constant, const std::int16_t* source, std::int16_t* destination,
    int length, int scale) noexcept
{
    const auto rule = rule16(scale);
    return detail::mapElements(
        source, destination, length, [&](std::int16_t x) { return rule(x, constant); });
}

int dspSubConst_16s(
    std::int16_t constant, const std::int16_t* source, std::int16_t* destination, int length) noexcept
{
    const auto rule = rule16(0);
    return detail::mapElements(
        source, destination, length, [&](std::int16_t x) { return rule(x, constant); });
}

int dspSubFromConst_16s_InPlace_Scaled(
    std::int16_t constant, std::int16_t* sourceDestination, int length, int scale) noexcept
{
    const auto rule = rule16(scale);
    // Negating is the special case of a constant of 0; an element of -32768 then gives 32768 and
    // is stored as 32767.
    return detail::mapElements(
        sourceDestination, sourceDestination, length, [&](std::int16_t x) { return rule(constant, x); });
}

int dspSubFromConst_16s_InPlace(std::int16_t constant, std::int16_t* sourceDestination, int length) noexcept
{
    const auto rule = rule16(0);
    return detail::mapElements(
        sourceDestination, sourceDestination, length, [&](std::int16_t x) { return rule(constant, x); });
}

int dspSubFrom_16s_InPlace_Scaled(
    const std::int16_t* source, std::int16_t* sourceDestination, int length, int scale) noexcept
{
    // Unswapped, so the source is the left operand and the array the right one.
    return detail::mapElementPairs(source, sourceDestination, sourceDestination, length, rule16(scale));
}

int dspSubFrom_16s_InPlace(const std::int16_t* source, std::int16_t* sourceDestination, int length) noexcept
{
    return detail::mapElementPairs(source, sourceDestination, sourceDestination, length, rule16(0));
}

} // namespace dsp
