// The FIR family: one-sample members against a model of the accumulation rules written from
// their description, vector members against one-sample calls (outputs, delay line and index),
// and the plain filter against a double Q15 filter.
#include "reader/dsp/filters/FirFamily16s.h"
#include "tests/support/dsp/RandomSamples.h"
#include "reader/dsp/filters/FirFilter16s.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using dsp_test::randomSamples;
using dsp_test::Samples;

long long sat16(long long v)
{
    return v > 32767 ? 32767 : v < -32768 ? -32768 : v;
}

// floor(v / 2^s) + rounding half up, for s >= 1.
long long roundShift(long long v, int s)
{
    // With s = 0 the rounding term would shift by -1, hence the lower limit on s. Halves go up for
    // both signs: v = 3, s = 1 gives 2, and v = -3, s = 1 gives (-3 + 1) >> 1 = -1.
    return (v + (1LL << (s - 1))) >> s;
}

// One output of the filter with tap scale f over the window w (newest first), from the rules:
// f >= 0 pair sums >> 7 in 256-tap blocks >> 3; -4..-1 pair sums >> 2 in groups of 8 >> 6, a
// remainder of 4+ as a half group, then a pair and a single >> 8 (or, for the two-output kernel,
// the whole remainder as a group); <= -5 one exact total.
long long modelOutput(const Samples& taps, const std::vector<long long>& w, int f, bool pairKernel = false)
{
    const int n = static_cast<int>(taps.size());
    const auto pair = [&](int k) {
        // The window holds long long, so the products and their sum are 64-bit. Two products of
        // -32768 x -32768 make 2^31, which 32 bits would wrap. An odd last tap counts as a pair
        // with nothing added.
        long long s = taps[static_cast<size_t>(k)] * w[static_cast<size_t>(k)];
        if (k + 1 < n)
            s += taps[static_cast<size_t>(k + 1)] * w[static_cast<size_t>(k + 1)];
        return s;
    };
    long long total = 0;
    if (f >= 0) {
        for (int b = 0; b < n; b += 256) {
            long long block = 0;
            // Block starts are multiples of 256 and pairs start at even offsets, so no pair
            // straddles two blocks. Each pair is floored before it is added, and the block sum is
            // floored again, so the grouping affects the low bits of the result.
            for (int k = b; k < std::min(n, b + 256); k += 2)
                block += (k + 1 < std::min(n, b + 256) ? pair(k) : taps[size_t(k)] * w[size_t(k)]) >> 7;
            total += block >> 3;
        }
        // The shifts 7, 3 and f + 5 add up to f + 15, the Q15 scaling plus the tap scale. Tap
        // 32767 with sample 32767 at f = 0 goes 1073676289, 8388096, 1048512, and (1048512 + 16)
        // >> 5 = 32766.
        return sat16(roundShift(total, f + 5));
    }
    if (f >= -4) {
        int k = 0;
        for (; k + 8 <= n; k += 8)
            total += ((pair(k) >> 2) + (pair(k + 2) >> 2) + (pair(k + 4) >> 2) + (pair(k + 6) >> 2)) >> 6;
        // The remainder rules differ in how often they floor. With 3 taps left whose pair and
        // single are 128 each, the two-output rule gives (32 + 32) >> 6 = 1, while the one-output
        // rule gives 0 + 0.
        if (pairKernel) {
            long long group = 0;
            for (; k < n; k += 2)
                group += pair(k) >> 2;
            total += group >> 6;
        } else {
            if (k + 4 <= n) {
                total += ((pair(k) >> 2) + (pair(k + 2) >> 2)) >> 6;
                k += 4;
            }
            if (k + 2 <= n) {
                total += pair(k) >> 8;
                k += 2;
            }
            if (k < n)
                total += pair(k) >> 8;
        }
        // Here 2 + 6, or 8 at once, and f + 7 again add up to f + 15. Since f is at least -4, the
        // last shift is at least 3 and roundShift's lower limit holds.
        return sat16(roundShift(total, f + 7));
    }
    for (int k = 0; k < n; k += 2)
        total += pair(k);
    // The shift runs out at f = -15, where the total is used as it is, and f = -16 doubles it. The
    // multiplication stands in for a left shift, which older C++ standards leave undefined for
    // negative totals.
    const int s = f + 15;
    return sat16(s > 0 ? roundShift(total, s) : total * (1LL << -s));
}

