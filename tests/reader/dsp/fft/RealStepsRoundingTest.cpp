// The real FFT's split and merge on rows whose rotated product lands exactly on the rounding
// boundary (low 14 bits 0x2000, which rounds up): the fused vector steps of both builds, which
// form the product from 16-bit halves, must give what the 64-bit row by row form gives, and the row
// by row form must give the same on split arrays as on interleaved pairs.
#include "reader/dsp/fft/DspFftKernel.h"
#include "reader/dsp/fft/DspFftTables.h"
#include "reader/dsp/fft/DspRealFftSteps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kBoundary = 0x2000;

// An x with (x c + y s) mod 2^14 = 0x2000 for some y drawn here, x and y within +-2^28 so the
// high halves of the vector form take part; false where no x of one residue class exists.
bool onBoundary(std::int64_t c, std::int64_t s, std::mt19937& random, std::int64_t& x, std::int64_t& y)
{
    std::uniform_int_distribution<std::int64_t> wide(-(std::int64_t { 1 } << 28), std::int64_t { 1 } << 28);
    std::uniform_int_distribution<std::int64_t> blocks(-16000, 16000);
    for (int attempt = 0; attempt < 8; ++attempt) {
        y = wide(random);
        for (std::int64_t low = 0; low < 16384; ++low) {
            if (((low * c + y * s) & 0x3FFF) == kBoundary) {
                x = low + 16384 * blocks(random);
                return true;
            }
        }
    }
    return false;
}

struct StepCase {
    const char* name;
    bool merge;
    int log2N;
};

// Bins 0 .. n of a half spectrum whose rows k put a rotated product of the step on the boundary.
struct Rows {
    std::vector<std::int32_t> re;
    std::vector<std::int32_t> im;
    int boundaryRows = 0;
};

