// The in-place FIR filter against a plain direct-form filter written here from the arithmetic
// (pair sums >> 7, 256-tap blocks >> 3, (total + 16) >> 5, saturation), fed the same samples in
// pieces so that the delay line and its index carry over between calls.
#include "reader/dsp/SampleFill16s.h"
#include "tests/support/dsp/RandomSamples.h"
#include "reader/dsp/filters/FirFamily16s.h"
#include "reader/dsp/filters/FirFilter16s.h"
#include "reader/dsp/filters/FirRules16s.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using dsp_test::randomSamples;
using dsp_test::Samples;

// The 40-tap interpolation filter of the viewer's sound path (its even and odd taps each sum to
// 16383).
const Samples kInterpolationTaps = { -30, -34, 44, 59, -82, -113, 153, 203, -265, -341, 434, 549, -693, -875,
    1116, 1452, -1961, -2847, 4860, 14754, 14754, 4860, -2847, -1961, 1452, 1116, -875, -693, 549, 434, -341,
    -265, 203, 153, -113, -82, 59, 44, -34, -30 };

// y[n] = sum over k of taps[k] x[n - k], with x zero before the first sample.
Samples directForm(const Samples& taps, const Samples& x)
{
    const int tapCount = static_cast<int>(taps.size());
    Samples y(x.size());
    for (int n = 0; n < static_cast<int>(x.size()); ++n) {
        const auto sample
            = [&](int k) -> long long { return n - k >= 0 ? x[static_cast<size_t>(n - k)] : 0; };
        long long total = 0;
        for (int start = 0; start < tapCount; start += 256) {
            long long block = 0;
            const int end = std::min(tapCount, start + 256);
            for (int k = start; k < end; k += 2) {
                long long pair = taps[static_cast<size_t>(k)] * sample(k);
                if (k + 1 < end)
                    pair += taps[static_cast<size_t>(k + 1)] * sample(k + 1);
                block += pair >> 7;
            }
            total += block >> 3;
        }
        y[static_cast<size_t>(n)]
            = static_cast<std::int16_t>(std::clamp((total + 16) >> 5, -32768LL, 32767LL));
    }
    return y;
}

Samples filteredInPieces(const Samples& taps, Samples x, const std::vector<int>& pieces)
{
    const int tapCount = static_cast<int>(taps.size());
    Samples delay(2 * taps.size(), 0);
    int index = 0;
    size_t at = 0;
    for (int piece : pieces) {
        EXPECT_EQ(
            dsp::firFilterQ15InPlace16s(x.data() + at, piece, taps.data(), tapCount, delay.data(), &index),
            0);
        EXPECT_GE(index, 0);
        EXPECT_LT(index, tapCount);
        at += static_cast<size_t>(std::max(piece, 0));
    }
    return x;
}

TEST(FirFilter16s, ImpulseGivesTheTapsScaledAndRounded)
{
    Samples x(64, 0);
    x[0] = 32767;
    const Samples y = filteredInPieces(kInterpolationTaps, x, { 64 });
    // The vector member with its four-output kernel gives the same.
    Samples delay(2 * kInterpolationTaps.size(), 0);
    int index = 0;
    Samples z(x.size());
    dsp::dspFir_16s(x.data(), z.data(), 64, kInterpolationTaps.data(), 40, delay.data(), &index);
    EXPECT_EQ(z, y);
    for (size_t k = 0; k < y.size(); ++k) {
        const long expected
            = k < kInterpolationTaps.size() ? std::lround(kInterpolationTaps[k] * 32767.0 / 32768.0) : 0;
        EXPECT_EQ(y[k], expected) << "output " << k;
    }
}

struct FilterCase {
    const char* name;
    int tapCount; // 0: the interpolation taps
    int tapLimit; // largest tap magnitude of random taps
    std::vector<int> pieces;
};

class FirFilterCases : public ::testing::TestWithParam<FilterCase> { };

TEST_P(FirFilterCases, EqualsTheDirectFormAcrossCalls)
{
    const FilterCase& c = GetParam();
    const Samples taps
        = c.tapCount ? randomSamples(static_cast<size_t>(c.tapCount), 7, c.tapLimit) : kInterpolationTaps;
    int total = 0;
    for (int piece : c.pieces)
        total += std::max(piece, 0);
    const Samples x = randomSamples(static_cast<size_t>(total), 11);
    EXPECT_EQ(filteredInPieces(taps, x, c.pieces), directForm(taps, x));
}