// State of one running filter. The delay line is twice the tap count long and holds the history in
// two copies; the index stays in 0 .. tapCount - 1 and steps down by one per sample, wrapping to
// the top.
struct Filter {
    Samples delay;
    int index;
};

// The same tap count, index and seed give the same state, which lets the tests run several members
// from equal starting points and compare where each one ends.
Filter startFilter(int tapCount, int index, unsigned seed)
{
    // A used delay line (both copies equal), so that the start state matters.
    Filter f { Samples(2 * static_cast<size_t>(tapCount)), index };
    const Samples history = randomSamples(static_cast<size_t>(tapCount), seed);
    for (int k = 0; k < tapCount; ++k) {
        f.delay[static_cast<size_t>(k)] = history[static_cast<size_t>(k)];
        f.delay[static_cast<size_t>(k + tapCount)] = history[static_cast<size_t>(k)];
    }
    return f;
}

// The one-sample members, one call per sample.
Samples oneByOne(const Samples& taps, const Samples& x, Filter& f, int scale)
{
    Samples y(x.size());
    const int n = static_cast<int>(taps.size());
    for (size_t i = 0; i < x.size(); ++i) {
        const int status = scale == 0
            ? dsp::dspFirOne_16s(x[i], &y[i], taps.data(), n, f.delay.data(), &f.index)
            : dsp::dspFirOne_16s_Scaled(x[i], &y[i], taps.data(), n, f.delay.data(), &f.index, scale);
        EXPECT_EQ(status, 0);
    }
    return y;
}

TEST(FirFamily16s, OneSampleCallsFollowTheRules)
{
    for (int tapCount : { 1, 2, 3, 7, 8, 9, 12, 13, 15, 40, 257 }) {
        // The scales reach all three accumulation rules and their edges: 0, -1, -4 and -5 at the
        // borders, -15 where the final shift is zero, and -16 where it turns into a doubling.
        // Among the tap counts, 257 opens a second block with a single tap, and 15 leaves a half
        // group, a pair and a single after one group of 8.
        for (int scale : { 0, 1, 3, 17, -1, -2, -4, -5, -9, -15, -16 }) {
            const Samples taps = randomSamples(
                static_cast<size_t>(tapCount), 3 + static_cast<unsigned>(tapCount), scale < -4 ? 300 : 32767);
            const Samples x = randomSamples(60, 5);
            Filter f { Samples(2 * taps.size()), tapCount - 1 };
            const Samples y = oneByOne(taps, x, f, scale);
            // Starts at zero like the filter's delay line. Each new sample goes in at the front
            // and the oldest drops off the end, so entry k always belongs to tap k.
            std::vector<long long> window(taps.size(), 0);
            for (size_t i = 0; i < x.size(); ++i) {
                window.insert(window.begin(), x[i]);
                window.pop_back();
                ASSERT_EQ(y[i], modelOutput(taps, window, scale))
                    << "taps " << tapCount << " scale " << scale << " sample " << i;
            }
        }
    }
}

