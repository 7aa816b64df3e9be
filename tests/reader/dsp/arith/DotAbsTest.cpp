// The absolute value over every 16-bit input and the dot product (both summing paths) against an
// exact sum.
#include "ElementWiseHarness.h"

#include "reader/dsp/arith/DspAbs.h"
#include "reader/dsp/arith/DotProductTotal16s.h"
#include "reader/dsp/arith/DspDotProd.h"

#include <gtest/gtest.h>

#include <random>

namespace dsptest {
namespace {

using Samples = std::vector<std::int16_t>;

TEST(DotAbsTest, AbsoluteValueOfEveryInputSaturates)
{
    Samples all;
    // The int counter can step past 32767 and end the loop, which a 16-bit counter could not.
    for (int x = -32768; x <= 32767; ++x)
        all.push_back(static_cast<std::int16_t>(x));
    // One element more than the input, filled with a marker, so a write past the length shows up
    // in the last check.
    Samples out(all.size() + 1, 0x1234);
    // The in-place member overwrites its operand, so it works on a copy and the inputs remain
    // available for computing the expected values.
    Samples inPlace = all;
    ASSERT_EQ(dsp::dspAbs_16s(all.data(), out.data(), static_cast<int>(all.size())), 0);
    ASSERT_EQ(dsp::dspAbs_16s_InPlace(inPlace.data(), static_cast<int>(inPlace.size())), 0);
    for (size_t i = 0; i < all.size(); ++i) {
        // Negation happens in int, where 32768 is representable, so the lowest input needs its own
        // case to state the saturated result 32767.
        const int expected = all[i] == -32768 ? 32767 : (all[i] < 0 ? -all[i] : all[i]);
        ASSERT_EQ(out[i], expected) << all[i];
        ASSERT_EQ(inPlace[i], expected) << all[i];
    }
    EXPECT_EQ(out.back(), 0x1234);
    const struct {
        std::int16_t x;
        std::int16_t expected;
    } rows[] = { { -32768, 32767 }, { -5, 5 }, { 7, 7 } };
    for (const auto& row : rows) {
        std::int16_t result = 0;
        dsp::dspAbs_16s(&row.x, &result, 1);
        EXPECT_EQ(result, row.expected) << row.x;
    }
}

// Both summing paths and the members against the exact sum: every length up to 600 and two long
// ones (the second beyond one round of the vector lanes), every alignment of either array, with
// random, small and extreme operands (-32768 x -32768 twice is the one pair sum beyond 32 bits).
TEST(DotAbsTest, DotProductEqualsExactSumScaled)
{
    std::vector<int> lengths;
    for (int length = 1; length <= 600; ++length)
        lengths.push_back(length);
    lengths.push_back(4096);
    // The odd length of 524333 leaves a remainder after any group of two, four, eight or more
    // elements, so the tail is exercised after a long run as well.
    lengths.push_back((1 << 19) + 45);
    enum Fill { Random, Small, AllLowest, Extremes };
    std::mt19937 random(5);
    for (const int length : lengths) {
        for (const Fill fill : { Random, Small, AllLowest, Extremes }) {
            // Eight spare elements keep x and y in bounds, since either may start up to seven
            // elements into its array.
            Samples a(static_cast<size_t>(length) + 8);
            Samples b(a.size());
            for (size_t i = 0; i < a.size(); ++i) {
                // Full-scale operands saturate; small ones keep the sum inside 16 bits after scaling.
                const auto pick = [&] {
                    switch (fill) {
                    case Random:
                        return static_cast<std::int16_t>(random());
                    case Small:
                        return static_cast<std::int16_t>(random() % 64);
                    case AllLowest:
                        // Each product is then 2^30, so the sum grows as fast as 16-bit operands
                        // allow and a pair already makes 2^31.
                        return std::int16_t { -32768 };
                    case Extremes:
                        // Extremes leaves the switch for the return below it, which picks 32767
                        // about once in four draws and -32768 otherwise.
                        break;
                    }
                    return static_cast<std::int16_t>(random() % 4 == 0 ? 32767 : -32768);
                };
                a[i] = pick();
                b[i] = pick();
            }
            for (int offset = 0; offset < 8; ++offset) {
                const std::int16_t* x = a.data() + offset;
                // Because 3 and 8 share no factor, the eight offsets take y through all eight
                // starting positions once, in a different order than x. For length 1, offsets 0, 1
                // and 2 start y at 1, 4 and 7.
                const std::int16_t* y = b.data() + (offset * 3 + length) % 8;
                // Each product is at most 2^30 and fits an int; the 128-bit total then takes any
                // number of them without overflow.
                Wide exact = 0;
                for (int i = 0; i < length; ++i)
                    exact += x[i] * y[i];
                ASSERT_EQ(dsp::arith::dotProductTotal16s<false>(x, y, length), exact)
                    << length << " fill " << fill << " offset " << offset;
                // The vector path is run only where the build provides it, while the other path is
                // checked on every pass.
                if (dsp::kVectorKernels) {
                    ASSERT_EQ(dsp::arith::dotProductTotal16s<true>(x, y, length), exact)
                        << length << " fill " << fill << " offset " << offset;
                }
                // The scaled checks run only at offset 0, and only for lengths up to 9, multiples
                // of 97 and the two long lengths. The unscaled totals above are compared for all
                // lengths and offsets.
                if (offset > 0 || (length > 9 && length % 97 != 0 && length < 4096))
                    continue;
                // The factors reach beyond 16 in both directions, so the scaling is tried where a
                // nonzero sum must saturate and where a small one vanishes.
                for (const int scale : { -17, -16, -15, -1, 0, 1, 15, 16, 31, 32 }) {
                    std::int16_t result = 0x1234;
                    ASSERT_EQ(dsp::dspDotProd_16s_Scaled(x, y, length, &result, scale), 0);
                    ASSERT_EQ(result, modelScale(exact, scale, 16, true)) << length << " S " << scale;
                }
                std::int16_t plain = 0;
                dsp::dspDotProd_16s(x, y, length, &plain);
                // The member without a factor must agree with the model at scale 0, which only
                // saturates.
                EXPECT_EQ(plain, modelScale(exact, 0, 16, true));
            }
        }
    }
}

TEST(DotAbsTest, DotProductRows)
{
    // Two full-scale products sum to 2147352578. Divided by 2^15 that is about 65532 and
    // saturates; divided by 2^16 it is just above 32766 and fits.
    const Samples full = { 32767, 32767 };
    const Samples minusOne = { -1 };
    const Samples one = { 1 };
    const Samples first = { 1, 2, 3 };
    const Samples second = { 4, 5, 6 };
    const struct {
        const char* name;
        // The rows hold references, so the vectors above must outlive the table.
        const Samples& a;
        const Samples& b;
        int scale;
        std::int16_t expected;
    } rows[] = {
        { "full scale saturates", full, full, 0, 32767 },
        { "full scale at 15 saturates", full, full, 15, 32767 },
        { "full scale at 16 rounds", full, full, 16, 32766 },
        { "minus one by 2^16 saturates", minusOne, one, -16, -32768 },
        { "small sum", first, second, 0, 32 },
        { "small sum halves up", first, second, 6, 1 },
    };
    // The last row shows the rounding: 4 + 10 + 18 = 32, and (32 + 32) >> 6 = 1, where truncation
    // would give 0.
    for (const auto& row : rows) {
        std::int16_t result = 0;
        dsp::dspDotProd_16s_Scaled(
            row.a.data(), row.b.data(), static_cast<int>(row.a.size()), &result, row.scale);
        EXPECT_EQ(result, row.expected) << row.name;
    }
    std::int16_t untouched = 99;
    // With no elements the member returns 0 and does not store a sum of 0; the result keeps its
    // former value.
    EXPECT_EQ(dsp::dspDotProd_16s(first.data(), second.data(), 0, &untouched), 0);
    EXPECT_EQ(untouched, 99);
}

} // namespace
} // namespace dsptest
