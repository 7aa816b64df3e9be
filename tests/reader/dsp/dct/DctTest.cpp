// The four forward and four inverse cosine transforms against a double-precision orthonormal
// DCT-II / DCT-III, whose own correctness is checked once against libfftw3.
#include "reader/dsp/dct/DctSteps.h"
#include "reader/dsp/dct/DctTables.h"
#include "reader/dsp/dct/DctVectorPasses.h"
#include "reader/dsp/dct/DspDct.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

const double kPi = std::acos(-1.0);

using Forward = int (*)(const std::int16_t*, std::int32_t*) noexcept;
using Inverse = int (*)(const std::int32_t*, std::int32_t*) noexcept;

struct Length {
    int n;
    Forward forward;
    Inverse inverse;
};

const Length kLengths[] = {
    { 128, dsp::dspDctFwd128_16s32s, dsp::dspDctInv128_32s },
    { 256, dsp::dspDctFwd256_16s32s, dsp::dspDctInv256_32s },
    { 512, dsp::dspDctFwd512_16s32s, dsp::dspDctInv512_32s },
    { 1024, dsp::dspDctFwd1024_16s32s, dsp::dspDctInv1024_32s },
};

// cos(pi j / (2N)) for j = 0..4N-1, so that every term of the direct sums is one look-up.
std::vector<double> cosines(int n)
{
    std::vector<double> table(static_cast<size_t>(4 * n));
    for (int j = 0; j < 4 * n; ++j)
        table[static_cast<size_t>(j)] = std::cos(kPi * j / (2.0 * n));
    return table;
}

double weight(int k, int n)
{
    return std::sqrt(2.0 / n) * (k == 0 ? std::sqrt(0.5) : 1.0);
}

// X[k] = sqrt(2/N) c(k) sum x[n] cos(pi (2n+1) k / (2N)).
std::vector<double> referenceForward(const std::vector<double>& x)
{
    const int n = static_cast<int>(x.size());
    const std::vector<double> table = cosines(n);
    std::vector<double> out(x.size());
    for (int k = 0; k < n; ++k) {
        double sum = 0;
        for (int i = 0; i < n; ++i)
            sum += x[static_cast<size_t>(i)] * table[static_cast<size_t>(((2 * i + 1) * k) % (4 * n))];
        out[static_cast<size_t>(k)] = weight(k, n) * sum;
    }
    return out;
}

// x[i] = sqrt(2/N) sum c(k) X[k] cos(pi (2i+1) k / (2N)).
std::vector<double> referenceInverse(const std::vector<double>& coefficients)
{
    const int n = static_cast<int>(coefficients.size());
    const std::vector<double> table = cosines(n);
    std::vector<double> out(coefficients.size());
    for (int i = 0; i < n; ++i) {
        double sum = 0;
        for (int k = 0; k < n; ++k)
            sum += weight(k, n) * coefficients[static_cast<size_t>(k)]
                * table[static_cast<size_t>(((2 * i + 1) * k) % (4 * n))];
        out[static_cast<size_t>(i)] = sum;
    }
    return out;
}

template <typename T> std::vector<double> toDouble(const std::vector<T>& values)
{
    return std::vector<double>(values.begin(), values.end());
}

double maxError(const std::vector<std::int32_t>& got, const std::vector<double>& expected)
{
    double worst = 0;
    for (size_t i = 0; i < got.size(); ++i)
        worst = std::max(worst, std::abs(got[i] - expected[i]));
    return worst;
}

double peak(const std::vector<double>& values)
{
    double largest = 0;
    for (double v : values)
        largest = std::max(largest, std::abs(v));
    return largest;
}

std::vector<std::int16_t> randomSamples(int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(INT16_MIN, INT16_MAX);
    std::vector<std::int16_t> x(static_cast<size_t>(n));
    for (auto& v : x)
        v = static_cast<std::int16_t>(value(random));
    return x;
}

std::vector<std::int16_t> alternatingFullScale(int n)
{
    std::vector<std::int16_t> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = i % 2 == 0 ? INT16_MAX : INT16_MIN;
    return x;
}

std::vector<std::int32_t> randomCoefficients(int n, std::int32_t amplitude, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int32_t> value(-amplitude, amplitude);
    std::vector<std::int32_t> x(static_cast<size_t>(n));
    for (auto& v : x)
        v = value(random);
    return x;
}

