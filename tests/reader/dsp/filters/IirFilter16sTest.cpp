// The IIR filters against a model of their 32-bit wrapping rules, the stated edge cases and a
// double recursion of a stable low-pass section.
#include "reader/dsp/filters/IirFilter16s.h"
#include "tests/support/dsp/RandomSamples.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using dsp_test::randomSamples;
using dsp_test::Samples;
using State = std::vector<std::int32_t>;

// Reduces modulo 2^32 by passing through unsigned types, so 2147483648 comes back as -2147483648.
// The callers add and multiply in long long first, which keeps signed overflow out of the model.
std::int32_t wrap(long long v)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long long>(v)));
}

// Clamps instead of wrapping: 75000 gives 32767 and -40000 gives -32768. Both models apply it to
// the returned output and not to the value they feed back.
std::int16_t sat16(long long v)
{
    return static_cast<std::int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

// The section rules with every sum and product wrapped to 32 bits.
std::int16_t modelBiquad(std::int16_t x, const Samples& c, State& d)
{
    // Each section takes six coefficients, b0, b1, b2, shift, a1 and a2, and two state words. v
    // carries the unsaturated 32-bit result of one section into the next.
    std::int32_t v = x;
    // An empty coefficient set gives zero sections, and x then passes straight through.
    for (size_t s = 0; s < c.size() / 6; ++s) {
        const std::int16_t* k = c.data() + 6 * s;
        std::int32_t* st = d.data() + 2 * s;
        // The sum wraps before the shift, and the shift works on the signed value, so negative
        // results round toward minus infinity: -3 >> 1 is -2.
        const std::int32_t y
            = wrap(static_cast<long long>(st[0]) + wrap(static_cast<long long>(k[0]) * v)) >> k[3];
        // st[0] must be updated before st[1], because it needs the st[1] left by the previous
        // sample. Feedback is subtracted, so a negative a1 adds to the next output when y is
        // positive.
        st[0] = wrap(static_cast<long long>(st[1]) + wrap(static_cast<long long>(k[1]) * v)
            - wrap(static_cast<long long>(k[4]) * y));
        st[1] = wrap(static_cast<long long>(wrap(static_cast<long long>(k[2]) * v))
            - wrap(static_cast<long long>(k[5]) * y));
        v = y;
    }
    return sat16(v);
}

std::int16_t modelDirect(std::int16_t x, const Samples& c, int order, State& d)
{
    // c holds b0 to b[order], the shift at order + 1, then a1 to a[order], which makes 2 x order +
    // 2 values. d[0] is read unconditionally, so this model needs an order of at least 1.
    const std::int32_t y = wrap(d[0] + static_cast<long long>(wrap(static_cast<long long>(c[0]) * x)))
        >> c[static_cast<size_t>(order + 1)];
    // k has to rise: word k - 1 takes the old word k before the next pass rewrites it. The last
    // word has no successor and takes 0 instead.
    for (int k = 1; k <= order; ++k) {
        const long long next = k < order ? d[static_cast<size_t>(k)] : 0;
        d[static_cast<size_t>(k - 1)]
            = wrap(next + wrap(static_cast<long long>(c[static_cast<size_t>(k)]) * x)
                - wrap(static_cast<long long>(c[static_cast<size_t>(order + 1 + k)]) * y));
    }
    return sat16(y);
}

TEST(IirFilter16s, BiquadCascadeFollowsTheWrappingRules)
{
    // Full-range coefficients: sums wrap and outputs saturate all the time.
    Samples c = randomSamples(18, 3);
    // A random value cannot serve as a shift count, so slot 3 of each section becomes 4, 13 or 22,
    // inside the 0 to 31 that a 32-bit shift allows.
    for (int s = 0; s < 3; ++s)
        c[static_cast<size_t>(6 * s + 3)] = static_cast<std::int16_t>(4 + 9 * s);
    const Samples x = randomSamples(301, 5);
    // Each route through the filter owns its state. The words carry over from sample to sample, so
    // a shared state would be advanced several times for one input.
    State model(6, 0), one(6, 0), vector(6, 0), inPlace(6, 0);
    Samples y(x.size()), z = x;
    dsp::dspIirBiquad_16s(x.data(), y.data(), 301, c.data(), 3, vector.data());
    dsp::dspIirBiquad_16s_InPlace(z.data(), 301, c.data(), 3, inPlace.data());
    for (size_t n = 0; n < x.size(); ++n) {
        const std::int16_t expected = modelBiquad(x[n], c, model);
        std::int16_t out = 0;
        EXPECT_EQ(dsp::dspIirBiquadOne_16s(x[n], &out, c.data(), 3, one.data()), 0);
        ASSERT_EQ(out, expected) << "sample " << n;
        ASSERT_EQ(y[n], expected) << "vector sample " << n;
        ASSERT_EQ(z[n], expected) << "in-place sample " << n;
    }
    // The shift and the saturation hide low and high bits from the outputs; comparing the state
    // words shows differences there too.
    EXPECT_EQ(one, model);
    EXPECT_EQ(vector, model);
    EXPECT_EQ(inPlace, model);
}

TEST(IirFilter16s, DirectFormFollowsTheWrappingRules)
{
    for (int order : { 1, 2, 3, 6 }) {
        Samples c = randomSamples(static_cast<size_t>(2 * order + 2), 7 + static_cast<unsigned>(order));
        // The shift slot gets 3, 6, 9 or 18 for orders 1, 2, 3 and 6, again a valid count in place
        // of a random one.
        c[static_cast<size_t>(order + 1)] = static_cast<std::int16_t>(order * 3);
        const Samples x = randomSamples(99, 9);
        State model(static_cast<size_t>(order), 0), one = model, vector = model;
        Samples y(x.size()), z = x;
        dsp::dspIir_16s(x.data(), y.data(), 99, c.data(), order, vector.data());
        State inPlace(model.size(), 0);
        dsp::dspIir_16s_InPlace(z.data(), 99, c.data(), order, inPlace.data());
        for (size_t n = 0; n < x.size(); ++n) {
            const std::int16_t expected = modelDirect(x[n], c, order, model);
            std::int16_t s = x[n];
            dsp::dspIirOne_16s_InPlace(&s, c.data(), order, one.data());
            ASSERT_EQ(s, expected) << "order " << order << " sample " << n;
            ASSERT_EQ(y[n], expected) << "order " << order << " sample " << n;
            ASSERT_EQ(z[n], expected) << "order " << order << " sample " << n;
        }
        EXPECT_EQ(one, model);
        EXPECT_EQ(vector, model);
    }
}

struct BiquadCase {
    const char* name;
    Samples coefficients;
    Samples input;
    Samples output;
    State finalState;
};

class BiquadEdgeCases : public ::testing::TestWithParam<BiquadCase> { };

TEST_P(BiquadEdgeCases, GiveTheStatedOutputs)
{
    const BiquadCase& c = GetParam();
    const int sections = static_cast<int>(c.coefficients.size() / 6);
    // The expected final state also sets the size of the working state, so a row must list two
    // words for each of its sections.
    State state(c.finalState.size(), 0);
    Samples y(c.input.size());
    for (size_t n = 0; n < c.input.size(); ++n)
        dsp::dspIirBiquadOne_16s(c.input[n], &y[n], c.coefficients.data(), sections, state.data());
    EXPECT_EQ(y, c.output);
    EXPECT_EQ(state, c.finalState);
}

// In halvingFeedback, 16384 x 1000 >> 14 gives 1000 and leaves 8192 x 1000 in the state. That >>
// 14 gives 500, then 250, 125 and 62, where 62.5 is cut down. The final state is built from the
// cut value.
INSTANTIATE_TEST_SUITE_P(Biquad, BiquadEdgeCases,
    ::testing::Values(BiquadCase { "passThrough", { 1, 0, 0, 0, 0, 0 }, { 5, -32768, 32767 },
                          { 5, -32768, 32767 }, { 0, 0 } },
        BiquadCase {
            "halvingFeedbackFirstSample", { 16384, 0, 0, 14, -8192, 0 }, { 1000 }, { 1000 }, { 8192000, 0 } },
        BiquadCase { "halvingFeedback", { 16384, 0, 0, 14, -8192, 0 }, { 1000, 0, 0, 0, 0 },
            { 1000, 500, 250, 125, 62 }, { 62 * 8192, 0 } },
        BiquadCase { "noSections", {}, { 7, -9 }, { 7, -9 }, {} },
        // The output saturates, the value fed back does not.
        BiquadCase {
            "saturatedOutputKeepsTheState", { 32767, 0, 0, 0, 1, 0 }, { 2 }, { 32767 }, { -65534, 0 } }),
    [](const ::testing::TestParamInfo<BiquadCase>& info) { return std::string(info.param.name); });

// y = 300 x 1000 >> 2 = 75000 saturates at the output; the state is built from the whole value.
TEST(IirFilter16s, DirectFormFirstOrderStateKeepsTheWholeOutput)
{
    const Samples c = { 300, -700, 2, 1200 }; // b0, b1, shift, a1
    State d = { 0 };
    std::int16_t y = 0;
    dsp::dspIirOne_16s(1000, &y, c.data(), 1, d.data());
    EXPECT_EQ(y, 32767);
    // This is -90700000. Feeding back the saturated 32767 would give -40020400.
    EXPECT_EQ(d[0], -700 * 1000 - 1200 * 75000);
}

TEST(IirFilter16s, VectorOfNothingWritesNothing)
{
    const Samples c = { 1, 0, 0, 0, 0, 0 };
    State d = { 3, 4 };
    Samples y = { 9, 9 };
    // Source and destination are the same buffer here. A count of 0 or below must return 0 and
    // leave both samples and state alone.
    EXPECT_EQ(dsp::dspIirBiquad_16s(y.data(), y.data(), 0, c.data(), 1, d.data()), 0);
    EXPECT_EQ(dsp::dspIir_16s(y.data(), y.data(), -2, c.data(), 1, d.data()), 0);
    EXPECT_EQ(y, Samples({ 9, 9 }));
    EXPECT_EQ(d, State({ 3, 4 }));
    // No order: the output is the input.
    std::int16_t s = -77;
    dsp::dspIirOne_16s_InPlace(&s, c.data(), 0, d.data());
    EXPECT_EQ(s, -77);
    EXPECT_EQ(d, State({ 3, 4 }));
}

// A damped two-pole low-pass (poles at radius 0.9) in Q14 stays within a few units of the same
// recursion in double: the truncating shift is the only difference.
TEST(IirFilter16s, StableSectionStaysNearADoubleRecursion)
{
    // a2 is 0.81 x 16384, the square of the pole radius. The gain at zero frequency is 4000 /
    // (16384 - 26000 + 13271), about 1.09.
    const Samples c = { 1000, 2000, 1000, 14, -26000, 13271 };
    const Samples x = randomSamples(5000, 13, 6000);
    State d(2, 0);
    Samples y(x.size());
    dsp::dspIirBiquad_16s(x.data(), y.data(), 5000, c.data(), 1, d.data());
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double worst = 0;
    for (size_t n = 0; n < x.size(); ++n) {
        // The divisor 16384 matches the shift of 14. y1 and y2 hold earlier double results, not
        // filter outputs, so truncation errors cannot leak into the reference.
        const double out = (c[0] * x[n] + c[1] * x1 + c[2] * x2 - c[4] * y1 - c[5] * y2) / 16384.0;
        worst = std::max(worst, std::fabs(out - y[n]));
        x2 = x1;
        x1 = x[n];
        y2 = y1;
        y1 = out;
    }
    // Each truncation loses under a unit, and the feedback (gain about 10 at these poles) adds
    // them up: about 6 units here.
    EXPECT_LE(worst, 8.0);
    // A worst difference of exactly zero would mean that the comparison saw no truncation at all.
    EXPECT_GT(worst, 0.0);
}

} // namespace
