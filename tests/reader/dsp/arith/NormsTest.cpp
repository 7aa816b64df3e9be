// Norms, mean squares and length arithmetic against exact 128-bit references.
#include "reader/dsp/arith/DspLengthArith.h"
#include "reader/dsp/arith/DspNorms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using Wide = __int128;
using Samples = std::vector<std::int16_t>;

Wide floorRoot(Wide value)
{
    auto root = static_cast<Wide>(std::sqrt(static_cast<long double>(value)));
    while (root * root > value)
        --root;
    while ((root + 1) * (root + 1) <= value)
        ++root;
    return root;
}

// A norm scaled as the family does: truncated down, saturated up.
std::int32_t scaleModel(Wide value, int scale)
{
    value = scale >= 0 ? value >> scale : value * (Wide { 1 } << -scale);
    return static_cast<std::int32_t>(value > INT32_MAX ? INT32_MAX : value);
}

std::int32_t euclideanModel(Wide squares, int scale)
{
    const Wide root = scale >= 0 ? floorRoot(squares) >> scale : floorRoot(squares << (-2 * scale));
    return static_cast<std::int32_t>(root > INT32_MAX ? INT32_MAX : root);
}

TEST(NormsTest, EveryNormEqualsItsReference)
{
    std::mt19937 random(23);
    for (const int length : { 1, 2, 3, 4, 5, 7, 9, 100, 1000 }) {
        Samples a(static_cast<size_t>(length));
        Samples b(a.size());
        for (size_t i = 0; i < a.size(); ++i) {
            a[i] = static_cast<std::int16_t>(random());
            b[i] = static_cast<std::int16_t>(random());
        }
        a[0] = -32768;
        Wide squares = 0, diffSquares = 0, l1 = 0, diffL1 = 0, inf = 0, diffInf = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            const Wide d = Wide { a[i] } - b[i];
            squares += Wide { a[i] } * a[i];
            diffSquares += d * d;
            l1 += a[i] < 0 ? -a[i] : a[i];
            diffL1 += d < 0 ? -d : d;
            inf = std::max<Wide>(inf, a[i] < 0 ? -a[i] : a[i]);
            diffInf = std::max<Wide>(diffInf, d < 0 ? -d : d);
        }
        for (const int scale : { -17, -16, -1, 0, 1, 2, 31 }) {
            std::int32_t r = 0;
            dsp::dspNormL2_16s_Scaled(a.data(), length, &r, scale);
            ASSERT_EQ(r, euclideanModel(squares, scale)) << "L2 " << length << " S " << scale;
            dsp::dspDiffNormL2_16s_Scaled(a.data(), b.data(), length, &r, scale);
            ASSERT_EQ(r, euclideanModel(diffSquares, scale)) << "diff L2 " << length << " S " << scale;
            dsp::dspNormL1_16s_Scaled(a.data(), length, &r, scale);
            ASSERT_EQ(r, scaleModel(l1, scale)) << "L1 " << length << " S " << scale;
            dsp::dspDiffNormL1_16s_Scaled(a.data(), b.data(), length, &r, scale);
            ASSERT_EQ(r, scaleModel(diffL1, scale)) << "diff L1 " << length << " S " << scale;
            dsp::dspNormInf_16s_Scaled(a.data(), length, &r, scale);
            ASSERT_EQ(r, scaleModel(inf, scale)) << "inf " << length << " S " << scale;
            dsp::dspDiffNormInf_16s_Scaled(a.data(), b.data(), length, &r, scale);
            ASSERT_EQ(r, scaleModel(diffInf, scale)) << "diff inf " << length << " S " << scale;
        }
        std::int32_t r = 0;
        dsp::dspNormL2_16s(a.data(), length, &r);
        EXPECT_EQ(r, euclideanModel(squares, 0));
        dsp::dspDiffNormL2_16s(a.data(), b.data(), length, &r);
        EXPECT_EQ(r, euclideanModel(diffSquares, 0));
        dsp::dspNormL1_16s(a.data(), length, &r);
        EXPECT_EQ(r, scaleModel(l1, 0));
        dsp::dspDiffNormL1_16s(a.data(), b.data(), length, &r);
        EXPECT_EQ(r, scaleModel(diffL1, 0));
        dsp::dspNormInf_16s(a.data(), length, &r);
        EXPECT_EQ(r, scaleModel(inf, 0));
        dsp::dspDiffNormInf_16s(a.data(), b.data(), length, &r);
        EXPECT_EQ(r, scaleModel(diffInf, 0));
        for (const int scale : { -16, -15, -1, 0, 1, 2, 16 }) {
            std::int16_t m = 0;
            dsp::dspMeanSquare_16s_Scaled(a.data(), length, &m, scale);
            const Wide exact = scale >= 0 ? (squares / length) >> scale : (squares << -scale) / length;
            ASSERT_EQ(m, exact > 32767 ? 32767 : exact) << "mean square " << length << " S " << scale;
        }
    }
}

TEST(NormsTest, LongSumsOfMagnitudesSaturateInsteadOfWrapping)
{
    const Samples lowest(70000, -32768);
    std::int32_t r = 0;
    dsp::dspNormL1_16s(lowest.data(), static_cast<int>(lowest.size()), &r);
    EXPECT_EQ(r, INT32_MAX);
    const Samples zeros(lowest.size(), 0);
    dsp::dspDiffNormL1_16s(zeros.data(), lowest.data(), static_cast<int>(lowest.size()), &r);
    EXPECT_EQ(r, INT32_MAX);
}

