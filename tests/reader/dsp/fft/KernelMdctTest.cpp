// The split-radix kernel against a double DFT at every size, and the MDCT both ways against its
// defining sums, its time-domain aliasing, overlap-add reconstruction and the fixed members.
#include "FftReference.h"
#include "SetupStorage.h"

#include "reader/dsp/fft/DspFftKernel.h"
#include "reader/dsp/fft/DspMdct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

using fftref::Complex;

// The kernel does not normalise: inputs of 2^(28 - order) leave the sums of n points inside 32
// bits. At 1024 points the eighth-point butterflies see values far above 185363, whose products
// by 11585 need 64 bits.
TEST(KernelMdctTest, KernelMatchesDoubleDftAtEverySize)
{
    for (int order = 1; order <= 10; ++order) {
        SCOPED_TRACE(order);
        const int n = 1 << order;
        const std::int64_t amplitude = std::int64_t { 1 } << (28 - order);
        std::vector<std::int32_t> re
            = fftref::randomValues(n, -amplitude, amplitude, 10U + static_cast<unsigned>(order));
        std::vector<std::int32_t> im
            = fftref::randomValues(n, -amplitude, amplitude, 40U + static_cast<unsigned>(order));
        std::vector<Complex> input(n);
        for (int k = 0; k < n; ++k)
            input[k] = Complex(re[k], im[k]);
        const fftref::FftSetupStorage storage(order);
        dsp::dspFftSplitRadixOrdered_32s(re.data(), im.data(), order, storage.twiddles());
        std::vector<Complex> result(n);
        for (int k = 0; k < n; ++k)
            result[k] = Complex(re[k], im[k]);
        const std::vector<Complex> reference = fftref::dft(input, -1, 1.0);
        EXPECT_LE(fftref::largestError(reference, result), 1e-4 * fftref::peak(reference));
    }
}

// The kernel keeps the factors of setup-record twiddles built once; twiddles that differ from a
// record's in a single entry must still be used as given, in both builds. The entries altered
// lie in each array, among the first eight and in later runs of eight (clamped to the last entry
// where the record is shorter).
TEST(KernelMdctTest, KernelUsesTheTwiddlesItIsGiven)
{
    using Table = std::array<std::int16_t, 511> fftref::FftSetupStorage::*;
    const struct {
        Table table;
        int index;
    } alterations[] = { { &fftref::FftSetupStorage::sin3, 510 }, { &fftref::FftSetupStorage::cos1, 7 },
        { &fftref::FftSetupStorage::cos3, 11 }, { &fftref::FftSetupStorage::sin1, 2 } };
    for (dsp::DspFftBuild build : { dsp::DspFftBuild::Widest, dsp::DspFftBuild::Baseline }) {
        dsp::dspFftSelectBuild(build);
        for (int order : { 4, 6, 10, 12 }) {
            SCOPED_TRACE(order);
            const int n = 1 << order;
            const std::vector<std::int32_t> re
                = fftref::randomValues(n, -(1 << 16), 1 << 16, 70U + static_cast<unsigned>(order));
            const std::vector<std::int32_t> im
                = fftref::randomValues(n, -(1 << 16), 1 << 16, 90U + static_cast<unsigned>(order));
            const fftref::FftSetupStorage storage(order);
            auto run = [&](const dsp::DspFftTwiddles& tw) {
                std::vector<std::int32_t> a = re;
                std::vector<std::int32_t> b = im;
                dsp::dspFftSplitRadix_32s(a.data(), b.data(), order, tw);
                a.insert(a.end(), b.begin(), b.end());
                return a;
            };
            const std::vector<std::int32_t> recorded = run(storage.twiddles());
            // The same values at other addresses, then with one entry one step off.
            const fftref::FftSetupStorage copy(order);
            EXPECT_EQ(run(copy.twiddles()), recorded);
            for (const auto& alteration : alterations) {
                SCOPED_TRACE(alteration.index);
                fftref::FftSetupStorage altered(order);
                (altered.*alteration.table)[static_cast<std::size_t>(std::min(alteration.index, n / 8 - 2))]
                    += 1;
                EXPECT_NE(run(altered.twiddles()), recorded);
            }
        }
    }
    dsp::dspFftSelectBuild(dsp::DspFftBuild::Widest);
}