INSTANTIATE_TEST_SUITE_P(Pieces, FirFilterCases,
    ::testing::Values(FilterCase { "interpolationOddThenEven", 0, 0, { 1151, 1153 } },
        FilterCase { "interpolationOneByOne", 0, 0, { 1, 1, 1, 0, -3, 1, 37, 1 } },
        // Full-range taps saturate most outputs.
        FilterCase { "saturating", 9, 32767, { 101, 58 } }, FilterCase { "singleTap", 1, 20000, { 7, 4 } },
        // Longer than one block of 256 taps, with an odd remainder.
        FilterCase { "twoBlocks", 301, 3000, { 333, 500 } }),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// Pairs from index 0 read their window from the stepped index, which wraps to the top of the
// lower copy: the window then runs on into the upper copy, never before the delay line (which
// the address checker would report here, the delay line being exactly 2N long).
TEST(FirFilter16s, PairKernelReadsFromTheWrappedIndex)
{
    for (int tapCount : { 1, 2, 3, 40 }) {
        const Samples taps = randomSamples(static_cast<size_t>(tapCount), 13, 32767 / tapCount);
        const Samples x = randomSamples(6, 17);
        Samples delay(2 * taps.size(), 0);
        int index = 0;
        Samples y = x;
        dsp::firFilterQ15InPlace16s(y.data(), 6, taps.data(), tapCount, delay.data(), &index);
        EXPECT_EQ(y, directForm(taps, x)) << "taps " << tapCount;
        EXPECT_EQ(index, ((0 - 6) % tapCount + tapCount) % tapCount);
    }
}

// The vector kernels against the plain path over every tap count up to two blocks and a bit,
// at every alignment, with windows and taps at the extremes (where a 32-bit pair sum wraps).
TEST(FirFilter16s, VectorKernelsEqualThePlainPath)
{
    if (!dsp::fir::kVectorKernels)
        GTEST_SKIP() << "no vector kernels on this processor";
    std::mt19937 random(23);
    for (int extreme : { 0, 1 }) {
        Samples taps = randomSamples(620, 29);
        Samples window = randomSamples(640, 31);
        if (extreme) {
            std::fill(taps.begin(), taps.end(), -32768);
            std::fill(window.begin(), window.end(), -32768);
            window[3] = 32767;
        }
        for (int tapCount = 1; tapCount <= 600; tapCount += tapCount < 40 ? 1 : 7) {
            const int offset = static_cast<int>(random() % 8);
            const std::int16_t* w = window.data() + offset;
            ASSERT_EQ(dsp::fir::totalBlocks<true>(taps.data() + offset, w, tapCount),
                dsp::fir::totalBlocks<false>(taps.data() + offset, w, tapCount))
                << "taps " << tapCount;
            std::int64_t vector[4];
            std::int64_t plain[4];
            dsp::fir::totalBlocksAdjacent<4, true>(taps.data(), w, tapCount, vector);
            dsp::fir::totalBlocksAdjacent<4, false>(taps.data(), w, tapCount, plain);
            for (int m = 0; m < 4; ++m)
                ASSERT_EQ(vector[m], plain[m]) << "taps " << tapCount << " output " << m;
            dsp::fir::totalBlocksAdjacent<2, true>(taps.data(), w, tapCount, vector);
            dsp::fir::totalBlocksAdjacent<2, false>(taps.data(), w, tapCount, plain);
            ASSERT_EQ(vector[0], plain[0]);
            ASSERT_EQ(vector[1], plain[1]);
        }
    }
}

TEST(SampleFill16s, ZeroesExactlyTheRange)
{
    for (int offset : { 0, 1 }) {
        for (int count : { 0, 1, 2, 8, 9, 17 }) {
            Samples s(40, 5);
            EXPECT_EQ(dsp::zeroSamples16s(s.data() + offset, count), 0);
            for (int i = 0; i < 40; ++i)
                EXPECT_EQ(s[static_cast<size_t>(i)], i >= offset && i < offset + count ? 0 : 5)
                    << "offset " << offset << " count " << count << " at " << i;
        }
    }
}

} // namespace
