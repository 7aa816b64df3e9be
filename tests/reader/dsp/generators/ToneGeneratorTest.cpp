// The Q30 cosine and both tone generators against double cosines; the recursive tone continues
// across calls.
#include "reader/dsp/generators/CosPhase.h"
#include "reader/dsp/generators/GeneratorTables.h"
#include "reader/dsp/generators/ToneGenerator16s.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Samples = std::vector<std::int16_t>;
const double kPi = std::acos(-1.0);

TEST(GeneratorTables, StatedEntries)
{
    EXPECT_EQ(dsp::tables::cosQuarterTable[0], 1073741824);
    EXPECT_EQ(dsp::tables::cosQuarterTable[128], 0);
    // One more entry follows the 129 points of the quarter turn, and it must be 0 as well.
    EXPECT_EQ(dsp::tables::cosQuarterTable[129], 0);
    EXPECT_EQ(dsp::tables::gaussLogTable[0], -93032640);
    // The ends differ by a factor of four, as an inverse square does when its argument doubles
    // across the table.
    EXPECT_EQ(dsp::tables::gaussInverseSquareTable[0], 1 << 29);
    EXPECT_EQ(dsp::tables::gaussInverseSquareTable[128], 1 << 27);
    EXPECT_EQ(dsp::tables::gaussSqrtTable[0], 23170);
    EXPECT_EQ(dsp::tables::gaussSqrtTable[128], 16384);
}

// The phase is an unsigned 32-bit fraction of a turn, so 2^32 would be one full turn and
// 0x40000000 is a quarter. The result is in Q30, where 1.0 is 1073741824, and the reference is
// scaled by the same power.
TEST(CosPhase, WithinTwoUnitsOfTheCosine)
{
    // The quadrant borders and some of their direct neighbours, where a mistake in folding the
    // phase into one quarter would show first.
    for (std::uint32_t p :
        { 0u, 0x40000000u, 0x80000000u, 0xc0000000u, 0xffffffffu, 1u, 0x3fffffffu, 0x40000001u })
        EXPECT_LE(
            std::fabs(dsp::dspCosPhase(p) - std::ldexp(std::cos(2 * kPi * std::ldexp(p, -32)), 30)), 2.0)
            << p;
    // A fixed seed keeps the phases the same in each run, so a failure can be repeated.
    std::mt19937 random(3);
    double worst = 0;
    for (int n = 0; n < 100000; ++n) {
        const std::uint32_t p = random();
        worst = std::max(
            worst, std::fabs(dsp::dspCosPhase(p) - std::ldexp(std::cos(2 * kPi * std::ldexp(p, -32)), 30)));
    }
    EXPECT_LE(worst, 2.0);
    // The bound of two units would let the extremes and the zero be slightly off, so these are
    // also required to be exact.
    EXPECT_EQ(dsp::dspCosPhase(0), 1073741824);
    EXPECT_EQ(dsp::dspCosPhase(0x40000000u), 0);
    EXPECT_EQ(dsp::dspCosPhase(0x80000000u), -1073741824);
}

struct Tone {
    int magnitude;
    // 32768 is one whole turn per sample, so 16384 advances by half a turn and alternates the
    // sign.
    int frequency; // Q15 of the rate
    // Pi is about 102944 in this unit, so 51472 is a quarter turn and 200000 is just short of a
    // full one.
    int phase; // Q15 radians
};

// The set mixes very slow tones, the half-turn step and the most negative magnitude, -32768. The
// second tone starts a quarter turn in and steps by half turns, so its samples all lie near zero.
const Tone kTones[] = { { 32767, 1000, 0 }, { 32767, 16384, 51472 }, { 32767, 7, 200000 },
    { 20000, 12345, 102944 }, { 32767, 3, 1 }, { -32768, 4096, 30000 }, { 32767, 9999, 150000 } };

// Computes the angle from n each time instead of adding up steps, so the reference gathers no
// error along a long run. With magnitude 10000, frequency 16384 and phase 0, sample 1 is 10000
// cos(pi) = -10000.
double exactTone(const Tone& t, int n)
{
    return t.magnitude * std::cos(t.phase / 32768.0 + 2 * kPi * (t.frequency / 32768.0) * n);
}

