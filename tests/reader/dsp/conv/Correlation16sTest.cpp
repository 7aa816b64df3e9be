// Correlations against naive 64-bit lag sums and exact rational means; the wide division and
// the reciprocals against exact integer division.
#include "reader/dsp/arith/DspDivConst.h"
#include "tests/support/dsp/RandomSamples.h"
#include "reader/dsp/conv/Correlation16s.h"
#include "reader/dsp/conv/WideDivision.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using dsp_test::randomSamples;
using dsp_test::Samples;

long long lagSum(const Samples& x, size_t k)
{
    long long sum = 0;
    for (size_t i = 0; i + k < x.size(); ++i)
        sum += x[i] * x[i + k];
    return sum;
}

std::int16_t sat(__int128 v)
{
    return static_cast<std::int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

// Raw sums: truncating scale-down, exact scale-up, saturated.
std::int16_t truncated(long long sum, int scale)
{
    if (scale >= 0)
        return sat(static_cast<__int128>(sum) >> scale);
    return sat(static_cast<__int128>(sum) * (static_cast<__int128>(1) << -scale));
}

// floor(num / den) for den > 0.
__int128 floorDiv(__int128 num, __int128 den)
{
    __int128 q = num / den;
    if (num % den != 0 && num < 0)
        --q;
    return q;
}

TEST(Correlation16s, AllMembersAgainstExactSums)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> length(1, 300);
    for (int round = 0; round < 12; ++round) {
        const int n = round == 0 ? 1 : length(random);
        const Samples x = randomSamples(static_cast<size_t>(n), random, round % 3 == 0 ? 32767 : 200);
        const int count = std::min(n, 1 + round * 7);
        for (int scale : { -20, -1, 0, 1, 10 }) {
            Samples raw(static_cast<size_t>(count)), mean(raw.size()), lagMean(raw.size());
            if (scale == 0) {
                dsp::dspAutocorrelate_16s(x.data(), n, raw.data(), count);
                dsp::dspAutocorrelateMean_16s(x.data(), n, mean.data(), count - 1);
                dsp::dspAutocorrelateLagMean_16s(x.data(), n, lagMean.data(), count);
            } else {
                dsp::dspAutocorrelate_16s_Scaled(x.data(), n, raw.data(), count, scale);
                dsp::dspAutocorrelateMean_16s_Scaled(x.data(), n, mean.data(), count - 1, scale);
                dsp::dspAutocorrelateLagMean_16s_Scaled(x.data(), n, lagMean.data(), count, scale);
            }
            for (size_t k = 0; k < raw.size(); ++k) {
                const long long a = lagSum(x, k);
                ASSERT_EQ(raw[k], truncated(a, scale)) << "n " << n << " lag " << k << " scale " << scale;
                // The mean goes through floor(2^30 / n): within one unit of the exact rounding.
                const __int128 num = static_cast<__int128>(a) * (scale < 0 ? (1LL << -scale) : 1);
                const __int128 den = static_cast<__int128>(n) * (scale > 0 ? (1LL << scale) : 1);
                const std::int16_t exact = sat(floorDiv(2 * num + den, 2 * den));
                ASSERT_LE(std::abs(mean[k] - exact), 1) << "n " << n << " lag " << k << " scale " << scale;
                // The per-lag mean is exact: truncated towards zero, then shifted down (floor).
                const long long d = n - static_cast<long long>(k);
                const __int128 lagExact = scale >= 0 ? static_cast<__int128>(a / d) >> scale
                                                     : static_cast<__int128>(a) * (1LL << -scale) / d;
                ASSERT_EQ(lagMean[k], sat(lagExact)) << "n " << n << " lag " << k << " scale " << scale;
            }
        }
    }
}

TEST(Correlation16s, CrossCorrelationAgainstNaiveSums)
{
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        const Samples a = randomSamples(static_cast<size_t>(1 + round % 9), random);
        const Samples b = randomSamples(static_cast<size_t>(3 + round * 2), random, 1000);
        const int lowest = round % 4;
        const int nd = static_cast<int>(b.size()) + 3 - lowest; // runs past the overlap: zeros
        for (int scale : { 0, -20, -1, 1, 10 }) {
            Samples y(static_cast<size_t>(nd), 0x5555);
            if (scale == 0)
                dsp::dspCrossCorrelate_16s(a.data(), static_cast<int>(a.size()), b.data(),
                    static_cast<int>(b.size()), y.data(), nd, lowest);
            else
                dsp::dspCrossCorrelate_16s_Scaled(a.data(), static_cast<int>(a.size()), b.data(),
                    static_cast<int>(b.size()), y.data(), nd, lowest, scale);
            for (int j = 0; j < nd; ++j) {
                long long sum = 0;
                for (size_t i = 0; i < a.size(); ++i)
                    if (lowest + j + i < b.size())
                        sum += a[i] * b[static_cast<size_t>(lowest + j) + i];
                ASSERT_EQ(y[static_cast<size_t>(j)], truncated(sum, scale))
                    << "round " << round << " j " << j;
            }
        }
    }
}