TEST(FirFamily16s, VectorEqualsOneSampleCalls)
{
    std::mt19937 random(99);
    for (int tapCount : { 1, 2, 3, 40, 256, 257, 300 }) {
        const Samples taps = randomSamples(static_cast<size_t>(tapCount), 21, 32767);
        std::uniform_int_distribution<int> anyIndex(0, tapCount - 1);
        for (int length : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 1000 }) {
            const Samples x = randomSamples(static_cast<size_t>(length), 7 + static_cast<unsigned>(length));
            // The first, last and a drawn index make the wrap of the delay line fall at different
            // points of the run. The generator has a fixed seed, so the drawn index repeats from
            // run to run.
            for (int start : { 0, tapCount - 1, anyIndex(random) }) {
                // Scales -4 to -1 are left out because the vector members may differ there from
                // one-sample calls; MidScaleVectorPairsFollowTheirOwnRule covers them.
                for (int scale : { 0, 3, -5, -12 }) {
                    const std::string at = "taps " + std::to_string(tapCount) + " length "
                        + std::to_string(length) + " start " + std::to_string(start) + " scale "
                        + std::to_string(scale);
                    Filter single = startFilter(tapCount, start, 31);
                    const Samples expected = oneByOne(taps, x, single, scale);
                    Filter vector = startFilter(tapCount, start, 31);
                    Samples y(x.size(), 0);
                    if (scale == 0) {
                        dsp::dspFir_16s(x.data(), y.data(), length, taps.data(), tapCount,
                            vector.delay.data(), &vector.index);
                        // The plain in-place filter is the same member.
                        Filter inPlace = startFilter(tapCount, start, 31);
                        Samples z = x;
                        dsp::firFilterQ15InPlace16s(
                            z.data(), length, taps.data(), tapCount, inPlace.delay.data(), &inPlace.index);
                        EXPECT_EQ(z, expected) << at;
                        EXPECT_EQ(inPlace.delay, single.delay) << at;
                        EXPECT_EQ(inPlace.index, single.index) << at;
                    } else {
                        dsp::dspFir_16s_Scaled(x.data(), y.data(), length, taps.data(), tapCount,
                            vector.delay.data(), &vector.index, scale);
                        Filter inPlace = startFilter(tapCount, start, 31);
                        Samples z = x;
                        dsp::dspFir_16s_InPlace_Scaled(z.data(), length, taps.data(), tapCount,
                            inPlace.delay.data(), &inPlace.index, scale);
                        EXPECT_EQ(z, expected) << at;
                    }
                    ASSERT_EQ(y, expected) << at;
                    EXPECT_EQ(vector.delay, single.delay) << at;
                    ASSERT_EQ(vector.index, single.index) << at;
                    // The remainder of a negative number is negative or zero in C++, so tapCount
                    // is added before the second remainder. Start 0, length 5 and 3 taps give -5 %
                    // 3 = -2, then index 1.
                    EXPECT_EQ(single.index, ((start - length) % tapCount + tapCount) % tapCount) << at;
                }
            }
        }
    }
}

// Tap scales -4..-1 send pairs of samples through a kernel that sums the remainder below a group
// of 8 taps like a group: the newer output of each pair follows that rule, and with a remainder
// of 0, 1, 2 or 4 taps both rules agree.
TEST(FirFamily16s, MidScaleVectorPairsFollowTheirOwnRule)
{
    for (int tapCount : { 3, 5, 8, 9, 10, 12, 14, 15, 23 }) {
        for (int scale : { -1, -2, -4 }) {
            const Samples taps = randomSamples(static_cast<size_t>(tapCount), 41);
            // The odd length gives 20 pairs and one sample left over, so a single call runs both
            // the two-output and the one-output rule.
            const Samples x = randomSamples(41, 43);
            Filter f { Samples(2 * taps.size()), 0 };
            Samples y(x.size());
            dsp::dspFir_16s_Scaled(
                x.data(), y.data(), 41, taps.data(), tapCount, f.delay.data(), &f.index, scale);
            std::vector<long long> window(taps.size(), 0);
            for (size_t i = 0; i < x.size(); ++i) {
                window.insert(window.begin(), x[i]);
                window.pop_back();
                // The last, odd sample goes alone through the one-output rule.
                const bool alone = i + 1 == x.size();
                ASSERT_EQ(y[i], modelOutput(taps, window, scale, !alone))
                    << "taps " << tapCount << " scale " << scale << " sample " << i;
                // With 1 or 2 taps left there is one pair to floor, and with 4 the half group is
                // already the whole remainder, so the order of flooring is the same in both rules.
                const int rest = tapCount % 8;
                if (rest == 0 || rest == 1 || rest == 2 || rest == 4) {
                    EXPECT_EQ(y[i], modelOutput(taps, window, scale, false));
                }
            }
        }
    }
}

