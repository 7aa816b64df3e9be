// Every window member against its double formula times the data, for short, odd, even and long
// lengths, plus the fixtures that pin the walk: ends, middles, saturation and the scale factor.
#include "reader/dsp/frame/DspFrame.h"
#include "reader/dsp/window/DspWindow.h"
#include "tests/support/dsp/RandomSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

const double kPi = std::acos(-1.0);
// Starts at 3, the shortest length given a window here, since a length of 2 leaves the data alone.
// Odd lengths have a single middle element and even ones have two, so both ways of meeting in the
// middle are covered.
const int kLengths[] = { 3, 4, 5, 6, 7, 64, 255, 1024 };

using dsp_test::randomSamples;
using dsp_test::Samples;
// Applies a member to the array with the scale factor (ignored by the plain members).
using Apply = std::function<void(std::int16_t*, int, int)>;
// The exact weight of element n of N.
using Weight = std::function<double(int, int)>;

// The divisor is N - 1, so the last element lies exactly on the end of the turn and mirrors the
// first. The length must be above 1.
double cosine(int n, int length, double turns)
{
    return std::cos(2 * kPi * turns * n / (length - 1));
}

// For a = -0.16 this is 0.42 - 0.5 cos + 0.08 cos2. Whatever a is, the ends come to 0 and an exact
// middle to 1; a only shapes the slopes between them. The parameter is captured by value because
// the returned function outlives this call.
Weight blackman(double a)
{
    return [a](int n, int length) {
        return (a + 1) / 2 - 0.5 * cosine(n, length, 1) - a / 2 * cosine(n, length, 2);
    };
}

// The numerator's argument is largest at the middle, n = (N - 1) / 2, where it equals the
// denominator's and the weight is 1. At the ends it is 0 and I0(0) = 1, so the weight is one over
// the denominator. n becomes a double before the product, which keeps it out of int arithmetic.
double kaiser(int n, int length, double a)
{
    return std::cyl_bessel_i(0.0, a * std::sqrt(static_cast<double>(n) * (length - 1 - n)))
        / std::cyl_bessel_i(0.0, a * (length - 1) / 2);
}

// Pairs a member with its exact weight so that the general tests can run the same checks on each
// window.
struct Window {
    std::string name;
    Apply apply;
    Weight weight;
    // Tells the tests whether other scale factors are worth trying; a plain member ignores the
    // argument and is run only with 0.
    bool scaled;
};

// Builds the list shared by the general tests. Kaiser is not in it, because its accuracy is judged
// by a relative bound in tests of its own.
std::vector<Window> windows()
{
    using namespace dsp;
    // For N = 5 the weights are 0, 0.5, 1, 0.5, 0.
    const Weight bartlett = [](int n, int length) { return 1 - std::abs(2.0 * n / (length - 1) - 1); };
    const Weight hann = [](int n, int length) { return 0.5 - 0.5 * cosine(n, length, 1); };
    const Weight hamming = [](int n, int length) { return 0.54 - 0.46 * cosine(n, length, 1); };
    // The parameter depends on the length, so the Blackman weight is rebuilt for each element. For
    // N = 5 the cosine is 0 and a is -0.5; for long windows a tends to -0.25.
    const Weight optimal = [](int n, int length) {
        // At N = 3 the parameter is unbounded but only the ends (0) and the middle (1) exist.
        const double a = length == 3 ? 0 : -0.5 / (1 + std::cos(2 * kPi / (length - 1)));
        return blackman(a)(n, length);
    };
    return {
        { "Bartlett", [](std::int16_t* x, int n, int) { dspWinBartlett_16s_InPlace(x, n); }, bartlett,
            false },
        { "Bartlett scaled",
            [](std::int16_t* x, int n, int s) { dspWinBartlett_16s_InPlace_Scaled(x, n, s); }, bartlett,
            true },
        { "Hann", [](std::int16_t* x, int n, int) { dspWinHann_16s_InPlace(x, n); }, hann, false },
        { "Hann scaled", [](std::int16_t* x, int n, int s) { dspWinHann_16s_InPlace_Scaled(x, n, s); }, hann,
            true },
        { "Hamming", [](std::int16_t* x, int n, int) { dspWinHamming_16s_InPlace(x, n); }, hamming, false },
        { "Hamming scaled", [](std::int16_t* x, int n, int s) { dspWinHamming_16s_InPlace_Scaled(x, n, s); },
            hamming, true },
        { "Blackman -0.16", [](std::int16_t* x, int n, int) { dspWinBlackman_16s_InPlace(x, n, -5242); },
            blackman(-5242 / 32768.0), false },
        { "Blackman +0.5", [](std::int16_t* x, int n, int) { dspWinBlackman_16s_InPlace(x, n, 16384); },
            blackman(0.5), false },
        { "Blackman scaled +0.5",
            [](std::int16_t* x, int n, int s) { dspWinBlackman_16s_InPlace_Scaled(x, n, 16384, s); },
            blackman(0.5), true },
        { "Blackman scaled -0.16",
            [](std::int16_t* x, int n, int s) { dspWinBlackman_16s_InPlace_Scaled(x, n, -5242, s); },
            blackman(-5242 / 32768.0), true },
        { "BlackmanStd", [](std::int16_t* x, int n, int) { dspWinBlackmanStd_16s_InPlace(x, n); },
            blackman(-5242 / 32768.0), false },
        { "BlackmanOpt", [](std::int16_t* x, int n, int) { dspWinBlackmanOpt_16s_InPlace(x, n); }, optimal,
            false },
    };
}