TEST(Correlation16s, StatedCases)
{
    const Samples x = { 1, 2, 3 };
    Samples y(4, 99);
    dsp::dspAutocorrelate_16s(x.data(), 3, y.data(), 3);
    EXPECT_EQ(y, Samples({ 14, 8, 3, 99 }));
    const Samples full(1000, 32767);
    dsp::dspAutocorrelate_16s(full.data(), 1000, y.data(), 1);
    EXPECT_EQ(y[0], 32767);
    y.assign(4, 99);
    dsp::dspAutocorrelateMean_16s(x.data(), 3, y.data(), 2);
    EXPECT_EQ(y, Samples({ 5, 3, 1, 99 })); // rounded, not floored: 14/3 gives 5
    dsp::dspAutocorrelateLagMean_16s(x.data(), 3, y.data(), 3);
    EXPECT_EQ(y, Samples({ 4, 4, 3, 99 }));
    const Samples odd = { -1, 2 };
    dsp::dspAutocorrelateLagMean_16s(odd.data(), 2, y.data(), 2);
    EXPECT_EQ(y[0], 2);
    EXPECT_EQ(y[1], -2);
    const Samples a = { 1, 1 };
    y.assign(4, 99);
    dsp::dspCrossCorrelate_16s(a.data(), 2, x.data(), 3, y.data(), 4, 0);
    EXPECT_EQ(y, Samples({ 3, 5, 3, 0 }));
}

// Scaled up by 16, the lower bound (-32768 d) >> 16 is rounded down (d = 3 gives -2), so a lag
// sum of -2 passes it although -2 x 2^16 / 3 lies below the range: it saturates instead of
// keeping its low 16 bits (which would read 21846 or 21845).
TEST(Correlation16s, MeansScaledFarUpStayInRange)
{
    Samples y(2, 0);
    const Samples fourLong = { 1, -2, 0, 0 }; // A(1) = -2 over d = 3 terms
    dsp::dspAutocorrelateLagMean_16s_Scaled(fourLong.data(), 4, y.data(), 2, -16);
    EXPECT_EQ(y[1], -32768);
    const Samples threeLong = { 1, -2, 0 }; // A(1) = -2, n = 3
    dsp::dspAutocorrelateMean_16s_Scaled(threeLong.data(), 3, y.data(), 1, -16);
    EXPECT_EQ(y[1], -32768);
}

TEST(WideDivision, DivideAgainstIntegerDivision)
{
    std::mt19937_64 random(9);
    const std::vector<long long> values = { 0, 1, -1, 7, -7, LLONG_MAX, LLONG_MIN, LLONG_MIN + 1 };
    const std::vector<std::uint32_t> divisors = { 1, 2, 3, 0xffffffffu, 0x80000000u, 65535 };
    for (int round = 0; round < 2000; ++round) {
        const long long v = round < 8 ? values[static_cast<size_t>(round)]
                                      : static_cast<long long>(random()) >> (random() % 63);
        for (std::uint32_t d : divisors) {
            const dsp::DspDivision64 r = dsp::dspDivide_64s(v, d);
            const __int128 q = static_cast<__int128>(v) / d;
            // LLONG_MIN / 1 is itself; every other quotient fits as well.
            ASSERT_EQ(static_cast<__int128>(r.quotient), q) << v << " / " << d;
            ASSERT_EQ(r.remainder, static_cast<long long>(static_cast<__int128>(v) % d)) << v << " / " << d;
        }
        const dsp::DspDivision64 zero = dsp::dspDivide_64s(v, 0);
        ASSERT_EQ(zero.quotient, 0);
        ASSERT_EQ(zero.remainder, v);
    }
    const dsp::DspDivision64 r = dsp::dspDivide_64s(-7, 2);
    EXPECT_EQ(r.quotient, -3);
    EXPECT_EQ(r.remainder, -1);
}

TEST(WideDivision, ReciprocalsAgainstExactDivision)
{
    EXPECT_EQ(dsp::dspReciprocalQ31(1), 0x80000000u);
    EXPECT_EQ(dsp::dspReciprocalQ31(2), 1073741824u);
    EXPECT_EQ(dsp::dspReciprocalQ31(3), 715827882u);
    EXPECT_EQ(dsp::dspReciprocalQ31(4), 536870912u);
    for (std::int32_t x = 1; x <= (1 << 20); ++x)
        ASSERT_EQ(dsp::dspReciprocalQ31(x), (1ull << 31) / static_cast<unsigned>(x)) << x;
    std::mt19937 random(13);
    for (int round = 0; round < 10000; ++round) {
        const auto x = static_cast<std::int32_t>(random() >> 1 | 1);
        ASSERT_EQ(dsp::dspReciprocalQ31(x), (1ull << 31) / static_cast<unsigned>(x)) << x;
        // The means divide by the length through 2^30 / n.
        ASSERT_EQ(dsp::dspPow2DivPositive(x, 30), (1 << 30) / x) << x;
    }
    for (std::int32_t n = 1; n <= 1000; ++n)
        ASSERT_EQ(dsp::dspPow2DivPositive(n, 30), (1 << 30) / n) << n;
}

} // namespace
