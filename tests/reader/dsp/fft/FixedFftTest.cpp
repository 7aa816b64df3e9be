// The fixed-length real and complex FFTs against a double DFT, their round trips, their known
// pairs, and results beyond 32 bits saturating.
#include "FftReference.h"

#include "reader/dsp/fft/DspFftFixed.h"
#include "reader/dsp/fft/DspFftTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using fftref::Complex;
using Pairs = std::vector<std::int32_t>;

using ComplexMember = int (*)(const std::int32_t*, std::int32_t*);
using RealForwardMember = int (*)(const std::int16_t*, std::int32_t*);
using RealInverseMember = int (*)(const std::int32_t*, std::int32_t*);

struct ComplexCase {
    int n;
    ComplexMember forward;
    ComplexMember inverse;
};

const ComplexCase kComplex[] = {
    { 32, dsp::dspFftFwd32_32s, dsp::dspFftInv32_32s },
    { 64, dsp::dspFftFwd64_32s, dsp::dspFftInv64_32s },
    { 128, dsp::dspFftFwd128_32s, dsp::dspFftInv128_32s },
    { 256, dsp::dspFftFwd256_32s, dsp::dspFftInv256_32s },
    { 512, dsp::dspFftFwd512_32s, dsp::dspFftInv512_32s },
    { 1024, dsp::dspFftFwd1024_32s, dsp::dspFftInv1024_32s },
};

struct RealCase {
    int big;
    RealForwardMember forward;
    RealInverseMember inverse;
};

const RealCase kReal[] = {
    { 128, dsp::dspRealFftFwd128_16s32s, dsp::dspRealFftInv128_32s },
    { 256, dsp::dspRealFftFwd256_16s32s, dsp::dspRealFftInv256_32s },
    { 512, dsp::dspRealFftFwd512_16s32s, dsp::dspRealFftInv512_32s },
    { 1024, dsp::dspRealFftFwd1024_16s32s, dsp::dspRealFftInv1024_32s },
};

Pairs run(ComplexMember member, const Pairs& source)
{
    Pairs out(source.size(), 0x5A5A5A5A);
    EXPECT_EQ(member(source.data(), out.data()), 0);
    return out;
}

// The half spectrum of real samples from the full DFT: bins 0 .. N/2.
std::vector<Complex> halfSpectrum(const std::vector<double>& x)
{
    std::vector<Complex> full = fftref::dft(std::vector<Complex>(x.begin(), x.end()), -1, 1.0);
    full.resize(x.size() / 2 + 1);
    return full;
}

// Samples from a half spectrum whose bins 0 and N/2 count by their real parts only.
std::vector<double> fromHalfSpectrum(const Pairs& half, int big)
{
    const int n = big / 2;
    std::vector<Complex> full(static_cast<std::size_t>(big));
    for (int k = 0; k <= n; ++k)
        full[k] = Complex(half[2 * k], k == 0 || k == n ? 0 : half[2 * k + 1]);
    for (int k = 1; k < n; ++k)
        full[big - k] = std::conj(full[k]);
    const std::vector<Complex> x = fftref::dft(full, 1, 1.0 / big);
    std::vector<double> out;
    for (const Complex& v : x)
        out.push_back(v.real());
    return out;
}

TEST(FixedFftTest, ComplexMembersMatchDoubleDft)
{
    for (const ComplexCase& c : kComplex) {
        SCOPED_TRACE(c.n);
        // Forward scales by 1/n: full-scale input. Inverse does not scale: input of 2^31 / 2n keeps
        // every result inside 32 bits.
        const Pairs full
            = fftref::randomValues(2 * c.n, INT32_MIN, INT32_MAX, 500U + static_cast<unsigned>(c.n));
        const std::vector<Complex> forwardReference = fftref::dft(fftref::toComplex(full), -1, 1.0 / c.n);
        EXPECT_LE(fftref::largestError(forwardReference, fftref::toComplex(run(c.forward, full))),
            1e-4 * fftref::peak(forwardReference));

        const std::int64_t bound = (std::int64_t { 1 } << 31) / (2 * c.n);
        const Pairs small = fftref::randomValues(2 * c.n, -bound, bound, 600U + static_cast<unsigned>(c.n));
        const std::vector<Complex> inverseReference = fftref::dft(fftref::toComplex(small), 1, 1.0);
        EXPECT_LE(fftref::largestError(inverseReference, fftref::toComplex(run(c.inverse, small))),
            1e-4 * fftref::peak(inverseReference));
    }
}

