// Division by a constant: the reciprocals against exact integer division, and every element
// against a 128-bit model of the reciprocal rule with the whole quotient saturated.
#include "reader/dsp/arith/DspDivConst.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using Wide = __int128;
using Samples = std::vector<std::int16_t>;

// Divides in 128 bits and truncates toward zero, as C++ division does: 2^17 / 3 gives 43690 and
// 2^17 / -3 gives -43690, not -43691. The divisor must not be zero, so each caller skips or guards
// that case.
Wide truncatedQuotient(int exponent, std::int64_t divisor)
{
    return (Wide { 1 } << exponent) / divisor;
}

TEST(DivConstTest, ReciprocalsEqualExactDivision)
{
    // The range runs past 2^17 = 131072, so the positive and negative reciprocals are also checked
    // where the quotient has dropped to 0.
    for (std::int32_t d = 1; d <= 140000; ++d) {
        ASSERT_EQ(dsp::dspPow2DivPositive(d, 17), truncatedQuotient(17, d)) << d;
        ASSERT_EQ(dsp::dspPow2DivNegative(-d, 17), truncatedQuotient(17, -d)) << -d;
    }
    // The fixed seed gives the same divisors and exponents on each run, so a failure can be
    // reproduced.
    std::mt19937 random(17);
    for (int i = 0; i < 20000; ++i) {
        // Exponents stay within 0 to 62 because 2^62 is the largest power of two that a signed
        // 64-bit integer holds.
        const int exponent = static_cast<int>(random() % 63);
        // Shifting a random 32-bit value right by 0 to 30 bits spreads the divisors over all
        // magnitudes, where unshifted values would nearly all be huge. A small positive value can
        // shift down to 0, which has no exact quotient and is skipped.
        auto d = static_cast<std::int32_t>(random()) >> (random() % 31);
        if (d == 0)
            continue;
        ASSERT_EQ(dsp::dspPow2DivWide(d, exponent), truncatedQuotient(exponent, d)) << d << " k " << exponent;
    }
    // INT32_MIN has no positive 32-bit counterpart, so it would expose a reciprocal that negates
    // its divisor in 32 bits.
    for (const std::int32_t d : { 1, -1, 2, -2, INT32_MAX, INT32_MIN, INT32_MIN + 1 })
        for (int exponent = 0; exponent <= 62; ++exponent)
            ASSERT_EQ(dsp::dspPow2DivWide(d, exponent), truncatedQuotient(exponent, d))
                << d << " k " << exponent;
}

TEST(DivConstTest, ReciprocalRows)
{
    EXPECT_EQ(dsp::dspPow2DivPositive(3, 17), 43690);
    EXPECT_EQ(dsp::dspPow2DivPositive(1, 17), 131072);
    EXPECT_EQ(dsp::dspPow2DivPositive(131073, 17), 0);
    EXPECT_EQ(dsp::dspPow2DivNegative(-3, 17), -43690);
    EXPECT_EQ(dsp::dspPow2DivNegative(-1, 17), -131072);
    // 2^31 / -1 is exactly INT32_MIN, so the negative side reaches its limit without saturating.
    EXPECT_EQ(dsp::dspPow2DivNegative(-1, 31), INT32_MIN);
    EXPECT_EQ(dsp::dspPow2DivNegative(INT32_MIN, 31), -1);
    // 2^31 does not fit a 32-bit result; it saturates instead of turning negative.
    EXPECT_EQ(dsp::dspPow2DivPositive(1, 31), INT32_MAX);
    EXPECT_EQ(dsp::dspPow2DivWide(1, 31), std::int64_t { 1 } << 31);
    // A zero divisor yields a reciprocal of 0 instead of trapping, and the model below follows the
    // same convention.
    EXPECT_EQ(dsp::dspPow2DivWide(0, 17), 0);
}

// The rule: reciprocal r = trunc(2^k / divisor); ((x - offset) r + 2^(shift-1)) >> shift, saturated.
std::int16_t model(std::int16_t x, std::int32_t offset, std::int32_t divisor, int scale)
{
    // Exponent minus shift equals -scale in both branches, so the result is (x - offset) / divisor
    // x 2^-scale. Scale 1 uses 2^16 with a shift of 17 and halves; scale -1 uses 2^16 with a shift
    // of 15 and doubles.
    const int exponent = scale >= 0 ? 17 - scale : 15 - scale;
    const int shift = scale >= 0 ? 17 : 15;
    // The exponent turns negative only for a scale above 17. A reciprocal of 0 then leaves just
    // the rounding term, which shifts down to 0.
    const Wide reciprocal = divisor == 0 || exponent < 0 ? 0 : truncatedQuotient(exponent, divisor);
    // Widening x first keeps x - offset exact even for an offset of INT32_MIN. With divisor 2 and
    // scale 0 the reciprocal is 65536: x = 5 gives (327680 + 65536) >> 17 = 3, and x = -5 gives
    // (-327680 + 65536) >> 17 = -2.
    const Wide value = ((Wide { x } - offset) * reciprocal + (Wide { 1 } << (shift - 1))) >> shift;
    return static_cast<std::int16_t>(value > 32767 ? 32767 : value < -32768 ? -32768 : value);
}

