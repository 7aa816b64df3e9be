// Convolutions against naive 64-bit sums finished by a 128-bit model of the scale rule.
#include "reader/dsp/conv/Convolution16s.h"
#include "tests/support/dsp/RandomSamples.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using dsp_test::randomSamples;
using dsp_test::Samples;

// V x 2^-S: down with the 32-bit rounding constant (none past 31), up exactly, then saturated.
std::int16_t finish(long long sum, int scale)
{
    __int128 v = sum;
    if (scale > 0) {
        const unsigned rounding = scale <= 31 ? (1u << scale) >> 1 : 0u;
        v = (v + rounding) >> (scale < 100 ? scale : 100);
    } else if (scale < 0) {
        v = v * (static_cast<__int128>(1) << -scale);
    }
    return static_cast<std::int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

Samples naive(const Samples& a, const Samples& b, int scale)
{
    Samples y(a.size() + b.size() - 1);
    for (size_t n = 0; n < y.size(); ++n) {
        long long sum = 0;
        for (size_t k = 0; k < b.size(); ++k)
            if (n >= k && n - k < a.size())
                sum += a[n - k] * b[k];
        y[n] = finish(sum, scale);
    }
    return y;
}

Samples convolved(const Samples& a, const Samples& b, int scale)
{
    Samples y(a.size() + b.size() - 1, 0x5555);
    const int la = static_cast<int>(a.size());
    const int lb = static_cast<int>(b.size());
    if (scale == 0)
        EXPECT_EQ(dsp::dspConv_16s(a.data(), la, b.data(), lb, y.data()), 0);
    else
        EXPECT_EQ(dsp::dspConv_16s_Scaled(a.data(), la, b.data(), lb, y.data(), scale), 0);
    return y;
}

TEST(Convolution16s, EqualsNaiveSumsInBothOrders)
{
    std::mt19937 random(3);
    std::uniform_int_distribution<int> length(1, 40);
    for (int round = 0; round < 60; ++round) {
        const Samples a = randomSamples(static_cast<size_t>(length(random)), random);
        const Samples b = randomSamples(static_cast<size_t>(length(random)), random, round % 2 ? 32767 : 40);
        for (int scale : { 0, -40, -8, -1, 1, 16, 31, 32, 40, 70 }) {
            const Samples expected = naive(a, b, scale);
            ASSERT_EQ(convolved(a, b, scale), expected)
                << a.size() << " x " << b.size() << " scale " << scale;
            ASSERT_EQ(convolved(b, a, scale), expected)
                << b.size() << " x " << a.size() << " scale " << scale;
        }
    }
}

struct ConvCase {
    const char* name;
    Samples a;
    Samples b;
    int scale;
    Samples expected;
};

class ConvEdgeCases : public ::testing::TestWithParam<ConvCase> { };

TEST_P(ConvEdgeCases, GiveTheStatedElements)
{
    const ConvCase& c = GetParam();
    EXPECT_EQ(convolved(c.a, c.b, c.scale), c.expected);
    EXPECT_EQ(convolved(c.b, c.a, c.scale), c.expected);
}

const Samples kFourFull = { 32767, 32767, 32767, 32767 };

INSTANTIATE_TEST_SUITE_P(Conv, ConvEdgeCases,
    ::testing::Values(ConvCase { "shortBox", { 1, 2, 3 }, { 1, 1 }, 0, { 1, 3, 5, 3 } },
        ConvCase { "fullScaleSaturates", { 32767, 32767 }, { 32767, 32767 }, 0, { 32767, 32767, 32767 } },
        ConvCase { "fullScaleScaled", { 32767, 32767 }, { 32767, 32767 }, 16, { 16383, 32766, 16383 } },
        ConvCase { "halfDownNegative", { -3 }, { 1 }, 1, { -1 } },
        ConvCase { "halfUpPositive", { 3 }, { 1 }, 1, { 2 } },
        // The middle sum is about 2^32; shifted up by 31 it passes 2^63. Without the bound compare
        // it would wrap and saturate to the lowest value.
        ConvCase { "scaleUpWithoutBoundCompareWouldWrap", kFourFull, kFourFull, -31,
            { 32767, 32767, 32767, 32767, 32767, 32767, 32767 } },
        ConvCase {
            "scaleUpNegativeSums", { -32768, -32768 }, { 32767, 32767 }, -40, { -32768, -32768, -32768 } },
        // Beyond 31 the rounding constant vanishes: -1 x 2^-32 stays -1 (floor), 1 becomes 0.
        ConvCase { "noRoundingPast31", { -1, 1 }, { 1 }, 32, { -1, 0 } }),
    [](const ::testing::TestParamInfo<ConvCase>& info) { return std::string(info.param.name); });

TEST(Convolution16s, OutputSizes)
{
    int length = 0;
    EXPECT_EQ(dsp::dspConvOutputLength(5, 3, &length), 0);
    EXPECT_EQ(length, 7);
    int columns = 0;
    int rows = 0;
    EXPECT_EQ(dsp::dspConv2DOutputSize(4, 3, 2, 2, &columns, &rows), 0);
    EXPECT_EQ(columns, 5);
    EXPECT_EQ(rows, 4);
}

TEST(Convolution16s, ImagesEqualNaiveSums)
{
    std::mt19937 random(11);
    struct Shape {
        int ca, ra, cb, rb;
    };
    // Including a first image with fewer rows than the second, and 1 x 1 images.
    for (const Shape& s : { Shape { 1, 1, 1, 1 }, Shape { 4, 3, 2, 2 }, Shape { 3, 2, 5, 6 },
             Shape { 7, 1, 1, 5 }, Shape { 2, 4, 3, 4 }, Shape { 9, 8, 4, 3 } }) {
        for (int scale : { 0, 3, -2 }) {
            const Samples a = randomSamples(static_cast<size_t>(s.ca * s.ra), random);
            const Samples b = randomSamples(static_cast<size_t>(s.cb * s.rb), random, 300);
            const int columns = s.ca + s.cb - 1;
            const int rows = s.ra + s.rb - 1;
            Samples expected(static_cast<size_t>(columns * rows));
            for (int i = 0; i < rows; ++i)
                for (int j = 0; j < columns; ++j) {
                    long long sum = 0;
                    for (int k = 0; k < s.rb; ++k)
                        for (int l = 0; l < s.cb; ++l)
                            if (i - k >= 0 && i - k < s.ra && j - l >= 0 && j - l < s.ca)
                                sum += a[static_cast<size_t>((i - k) * s.ca + j - l)]
                                    * b[static_cast<size_t>(k * s.cb + l)];
                    expected[static_cast<size_t>(i * columns + j)] = finish(sum, scale);
                }
            Samples y(expected.size(), 0x5555);
            if (scale == 0)
                dsp::dspConv2D_16s(a.data(), s.ca, s.ra, b.data(), s.cb, s.rb, y.data());
            else
                dsp::dspConv2D_16s_Scaled(a.data(), s.ca, s.ra, b.data(), s.cb, s.rb, y.data(), scale);
            EXPECT_EQ(y, expected) << s.ca << "x" << s.ra << " * " << s.cb << "x" << s.rb << " scale "
                                   << scale;
        }
    }
}

TEST(Convolution16s, OneByOneImagesSaturateTheirProduct)
{
    const Samples a = { -32768 };
    const Samples b = { -32768 };
    Samples y = { 0 };
    dsp::dspConv2D_16s(a.data(), 1, 1, b.data(), 1, 1, y.data());
    EXPECT_EQ(y[0], 32767);
}

TEST(Convolution16s, NoLengthWritesNothing)
{
    const Samples a = { 1, 2 };
    Samples y(4, 9);
    for (int bad : { 0, -1 }) {
        dsp::dspConv_16s(a.data(), bad, a.data(), 2, y.data());
        dsp::dspConv_16s_Scaled(a.data(), 2, a.data(), bad, y.data(), 1);
        dsp::dspConv2D_16s(a.data(), 2, bad, a.data(), 1, 1, y.data());
        dsp::dspConv2D_16s_Scaled(a.data(), 1, 1, a.data(), bad, 2, y.data(), 2);
    }
    EXPECT_EQ(y, Samples(4, 9));
}

} // namespace