Samples constant(int length, std::int16_t value)
{
    return Samples(static_cast<size_t>(length), value);
}

// A positive scale divides by a power of two and a negative one multiplies: 3 gives an eighth, -1
// doubles. The clamp also matters at scale 0, since Blackman with a = 0.5 has weights up to 1.125.
// The result is left unrounded, so the tests' tolerance must cover the member's rounding.
double expected(double weight, std::int16_t x, int scale)
{
    return std::clamp(std::ldexp(weight * x, -scale), -32768.0, 32767.0);
}

TEST(Window, EachWithinTwoUnitsOfItsFormula)
{
    for (const Window& window : windows()) {
        for (int length : kLengths) {
            for (int scale : window.scaled ? std::vector<int> { 0, 3, -1 } : std::vector<int> { 0 }) {
                // Constant data shows the shape of the weights directly, while random data shows
                // whether each weight meets its own element.
                for (const Samples& x : { constant(length, 10000), randomSamples(length, 1) }) {
                    // The members overwrite their input, so the original is kept to work out the
                    // expected values.
                    Samples got = x;
                    window.apply(got.data(), length, scale);
                    for (int n = 0; n < length; ++n) {
                        const double want
                            = expected(window.weight(n, length), x[static_cast<size_t>(n)], scale);
                        ASSERT_LE(std::abs(got[static_cast<size_t>(n)] - want), 2.0)
                            << window.name << " N=" << length << " S=" << scale << " n=" << n;
                    }
                }
            }
        }
    }
}

// Mirrored elements must match exactly, not within a tolerance: equal inputs at both ends of a
// pair have to get the same weight and the same rounding. A negative value is used so that
// rounding below zero is covered too.
TEST(Window, SymmetricOnConstantInput)
{
    for (const Window& window : windows()) {
        for (int length : kLengths) {
            Samples x = constant(length, -23456);
            window.apply(x.data(), length, 0);
            for (int n = 0; n < length; ++n)
                ASSERT_EQ(x[static_cast<size_t>(n)], x[static_cast<size_t>(length - 1 - n)])
                    << window.name << " N=" << length;
        }
    }
}

