// The FFTs of any length with setup records against a double DFT at orders 1..12, their round
// trips, their agreement with the fixed-length members and their setup records.
#include "FftReference.h"
#include "SetupStorage.h"

#include "reader/dsp/fft/DspFftAnyLength.h"
#include "reader/dsp/fft/DspFftFixed.h"
#include "reader/dsp/fft/DspFftTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using fftref::Complex;
using Pairs = std::vector<std::int32_t>;

Pairs complexForward(const std::vector<std::int16_t>& x, int order)
{
    const fftref::FftSetupStorage storage(order);
    Pairs out(x.size(), 0x5A5A5A5A);
    EXPECT_EQ(dsp::dspFftFwd_16s32s(x.data(), out.data(), order, &storage.setup), 0);
    return out;
}

Pairs complexInverse(const Pairs& x, int order)
{
    const fftref::FftSetupStorage storage(order);
    Pairs out(x.size(), 0x5A5A5A5A);
    EXPECT_EQ(dsp::dspFftInv_32s(x.data(), out.data(), order, &storage.setup), 0);
    return out;
}

Pairs realForward(const std::vector<std::int16_t>& x, int order)
{
    const fftref::RealFftSetupStorage real(order);
    const fftref::FftSetupStorage complex(order - 1);
    Pairs out(x.size() + 2, 0x5A5A5A5A);
    EXPECT_EQ(dsp::dspRealFftFwd_16s32s(x.data(), out.data(), order, &real.setup, &complex.setup), 0);
    return out;
}

Pairs realInverse(const Pairs& half, int order)
{
    const fftref::RealFftSetupStorage real(order);
    const fftref::FftSetupStorage complex(order - 1);
    Pairs out(half.size() - 2, 0x5A5A5A5A);
    EXPECT_EQ(dsp::dspRealFftInv_32s(half.data(), out.data(), order, &real.setup, &complex.setup), 0);
    return out;
}

std::vector<Complex> realSpectrumReference(const std::vector<std::int16_t>& x)
{
    std::vector<Complex> full = fftref::dft(std::vector<Complex>(x.begin(), x.end()), -1, 1.0);
    full.resize(x.size() / 2 + 1);
    return full;
}

std::vector<double> realSamplesReference(const Pairs& half)
{
    const int n = static_cast<int>(half.size() / 2) - 1;
    const int big = 2 * n;
    std::vector<Complex> full(static_cast<std::size_t>(big));
    for (int k = 0; k <= n; ++k)
        full[k] = Complex(half[2 * k], k == 0 || k == n ? 0 : half[2 * k + 1]);
    for (int k = 1; k < n; ++k)
        full[big - k] = std::conj(full[k]);
    std::vector<double> out;
    for (const Complex& v : fftref::dft(full, 1, 1.0 / big))
        out.push_back(v.real());
    return out;
}

void expectComplexClose(const std::vector<Complex>& reference, const Pairs& result)
{
    EXPECT_LE(fftref::largestError(reference, fftref::toComplex(result)), 1e-4 * fftref::peak(reference));
}

void expectRealClose(const std::vector<double>& reference, const Pairs& result)
{
    EXPECT_LE(fftref::largestError(reference, std::vector<double>(result.begin(), result.end())),
        1e-4 * fftref::peak(reference));
}

TEST(AnyLengthFftTest, EveryOrderMatchesDoubleDftOnRandomInput)
{
    for (int order = 1; order <= 12; ++order) {
        SCOPED_TRACE(order);
        const std::size_t n = std::size_t { 1 } << order;
        const unsigned seed = 1100U + static_cast<unsigned>(order);

        const std::vector<std::int16_t> pairs = fftref::random16(2 * n, seed);
        expectComplexClose(fftref::dft(fftref::toComplex(pairs), -1, 1.0), complexForward(pairs, order));

        const Pairs full = fftref::randomValues(2 * n, INT32_MIN, INT32_MAX, seed + 50U);
        expectComplexClose(fftref::dft(fftref::toComplex(full), 1, 1.0 / static_cast<double>(n)),
            complexInverse(full, order));

        const std::vector<std::int16_t> samples = fftref::random16(n, seed + 100U);
        expectComplexClose(realSpectrumReference(samples), realForward(samples, order));

        const Pairs half = fftref::randomValues(n + 2, INT32_MIN, INT32_MAX, seed + 150U);
        expectRealClose(realSamplesReference(half), realInverse(half, order));
    }
}