// The complex members hold the passes of small orders in registers with factors built once; a
// setup record whose twiddles differ in one entry must still be used as given, in both builds.
TEST(KernelMdctTest, ComplexMembersUseTheRecordsTwiddles)
{
    for (dsp::DspFftBuild build : { dsp::DspFftBuild::Widest, dsp::DspFftBuild::Baseline }) {
        dsp::dspFftSelectBuild(build);
        for (int order : { 4, 5, 6 }) {
            SCOPED_TRACE(order);
            const int n = 1 << order;
            const std::vector<std::int16_t> x = fftref::random16(2 * static_cast<std::size_t>(n), 110U);
            fftref::FftSetupStorage altered(order);
            altered.sin3[static_cast<std::size_t>(n / 8 - 2)] += 1;
            // The forward member is the passes with those twiddles, in natural order.
            std::vector<std::int32_t> re(static_cast<std::size_t>(n));
            std::vector<std::int32_t> im(static_cast<std::size_t>(n));
            for (int k = 0; k < n; ++k) {
                re[k] = x[2 * k];
                im[k] = x[2 * k + 1];
            }
            dsp::dspFftSplitRadixOrdered_32s(re.data(), im.data(), order, altered.twiddles());
            std::vector<std::int32_t> expected;
            for (int k = 0; k < n; ++k) {
                expected.push_back(re[k]);
                expected.push_back(im[k]);
            }
            std::vector<std::int32_t> out(2 * static_cast<std::size_t>(n));
            dsp::dspFftFwd_16s32s(x.data(), out.data(), order, &altered.setup);
            EXPECT_EQ(out, expected);
            // The inverse of that spectrum differs from the one the unaltered record gives.
            const fftref::FftSetupStorage plain(order);
            std::vector<std::int32_t> back(out.size());
            std::vector<std::int32_t> plainBack(out.size());
            dsp::dspFftInv_32s(out.data(), back.data(), order, &altered.setup);
            dsp::dspFftInv_32s(out.data(), plainBack.data(), order, &plain.setup);
            EXPECT_NE(back, plainBack);
        }
    }
    dsp::dspFftSelectBuild(dsp::DspFftBuild::Widest);
}

std::vector<double> toDouble(const std::vector<std::int32_t>& values)
{
    return std::vector<double>(values.begin(), values.end());
}

std::vector<std::int32_t> forward(const std::vector<std::int16_t>& x, int order)
{
    const fftref::MdctSetupStorage storage(order);
    std::vector<std::int32_t> coefficients(x.size() / 2);
    EXPECT_EQ(dsp::dspMdctFwd_16s32s(x.data(), coefficients.data(), order, &storage.setup), 0);
    return coefficients;
}

std::vector<std::int32_t> inverse(const std::vector<std::int32_t>& coefficients, int order)
{
    const fftref::MdctSetupStorage storage(order);
    std::vector<std::int32_t> y(coefficients.size() * 2);
    EXPECT_EQ(dsp::dspMdctInv_32s(coefficients.data(), y.data(), order, &storage.setup), 0);
    return y;
}

TEST(KernelMdctTest, BothDirectionsMatchTheDefiningSums)
{
    for (int order = 4; order <= 12; ++order) {
        SCOPED_TRACE(order);
        const std::vector<std::int16_t> x
            = fftref::random16(std::size_t { 1 } << order, 100U + static_cast<unsigned>(order));
        const std::vector<std::int32_t> coefficients = forward(x, order);
        const std::vector<double> forwardReference = fftref::mdct(std::vector<double>(x.begin(), x.end()));
        EXPECT_LE(fftref::largestError(forwardReference, toDouble(coefficients)),
            1e-4 * fftref::peak(forwardReference));

        // The inverse on coefficients of 2^32 / N: large enough that whole-unit results do not
        // hide the transform's own accuracy, small enough that its N/4 points cannot wrap
        // (N/4 x sqrt(2) x 2^32 / N < 2^31).
        const std::int64_t amplitude = (std::int64_t { 1 } << 32) >> order;
        const std::vector<std::int32_t> spectrum
            = fftref::randomValues(coefficients.size(), -amplitude, amplitude, 150U);
        const std::vector<std::int32_t> y = inverse(spectrum, order);
        const std::vector<double> inverseReference = fftref::imdct(toDouble(spectrum));
        EXPECT_LE(fftref::largestError(inverseReference, toDouble(y)), 1e-4 * fftref::peak(inverseReference));
    }
}