TEST(FixedFftTest, RealMembersMatchDoubleDft)
{
    for (const RealCase& c : kReal) {
        SCOPED_TRACE(c.big);
        const std::vector<std::int16_t> x
            = fftref::random16(static_cast<std::size_t>(c.big), 700U + static_cast<unsigned>(c.big));
        Pairs spectrum(static_cast<std::size_t>(c.big + 2));
        EXPECT_EQ(c.forward(x.data(), spectrum.data()), 0);
        const std::vector<Complex> reference = halfSpectrum(std::vector<double>(x.begin(), x.end()));
        EXPECT_LE(
            fftref::largestError(reference, fftref::toComplex(spectrum)), 1e-4 * fftref::peak(reference));

        const Pairs half
            = fftref::randomValues(static_cast<std::size_t>(c.big + 2), INT32_MIN, INT32_MAX, 800U);
        std::vector<std::int32_t> samples(static_cast<std::size_t>(c.big));
        EXPECT_EQ(c.inverse(half.data(), samples.data()), 0);
        const std::vector<double> samplesReference = fromHalfSpectrum(half, c.big);
        EXPECT_LE(fftref::largestError(samplesReference, std::vector<double>(samples.begin(), samples.end())),
            1e-4 * fftref::peak(samplesReference));
    }
}

TEST(FixedFftTest, RoundTripsReturnTheInput)
{
    // The complex pair goes inverse first: the forward member's 1/n would otherwise round 16-bit
    // input to a few significant bits before the inverse sees it.
    for (const ComplexCase& c : kComplex) {
        SCOPED_TRACE(c.n);
        const Pairs x = fftref::randomValues(2 * c.n, -32768, 32767, 900U);
        const Pairs back = run(c.forward, run(c.inverse, x));
        for (std::size_t i = 0; i < x.size(); ++i)
            EXPECT_LE(std::abs(back[i] - x[i]), 4) << i;
    }
    for (const RealCase& c : kReal) {
        SCOPED_TRACE(c.big);
        const std::vector<std::int16_t> x = fftref::random16(static_cast<std::size_t>(c.big), 1000U);
        Pairs spectrum(static_cast<std::size_t>(c.big + 2));
        c.forward(x.data(), spectrum.data());
        std::vector<std::int32_t> back(static_cast<std::size_t>(c.big));
        c.inverse(spectrum.data(), back.data());
        for (std::size_t i = 0; i < x.size(); ++i)
            EXPECT_LE(std::abs(back[i] - x[i]), 4) << i;
    }
}

TEST(FixedFftTest, ImpulseGivesAFlatSpectrumAndBack)
{
    Pairs impulse(64, 0);
    impulse[0] = 1 << 20;
    const Pairs spectrum = run(dsp::dspFftFwd32_32s, impulse);
    for (int k = 0; k < 32; ++k) {
        EXPECT_EQ(spectrum[2 * k], 32768) << k;
        EXPECT_EQ(spectrum[2 * k + 1], 0) << k;
    }
    EXPECT_EQ(run(dsp::dspFftInv32_32s, spectrum), impulse);
}

TEST(FixedFftTest, ConstantGivesOnlyDirectCurrent)
{
    const std::vector<std::int16_t> x(128, 100);
    Pairs spectrum(130);
    dsp::dspRealFftFwd128_16s32s(x.data(), spectrum.data());
    EXPECT_NEAR(spectrum[0], 12800, 1);
    for (std::size_t i = 1; i < spectrum.size(); ++i)
        EXPECT_NEAR(spectrum[i], 0, 1) << i;
}

TEST(FixedFftTest, PairReversalListOf32Points)
{
    const std::vector<std::int32_t> expected { 2, 8, 6, 12, 0, 14, 10, 4, 0 };
    EXPECT_EQ(std::vector<std::int32_t>(
                  dsp::tables::fftPairReverseTable[5], dsp::tables::fftPairReverseTable[5] + 9),
        expected);
}

