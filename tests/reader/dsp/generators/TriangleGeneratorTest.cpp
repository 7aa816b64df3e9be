// Both triangle generators against a double piecewise-linear wave; the recursive form continues
// across calls.
#include "reader/dsp/generators/TriangleGenerator16s.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using Samples = std::vector<std::int16_t>;
// Pi times 32768 is 102943.71, rounded here to a whole number in the unit of the phase and
// asymmetry arguments.
constexpr double kPiQ15 = 102944.0;

// +mag at phase 0, down to -mag over (pi + asym), back up over the rest of the 2 pi turn.
double exactTriangle(double mag, int frequency, int phase, int asymmetry, int n)
{
    const double turn = 2 * kPiQ15;
    // The position within the current turn. fmod keeps the sign of its first argument, so this
    // needs a phase that is not negative, as in the waves below.
    double p = std::fmod(phase + turn * (frequency / 32768.0) * n, turn);
    // A positive asymmetry lengthens the fall at the cost of the rise: 40000 gives 142944 down and
    // 62944 up. Its size must stay below pi for both slopes to exist.
    const double fall = kPiQ15 + asymmetry;
    if (p < fall)
        return mag * (1 - 2 * p / fall);
    return mag * (-1 + 2 * (p - fall) / (turn - fall));
}

// The frequency is in Q15 turns per sample; phase and asymmetry are both in Q15 radians.
struct Wave {
    int magnitude;
    int frequency;
    int phase;
    int asymmetry;
};

// Includes asymmetries of both signs and starts on either slope. With asymmetry -60000 the fall
// ends at 42944, so phase 150000 begins on the rise.
const Wave kWaves[] = { { 10000, 4096, 0, 0 }, { 32767, 1000, 0, 0 }, { 30000, 333, 50000, 40000 },
    { 32767, 2500, 150000, -60000 }, { 12000, 77, 102944, 10000 } };

// Frequency 4096 is an eighth of a turn, so the wave repeats after eight samples and the ninth is
// the peak again. Each step moves by a quarter of the peak-to-peak height, 5000.
TEST(TriangleGenerator16s, StatedCase)
{
    Samples y(9);
    EXPECT_EQ(dsp::dspTriangle_16s(y.data(), 9, 10000, 4096, 0, 0), 0);
    EXPECT_EQ(y, Samples({ 10000, 5000, 0, -5000, -10000, -5000, 0, 5000, 10000 }));
    int size = 0;
    dsp::dspTriangleStateSize_16s(&size);
    EXPECT_EQ(size, 56);
}

TEST(TriangleGenerator16s, DirectFormNearTheWave)
{
    for (const Wave& w : kWaves) {
        Samples y(3000);
        dsp::dspTriangle_16s(
            y.data(), 3000, static_cast<std::int16_t>(w.magnitude), w.frequency, w.phase, w.asymmetry);
        for (int n = 0; n < 3000; ++n)
            ASSERT_LE(std::fabs(y[static_cast<size_t>(n)]
                          - exactTriangle(w.magnitude, w.frequency, w.phase, w.asymmetry, n)),
                2.0)
                << "frequency " << w.frequency << " asymmetry " << w.asymmetry << " sample " << n;
    }
}

// Small magnitudes show the rounding of each sample: truncation would miss by up to one unit.
TEST(TriangleGenerator16s, DirectFormRoundsTheValue)
{
    for (const Wave& w : kWaves) {
        for (int magnitude : { 1, 3 }) {
            Samples y(2000);
            dsp::dspTriangle_16s(
                y.data(), 2000, static_cast<std::int16_t>(magnitude), w.frequency, w.phase, w.asymmetry);
            // Half a unit for rounding to nearest, plus 0.02 for small errors in position and
            // slope.
            for (int n = 0; n < 2000; ++n)
                ASSERT_LE(std::fabs(y[static_cast<size_t>(n)]
                              - exactTriangle(magnitude, w.frequency, w.phase, w.asymmetry, n)),
                    0.52)
                    << "magnitude " << magnitude << " frequency " << w.frequency << " sample " << n;
        }
    }
}

TEST(TriangleGenerator16s, RecursiveFormNearTheWaveAcrossCalls)
{
    for (const Wave& w : kWaves) {
        dsp::DspTriangleState whole {};
        dsp::dspTriangleInit_16s(
            &whole, static_cast<std::int16_t>(w.magnitude), w.frequency, w.phase, w.asymmetry);
        // Copied before the first run changes the state, so the split calls start level with the
        // single one. The lengths 1234 and 1766 add up to 3000.
        dsp::DspTriangleState split = whole;
        Samples y(3000), z(3000);
        dsp::dspTriangleGenerate_16s(y.data(), 3000, &whole);
        dsp::dspTriangleGenerate_16s(z.data(), 1234, &split);
        dsp::dspTriangleGenerate_16s(z.data() + 1234, 1766, &split);
        EXPECT_EQ(y, z);
        // One unit looser than the direct form, since the recursive form carries its position from
        // sample to sample.
        for (int n = 0; n < 3000; ++n)
            ASSERT_LE(std::fabs(y[static_cast<size_t>(n)]
                          - exactTriangle(w.magnitude, w.frequency, w.phase, w.asymmetry, n)),
                3.0)
                << "frequency " << w.frequency << " asymmetry " << w.asymmetry << " sample " << n;
    }
}

} // namespace