// One filter run from a zeroed delay line at index 0. The output must be as long as the input, and
// the name becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores.
struct EdgeCase {
    const char* name;
    Samples taps;
    int scale;
    Samples input;
    Samples output;
};

class FirEdgeCases : public ::testing::TestWithParam<EdgeCase> { };

TEST_P(FirEdgeCases, GiveTheStatedOutputs)
{
    const EdgeCase& c = GetParam();
    const int n = static_cast<int>(c.taps.size());
    Filter f { Samples(2 * c.taps.size()), 0 };
    // Copied before oneByOne advances f, so the vector member starts from the same zeroed state.
    Filter v = f;
    EXPECT_EQ(oneByOne(c.taps, c.input, f, c.scale), c.output);
    Samples y(c.input.size());
    if (c.scale == 0)
        dsp::dspFir_16s(
            c.input.data(), y.data(), static_cast<int>(y.size()), c.taps.data(), n, v.delay.data(), &v.index);
    else
        dsp::dspFir_16s_Scaled(c.input.data(), y.data(), static_cast<int>(y.size()), c.taps.data(), n,
            v.delay.data(), &v.index, c.scale);
    EXPECT_EQ(y, c.output);
}

// The half-tap rows show the scale: 16384 x 1000 = 16384000 is shifted by 16 at scale 1 for 250,
// by 14 at -1 for 1000, and by 10 at -5 for 16000.
INSTANTIATE_TEST_SUITE_P(Fir, FirEdgeCases,
    ::testing::Values(EdgeCase { "fullTapPositive", { 32767 }, 0, { 32767 }, { 32766 } },
        EdgeCase { "fullTapNegative", { 32767 }, 0, { -32768 }, { -32767 } },
        EdgeCase { "halfTapScaleDown", { 16384 }, 1, { 1000 }, { 250 } },
        EdgeCase { "halfTapScaleUpMid", { 16384 }, -1, { 1000 }, { 1000 } },
        EdgeCase { "halfTapScaleUpWide", { 16384 }, -5, { 1000 }, { 16000 } },
        EdgeCase { "threeHalfTapsStep", { 16384, 16384, 16384 }, 0, { 3000, 3000, 3000, 3000 },
            { 1500, 3000, 4500, 4500 } },
        // Two products of -32768 x -32768 sum to 2^31: the pair keeps its sign and saturates high
        // instead of wrapping to the lowest value.
        EdgeCase { "extremePairKeepsItsSign", { -32768, -32768 }, 0, { -32768, -32768 }, { 32767, 32767 } },
        EdgeCase {
            "extremePairKeepsItsSignScaled", { -32768, -32768 }, -2, { -32768, -32768 }, { 32767, 32767 } }),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

TEST(FirFamily16s, InPlaceOneSampleMembersReplaceTheSample)
{
    const Samples taps = randomSamples(5, 61);
    const Samples x = randomSamples(20, 63);
    for (int scale : { 0, 2, -3, -7 }) {
        Filter a { Samples(10), 2 };
        Filter b = a;
        const Samples expected = oneByOne(taps, x, a, scale);
        for (size_t i = 0; i < x.size(); ++i) {
            std::int16_t s = x[i];
            if (scale == 0)
                dsp::dspFirOne_16s_InPlace(&s, taps.data(), 5, b.delay.data(), &b.index);
            else
                dsp::dspFirOne_16s_InPlace_Scaled(&s, taps.data(), 5, b.delay.data(), &b.index, scale);
            EXPECT_EQ(s, expected[i]) << "scale " << scale << " sample " << i;
        }
        EXPECT_EQ(b.delay, a.delay);
    }
}

TEST(FirFamily16s, NoLengthLeavesEverythingAlone)
{
    const Samples taps = { 100, 200, 300 };
    for (int length : { 0, -5 }) {
        Filter f = startFilter(3, 1, 71);
        const Filter before = f;
        // The value 7 is neither zero nor a filter result expected here, so a stray write would
        // show. The same array serves as source and destination.
        Samples y(4, 7);
        EXPECT_EQ(dsp::dspFir_16s(y.data(), y.data(), length, taps.data(), 3, f.delay.data(), &f.index), 0);
        EXPECT_EQ(
            dsp::dspFir_16s_Scaled(y.data(), y.data(), length, taps.data(), 3, f.delay.data(), &f.index, 2),
            0);
        EXPECT_EQ(
            dsp::dspFir_16s_InPlace_Scaled(y.data(), length, taps.data(), 3, f.delay.data(), &f.index, -6),
            0);
        EXPECT_EQ(f.delay, before.delay);
        EXPECT_EQ(f.index, before.index);
        EXPECT_EQ(y, Samples(4, 7));
    }
}

TEST(FirFamily16s, NoTapsTouchNothing)
{
    const Samples taps = { 1 };
    Samples delay = { 5, 6 };
    int index = 0;
    std::int16_t y = 9;
    dsp::dspFirOne_16s(100, &y, taps.data(), 0, delay.data(), &index);
    EXPECT_EQ(y, 0);
    // Set again so that the second zero must come from the scaled call and not be left from the
    // first. The one-sample members write zero without taps, while the vector members below leave
    // their samples as they were.
    y = 9;
    dsp::dspFirOne_16s_Scaled(100, &y, taps.data(), -1, delay.data(), &index, 3);
    EXPECT_EQ(y, 0);
    Samples x = { 1, 2, 3, 4, 5 };
    dsp::dspFir_16s(x.data(), x.data(), 5, taps.data(), 0, delay.data(), &index);
    dsp::dspFir_16s_InPlace_Scaled(x.data(), 5, taps.data(), 0, delay.data(), &index, -7);
    EXPECT_EQ(x, Samples({ 1, 2, 3, 4, 5 }));
    EXPECT_EQ(delay, Samples({ 5, 6 }));
    EXPECT_EQ(index, 0);
}

// Taps small enough that nothing saturates: within one unit of the exact Q15 filter.
TEST(FirFamily16s, WithinOneUnitOfADoubleFilter)
{
    for (int tapCount : { 1, 7, 40, 300 }) {
        // Dividing the limit by the tap count keeps the sum of the tap sizes within 32767, so no
        // output can pass the 16-bit range.
        const Samples taps = randomSamples(static_cast<size_t>(tapCount), 81, 32767 / tapCount);
        const Samples x = randomSamples(700, 83);
        Filter f { Samples(2 * taps.size()), 0 };
        Samples y(x.size());
        dsp::dspFir_16s(x.data(), y.data(), 700, taps.data(), tapCount, f.delay.data(), &f.index);
        for (size_t n = 0; n < x.size(); ++n) {
            double exact = 0;
            // Samples before the first count as zero, which matches the zeroed delay line.
            for (size_t k = 0; k < taps.size() && k <= n; ++k)
                exact += taps[k] * static_cast<double>(x[n - k]) / 32768.0;
            // The tolerance has to take in the final rounding, up to half a unit, and the floors
            // before it. Each pair's shift by 7 drops less than 1/256 of a unit, so the downward
            // lean grows with the tap count.
            ASSERT_LE(std::fabs(y[n] - exact), 1.0) << "taps " << tapCount << " sample " << n;
        }
    }
}

} // namespace