Rows boundaryRows(const StepCase& step)
{
    const int n = 1 << (step.log2N - 1);
    const std::int16_t* c = dsp::tables::realFftSplitCos[step.log2N];
    const std::int16_t* s = dsp::tables::realFftSplitSin[step.log2N];
    std::mt19937 random(static_cast<std::uint32_t>(step.log2N * 2 + (step.merge ? 1 : 0)));
    std::uniform_int_distribution<std::int32_t> base(-(1 << 28), 1 << 28);
    Rows rows;
    std::vector<std::int32_t>& re = rows.re;
    std::vector<std::int32_t>& im = rows.im;
    re.resize(static_cast<std::size_t>(n + 1));
    im.resize(static_cast<std::size_t>(n + 1));
    for (int k = 0; k <= n; ++k) {
        re[static_cast<std::size_t>(k)] = base(random);
        im[static_cast<std::size_t>(k)] = base(random);
    }
    for (int k = 1; k < n / 2; ++k) {
        // Even rows put the first rotated value on the boundary, odd rows the second: split
        // t = h c + f s and u = h s - f c from h = (a - b) / 2, f = (p + q) / 2; merge
        // v = (a - b) c - (p + q) s and w = (b - a) s - (p + q) c.
        const bool first = k % 2 == 0;
        const std::int64_t ck = c[k];
        const std::int64_t sk = s[k];
        std::int64_t x = 0;
        std::int64_t y = 0;
        bool found = false;
        if (!step.merge)
            found = first ? onBoundary(ck, sk, random, x, y) : onBoundary(sk, -ck, random, x, y);
        else
            found = first ? onBoundary(ck, -sk, random, x, y) : onBoundary(-sk, -ck, random, x, y);
        if (!found)
            continue;
        ++rows.boundaryRows;
        // x is the difference term and y the sum term; halved for the split.
        const std::int64_t scale = step.merge ? 1 : 2;
        const std::int64_t b = re[static_cast<std::size_t>(n - k)] / 4;
        const std::int64_t q = im[static_cast<std::size_t>(n - k)] / 4;
        re[static_cast<std::size_t>(n - k)] = static_cast<std::int32_t>(b);
        re[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(b + scale * x);
        im[static_cast<std::size_t>(n - k)] = static_cast<std::int32_t>(q);
        im[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(scale * y - q);
    }
    return rows;
}

const StepCase kCases[] = {
    { "split 128", false, 7 },
    { "split 1024", false, 10 },
    { "merge 128", true, 7 },
    { "merge 1024", true, 10 },
};

class RealStepsRoundingTest : public ::testing::TestWithParam<dsp::DspFftBuild> {
protected:
    void TearDown() override { dsp::dspFftSelectBuild(dsp::DspFftBuild::Widest); }
};

TEST_P(RealStepsRoundingTest, BoundaryRowsRoundAsTheWideProduct)
{
    dsp::dspFftSelectBuild(GetParam());
    for (const StepCase& step : kCases) {
        SCOPED_TRACE(step.name);
        const int n = 1 << (step.log2N - 1);
        const std::int16_t* c = dsp::tables::realFftSplitCos[step.log2N];
        const std::int16_t* s = dsp::tables::realFftSplitSin[step.log2N];
        Rows rows = boundaryRows(step);
        ASSERT_GT(rows.boundaryRows, n / 4);
        std::vector<std::int32_t>& re = rows.re;
        std::vector<std::int32_t>& im = rows.im;
        std::vector<std::int32_t> pairs(static_cast<std::size_t>(2 * (n + 1)));
        for (int k = 0; k <= n; ++k) {
            pairs[static_cast<std::size_t>(2 * k)] = re[static_cast<std::size_t>(k)];
            pairs[static_cast<std::size_t>(2 * k + 1)] = im[static_cast<std::size_t>(k)];
        }
        if (step.merge) {
            dsp::dspRealFftMerge(re.data(), im.data(), n, c, s);
            dsp::dspRealFftMergeInterleaved(pairs.data(), n, c, s);
        } else {
            dsp::dspRealFftSplit(re.data(), im.data(), n, c, s);
            dsp::dspRealFftSplitInterleaved(pairs.data(), n, c, s);
        }
        for (int k = 0; k <= n; ++k) {
            ASSERT_EQ(re[static_cast<std::size_t>(k)], pairs[static_cast<std::size_t>(2 * k)]) << "bin " << k;
            ASSERT_EQ(im[static_cast<std::size_t>(k)], pairs[static_cast<std::size_t>(2 * k + 1)])
                << "bin " << k;
        }
    }
}

// The forward transforms split the passes' bit-reversed output and store it rounded, and the
// inverse ones merge straight from the half spectrum's pairs, each in one vector step: on the
// same rows they must give what the row by row step gives.
TEST_P(RealStepsRoundingTest, FusedStepsRoundAsTheWideProduct)
{
    dsp::dspFftSelectBuild(GetParam());
    for (const StepCase& step : kCases) {
        SCOPED_TRACE(step.name);
        const int order = step.log2N - 1;
        const int n = 1 << order;
        const std::size_t size = static_cast<std::size_t>(n);
        const std::int16_t* c = dsp::tables::realFftSplitCos[step.log2N];
        const std::int16_t* s = dsp::tables::realFftSplitSin[step.log2N];
        const Rows rows = boundaryRows(step);
        std::vector<std::int32_t> pairs(2 * size + 2);
        for (std::size_t k = 0; k <= size; ++k) {
            pairs[2 * k] = rows.re[k];
            pairs[2 * k + 1] = rows.im[k];
        }
        std::vector<std::int32_t> expected = pairs;
        if (step.merge) {
            dsp::dspRealFftMergeInterleaved(expected.data(), n, c, s);
            std::vector<std::int32_t> re(size);
            std::vector<std::int32_t> im(size);
            dsp::dspFftRealMergeLoad_32s(pairs.data(), re.data(), im.data(), order, 0, c, s);
            // Bin 0 is the caller's; the imaginary parts come negated for the forward passes.
            for (std::size_t k = 1; k < size; ++k) {
                ASSERT_EQ(re[k], expected[2 * k]) << "bin " << k;
                ASSERT_EQ(im[k], -expected[2 * k + 1]) << "bin " << k;
            }
        } else {
            dsp::dspRealFftSplitInterleaved(expected.data(), n, c, s);
            expected[2 * size] = rows.re[0] - rows.im[0];
            expected[2 * size + 1] = 0;
            expected[0] = rows.re[0] + rows.im[0];
            expected[1] = 0;
            // The passes leave their output in bit-reversed order, which the reversal gives back.
            std::vector<std::int32_t> re(size);
            std::vector<std::int32_t> im(size);
            dsp::dspFftBitReverseCopy_32s(rows.re.data(), re.data(), order);
            dsp::dspFftBitReverseCopy_32s(rows.im.data(), im.data(), order);
            const int shift = 16 - step.log2N;
            std::vector<std::int32_t> stored(2 * size + 2);
            dsp::dspFftRealSplitStore_32s(re.data(), im.data(), stored.data(), order, c, s, shift);
            for (std::size_t k = 0; k < stored.size(); ++k) {
                const std::int64_t rounded = (std::int64_t { expected[k] } + (1 << (shift - 1))) >> shift;
                ASSERT_EQ(stored[k], rounded) << "word " << k;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, RealStepsRoundingTest,
    ::testing::Values(dsp::DspFftBuild::Widest, dsp::DspFftBuild::Baseline),
    [](const ::testing::TestParamInfo<dsp::DspFftBuild>& info) {
        return info.param == dsp::DspFftBuild::Widest ? std::string("Widest") : std::string("Baseline");
    });

} // namespace