TEST(DctReference, AgreesWithFftwRedft10AndRedft01)
{
    for (const Length& length : kLengths) {
        const std::vector<double> x = toDouble(randomSamples(length.n, 11));
        std::vector<double> in(x), out(x.size());
        fftw_plan forward = fftw_plan_r2r_1d(length.n, in.data(), out.data(), FFTW_REDFT10, FFTW_ESTIMATE);
        fftw_execute(forward);
        fftw_destroy_plan(forward);
        // REDFT10 is 2 sum x cos(...): the orthonormal weights are sqrt(2/N) c(k) / 2.
        const std::vector<double> reference = referenceForward(x);
        for (int k = 0; k < length.n; ++k) {
            const double fftw = out[static_cast<size_t>(k)] * weight(k, length.n) / 2;
            EXPECT_NEAR(reference[static_cast<size_t>(k)], fftw, 1e-9 * peak(reference))
                << length.n << " " << k;
        }
        // REDFT01 is X[0] + 2 sum_{k>0} X[k] cos(...).
        in = reference;
        for (int k = 0; k < length.n; ++k)
            in[static_cast<size_t>(k)] *= weight(k, length.n) * (k == 0 ? 1.0 : 0.5);
        fftw_plan backward = fftw_plan_r2r_1d(length.n, in.data(), out.data(), FFTW_REDFT01, FFTW_ESTIMATE);
        fftw_execute(backward);
        fftw_destroy_plan(backward);
        const std::vector<double> back = referenceInverse(reference);
        for (int i = 0; i < length.n; ++i)
            EXPECT_NEAR(back[static_cast<size_t>(i)], out[static_cast<size_t>(i)], 1e-9 * peak(back));
    }
}

TEST(DctForward, WithinOneUnitOfTheOrthonormalTransform)
{
    for (const Length& length : kLengths) {
        const struct {
            const char* name;
            std::vector<std::int16_t> x;
        } inputs[] = {
            { "random full scale", randomSamples(length.n, 3) },
            { "32767, -32768, ...", alternatingFullScale(length.n) },
            { "constant -32768", std::vector<std::int16_t>(static_cast<size_t>(length.n), INT16_MIN) },
            { "impulse 32767",
                [&] {
                    std::vector<std::int16_t> x(static_cast<size_t>(length.n));
                    x[5] = INT16_MAX;
                    return x;
                }() },
        };
        for (const auto& input : inputs) {
            std::vector<std::int32_t> got(static_cast<size_t>(length.n));
            EXPECT_EQ(length.forward(input.x.data(), got.data()), 0);
            EXPECT_LE(maxError(got, referenceForward(toDouble(input.x))), 1.0)
                << length.n << " " << input.name;
        }
    }
}

TEST(DctForward, ConstantThousandAt128GivesOnlyTheDcTerm)
{
    const std::vector<std::int16_t> x(128, 1000);
    std::vector<std::int32_t> got(128);
    dsp::dspDctFwd128_16s32s(x.data(), got.data());
    EXPECT_EQ(got[0], 11314); // round(1000 sqrt(128))
    for (size_t k = 1; k < got.size(); ++k)
        EXPECT_LE(std::abs(got[k]), 1) << k;
}

TEST(DctInverse, WithinOneUnitAtModerateAmplitudeAndRelativelyCloseAtLargeOnes)
{
    for (const Length& length : kLengths) {
        const struct {
            const char* name;
            std::vector<std::int32_t> coefficients;
            double absolute;
            double relative;
        } cases[] = {
            { "random 1000", randomCoefficients(length.n, 1000, 5), 1.0, 0 },
            { "random 2^20", randomCoefficients(length.n, 1 << 20, 6), 0, 1e-4 },
            { "random 2^25", randomCoefficients(length.n, (1 << 25) - 1, 7), 0, 1e-4 },
            // The doubled DC term has exactly the 30 normalised bits: no shift before the passes.
            { "DC at the normalised width",
                [&] {
                    std::vector<std::int32_t> c(static_cast<size_t>(length.n));
                    c[0] = 379625062; // 2^28 sqrt(2)
                    return c;
                }(),
                1.0, 0 },
            { "one coefficient 2^30",
                [&] {
                    std::vector<std::int32_t> c(static_cast<size_t>(length.n));
                    c[3] = 1 << 30;
                    return c;
                }(),
                0, 1e-4 },
            // Results beyond 32 bits saturate; nothing on the way wraps.
            { "random full scale", randomCoefficients(length.n, INT32_MAX, 8), 0, 1e-4 },
            { "DC 1000",
                [&] {
                    std::vector<std::int32_t> c(static_cast<size_t>(length.n));
                    c[0] = 1000;
                    return c;
                }(),
                1.0, 0 },
            // Every coefficient alike: the first sample is about sqrt(N) times larger than any
            // normalised work value, which is where the final product by sqrt(2) passes 64 bits.
            { "constant 1000", std::vector<std::int32_t>(static_cast<size_t>(length.n), 1000), 1.0, 0 },
        };
        for (const auto& c : cases) {
            std::vector<std::int32_t> got(static_cast<size_t>(length.n));
            EXPECT_EQ(length.inverse(c.coefficients.data(), got.data()), 0);
            std::vector<double> expected = referenceInverse(toDouble(c.coefficients));
            for (double& v : expected)
                v = std::clamp(v, double { INT32_MIN }, double { INT32_MAX });
            const double limit = c.absolute > 0 ? c.absolute : c.relative * peak(expected);
            EXPECT_LE(maxError(got, expected), limit) << length.n << " " << c.name;
        }
    }
}

