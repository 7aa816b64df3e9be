// The fixed-point routines of the windows against their formulas, and the constant tables.
#include "reader/dsp/window/DspWindowMath.h"
#include "reader/dsp/window/WindowTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

const double kPi = std::acos(-1.0);

// The quotient a / b comes back in Q31, so only values below one fit. A zero divisor, or a
// numerator equal to or above the divisor, gives INT32_MAX.
TEST(DivFraction, RoundsToNearestAndSaturatesOutsideTheFraction)
{
    // The operands are unsigned, and the rows near 2^32 would go wrong if the top bit were taken
    // as a sign. The last-but-one row is 2^31 / (2^32 - 1), a little over 0.5, and so rounds up to
    // 1.
    const struct {
        std::uint32_t a;
        std::uint32_t b;
        std::int32_t want;
    } rows[] = {
        { 1, 3, 715827883 }, // round(2^31 / 3)
        { 2, 3, 1431655765 }, // 2^32 / 3 = ...765.33
        { 1, 2, 1 << 30 }, { 0, 7, 0 }, { 1, 0, INT32_MAX }, { 5, 5, INT32_MAX }, { 6, 5, INT32_MAX },
        { 4294967294U, 4294967295U, 2147483647 }, // 2^31 (1 - 2^-32): rounds to 2^31 - 1
        { 1, 4294967295U, 1 }, // just above half a unit
        { 0x780000, 0x780001, 2147483375 }, // 3.75 / (3.75 + 2^-21)
    };
    for (const auto& row : rows)
        EXPECT_EQ(dsp::dspDivFraction_32s(row.a, row.b), row.want) << row.a << "/" << row.b;
}

// Here one turn is 2^31, so a signed 32-bit angle spans from one full turn backwards to just under
// one forwards. The result is in Q30.
TEST(CosTurn, FollowsTheCosineOverTheWholeTurn)
{
    const std::int64_t quarter = std::int64_t { 1 } << 29;
    // Exactly a quarter turn (both signs, and the other quadrant borders) reads the table's guard.
    const std::int64_t special[] = { 0, quarter, -quarter, 2 * quarter, 3 * quarter, -3 * quarter, INT32_MAX,
        INT32_MIN, quarter - 1, quarter + 1, 1 << 21, (1 << 21) + 12345 };
    for (std::int64_t angle : special) {
        const double want = std::ldexp(std::cos(2 * kPi * static_cast<double>(angle) / 2147483648.0), 30);
        EXPECT_NEAR(dsp::dspCosTurn_32s(static_cast<std::int32_t>(angle)), want, 4.0) << angle;
    }
    // The counter is 64 bits wide because the last step goes beyond INT32_MAX, which would
    // overflow a 32-bit counter before the loop could end.
    for (std::int64_t angle = INT32_MIN; angle <= INT32_MAX; angle += 9973 * 131) {
        const double want = std::ldexp(std::cos(2 * kPi * static_cast<double>(angle) / 2147483648.0), 30);
        ASSERT_NEAR(dsp::dspCosTurn_32s(static_cast<std::int32_t>(angle)), want, 4.0) << angle;
    }
}

TEST(BesselI0, WithinAFewMillionthsOnBothBranches)
{
    // Up to the top of the Q21 range, where I0 passes the largest double: compared in long double.
    for (double x : { 0.0, 0.5, 1.0, 3.0, 3.7499, 3.75, 4.0, 10.0, 50.5, 200.0, 511.5, 700.0, 709.5, 749.5,
             900.0, 1023.999 }) {
        // The routine returns a mantissa and writes an exponent, which together mean mantissa *
        // 2^(exponent - 31). This pair can hold results far beyond the range of a plain 32-bit
        // number.
        std::int16_t exponent = 0;
        const auto argument = static_cast<std::int32_t>(std::lround(std::ldexp(x, 21)));
        const std::int32_t mantissa = dsp::dspBesselI0_32s(&exponent, argument);
        const long double got = std::ldexp(static_cast<long double>(mantissa), exponent - 31);
        // The reference uses the rounded Q21 argument, not x. Otherwise the rounding of a value
        // such as 3.7499 would be counted as an error of the routine.
        const long double want = std::cyl_bessel_i(0.0L, std::ldexp(static_cast<long double>(argument), -21));
        EXPECT_NEAR(static_cast<double>(got / want), 1.0, 2e-6) << x;
        std::int16_t negativeExponent = 0;
        // I0 is an even function, so a negated argument must give the same mantissa and the same
        // exponent.
        EXPECT_EQ(dsp::dspBesselI0_32s(&negativeExponent, -argument), mantissa) << x;
        EXPECT_EQ(negativeExponent, exponent);
    }
}