TEST(Window, ScaledMembersScaleAndSaturateTheMiddle)
{
    // Every scaled member, Kaiser included: S = 0 keeps a full-scale middle, S = -1 saturates it
    // and S = 1 halves it, rounding half up.
    const std::vector<std::function<void(std::int16_t*, int)>> members = {
        [](std::int16_t* x, int s) { dsp::dspWinBartlett_16s_InPlace_Scaled(x, 5, s); },
        [](std::int16_t* x, int s) { dsp::dspWinHann_16s_InPlace_Scaled(x, 5, s); },
        [](std::int16_t* x, int s) { dsp::dspWinHamming_16s_InPlace_Scaled(x, 5, s); },
        [](std::int16_t* x, int s) { dsp::dspWinBlackman_16s_InPlace_Scaled(x, 5, -5242, s); },
        [](std::int16_t* x, int s) { dsp::dspWinKaiser_16s_InPlace_Scaled(x, 5, 32768, s); },
    };
    // In the last two rows, 10001 / 2 = 5000.5 goes up to 5001, and -10001 / 2 = -5000.5 goes up
    // to -5000. Rounding away from zero would give -5001 there.
    const struct {
        std::int16_t middle;
        int scale;
        std::int16_t want;
    } rows[] = { { 32767, 0, 32767 }, { 32767, -1, 32767 }, { -32768, -1, -32768 }, { 10001, 1, 5001 },
        { -10001, 1, -5000 } };
    for (size_t m = 0; m < members.size(); ++m) {
        for (const auto& row : rows) {
            Samples x = constant(5, 0);
            // Index 2 is the centre of five, where each of these windows has weight 1, so only the
            // scaling, rounding and saturation affect the result.
            x[2] = row.middle;
            members[m](x.data(), row.scale);
            EXPECT_EQ(x[2], row.want) << "member " << m << " middle " << row.middle << " S=" << row.scale;
        }
    }
}

// The weights are 0.08, 0.54, 1, 0.54 and 0.08. The ends and the middle must be exact, the inner
// pair may be one unit off, and both of its halves must agree.
TEST(Window, HammingOfFiveOnTenThousand)
{
    Samples x = constant(5, 10000);
    dsp::dspWinHamming_16s_InPlace(x.data(), 5);
    EXPECT_EQ(x[0], 800);
    EXPECT_NEAR(x[1], 5400, 1);
    EXPECT_EQ(x[2], 10000);
    EXPECT_EQ(x[3], x[1]);
    EXPECT_EQ(x[4], 800);
}

TEST(Window, OddHannAndBartlettZeroTheEndsAndKeepTheMiddle)
{
    // Only odd lengths, because an even one has no element at the exact centre and so none with
    // weight 1.
    for (int length : { 3, 5, 7, 255 }) {
        for (auto member : { dsp::dspWinHann_16s_InPlace, dsp::dspWinBartlett_16s_InPlace }) {
            Samples x = randomSamples(length, 4);
            // Saved before the call, since the window is applied in place.
            const std::int16_t middle = x[static_cast<size_t>(length / 2)];
            member(x.data(), length);
            EXPECT_EQ(x.front(), 0);
            EXPECT_EQ(x.back(), 0);
            EXPECT_EQ(x[static_cast<size_t>(length / 2)], middle);
        }
    }
}

// Compares the two members sample for sample. The general test allows each two units around the
// same formula, so it would not notice a small difference between them.
TEST(Window, StandardBlackmanIsAlphaMinus5242)
{
    for (int length : kLengths) {
        Samples a = randomSamples(length, 5);
        Samples b = a;
        dsp::dspWinBlackmanStd_16s_InPlace(a.data(), length);
        dsp::dspWinBlackman_16s_InPlace(b.data(), length, -5242);
        EXPECT_EQ(a, b) << length;
    }
}

TEST(Window, PlainBlackmanSaturatesWeightsAboveOne)
{
    // alpha near 1 gives weights up to about 1.56: 30000 must saturate, never flip sign.
    Samples x = constant(64, 30000);
    // The largest product is about 30000 * 1.56 = 46875, which would become -18661 if cut to 16
    // bits. A minimum of 0 therefore shows that no sample changed sign, and a maximum of 32767
    // shows that the peak was held at the limit.
    dsp::dspWinBlackman_16s_InPlace(x.data(), 64, 32767);
    EXPECT_EQ(*std::min_element(x.begin(), x.end()), 0);
    EXPECT_EQ(*std::max_element(x.begin(), x.end()), 32767);
    // The same check below zero, where the limit is -32768 and no sample may turn positive.
    Samples y = constant(64, -30000);
    dsp::dspWinBlackman_16s_InPlace(y.data(), 64, 32767);
    EXPECT_EQ(*std::max_element(y.begin(), y.end()), 0);
    EXPECT_EQ(*std::min_element(y.begin(), y.end()), -32768);
}