// The inverse's stated range: within one unit while every coefficient's magnitude is below
// 2^30 / N (2^23 at 128 points, 2^20 at 1024), which the largest magnitudes just below it show;
// beyond it the error grows with the coefficients, within 2^-16 of the largest magnitude (here
// 2^29, at the widest the normalisation keeps unshifted, and 2^26, where 1024 points err most).
TEST(DctInverse, WithinOneUnitBelowTwoTo30OverNAndRelativelyCloseAbove)
{
    for (const Length& length : kLengths) {
        const std::int32_t edge = (1 << 30) / length.n - 1;
        const struct {
            std::int32_t amplitude;
            unsigned seed;
            double limit;
        } cases[] = {
            { edge, 20, 1.0 },
            { edge, 21, 1.0 },
            { edge, 22, 1.0 },
            { 1 << 26, 23, std::ldexp(1.0, 26 - 16) },
            { 1 << 29, 24, std::ldexp(1.0, 29 - 16) },
        };
        for (const auto& c : cases) {
            const std::vector<std::int32_t> coefficients = randomCoefficients(length.n, c.amplitude, c.seed);
            std::vector<std::int32_t> got(static_cast<size_t>(length.n));
            EXPECT_EQ(length.inverse(coefficients.data(), got.data()), 0);
            EXPECT_LE(maxError(got, referenceInverse(toDouble(coefficients))), c.limit)
                << length.n << " " << c.amplitude << " " << c.seed;
        }
    }
}

TEST(DctRoundTrip, ReturnsTheSamplesWithinAFewUnits)
{
    for (const Length& length : kLengths) {
        for (const std::vector<std::int16_t>& x :
            { randomSamples(length.n, 9), alternatingFullScale(length.n) }) {
            std::vector<std::int32_t> coefficients(static_cast<size_t>(length.n));
            std::vector<std::int32_t> back(static_cast<size_t>(length.n));
            length.forward(x.data(), coefficients.data());
            length.inverse(coefficients.data(), back.data());
            EXPECT_LE(maxError(back, toDouble(x)), 3.0) << length.n;
        }
    }
}

TEST(DctZero, AllZeroGivesAllZeroBothWays)
{
    for (const Length& length : kLengths) {
        const std::vector<std::int16_t> zero16(static_cast<size_t>(length.n));
        const std::vector<std::int32_t> zero32(static_cast<size_t>(length.n));
        std::vector<std::int32_t> got(static_cast<size_t>(length.n), 77);
        length.forward(zero16.data(), got.data());
        EXPECT_EQ(got, zero32);
        std::fill(got.begin(), got.end(), 77);
        length.inverse(zero32.data(), got.data());
        EXPECT_EQ(got, zero32);
    }
}

