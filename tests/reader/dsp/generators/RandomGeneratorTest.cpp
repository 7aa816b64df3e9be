// The random generators: repeatable, continued across calls, in range, with the stated moments;
// a Gaussian pair whose first value is rejected leaves nothing behind for a later call.
#include "reader/dsp/generators/RandomGenerator16s.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using Samples = std::vector<std::int16_t>;

Samples uniform(std::int16_t low, std::int16_t high, std::int16_t seed, const std::vector<int>& pieces)
{
    dsp::DspUniformRandState state {};
    EXPECT_EQ(dsp::dspUniformRandInit_16s(&state, low, high, seed), 0);
    Samples y;
    for (int piece : pieces) {
        Samples part(static_cast<size_t>(std::max(piece, 0)));
        EXPECT_EQ(dsp::dspUniformRand_16s(part.data(), piece, &state), 0);
        y.insert(y.end(), part.begin(), part.end());
    }
    return y;
}

Samples gauss(std::int16_t mean, std::int16_t deviation, std::int32_t seed, const std::vector<int>& pieces)
{
    dsp::DspGaussRandState state {};
    EXPECT_EQ(dsp::dspGaussRandInit_16s(&state, mean, deviation, seed), 0);
    Samples y;
    for (int piece : pieces) {
        Samples part(static_cast<size_t>(std::max(piece, 0)));
        EXPECT_EQ(dsp::dspGaussRand_16s(part.data(), piece, &state), 0);
        y.insert(y.end(), part.begin(), part.end());
    }
    return y;
}

TEST(RandomGenerator16s, StateSizes)
{
    int size = 0;
    dsp::dspUniformRandStateSize_16s(&size);
    EXPECT_EQ(size, 40);
    dsp::dspGaussRandStateSize_16s(&size);
    EXPECT_EQ(size, 36);
}

TEST(RandomGenerator16s, UniformRepeatsAndContinues)
{
    const Samples once = uniform(-1000, 3000, 77, { 2000 });
    EXPECT_EQ(uniform(-1000, 3000, 77, { 2000 }), once);
    EXPECT_EQ(uniform(-1000, 3000, 77, { 1000, 1000 }), once);
    EXPECT_EQ(uniform(-1000, 3000, 77, { 1, 0, 1998, -4, 1 }), once);
    EXPECT_NE(uniform(-1000, 3000, 78, { 2000 }), once);
}

TEST(RandomGenerator16s, UniformStaysInRange)
{
    struct Range {
        std::int16_t low, high;
    };
    for (const Range& r :
        { Range { -1000, 3000 }, Range { -32768, 32767 }, Range { 5, 6 }, Range { -7, 9 } }) {
        const Samples y = uniform(r.low, r.high, 1234, { 100000 });
        double sum = 0;
        for (std::int16_t v : y) {
            ASSERT_GE(v, r.low);
            ASSERT_LE(v, std::max<int>(r.low, r.high - 1));
            sum += v;
        }
        // Values spread over low..high-1.
        const double middle = (r.low + r.high - 1) / 2.0;
        EXPECT_NEAR(sum / 100000, middle, (r.high - r.low) * 0.01 + 0.5) << r.low << ".." << r.high;
    }
    // Equal bounds: the product term lies in [-0.5, 0.5) units, so 0 and -1 only.
    for (std::int16_t v : uniform(0, 0, 9, { 1000 }))
        ASSERT_TRUE(v == 0 || v == -1) << v;
}

TEST(RandomGenerator16s, GaussianMoments)
{
    const Samples y = gauss(1000, 3000, 4321, { 100000 });
    double sum = 0;
    double squares = 0;
    for (std::int16_t v : y) {
        sum += v;
        squares += static_cast<double>(v) * v;
    }
    const double mean = sum / 100000;
    const double sigma = std::sqrt(squares / 100000 - mean * mean);
    EXPECT_NEAR(mean, 1000, 0.02 * 3000);
    EXPECT_NEAR(sigma, 3000, 0.03 * 3000);
}

TEST(RandomGenerator16s, GaussianStatedCases)
{
    for (std::int16_t v : gauss(-1234, 0, 5, { 1000 }))
        ASSERT_EQ(v, -1234);
    // Two calls of one element give the two values of one pair.
    EXPECT_EQ(gauss(0, 5000, 99, { 1, 1 }), gauss(0, 5000, 99, { 2 }));
    EXPECT_EQ(gauss(0, 5000, 99, { 3, 0, 2, 1, 5000 }), gauss(0, 5000, 99, { 5006 }));
}

// Near the top of the range many first values of a pair are rejected. The pair must not stay
// marked as holding a value: a call that ends there would leave the next call to emit the held
// value of an earlier pair again, so one-element calls would drift from one long call.
TEST(RandomGenerator16s, GaussianRejectedValueLeavesNoStaleHeldValue)
{
    std::vector<int> singles(3000, 1);
    const Samples joined = gauss(32000, 3000, 2024, { 3000 });
    EXPECT_EQ(gauss(32000, 3000, 2024, singles), joined);
    // A stale held value reappears two or three places after its first showing; about four in
    // ten pairs are rejected here, so that would happen hundreds of times. By chance it happens
    // about once.
    int repeats = 0;
    for (size_t i = 3; i < joined.size(); ++i)
        repeats += joined[i] == joined[i - 1] || joined[i] == joined[i - 2] || joined[i] == joined[i - 3];
    EXPECT_LT(repeats, 10);
}

} // namespace