TEST(ToneGenerator16s, DirectFormWithinFourUnits)
{
    for (const Tone& t : kTones) {
        Samples y(4000);
        EXPECT_EQ(
            dsp::dspTone_16s(y.data(), 4000, static_cast<std::int16_t>(t.magnitude), t.frequency, t.phase),
            0);
        for (int n = 0; n < 4000; ++n)
            ASSERT_LE(std::fabs(y[static_cast<size_t>(n)] - exactTone(t, n)), 4.0)
                << "frequency " << t.frequency << " phase " << t.phase << " sample " << n;
    }
}

// At magnitude 1 every sample is the cosine rounded to -1, 0 or 1; truncation would give 0
// for most of them.
TEST(ToneGenerator16s, DirectFormRoundsTheMagnitude)
{
    for (const Tone& t : kTones) {
        const Tone unit { 1, t.frequency, t.phase };
        Samples y(1000);
        dsp::dspTone_16s(y.data(), 1000, 1, t.frequency, t.phase);
        // Rounding to nearest misses by at most 0.5; the further 0.001 covers small errors in the
        // cosine near a tie.
        for (int n = 0; n < 1000; ++n)
            ASSERT_LE(std::fabs(y[static_cast<size_t>(n)] - exactTone(unit, n)), 0.501)
                << "frequency " << t.frequency << " phase " << t.phase << " sample " << n;
    }
}

TEST(ToneGenerator16s, RecursiveFormWithinTwoUnitsAcrossCalls)
{
    for (const Tone& t : kTones) {
        dsp::DspToneState whole {};
        dsp::dspToneInit_16s(&whole, static_cast<std::int16_t>(t.magnitude), t.frequency, t.phase);
        // The copy must be taken before either state generates, so that both runs start from the
        // same point. The pieces of 7001 and 12999 then have to give exactly the samples of the
        // single call.
        dsp::DspToneState split = whole;
        Samples y(20000), z(20000);
        dsp::dspToneGenerate_16s(y.data(), 20000, &whole);
        dsp::dspToneGenerate_16s(z.data(), 7001, &split);
        dsp::dspToneGenerate_16s(z.data() + 7001, 12999, &split);
        EXPECT_EQ(y, z);
        // The mean error catches a lean that the limit for single samples would let through:
        // rounding down throughout would average about -0.5, yet stay within two units.
        double bias = 0;
        for (int n = 0; n < 20000; ++n) {
            const double error = y[static_cast<size_t>(n)] - exactTone(t, n);
            ASSERT_LE(std::fabs(error), 2.0)
                << "frequency " << t.frequency << " phase " << t.phase << " sample " << n;
            bias += error / 20000;
        }
        EXPECT_LE(std::fabs(bias), 0.25) << "frequency " << t.frequency << " phase " << t.phase;
    }
}

TEST(ToneGenerator16s, StatedCases)
{
    int size = 0;
    dsp::dspToneStateSize_16s(&size);
    EXPECT_EQ(size, 16);
    Samples y(9);
    dsp::dspTone_16s(y.data(), 9, 10000, 0, 0);
    EXPECT_EQ(y, Samples(9, 10000));
    dsp::dspTone_16s(y.data(), 4, 10000, 16384, 0);
    EXPECT_EQ(Samples(y.begin(), y.begin() + 4), Samples({ 10000, -10000, 10000, -10000 }));
    dsp::DspToneState state {};
    dsp::dspToneInit_16s(&state, 10000, 0, 0);
    // One state serves all three calls. At frequency 0 the tone is constant, so any change at a
    // call boundary would show.
    for (int length : { 5, 1, 3 }) {
        Samples z(static_cast<size_t>(length), 0);
        dsp::dspToneGenerate_16s(z.data(), length, &state);
        EXPECT_EQ(z, Samples(static_cast<size_t>(length), 10000));
    }
    // A length of zero or below must write nothing, so the filler value 7 has to survive both
    // calls.
    Samples untouched(3, 7);
    dsp::dspTone_16s(untouched.data(), 0, 10000, 0, 0);
    dsp::dspToneGenerate_16s(untouched.data(), -1, &state);
    EXPECT_EQ(untouched, Samples(3, 7));
}

} // namespace