// The vector steps against the plain ones at every length: the inverse passes on work
// values of the size the first passes hand on and beyond (random, of alternating sign at the
// extremes, each lane's low half at its own extreme too, and sparse), the forward passes and
// running differences, the pre-subtractions, the first load and the output finish.
TEST(DctVectorSteps, EqualThePlainSteps)
{
    if (!dsp::detail::dctVectorPasses())
        GTEST_SKIP() << "no vector passes on this processor";
    std::mt19937_64 random(13);
    for (int order = 7; order <= 10; ++order) {
        const size_t n = size_t { 1 } << order;
        for (int fill = 0; fill < 4; ++fill) {
            std::vector<std::int64_t> plain(n);
            for (size_t i = 0; i < n; ++i) {
                const std::int64_t wide
                    = static_cast<std::int64_t>(random() >> 29) - (std::int64_t { 1 } << 34);
                switch (fill) {
                case 0:
                    plain[i] = wide;
                    break;
                case 1:
                    plain[i] = i % 2 == 0 ? (std::int64_t { 1 } << 34) - 1 : -(std::int64_t { 1 } << 34);
                    break;
                case 2:
                    plain[i] = (i % 3 == 0 ? 1 : -1) * ((std::int64_t { 1 } << 33) + INT32_MAX);
                    break;
                default:
                    plain[i] = random() % 7 == 0 ? wide : 0;
                    break;
                }
            }
            std::vector<std::int64_t> vector = plain;
            dsp::detail::dspDctButterfliesInv(plain.data(), order, false);
            dsp::detail::dspDctButterfliesInv(vector.data(), order, true);
            EXPECT_EQ(vector, plain) << "order " << order << " fill " << fill;
        }
        // The bit-reversed load with its normalising shift and the first two passes, on blocks
        // whose largest magnitude the shift brings to 30 bits (halves rounding up when shifting
        // down: odd values and their negatives).
        for (const int shift : { -12, -1, 0, 1, 29 }) {
            std::vector<std::int64_t> block(n);
            const std::int64_t limit = std::int64_t { 1 } << (30 - shift);
            for (size_t i = 0; i < n; ++i)
                block[i] = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(limit))
                    * (i % 2 == 0 ? 1 : -1);
            block[n / 3] = -limit + 1;
            std::vector<std::int64_t> plain(n);
            std::vector<std::int64_t> vector(n);
            dsp::detail::dspDctLoadInv(block.data(), plain.data(), order, shift, false);
            dsp::detail::dspDctLoadInv(block.data(), vector.data(), order, shift, true);
            EXPECT_EQ(vector, plain) << "order " << order << " shift " << shift;
        }
        // The forward passes on loaded samples of full scale (33 bits needed at alternating sign).
        std::vector<std::int64_t> forward(n);
        for (size_t i = 0; i < n; ++i)
            forward[i] = std::int64_t { i % 4 < 2 ? INT16_MAX : INT16_MIN } * (1 << (15 - order));
        for (size_t i = 0; i < n; i += 3)
            forward[i] = std::int64_t { static_cast<std::int16_t>(random()) } * (1 << (15 - order));
        std::vector<std::int64_t> forwardVector = forward;
        dsp::detail::dspDctButterfliesFwd(forward.data(), order, false);
        dsp::detail::dspDctButterfliesFwd(forwardVector.data(), order, true);
        EXPECT_EQ(forwardVector, forward) << "order " << order;
        dsp::detail::dspDctPostAdd(forward.data(), order, false);
        dsp::detail::dspDctPostAdd(forwardVector.data(), order, true);
        EXPECT_EQ(forwardVector, forward) << "order " << order;
        // The pre-subtractions on full-scale values (where their sums pass 32 bits).
        std::vector<std::int64_t> differences(n);
        for (size_t i = 0; i < n; ++i)
            differences[i] = static_cast<std::int32_t>(random());
        std::vector<std::int64_t> differencesVector = differences;
        dsp::detail::dspDctPreSubtract(differences.data(), order, false);
        dsp::detail::dspDctPreSubtract(differencesVector.data(), order, true);
        EXPECT_EQ(differencesVector, differences) << "order " << order;
        // The output finish, with and without the product by sqrt(2), on values that saturate at
        // both ends after the shift and values that do not.
        std::vector<std::int64_t> work(n);
        for (size_t i = 0; i < n; ++i)
            work[i] = static_cast<std::int64_t>(random() >> 20) - (std::int64_t { 1 } << 43);
        work[1] = -(std::int64_t { 1 } << 31);
        work[n - 2] = (std::int64_t { 1 } << 31) - 1;
        for (const bool rootTwo : { false, true }) {
            for (const int undo : { 1, 2, 12, 31 }) {
                std::vector<std::int32_t> plain(n);
                std::vector<std::int32_t> vector(n);
                dsp::detail::dspDctFinishInv(work.data(), plain.data(), order, rootTwo, undo, false);
                dsp::detail::dspDctFinishInv(work.data(), vector.data(), order, rootTwo, undo, true);
                EXPECT_EQ(vector, plain) << "order " << order << " root " << rootTwo << " undo " << undo;
            }
        }
    }
}

int reverseBits(int value, int bits)
{
    int reversed = 0;
    for (int b = 0; b < bits; ++b, value >>= 1)
        reversed = (reversed << 1) | (value & 1);
    return reversed;
}

TEST(DctTables, EqualTheirFormulas)
{
    for (int k = 0; k < 256; ++k)
        EXPECT_EQ(dsp::tables::dctBitReverseTable[k], 4 * reverseBits(2 * (k + 1), 10)) << k;
    int index = 0;
    for (int length = 1024; length >= 2; length /= 2) {
        for (int i = 0; i < length / 2; ++i, ++index) {
            const double expected = std::ldexp(std::cos((4 * i + 1) * kPi / (2.0 * length)), 31);
            EXPECT_LE(std::abs(dsp::tables::dctCosineTable[index] - expected), 0.5) << length << " " << i;
        }
    }
    EXPECT_EQ(index, 1023);
}

} // namespace