// The value checked is e^y / sqrt(y), returned as a mantissa and exponent in the same form as for
// I0.
TEST(ExpOverSqrt, WithinAFewMillionthsOverTheWholeQ21Range)
{
    for (double x : { 1.0, 1.5, 2.0, 3.75, 7.0, 100.0, 333.3, 708.9, 709.1, 768.0, 1023.999 }) {
        std::int16_t exponent = 0;
        const auto argument = static_cast<std::int32_t>(std::lround(std::ldexp(x, 21)));
        const std::int32_t mantissa = dsp::dspExpOverSqrt_32s(&exponent, argument);
        const double y = std::ldexp(argument, -21);
        // Compared in logarithms, since e^709 is close to the largest double and the range goes on
        // to e^1024.
        const double got = std::log(static_cast<double>(mantissa)) + (exponent - 31) * std::log(2.0);
        // A small difference between logarithms is close to the relative error, so one bound suits
        // results of very different sizes.
        EXPECT_NEAR(got, y - 0.5 * std::log(y), 1e-5) << x;
    }
    // Starts at a nonzero value so that the last check proves the routine writes the exponent even
    // when it returns 0. The argument 1 << 20 is 0.5 in Q21.
    std::int16_t exponent = 7;
    EXPECT_EQ(dsp::dspExpOverSqrt_32s(&exponent, 1 << 20), 0); // below 1
    EXPECT_EQ(exponent, 0);
}

// The result is the root in Q15, cut down and not rounded: for 2 it is 46340.95, kept as 46340.
// Zero and negative inputs give 0.
TEST(SqrtQ15, IsTheTruncatedRoot)
{
    for (std::int32_t v : { 0, -5, 1, 2, 3, 4, 1000, 65535, 65536, 261632, 1 << 30, INT32_MAX }) {
        const std::int64_t want = v < 1
            ? 0
            : static_cast<std::int64_t>(std::floor(std::sqrt(static_cast<long double>(v)) * 32768));
        EXPECT_EQ(dsp::dspSqrtQ15_32s(v), want) << v;
    }
}

// The value is shifted in place and the shift count is returned, so a caller can undo the scaling:
// 3 moves up by 29 to 3 << 29, whose highest set bit is bit 30. Zero and negative values stay as
// they are with a count of 0.
TEST(Normalize, ShiftsUntilBitThirty)
{
    const struct {
        std::int32_t value;
        int shift;
        std::int32_t after;
    } rows[] = { { 1, 30, 1 << 30 }, { 3, 29, 3 << 29 }, { 1 << 30, 0, 1 << 30 }, { INT32_MAX, 0, INT32_MAX },
        { 0, 0, 0 }, { -7, 0, -7 } };
    for (const auto& row : rows) {
        std::int32_t value = row.value;
        EXPECT_EQ(dsp::dspNormalize_32s(&value), row.shift) << row.value;
        EXPECT_EQ(value, row.after) << row.value;
    }
}

TEST(WindowTables, EqualTheirFormulas)
{
    using namespace dsp::tables;
    // A tolerance of 0.5 means that each entry is the formula rounded to nearest. The 257 points
    // split a quarter turn into 256 steps, so the divisor for a whole turn is 1024.
    for (int i = 0; i <= 256; ++i)
        EXPECT_NEAR(turnCosTable[i], std::ldexp(std::cos(2 * kPi * i / 1024), 30), 0.5) << i;
    EXPECT_EQ(turnCosTable[256], 0);
    EXPECT_EQ(turnCosTable[257], 0); // the guard
    // exp2Table runs from 0.5 to 1.0 in Q30. rsqrtTable holds 1 / sqrt(v) in Q31 for v from 2 to
    // 4, so it falls from about 0.707 to 0.5.
    for (int i = 0; i <= 256; ++i) {
        EXPECT_NEAR(exp2Table[i], std::ldexp(std::exp2(i / 256.0) / 2, 30), 0.5) << i;
        EXPECT_NEAR(rsqrtTable[i], std::ldexp(1 / std::sqrt(2 + i / 128.0), 31), 0.5) << i;
    }
    // These coefficients reach 3.52, too large for Q31, which ends just below one; the table
    // therefore holds them divided by 16. The second set is below one in size and is stored
    // undivided.
    const double small[] = { 1.0, 3.5156229, 3.0899424, 1.2067492, 0.2659732, 0.0360768, 0.0045813 };
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(besselI0SmallCoefficients[i], std::ldexp(small[i] / 16, 31), 0.5) << i;
    const double large[] = { 0.39894228, 0.01328592, 0.00225319, -0.00157565, 0.00916281, -0.02057706,
        0.02635537, -0.01647633, 0.00392377 };
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(besselI0LargeCoefficients[i], std::ldexp(large[i], 31), 0.5) << i;
}

} // namespace