// Coefficients beyond what the unscaled passes hold (at 2^27 from N = 512 on, at full scale from
// N = 32), which wrapped there before: the block is scaled down by 2^h first, h the fewest
// halvings that bring sqrt(2) times the sum of its magnitudes below 2^31 - 2^24, and each result
// stays within the stated accuracy of the defining sums: 2^-12 of their largest magnitude (the
// Q14 rotations' precision) and 2^h units. A random block at 2^27, one at full scale and a lone
// -2^31 at every length from 32 to 4096.
TEST(KernelMdctTest, LargeCoefficientsAreScaledDownNotWrapped)
{
    struct Case {
        const char* name;
        std::int64_t amplitude; // random values in [-amplitude, amplitude]; 0: one spike of -2^31
    };
    const Case cases[]
        = { { "2^27", std::int64_t { 1 } << 27 }, { "full scale", INT32_MAX }, { "spike", 0 } };
    for (int order = 5; order <= 12; ++order) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(1 << order) + " " + c.name);
            const std::size_t half = std::size_t { 1 } << (order - 1);
            std::vector<std::int32_t> spectrum = c.amplitude > 0
                ? fftref::randomValues(half, -c.amplitude, c.amplitude, 170U + static_cast<unsigned>(order))
                : std::vector<std::int32_t>(half, 0);
            if (c.amplitude == 0)
                spectrum[half / 3] = INT32_MIN;
            double sum = 0;
            for (const std::int32_t v : spectrum)
                sum += std::abs(static_cast<double>(v));
            int headroom = 0;
            while (std::sqrt(2.0) * sum / std::ldexp(1.0, headroom) >= 2147483648.0 - 16777216.0)
                ++headroom;
            const std::vector<std::int32_t> y = inverse(spectrum, order);
            const std::vector<double> reference = fftref::imdct(toDouble(spectrum));
            const double error = fftref::largestError(reference, toDouble(y));
            EXPECT_LE(error, std::ldexp(fftref::peak(reference), -12) + std::ldexp(1.0, headroom));
        }
    }
}

// The inverse's largest result: |y[t]| <= 2^31 (2/N) sum |cos a(t, k)|, reached by full-scale
// coefficients that take the sign of each cosine at the t where that sum is largest. At every
// length that result is the defining sum's, to the stated accuracy, and no larger than 0.654 x
// 2^31 (0.6533 at N = 4, towards 2/pi beyond): far inside 32 bits, so nothing is ever saturated.
TEST(KernelMdctTest, TheLargestResultStaysWithinTheBound)
{
    const double full = 2147483648.0;
    for (int order = 2; order <= 12; ++order) {
        SCOPED_TRACE(1 << order);
        const int big = 1 << order;
        const double pi = std::acos(-1.0);
        const auto angle
            = [big, pi](int t, int k) { return 2 * pi / big * (t + 0.5 + big / 4.0) * (k + 0.5); };
        int worst = 0;
        double largest = 0;
        for (int t = 0; t < big; ++t) {
            double sum = 0;
            for (int k = 0; k < big / 2; ++k)
                sum += std::abs(std::cos(angle(t, k)));
            if (sum > largest) {
                largest = sum;
                worst = t;
            }
        }
        std::vector<std::int32_t> spectrum(static_cast<std::size_t>(big / 2));
        for (int k = 0; k < big / 2; ++k)
            spectrum[static_cast<std::size_t>(k)] = std::cos(angle(worst, k)) >= 0 ? INT32_MAX : INT32_MIN;
        const std::vector<std::int32_t> y = inverse(spectrum, order);
        const std::vector<double> reference = fftref::imdct(toDouble(spectrum));
        EXPECT_LE(std::abs(reference[static_cast<std::size_t>(worst)]), 0.6533 * full);
        EXPECT_LE(fftref::largestError(reference, toDouble(y)),
            std::ldexp(fftref::peak(reference), -12) + std::ldexp(1.0, order));
        for (const std::int32_t value : y)
            ASSERT_LT(std::abs(static_cast<double>(value)), 0.654 * full);
    }
}

// Inverse after forward leaves the time-domain aliasing: (x[t] - x[N/2-1-t]) / 2 in the first
// half, (x[t] + x[3N/2-1-t]) / 2 in the second. The Q14 factors hold about 1e-4 of the peak, so
// at half scale that is within 3 units (full scale reaches 4 to 5).
TEST(KernelMdctTest, InverseOfForwardLeavesTheAliasing)
{
    for (int order = 4; order <= 12; ++order) {
        SCOPED_TRACE(order);
        const int big = 1 << order;
        const std::vector<std::int32_t> wide = fftref::randomValues(
            static_cast<std::size_t>(big), -16384, 16383, 200U + static_cast<unsigned>(order));
        const std::vector<std::int16_t> x(wide.begin(), wide.end());
        const std::vector<std::int32_t> y = inverse(forward(x, order), order);
        double largest = 0;
        for (int t = 0; t < big; ++t) {
            const double expected
                = t < big / 2 ? (x[t] - x[big / 2 - 1 - t]) / 2.0 : (x[t] + x[3 * big / 2 - 1 - t]) / 2.0;
            largest = std::max(largest, std::abs(expected - y[t]));
        }
        EXPECT_LE(largest, 3.0);
    }
}