TEST(NormsTest, NamedRows)
{
    const Samples threeFour = { 3, 4 };
    const Samples full = { 32767, 32767 };
    const Samples one = { 32767 };
    const Samples lowestFive = { -32768, 5 };
    const Samples atBound = { 32767, 255, 22, 5 }; // squares sum to (2^31 - 1)^2 >> 32
    std::int32_t r = -1;
    const struct {
        const char* name;
        int (*norm)(const std::int16_t*, int, std::int32_t*, int);
        const Samples& x;
        int scale;
        std::int32_t expected;
    } rows[] = {
        { "L2 of 3, 4", dsp::dspNormL2_16s_Scaled, threeFour, 0, 5 },
        { "L2 halved truncates", dsp::dspNormL2_16s_Scaled, threeFour, 1, 2 },
        { "L2 doubled", dsp::dspNormL2_16s_Scaled, threeFour, -1, 10 },
        { "L2 floor of the root", dsp::dspNormL2_16s_Scaled, full, 0, 46339 },
        { "L2 at 2^16 inside", dsp::dspNormL2_16s_Scaled, one, -16, 2147418112 },
        { "L2 at 2^17 past the bound", dsp::dspNormL2_16s_Scaled, one, -17, INT32_MAX },
        { "L2 at 2^16 on the bound stays inside", dsp::dspNormL2_16s_Scaled, atBound, -16, 2147483646 },
        { "L1 of the lowest", dsp::dspNormL1_16s_Scaled, lowestFive, 0, 32773 },
        { "L1 quartered truncates", dsp::dspNormL1_16s_Scaled, lowestFive, 2, 8193 },
        { "largest magnitude of the lowest", dsp::dspNormInf_16s_Scaled, lowestFive, 0, 32768 },
        { "largest magnitude halved", dsp::dspNormInf_16s_Scaled, lowestFive, 1, 16384 },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.norm(row.x.data(), static_cast<int>(row.x.size()), &r, row.scale), 0);
        EXPECT_EQ(r, row.expected) << row.name;
    }
    const Samples a = { 1, 5, -3 };
    const Samples b = { 0, 0, 4 };
    dsp::dspDiffNormInf_16s_Scaled(a.data(), b.data(), 3, &r, 0);
    EXPECT_EQ(r, 7) << "largest difference";
    dsp::dspDiffNormInf_16s_Scaled(a.data(), b.data(), 3, &r, -30);
    EXPECT_EQ(r, INT32_MAX) << "largest difference past the bound";
    const Samples high = { 32767 };
    const Samples low = { -32768 };
    dsp::dspDiffNormL2_16s_Scaled(high.data(), low.data(), 1, &r, 0);
    EXPECT_EQ(r, 65535) << "widest difference";
    dsp::dspDiffNormInf_16s_Scaled(high.data(), low.data(), 1, &r, -15);
    EXPECT_EQ(r, 2147450880) << "largest difference on the bound stays inside";
    r = -1;
    dsp::dspNormL2_16s_Scaled(a.data(), 0, &r, 0);
    EXPECT_EQ(r, 0) << "empty L2 stores 0";
    r = -1;
    dsp::dspDiffNormL2_16s_Scaled(a.data(), b.data(), -3, &r, 0);
    EXPECT_EQ(r, 0) << "empty difference L2 stores 0";
    r = -1;
    dsp::dspNormL1_16s(a.data(), 0, &r);
    EXPECT_EQ(r, -1) << "length below 1 stores nothing";
}

TEST(NormsTest, MeanSquareRows)
{
    const Samples threeFour = { 3, 4 };
    const Samples twoHundreds = { 200, 200 };
    const Samples oneZero = { 1, 0 };
    const struct {
        const char* name;
        const Samples& x;
        int scale;
        std::int16_t expected;
    } rows[] = {
        { "mean rounds down", threeFour, 0, 12 },
        { "mean saturates", twoHundreds, 0, 32767 },
        { "scaled up keeps the fraction", threeFour, -1, 25 },
        { "scaled down", threeFour, 1, 6 },
        { "half at 2^16 saturates instead of turning negative", oneZero, -16, 32767 },
        { "half at 2^15", oneZero, -15, 16384 },
    };
    for (const auto& row : rows) {
        std::int16_t m = 0;
        EXPECT_EQ(
            dsp::dspMeanSquare_16s_Scaled(row.x.data(), static_cast<int>(row.x.size()), &m, row.scale), 0);
        EXPECT_EQ(m, row.expected) << row.name;
    }
    std::int16_t m = 0;
    dsp::dspMeanSquare_16s(threeFour.data(), 2, &m);
    EXPECT_EQ(m, 12);
}

TEST(NormsTest, LengthArithmeticRows)
{
    const struct {
        const char* name;
        std::int32_t a, b, c, expected;
    } rows[] = {
        { "remainder beyond the allowance rounds up", 10, 3, 0, 4 },
        { "exact quotient", 9, 3, 0, 3 },
        { "remainder within the allowance", 10, 3, 1, 3 },
        { "negative dividend truncates towards zero", -10, 3, -1, -3 },
        { "negative remainder above the allowance", -10, 3, -2, -2 },
        { "lowest by minus one saturates instead of trapping", INT32_MIN, -1, 0, INT32_MAX },
        { "divisor zero stores zero", 5, 0, 0, 0 },
    };
    for (const auto& row : rows) {
        std::int32_t r = -99;
        EXPECT_EQ(dsp::dspDivLengthUp(row.a, row.b, row.c, &r), 0);
        EXPECT_EQ(r, row.expected) << row.name;
    }
    std::int32_t r = 0;
    dsp::dspMulAddLength(100, 2, 1, &r);
    EXPECT_EQ(r, 201);
    dsp::dspMulAddLength(65536, 65536, 5, &r);
    EXPECT_EQ(r, 5) << "the product wraps";
}

} // namespace