TEST(FixedFftTest, AllZeroGivesAllZero)
{
    for (const ComplexCase& c : kComplex) {
        const Pairs zero(static_cast<std::size_t>(2 * c.n), 0);
        EXPECT_EQ(run(c.forward, zero), zero);
        EXPECT_EQ(run(c.inverse, zero), zero);
    }
    for (const RealCase& c : kReal) {
        const std::vector<std::int16_t> x(static_cast<std::size_t>(c.big), 0);
        Pairs spectrum(static_cast<std::size_t>(c.big + 2), 7);
        c.forward(x.data(), spectrum.data());
        EXPECT_EQ(std::count(spectrum.begin(), spectrum.end(), 0), static_cast<long>(spectrum.size()));
        std::vector<std::int32_t> samples(static_cast<std::size_t>(c.big), 7);
        c.inverse(spectrum.data(), samples.data());
        EXPECT_EQ(std::count(samples.begin(), samples.end(), 0), static_cast<long>(samples.size()));
    }
}

// Real and imaginary parts at full scale with the signs of cos and sin of one turn add up to
// 4/pi x 2^31 in bin 1: beyond 32 bits. That bin saturates and every other bin stays exact; the
// passes must not wrap on the way.
TEST(FixedFftTest, ResultsBeyond32BitsSaturate)
{
    const double pi = std::acos(-1.0);
    for (const ComplexCase& c : kComplex) {
        SCOPED_TRACE(c.n);
        for (bool inverse : { false, true }) {
            const std::int32_t amplitude = inverse ? INT32_MAX / c.n : INT32_MAX;
            const double sign = inverse ? -1 : 1;
            Pairs x(static_cast<std::size_t>(2 * c.n));
            for (int t = 0; t < c.n; ++t) {
                const double angle = 2 * pi * t / c.n;
                x[2 * t] = std::cos(angle) >= 0 ? amplitude : -amplitude;
                x[2 * t + 1] = sign * std::sin(angle) >= 0 ? amplitude : -amplitude;
            }
            const Pairs result = run(inverse ? c.inverse : c.forward, x);
            std::vector<Complex> reference
                = fftref::dft(fftref::toComplex(x), inverse ? 1 : -1, inverse ? 1.0 : 1.0 / c.n);
            EXPECT_GT(std::abs(reference[1].real()), 2147483648.0);
            for (Complex& v : reference)
                v = Complex(std::clamp(v.real(), -2147483648.0, 2147483647.0),
                    std::clamp(v.imag(), -2147483648.0, 2147483647.0));
            EXPECT_LE(fftref::largestError(reference, fftref::toComplex(result)), 1e-4 * 2147483648.0);
        }
    }
}

// A half spectrum at full scale with the signs of cos and -sin of one turn gives sample 1 about
// 4/pi x 2^31 even after the 1/N: that sample saturates, and the passes must not wrap on the way.
TEST(FixedFftTest, InverseRealResultsBeyond32BitsSaturate)
{
    const double pi = std::acos(-1.0);
    for (const RealCase& c : kReal) {
        SCOPED_TRACE(c.big);
        const int n = c.big / 2;
        Pairs half(static_cast<std::size_t>(c.big + 2));
        for (int k = 0; k <= n; ++k) {
            const double angle = 2 * pi * k / c.big;
            half[2 * k] = std::cos(angle) >= 0 ? INT32_MAX : -INT32_MAX;
            half[2 * k + 1] = -std::sin(angle) >= 0 ? INT32_MAX : -INT32_MAX;
        }
        std::vector<std::int32_t> samples(static_cast<std::size_t>(c.big));
        c.inverse(half.data(), samples.data());
        std::vector<double> reference = fromHalfSpectrum(half, c.big);
        EXPECT_GT(reference[1], 2147483648.0);
        for (double& v : reference)
            v = std::clamp(v, -2147483648.0, 2147483647.0);
        EXPECT_LE(fftref::largestError(reference, std::vector<double>(samples.begin(), samples.end())),
            1e-4 * 2147483648.0);
    }
}