// Full-scale structured input at 4096 points: sums far beyond 185363 reach the eighth-point
// butterflies, whose products by 11585 need 64 bits.
TEST(AnyLengthFftTest, FullScaleConstantAndSquareWaveAtOrder12)
{
    const int order = 12;
    const std::size_t n = 4096;
    std::vector<std::int16_t> constant(2 * n, -32768);
    std::vector<std::int16_t> square(2 * n);
    for (std::size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 2) % 64 < 32 ? 32767 : -32768;
    for (const auto* input : { &constant, &square }) {
        const std::vector<std::int16_t>& x = *input;
        expectComplexClose(fftref::dft(fftref::toComplex(x), -1, 1.0), complexForward(x, order));
        const std::vector<std::int16_t> samples(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
        expectComplexClose(realSpectrumReference(samples), realForward(samples, order));
    }
}

// At 4096 points the inverse's normalisation drops six bits of each bin (rounded), whose errors
// gather in sample 0: a few units more there.
TEST(AnyLengthFftTest, RoundTripsReturnTheInput)
{
    for (int order = 1; order <= 12; ++order) {
        SCOPED_TRACE(order);
        const int bound = order < 12 ? 4 : 8;
        const std::size_t n = std::size_t { 1 } << order;
        const std::vector<std::int16_t> pairs = fftref::random16(2 * n, 1300U);
        const Pairs back = complexInverse(complexForward(pairs, order), order);
        const std::vector<std::int16_t> samples = fftref::random16(n, 1400U);
        const Pairs realBack = realInverse(realForward(samples, order), order);
        for (std::size_t i = 0; i < pairs.size(); ++i)
            ASSERT_LE(std::abs(back[i] - pairs[i]), bound) << i;
        for (std::size_t i = 0; i < samples.size(); ++i)
            ASSERT_LE(std::abs(realBack[i] - samples[i]), bound) << i;
    }
}

// A full-scale 16-bit tone between two bins, transformed at 4096 points and back: its spectrum
// reaches 2^26, so the inverse scales it down by 2^8 before the passes. The load rounds each
// value there, erring by at most half a step either way, and sample 0, where the inverse sums
// every value's error, takes their random walk: a standard deviation of 2^8 sqrt(8192 / 12) /
// 4096, about 1.6 units (less for the 4098 values of the real inverse). 8 units is five of them;
// a truncating load, erring the same way for every value, put 128 units there (70 for the real
// inverse). The other samples carry the passes' rounding at that scale too: within 16 units.
TEST(AnyLengthFftTest, FullScaleToneComesBackWithoutBiasInSampleZero)
{
    const int order = 12;
    const std::size_t n = 4096;
    const double turn = 2.0 * 3.14159265358979323846 * 100.3 / static_cast<double>(n);
    std::vector<std::int16_t> pairs(2 * n);
    std::vector<std::int16_t> samples(n);
    for (std::size_t t = 0; t < n; ++t) {
        pairs[2 * t]
            = static_cast<std::int16_t>(std::lround(32767.0 * std::cos(turn * static_cast<double>(t))));
        pairs[2 * t + 1]
            = static_cast<std::int16_t>(std::lround(32767.0 * std::sin(turn * static_cast<double>(t))));
        samples[t] = pairs[2 * t];
    }
    constexpr double kSampleZero = 8;
    constexpr double kEverySample = 16;
    const Pairs spectrum = complexForward(pairs, order);
    const std::vector<Complex> reference
        = fftref::dft(fftref::toComplex(spectrum), 1, 1.0 / static_cast<double>(n));
    const std::vector<Complex> back = fftref::toComplex(complexInverse(spectrum, order));
    EXPECT_LE(std::abs(back[0] - reference[0]), kSampleZero);
    EXPECT_LE(fftref::largestError(reference, back), kEverySample);

    const Pairs half = realForward(samples, order);
    const std::vector<double> realReference = realSamplesReference(half);
    const Pairs realBack = realInverse(half, order);
    EXPECT_LE(std::abs(realBack[0] - realReference[0]), kSampleZero);
    EXPECT_LE(fftref::largestError(realReference, std::vector<double>(realBack.begin(), realBack.end())),
        kEverySample);
}

// The unscaled 32-point transform is 32 times the fixed member's 1/32-scaled one, up to the
// fixed member's rounding to whole units.
TEST(AnyLengthFftTest, Order5AgreesWithTheFixed32PointMember)
{
    const std::vector<std::int16_t> x = fftref::random16(64, 1500U);
    const Pairs unscaled = complexForward(x, 5);
    const Pairs wide(x.begin(), x.end());
    Pairs scaled(64);
    dsp::dspFftFwd32_32s(wide.data(), scaled.data());
    for (std::size_t i = 0; i < unscaled.size(); ++i)
        EXPECT_LE(std::abs(unscaled[i] - 32 * scaled[i]), 32) << i;
}

TEST(AnyLengthFftTest, OrderOneRealIsSumAndDifference)
{
    const std::vector<std::int16_t> x { 1000, -300 };
    EXPECT_EQ(realForward(x, 1), (Pairs { 700, 0, 1300, 0 }));
    EXPECT_EQ(realInverse(Pairs { 700, 0, 1300, 0 }, 1), (Pairs { 1000, -300 }));
}

TEST(AnyLengthFftTest, SetupRecords)
{
    const fftref::RealFftSetupStorage real(3);
    EXPECT_EQ(real.setup.halfLength, 4);
    EXPECT_EQ(std::vector<std::int16_t>(real.splitCos.begin(), real.splitCos.begin() + 4),
        (std::vector<std::int16_t> { 16384, 11585, 0, -11585 }));
    EXPECT_EQ(std::vector<std::int16_t>(real.splitSin.begin(), real.splitSin.begin() + 4),
        (std::vector<std::int16_t> { 0, 11585, 16384, 11585 }));

    // One rule fills the records and the fixed tables: the same sizes give the same factors.
    for (int order = 5; order <= 10; ++order) {
        SCOPED_TRACE(order);
        const fftref::FftSetupStorage complex(order);
        const int count = (1 << order) / 8 - 1;
        EXPECT_EQ(complex.setup.twiddleCount, count);
        const dsp::DspFftTwiddles& fixed = dsp::tables::fftFixedTwiddles[order];
        for (int k = 0; k < count; ++k) {
            EXPECT_EQ(complex.cos1[k], fixed.cos[k]);
            EXPECT_EQ(complex.sin1[k], fixed.sin[k]);
            EXPECT_EQ(complex.cos3[k], fixed.cos3[k]);
            EXPECT_EQ(complex.sin3[k], fixed.sin3[k]);
        }
    }
    for (int order = 7; order <= 10; ++order) {
        SCOPED_TRACE(order);
        const fftref::RealFftSetupStorage split(order);
        for (int k = 0; k < (1 << order) / 2; ++k) {
            EXPECT_EQ(split.splitCos[k], dsp::tables::realFftSplitCos[order][k]);
            EXPECT_EQ(split.splitSin[k], dsp::tables::realFftSplitSin[order][k]);
        }
    }
}

TEST(AnyLengthFftTest, AllZeroGivesAllZero)
{
    for (int order : { 1, 2, 5, 12 }) {
        SCOPED_TRACE(order);
        const std::size_t n = std::size_t { 1 } << order;
        EXPECT_EQ(complexForward(std::vector<std::int16_t>(2 * n, 0), order), Pairs(2 * n, 0));
        EXPECT_EQ(complexInverse(Pairs(2 * n, 0), order), Pairs(2 * n, 0));
        EXPECT_EQ(realForward(std::vector<std::int16_t>(n, 0), order), Pairs(n + 2, 0));
        EXPECT_EQ(realInverse(Pairs(n + 2, 0), order), Pairs(n, 0));
    }
}

// Bins 0 and N/2 at full scale: their sum needs 33 bits before the shift brings it back.
TEST(AnyLengthFftTest, InverseRealSumsTheOuterBinsIn64Bits)
{
    for (std::int32_t value : { INT32_MAX, INT32_MIN }) {
        Pairs half(18, 0);
        half[0] = value;
        half[16] = value;
        expectRealClose(realSamplesReference(half), realInverse(half, 4));
    }
}

// Full-scale parts with the signs of cos and -sin of one turn add up to 4/pi x 2^31 in sample 1
// even after the 1/n: that sample saturates, and the passes must not wrap on the way.
TEST(AnyLengthFftTest, InverseResultsBeyond32BitsSaturate)
{
    const double pi = std::acos(-1.0);
    const int order = 6;
    const int n = 1 << order;
    Pairs x(static_cast<std::size_t>(2 * n));
    for (int t = 0; t < n; ++t) {
        x[2 * t] = std::cos(2 * pi * t / n) >= 0 ? INT32_MAX : -INT32_MAX;
        x[2 * t + 1] = -std::sin(2 * pi * t / n) >= 0 ? INT32_MAX : -INT32_MAX;
    }
    std::vector<Complex> reference = fftref::dft(fftref::toComplex(x), 1, 1.0 / n);
    ASSERT_GT(reference[1].real(), 2147483648.0);
    for (Complex& v : reference)
        v = Complex(std::clamp(v.real(), -2147483648.0, 2147483647.0),
            std::clamp(v.imag(), -2147483648.0, 2147483647.0));
    EXPECT_LE(
        fftref::largestError(reference, fftref::toComplex(complexInverse(x, order))), 1e-4 * 2147483648.0);
}

// The same for the real inverse: a full-scale half spectrum aligned on sample 1.
TEST(AnyLengthFftTest, InverseRealResultsBeyond32BitsSaturate)
{
    const double pi = std::acos(-1.0);
    for (int order : { 5, 12 }) {
        SCOPED_TRACE(order);
        const int big = 1 << order;
        const int n = big / 2;
        Pairs half(static_cast<std::size_t>(big + 2));
        for (int k = 0; k <= n; ++k) {
            half[2 * k] = std::cos(2 * pi * k / big) >= 0 ? INT32_MAX : -INT32_MAX;
            half[2 * k + 1] = -std::sin(2 * pi * k / big) >= 0 ? INT32_MAX : -INT32_MAX;
        }
        std::vector<double> reference = realSamplesReference(half);
        ASSERT_GT(reference[1], 2147483648.0);
        for (double& v : reference)
            v = std::clamp(v, -2147483648.0, 2147483647.0);
        const Pairs samples = realInverse(half, order);
        EXPECT_LE(fftref::largestError(reference, std::vector<double>(samples.begin(), samples.end())),
            1e-4 * 2147483648.0);
    }
}

} // namespace