TEST(Window, ShortLengthsLeaveTheArrayUnchanged)
{
    for (const Window& window : windows()) {
        Samples x = { 1234, -4321 };
        // Both calls work on the same array, so a change made by either the length of 2 or the
        // length of 0 shows in the single comparison.
        window.apply(x.data(), 2, 0);
        window.apply(x.data(), 0, 0);
        EXPECT_EQ(x, (Samples { 1234, -4321 })) << window.name;
    }
    Samples x = { 1234 };
    dsp::dspWinKaiser_16s_InPlace(x.data(), 1, 32768);
    EXPECT_EQ(x[0], 1234);
}

TEST(Kaiser, WithinOneThousandthOfItsFormula)
{
    const struct {
        // 32768 is 1.0. For 6.0 the longest window is 200, where a (N - 1) / 2 is 597; a length of
        // 255 would give 762, and the double reference would overflow.
        int alpha; // Q15
        std::vector<int> lengths;
    } rows[] = {
        { 0, { 3, 4, 5, 6, 7, 64, 255, 1024 } },
        { 32768, { 3, 4, 5, 6, 7, 64, 255, 1024 } },
        // a (N-1) / 2 must stay below the exponent range of I0 (about 709).
        { 6 * 32768, { 3, 4, 5, 6, 7, 64, 200 } },
    };
    for (const auto& row : rows) {
        for (int length : row.lengths) {
            for (int scale : { 0, 2, -1 }) {
                for (const Samples& x : { constant(length, 10000), randomSamples(length, 2) }) {
                    Samples plain = x;
                    Samples scaled = x;
                    dsp::dspWinKaiser_16s_InPlace(plain.data(), length, row.alpha);
                    dsp::dspWinKaiser_16s_InPlace_Scaled(scaled.data(), length, row.alpha, scale);
                    for (int n = 0; n < length; ++n) {
                        const double w = kaiser(n, length, row.alpha / 32768.0);
                        const std::int16_t v = x[static_cast<size_t>(n)];
                        const double want = expected(w, v, scale);
                        // One unit for the rounding (the plain member truncates) beyond 1e-3.
                        ASSERT_LE(std::abs(scaled[static_cast<size_t>(n)] - want), 1e-3 * std::abs(want) + 1)
                            << "scaled alpha " << row.alpha << " N=" << length << " S=" << scale
                            << " n=" << n;
                        // The plain member is compared without a clamp because a Kaiser weight
                        // never exceeds 1, so the product always fits 16 bits.
                        ASSERT_LE(std::abs(plain[static_cast<size_t>(n)] - w * v), 1e-3 * std::abs(w * v) + 1)
                            << "alpha " << row.alpha << " N=" << length << " n=" << n;
                    }
                }
            }
        }
    }
}

// The weight in long double, whose range holds I0 at every Q21 argument (a double ends near 713).
long double kaiserLong(int n, int length, long double a)
{
    // n is converted before the multiplication: at N = 200003 the middle product is 100001 *
    // 100001, about 10^10, which an int cannot hold.
    return std::cyl_bessel_i(0.0L, a * std::sqrt(static_cast<long double>(n) * (length - 1 - n)))
        / std::cyl_bessel_i(0.0L, a * (length - 1) / 2);
}