// Consecutive blocks that overlap by half cancel each other's aliasing (half-scale input, as
// above).
TEST(KernelMdctTest, HalfOverlapAddRebuildsTheSignal)
{
    for (int order : { 4, 8, 11, 12 }) {
        SCOPED_TRACE(order);
        const int big = 1 << order;
        const int hop = big / 2;
        const int blocks = 5;
        const std::vector<std::int32_t> wide
            = fftref::randomValues(static_cast<std::size_t>(hop * (blocks + 1)), -16384, 16383, 300U);
        const std::vector<std::int16_t> signal(wide.begin(), wide.end());
        std::vector<std::int64_t> sum(signal.size(), 0);
        for (int b = 0; b < blocks; ++b) {
            const std::vector<std::int16_t> block(signal.begin() + b * hop, signal.begin() + b * hop + big);
            const std::vector<std::int32_t> y = inverse(forward(block, order), order);
            for (int t = 0; t < big; ++t)
                sum[static_cast<std::size_t>(b * hop + t)] += y[t];
        }
        std::int64_t largest = 0;
        for (int t = hop; t < hop * blocks; ++t)
            largest = std::max(largest, std::abs(sum[t] - signal[t]));
        EXPECT_LE(largest, 4);
    }
}

struct FixedMember {
    int order;
    int (*forward)(const std::int16_t*, std::int32_t*);
    int (*inverse)(const std::int32_t*, std::int32_t*);
};

TEST(KernelMdctTest, FixedMembersAreBitIdenticalToTheSetUpMembers)
{
    for (const FixedMember& member : { FixedMember { 8, dsp::dspMdctFwd256_16s32s, dsp::dspMdctInv256_32s },
             FixedMember { 11, dsp::dspMdctFwd2048_16s32s, dsp::dspMdctInv2048_32s } }) {
        SCOPED_TRACE(member.order);
        const int big = 1 << member.order;
        const std::vector<std::int16_t> x = fftref::random16(static_cast<std::size_t>(big), 400U);
        std::vector<std::int32_t> fixed(static_cast<std::size_t>(big / 2));
        EXPECT_EQ(member.forward(x.data(), fixed.data()), 0);
        EXPECT_EQ(fixed, forward(x, member.order));
        std::vector<std::int32_t> y(static_cast<std::size_t>(big));
        EXPECT_EQ(member.inverse(fixed.data(), y.data()), 0);
        EXPECT_EQ(y, inverse(fixed, member.order));
    }
}

TEST(KernelMdctTest, AllZeroGivesAllZeroBothWays)
{
    for (int order : { 2, 3, 5, 8, 12 }) {
        SCOPED_TRACE(order);
        const int big = 1 << order;
        const std::vector<std::int32_t> coefficients
            = forward(std::vector<std::int16_t>(static_cast<std::size_t>(big), 0), order);
        EXPECT_EQ(coefficients, std::vector<std::int32_t>(static_cast<std::size_t>(big / 2), 0));
        EXPECT_EQ(inverse(coefficients, order), std::vector<std::int32_t>(static_cast<std::size_t>(big), 0));
    }
}

TEST(KernelMdctTest, SetupBelowSixFillsOnlyTheRotations)
{
    const fftref::MdctSetupStorage storage(5);
    EXPECT_EQ(storage.setup.quarterLength, 8);
    EXPECT_EQ(storage.setup.twiddleCount, 0);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(storage.rotationCos[k], dsp::tables::mdctRotationCos[5][k]);
        EXPECT_EQ(storage.rotationSin[k], dsp::tables::mdctRotationSin[5][k]);
    }
    EXPECT_EQ(storage.rotationCos[8], fftref::MdctSetupStorage::kUnset);
    EXPECT_EQ(storage.cos1[0], fftref::MdctSetupStorage::kUnset);
    // N = 32: entry 0 is the rotation by 2 pi (1/8) / 32.
    EXPECT_EQ(storage.rotationCos[0], 16379);
    EXPECT_EQ(storage.rotationSin[0], 402);

    const fftref::MdctSetupStorage large(12);
    EXPECT_EQ(large.setup.quarterLength, 1024);
    EXPECT_EQ(large.setup.twiddleCount, 127);
}

} // namespace