TEST(DivConstTest, ElementsEqualTheReciprocalRule)
{
    Samples all;
    // The counter is an int because a 16-bit one could never pass 32767 to end the loop.
    for (int x = -32768; x <= 32767; ++x)
        all.push_back(static_cast<std::int16_t>(x));
    const int count = static_cast<int>(all.size());
    // The extra last element is a guard that shows a write past the length.
    Samples out(all.size() + 1);
    // At scale 0 the divisor 131073 exceeds 2^17, so its reciprocal is 0, as it is for INT32_MIN
    // and for the zero divisor.
    const std::int32_t divisors[] = { 1, 2, 3, 7, -1, -3, 1000, 131073, 0, INT32_MIN };
    const std::int32_t offsets[] = { 0, 10, -32768, -1000000, INT32_MIN, INT32_MAX };
    for (const std::int32_t divisor : divisors) {
        for (const std::int32_t offset : offsets) {
            // Scale -16 raises the exponent to 31, where divisors 1 and -1 give reciprocals of
            // 2^31 and -2^31. Scale 17 lowers it to 0, where only those two divisors leave a
            // reciprocal other than 0.
            for (const int scale : { -16, -12, -1, 0, 1, 17 }) {
                // Every input for the plain scale, every 7th for the others.
                const int step = scale == 0 ? 1 : 7;
                out.back() = 0x1234;
                ASSERT_EQ(
                    dsp::dspSubDivConst_16s_Scaled(all.data(), out.data(), count, offset, divisor, scale), 0);
                for (int i = 0; i < count; i += step)
                    ASSERT_EQ(out[static_cast<size_t>(i)],
                        model(all[static_cast<size_t>(i)], offset, divisor, scale))
                        << all[static_cast<size_t>(i)] << " offset " << offset << " divisor " << divisor
                        << " S " << scale;
                ASSERT_EQ(out.back(), 0x1234);
            }
            Samples plain(all.size());
            dsp::dspSubDivConst_16s(all.data(), plain.data(), count, offset, divisor);
            dsp::dspSubDivConst_16s_Scaled(all.data(), out.data(), count, offset, divisor, 0);
            // The comparison runs over the length of plain, which leaves out the guard element of
            // out.
            ASSERT_TRUE(std::equal(plain.begin(), plain.end(), out.begin()));
        }
    }
}

TEST(DivConstTest, NamedRows)
{
    const struct {
        const char* name;
        std::int16_t x;
        std::int32_t offset;
        std::int32_t divisor;
        int scale;
        std::int16_t expected;
    } rows[] = {
        { "half rounds up", 5, 0, 2, 0, 3 },
        { "negative half rounds up", -5, 0, 2, 0, -2 },
        { "largest halved", 32767, 0, 2, 0, 16384 },
        { "offset saturates down", -32768, 10, 1, 0, -32768 },
        { "offset inside", 32767, 10, 1, 0, 32757 },
        { "divisor zero", 1234, 0, 0, 0, 0 },
        { "third through the reciprocal", 3, 0, 3, 0, 1 },
        { "largest third", 32767, 0, 3, 0, 10922 },
        { "scaled up by two", 1000, 0, 4, -1, 500 },
        { "reciprocal 2^31 keeps its sign", 1, 0, 1, -16, 32767 },
        { "reciprocal -2^31 keeps its sign", 1, 0, -1, -16, -32768 },
        { "whole quotient saturates, not its low half", 0, -1000000, 1, -12, 32767 },
        { "far negative offset saturates", 0, INT32_MIN, 1, 0, 32767 },
        { "far positive offset saturates", 0, INT32_MAX, 1, 0, -32768 },
        { "divisor beyond the exponent", 32767, 0, 131073, 0, 0 },
    };
    for (const auto& row : rows) {
        // No row expects 0x1234, so a call that writes nothing fails its row, including the rows
        // that expect 0.
        std::int16_t result = 0x1234;
        EXPECT_EQ(dsp::dspSubDivConst_16s_Scaled(&row.x, &result, 1, row.offset, row.divisor, row.scale), 0);
        EXPECT_EQ(result, row.expected) << row.name;
    }
    Samples untouched = { 7, 7 };
    const Samples source = { 1, 2 };
    // A length of zero or below still returns status 0 and must leave the destination as it was.
    EXPECT_EQ(dsp::dspSubDivConst_16s(source.data(), untouched.data(), 0, 0, 1), 0);
    EXPECT_EQ(dsp::dspSubDivConst_16s(source.data(), untouched.data(), -5, 0, 1), 0);
    EXPECT_EQ(untouched, (Samples { 7, 7 }));
}

} // namespace