TEST(Kaiser, LongWindowsFollowTheirFormulaUpToTheTopOfTheArgumentRange)
{
    // a (N-1) / 2 past e^709 and up to the top of Q21 (1024): the middle's I0 must not vanish,
    // which gave garbage (and a shift overflow) from N of about 1500 with alpha 1.0. The last
    // rows pass 32 bits in n (N-1-n).
    const struct {
        int alpha; // Q15
        int length;
    } rows[] = {
        { 32768, 1420 }, // a (N-1) / 2 = 709.5
        { 32768, 1500 },
        { 32768, 2047 }, // 1023
        { 3 * 32768, 683 }, // 1023
        { 65535, 1024 }, // just below 2 x 511.5
        { 1, 100001 }, // a tiny alpha over a window whose n (N-1-n) passes 32 bits
        { 20, 200003 },
    };
    for (const auto& row : rows) {
        // Computed once per row and reused for the three scales. The weight itself lies between 0
        // and 1 and fits a double even where the I0 values it is made from do not.
        std::vector<double> weights(static_cast<size_t>(row.length));
        for (int n = 0; n < row.length; ++n)
            weights[static_cast<size_t>(n)]
                = static_cast<double>(kaiserLong(n, row.length, row.alpha / 32768.0L));
        const Samples x = randomSamples(row.length, 4);
        for (int scale : { 0, 3, -1 }) {
            Samples plain = x;
            Samples scaled = x;
            // The return code is asserted first, because a refused call leaves the data untouched
            // and each later comparison would then mislead.
            ASSERT_EQ(dsp::dspWinKaiser_16s_InPlace(plain.data(), row.length, row.alpha), 0);
            ASSERT_EQ(dsp::dspWinKaiser_16s_InPlace_Scaled(scaled.data(), row.length, row.alpha, scale), 0);
            for (int n = 0; n < row.length; ++n) {
                const double w = weights[static_cast<size_t>(n)];
                const std::int16_t v = x[static_cast<size_t>(n)];
                const double want = expected(w, v, scale);
                ASSERT_LE(std::abs(scaled[static_cast<size_t>(n)] - want), 1e-3 * std::abs(want) + 1)
                    << "scaled alpha " << row.alpha << " N=" << row.length << " S=" << scale << " n=" << n;
                ASSERT_LE(std::abs(plain[static_cast<size_t>(n)] - w * v), 1e-3 * std::abs(w * v) + 1)
                    << "alpha " << row.alpha << " N=" << row.length << " n=" << n;
            }
        }
    }
}

// The limit applies to the size of a (N - 1) / 2, so alpha = -1.0 is refused just like 1.0. The
// first row gives 2048 / 2 = 1024, the first value out of range, while N = 2047 with 1023 is
// accepted in the test above. The last row shows a small alpha being refused through length alone:
// 1000 / 32768 * 69999 / 2 is about 1068.
TEST(Kaiser, AnArgumentBeyondItsRangeIsRefusedAndLeavesTheArray)
{
    // a (N-1) / 2 of 1024 and more does not fit Q21: refused, nothing written.
    const struct {
        int alpha;
        int length;
    } rows[] = { { 32768, 2049 }, { -32768, 2049 }, { 2 * 32768, 1500 }, { INT32_MAX, 3 }, { INT32_MIN, 3 },
        { 1000, 70000 } };
    for (const auto& row : rows) {
        const int length = row.length;
        const Samples x = randomSamples(length, 5);
        // Each member gets its own copy, so a write by one cannot hide behind the other.
        Samples plain = x;
        Samples scaled = x;
        EXPECT_EQ(dsp::dspWinKaiser_16s_InPlace(plain.data(), length, row.alpha), dsp::kDspBadArgument)
            << row.alpha << " N=" << length;
        EXPECT_EQ(
            dsp::dspWinKaiser_16s_InPlace_Scaled(scaled.data(), length, row.alpha, 0), dsp::kDspBadArgument)
            << row.alpha << " N=" << length;
        EXPECT_TRUE(plain == x);
        EXPECT_TRUE(scaled == x);
    }
}

// With a = 0 both Bessel arguments are 0 and each weight is I0(0) / I0(0) = 1. The result must be
// identical, so the member may not lose even one unit to truncation here.
TEST(Kaiser, AlphaZeroLeavesTheArrayUnchanged)
{
    for (int length : kLengths) {
        const Samples x = randomSamples(length, 3);
        Samples got = x;
        dsp::dspWinKaiser_16s_InPlace(got.data(), length, 0);
        EXPECT_EQ(got, x) << length;
    }
}

} // namespace
