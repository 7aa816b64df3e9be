// The LMS filter: the stated update on a worked case, taps that stay put when there is nothing to
// learn, and identification of a fixed 4-tap system from its input and output.
#include "reader/dsp/filters/LmsFilter16s.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// The taps are Q15, so 16384 x 1000 >> 15 gives 500 and the error is -500. The gain -500 x 32767
// >> 15 is -500, which times 1000 moves the tap by -500000. Multiplying by the sample first and
// shifting last would move it by -499985.
TEST(LmsFilter16s, LargeGainShiftsBeforeMultiplying)
{
    std::vector<std::int32_t> taps = { 16384, 0 };
    std::vector<std::int16_t> delay(4, 0);
    int index = 0;
    std::int16_t y = 0;
    EXPECT_EQ(dsp::dspLmsOne_16s(1000, 0, &y, taps.data(), 2, 32767, delay.data(), &index), 0);
    EXPECT_EQ(y, 500);
    EXPECT_EQ(taps, std::vector<std::int32_t>({ 16384 - 500 * 1000, 0 }));
    // The delay line has twice as many entries as there are taps and takes each sample twice, here
    // at 0 and at 0 + 2.
    EXPECT_EQ(delay, std::vector<std::int16_t>({ 1000, 0, 1000, 0 }));
    // The index counts down and wraps: 0 goes to 1 with two taps here, and 2 goes to 1 with three
    // taps in the next test.
    EXPECT_EQ(index, 1);
}

TEST(LmsFilter16s, SmallGainMultipliesBeforeShifting)
{
    std::vector<std::int32_t> taps = { 16384, 0, 0 };
    std::vector<std::int16_t> delay(6, 0);
    int index = 2;
    std::int16_t y = 0;
    // e = 300 - 500 = -200, g = -200 x 100 = -20000: each tap moves by (g x sample) >> 15.
    dsp::dspLmsOne_16s(1000, 300, &y, taps.data(), 3, 100, delay.data(), &index);
    EXPECT_EQ(y, 500);
    // -20000000 / 32768 is about -610.35, and the shift rounds it down to -611.
    EXPECT_EQ(taps[0], 16384 + ((-20000 * 1000) >> 15));
    EXPECT_EQ(index, 1);
}

TEST(LmsFilter16s, NothingToLearnLeavesTheTaps)
{
    const std::vector<std::int32_t> start = { 12000, -3000, 700 };
    std::mt19937 random(5);
    std::uniform_int_distribution<int> value(-20000, 20000);
    for (int stepSize : { 0, 5000 }) {
        std::vector<std::int32_t> taps = start;
        std::vector<std::int16_t> delay(6, 0);
        int index = 0;
        for (int n = 0; n < 50; ++n) {
            auto x = static_cast<std::int16_t>(value(random));
            // Step 0 with any desired value; otherwise the desired value is the output itself,
            // found first on a copy of the filter.
            std::int16_t desired = static_cast<std::int16_t>(value(random));
            if (stepSize != 0) {
                std::vector<std::int32_t> t = taps;
                std::vector<std::int16_t> d = delay;
                int i = index;
                // Step 0 on copies yields the output without moving the real taps, delay line or
                // index. With that output as the desired value, the real call sees an error of
                // zero.
                dsp::dspLmsOne_16s(x, 0, &desired, t.data(), 3, 0, d.data(), &i);
            }
            dsp::dspLmsOne_16s_InPlace(&x, desired, taps.data(), 3, stepSize, delay.data(), &index);
            if (stepSize != 0) {
                EXPECT_EQ(x, desired);
            }
        }
        EXPECT_EQ(taps, start) << "step " << stepSize;
    }
}

TEST(LmsFilter16s, NoTapsTouchNothing)
{
    std::vector<std::int32_t> taps = { 5 };
    std::vector<std::int16_t> delay = { 7, 8 };
    int index = 0;
    std::int16_t y = 9;
    dsp::dspLmsOne_16s(1000, 300, &y, taps.data(), 0, 100, delay.data(), &index);
    // The output is still written, as the sum over no taps.
    EXPECT_EQ(y, 0);
    EXPECT_EQ(taps[0], 5);
    EXPECT_EQ(delay, std::vector<std::int16_t>({ 7, 8 }));
    EXPECT_EQ(index, 0);
}

TEST(LmsFilter16s, IdentifiesAFourTapSystem)
{
    const std::vector<int> system = { 8000, -4000, 2000, 1000 }; // Q15
    std::vector<std::int32_t> taps(4, 0);
    std::vector<std::int16_t> delay(8, 0);
    int index = 0;
    std::mt19937 random(17);
    std::uniform_int_distribution<int> value(-8000, 8000);
    std::vector<int> history(4, 0);
    for (int n = 0; n < 4000; ++n) {
        const int x = value(random);
        // The newest sample goes in front, so history[k] is k samples old and pairs with
        // system[k].
        history.insert(history.begin(), x);
        history.pop_back();
        long long desired = 0;
        for (size_t k = 0; k < 4; ++k)
            desired += static_cast<long long>(system[k]) * history[k];
        std::int16_t y = 0;
        // The system's magnitudes add up to 15000, so the desired value stays within about 3663
        // and the cast to 16 bits loses nothing.
        dsp::dspLmsOne_16s(static_cast<std::int16_t>(x), static_cast<std::int16_t>(desired >> 15), &y,
            taps.data(), 4, 4, delay.data(), &index);
    }
    // A tolerance of 64 in Q15 is about 0.002.
    for (size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(taps[k], system[k], 64) << "tap " << k;
}

} // namespace