// -2147483648 has no positive twin in 32 bits; the normalisation must still see it as the
// largest magnitude and stop.
TEST(FixedFftTest, MostNegativeInputNormalises)
{
    Pairs x(64, 0);
    x[0] = INT32_MIN;
    const Pairs spectrum = run(dsp::dspFftFwd32_32s, x);
    for (int k = 0; k < 32; ++k)
        EXPECT_EQ(spectrum[2 * k], INT32_MIN / 32) << k;
    Pairs half(130, 0);
    half[0] = INT32_MIN;
    std::vector<std::int32_t> samples(128);
    dsp::dspRealFftInv128_32s(half.data(), samples.data());
    EXPECT_EQ(samples, std::vector<std::int32_t>(128, INT32_MIN / 128));
}

// Pairs whose two parts are both -2147483648 have magnitudes summing to 2^32: the shift must
// count that sum in full, in registers (32 points) as in memory (128 points). m such pairs and
// (v, 0) take the shift that leaves v as 1.5, rounded half up to 2 by the load and doubled by the
// store (shift -1): bin 0 is m (-2^31) / n + (4, 0). A sum kept to 32 bits would give a smaller
// shift and another share of v there.
TEST(FixedFftTest, PairsOfMostNegativeValuesCountInFull)
{
    struct Case {
        int n;
        ComplexMember forward;
        int pairs;
        std::int32_t v;
    };
    for (const Case& c :
        { Case { 32, dsp::dspFftFwd32_32s, 31, 96 }, Case { 128, dsp::dspFftFwd128_32s, 64, 384 } }) {
        SCOPED_TRACE(c.n);
        Pairs x(static_cast<std::size_t>(2 * c.n), 0);
        for (int k = 0; k < 2 * c.pairs; ++k)
            x[static_cast<std::size_t>(k)] = INT32_MIN;
        x[static_cast<std::size_t>(2 * c.pairs)] = c.v;
        const Pairs spectrum = run(c.forward, x);
        const std::int64_t parts = std::int64_t { c.pairs } * INT32_MIN / c.n;
        EXPECT_EQ(spectrum[0], parts + 4);
        EXPECT_EQ(spectrum[1], parts);
    }
}

// The real inverse shifts bins 0, N/2 and N/4 (the packed middle) for the passes word by word,
// outside the vectors that load the other bins: that load must round half up too. Bin 0 =
// A = 2^30 sets the shift e = log2 N (the store then shifts by 0); bin N/2 = B = 3 x 2^(e-1) and
// bin N/4 = C + iD = (5 + 7i) 2^(e-1) leave B 2^-e = 1.5, C 2^-e = 2.5 and D 2^-e = 3.5, rounded
// half up to 2, 3 and 4 (truncated: 1, 2 and 3). The passes add them exactly: sample 2m is
// 2^(30-e) + 2 plus or minus twice 3, sample 2m + 1 is 2^(30-e) - 2 minus or plus twice 4.
TEST(FixedFftTest, TheRealInverseRoundsTheValuesItShiftsOneByOne)
{
    for (const RealCase& c : kReal) {
        SCOPED_TRACE(c.big);
        int e = 0;
        while ((1 << e) < c.big)
            ++e;
        const std::int32_t base = std::int32_t { 1 } << (30 - e);
        Pairs half(static_cast<std::size_t>(c.big + 2), 0);
        half[0] = std::int32_t { 1 } << 30;
        half[static_cast<std::size_t>(c.big)] = 3 << (e - 1);
        half[static_cast<std::size_t>(c.big / 2)] = 5 << (e - 1);
        half[static_cast<std::size_t>(c.big / 2 + 1)] = 7 << (e - 1);
        std::vector<std::int32_t> samples(static_cast<std::size_t>(c.big));
        c.inverse(half.data(), samples.data());
        for (int m = 0; m < c.big / 2; ++m) {
            SCOPED_TRACE(m);
            EXPECT_EQ(samples[static_cast<std::size_t>(2 * m)], base + 2 + (m % 2 == 0 ? 6 : -6));
            EXPECT_EQ(samples[static_cast<std::size_t>(2 * m + 1)], base - 2 + (m % 2 == 0 ? -8 : 8));
        }
    }
}

} // namespace
