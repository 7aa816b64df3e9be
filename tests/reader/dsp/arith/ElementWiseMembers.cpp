// The add, subtract and multiply members as rows of the element-wise harness.
#include "ElementWiseHarness.h"

#include "reader/dsp/arith/DspAdd.h"
#include "reader/dsp/arith/DspMul.h"
#include "reader/dsp/arith/DspSub.h"

#include <type_traits>

namespace dsptest {

namespace {

// Builds a typed array of exactly size elements: operands first, then the filler for whatever they
// do not cover. An empty operand list therefore gives a destination that is all filler. The size
// must not be negative, since it is converted to an unsigned count.
template <typename T> std::vector<T> narrow(const Values& values, int size)
{
    std::vector<T> out(static_cast<size_t>(size), static_cast<T>(kUntouched));
    // Stops at the shorter of the two, so surplus operands are dropped instead of written past the
    // end.
    for (size_t i = 0; i < values.size() && i < out.size(); ++i)
        out[i] = static_cast<T>(values[i]);
    return out;
}

// Converts back to 64-bit values with the sign kept, so 16-bit and 32-bit members can be compared
// with the model in one type.
template <typename T> Values widen(const std::vector<T>& values)
{
    return Values(values.begin(), values.end());
}

// Treats a negative length as zero, so the arrays still hold the guard elements: length -5 with a
// guard of 3 gives 3 elements. The member itself still receives the original length.
int sizeOf(const Call& call, int guard)
{
    return (call.length > 0 ? call.length : 0) + guard;
}

// Adapters from each member shape to the harness signature; `Fn` is the member with or without a
// scale factor.
template <typename T, typename Fn> auto twoArrays(Fn fn)
{
    // The member pointer is captured by value because the closure is stored in the table and used
    // long after this function has returned.
    return [fn](const Call& call, int guard, int& status) {
        const auto a = narrow<T>(call.first, sizeOf(call, guard));
        const auto b = narrow<T>(call.second, sizeOf(call, guard));
        auto d = narrow<T>({}, sizeOf(call, guard));
        // Being callable with one more int is what marks a member as scaled. The choice is made at
        // compile time because the branch that does not match the member's signature would not
        // compile.
        if constexpr (std::is_invocable_v<Fn, const T*, const T*, T*, int, int>)
            status = fn(a.data(), b.data(), d.data(), call.length, call.scale);
        else
            status = fn(a.data(), b.data(), d.data(), call.length);
        return widen(d);
    };
}

template <typename T, typename Fn> auto inPlace(Fn fn)
{
    return [fn](const Call& call, int guard, int& status) {
        const auto a = narrow<T>(call.first, sizeOf(call, guard));
        // The second operand is also the destination, so it is cut to the length first and only
        // then extended with filler. If it were narrowed to the full size, surplus operands would
        // land in the guard area and look like stray writes: three operands with length 0 and
        // guard 3 must give three fillers.
        auto y = narrow<T>(call.second, call.length > 0 ? call.length : 0);
        y.resize(static_cast<size_t>(sizeOf(call, guard)), static_cast<T>(kUntouched));
        if constexpr (std::is_invocable_v<Fn, const T*, T*, int, int>)
            status = fn(a.data(), y.data(), call.length, call.scale);
        else
            status = fn(a.data(), y.data(), call.length);
        // Returns the array that was both read and written; the source in a is const and is not
        // reported.
        return widen(y);
    };
}

template <typename T, typename Fn> auto constant(Fn fn)
{
    return [fn](const Call& call, int guard, int& status) {
        const auto x = narrow<T>(call.first, sizeOf(call, guard));
        auto d = narrow<T>({}, sizeOf(call, guard));
        // The constant travels as 64 bits in the call and is narrowed to the element type here, so
        // callers must choose one that fits a 16-bit member.
        const auto c = static_cast<T>(call.constant);
        // Constant members take the constant ahead of the arrays, which is also the operand order
        // the exact rules use.
        if constexpr (std::is_invocable_v<Fn, T, const T*, T*, int, int>)
            status = fn(c, x.data(), d.data(), call.length, call.scale);
        else
            status = fn(c, x.data(), d.data(), call.length);
        return widen(d);
    };
}

template <typename T, typename Fn> auto constantInPlace(Fn fn)
{
    return [fn](const Call& call, int guard, int& status) {
        // The only array is source and destination at once, so it is cut to the length before the
        // filler is added, as in the in-place adapter for two arrays.
        auto x = narrow<T>(call.first, call.length > 0 ? call.length : 0);
        x.resize(static_cast<size_t>(sizeOf(call, guard)), static_cast<T>(kUntouched));
        const auto c = static_cast<T>(call.constant);
        if constexpr (std::is_invocable_v<Fn, T, T*, int, int>)
            status = fn(c, x.data(), call.length, call.scale);
        else
            status = fn(c, x.data(), call.length);
        return widen(x);
    };
}

// The exact rules work in 128 bits so that they cannot overflow: even a 32-bit product of 2^62
// scaled up by 2^31 needs only 2^93. Saturation is left to the model.
Wide plus(Wide a, Wide b)
{
    return a + b;
}
Wide times(Wide a, Wide b)
{
    return a * b;
}
// First operand minus second. It serves the two-array members and the in-place or constant members
// that subtract the stored element from the source or the constant.
Wide minus(Wide a, Wide b)
{
    return a - b;
}
// Second operand minus first, for members whose first operand is the one taken away: the constant
// from each element, or the source from the destination. With source 7 and destination 5 the
// result is -2, where minus gives 2.
Wide reverseMinus(Wide a, Wide b)
{
    return b - a;
}

using I32 = std::int32_t;
using I16 = std::int16_t;

// Rows for a member: name, element bits, shape, scaled, exact rule, adapter.
// clang-format off
#define DSP_TWO(fn, T, bits, scaled, rule) \
    Member { #fn, bits, Shape::TwoArrays, scaled, bits == 32, rule, twoArrays<T>(dsp::fn) }
// Like the other row macros, this one derives the rounding flag from the element size: 32-bit
// members round halves up, 16-bit members truncate. The name is the spelled member name, which the
// tests use to look rows up.
#define DSP_IN(fn, T, bits, scaled, rule) \
    Member { #fn, bits, Shape::InPlace, scaled, bits == 32, rule, inPlace<T>(dsp::fn) }
// The rule receives the constant as its first operand, so the rule given for a difference decides
// which side the constant stands on.
#define DSP_CONST(fn, T, bits, scaled, rule) \
    Member { #fn, bits, Shape::Constant, scaled, bits == 32, rule, constant<T>(dsp::fn) }
// Shape and adapter must agree, because the shape tells the tests which operands to fill while the
// adapter decides which ones are read.
#define DSP_CONST_IN(fn, T, bits, scaled, rule) \
    Member { #fn, bits, Shape::ConstantInPlace, scaled, bits == 32, rule, constantInPlace<T>(dsp::fn) }
// clang-format on

} // namespace

// Addition gives the same value in either operand order, so one rule serves all four shapes. The
// tests go through the table or search it by name, so the order of the rows carries no meaning.
std::vector<Member> addMembers()
{
    return {
        DSP_CONST_IN(dspAddConst_32s_InPlace_Scaled, I32, 32, true, plus),
        DSP_IN(dspAdd_32s_InPlace_Scaled, I32, 32, true, plus),
        DSP_TWO(dspAdd_32s_Scaled, I32, 32, true, plus),
        DSP_CONST(dspAddConst_32s_Scaled, I32, 32, true, plus),
        DSP_CONST_IN(dspAddConst_32s_InPlace, I32, 32, false, plus),
        DSP_IN(dspAdd_32s_InPlace, I32, 32, false, plus),
        DSP_TWO(dspAdd_32s, I32, 32, false, plus),
        DSP_CONST(dspAddConst_32s, I32, 32, false, plus),
        DSP_CONST_IN(dspAddConst_16s_InPlace_Scaled, I16, 16, true, plus),
        DSP_IN(dspAdd_16s_InPlace_Scaled, I16, 16, true, plus),
        DSP_TWO(dspAdd_16s_Scaled, I16, 16, true, plus),
        DSP_CONST(dspAddConst_16s_Scaled, I16, 16, true, plus),
        DSP_CONST_IN(dspAddConst_16s_InPlace, I16, 16, false, plus),
        DSP_IN(dspAdd_16s_InPlace, I16, 16, false, plus),
        DSP_TWO(dspAdd_16s, I16, 16, false, plus),
        DSP_CONST(dspAddConst_16s, I16, 16, false, plus),
    };
}

// The rule has to follow the operand order of each member. Two-array members and those named
// SubFrom use minus; the other in-place and constant members use reverseMinus. A row with the
// wrong one would expect results of the opposite sign.
std::vector<Member> subMembers()
{
    return {
        DSP_CONST_IN(dspSubConst_32s_InPlace_Scaled, I32, 32, true, reverseMinus),
        DSP_IN(dspSub_32s_InPlace_Scaled, I32, 32, true, reverseMinus),
        DSP_TWO(dspSub_32s_Scaled, I32, 32, true, minus),
        DSP_CONST(dspSubConst_32s_Scaled, I32, 32, true, reverseMinus),
        DSP_CONST_IN(dspSubFromConst_32s_InPlace_Scaled, I32, 32, true, minus),
        DSP_IN(dspSubFrom_32s_InPlace_Scaled, I32, 32, true, minus),
        DSP_CONST_IN(dspSubConst_32s_InPlace, I32, 32, false, reverseMinus),
        DSP_IN(dspSub_32s_InPlace, I32, 32, false, reverseMinus),
        DSP_TWO(dspSub_32s, I32, 32, false, minus),
        DSP_CONST(dspSubConst_32s, I32, 32, false, reverseMinus),
        DSP_CONST_IN(dspSubFromConst_32s_InPlace, I32, 32, false, minus),
        DSP_IN(dspSubFrom_32s_InPlace, I32, 32, false, minus),
        DSP_TWO(dspSub_16s_Scaled, I16, 16, true, minus),
        DSP_TWO(dspSub_16s, I16, 16, false, minus),
        DSP_CONST_IN(dspSubConst_16s_InPlace_Scaled, I16, 16, true, reverseMinus),
        DSP_CONST_IN(dspSubConst_16s_InPlace, I16, 16, false, reverseMinus),
        DSP_IN(dspSub_16s_InPlace_Scaled, I16, 16, true, reverseMinus),
        DSP_IN(dspSub_16s_InPlace, I16, 16, false, reverseMinus),
        DSP_CONST(dspSubConst_16s_Scaled, I16, 16, true, reverseMinus),
        DSP_CONST(dspSubConst_16s, I16, 16, false, reverseMinus),
        DSP_CONST_IN(dspSubFromConst_16s_InPlace_Scaled, I16, 16, true, minus),
        DSP_CONST_IN(dspSubFromConst_16s_InPlace, I16, 16, false, minus),
        DSP_IN(dspSubFrom_16s_InPlace_Scaled, I16, 16, true, minus),
        DSP_IN(dspSubFrom_16s_InPlace, I16, 16, false, minus),
    };
}

// As with addition, the product does not depend on operand order, so all shapes share one rule.
// The flag for a scale factor must match the signature, since it decides which factors the model
// is tested with.
std::vector<Member> mulMembers()
{
    return {
        DSP_CONST_IN(dspMulConst_32s_InPlace_Scaled, I32, 32, true, times),
        DSP_IN(dspMul_32s_InPlace_Scaled, I32, 32, true, times),
        DSP_TWO(dspMul_32s_Scaled, I32, 32, true, times),
        DSP_CONST(dspMulConst_32s_Scaled, I32, 32, true, times),
        DSP_CONST_IN(dspMulConst_32s_InPlace, I32, 32, false, times),
        DSP_IN(dspMul_32s_InPlace, I32, 32, false, times),
        DSP_TWO(dspMul_32s, I32, 32, false, times),
        DSP_CONST(dspMulConst_32s, I32, 32, false, times),
        DSP_TWO(dspMul_16s_Scaled, I16, 16, true, times),
        DSP_TWO(dspMul_16s, I16, 16, false, times),
        DSP_CONST_IN(dspMulConst_16s_InPlace_Scaled, I16, 16, true, times),
        DSP_CONST_IN(dspMulConst_16s_InPlace, I16, 16, false, times),
        DSP_IN(dspMul_16s_InPlace_Scaled, I16, 16, true, times),
        DSP_IN(dspMul_16s_InPlace, I16, 16, false, times),
        DSP_CONST(dspMulConst_16s_Scaled, I16, 16, true, times),
        DSP_CONST(dspMulConst_16s, I16, 16, false, times),
    };
}

} // namespace dsptest
