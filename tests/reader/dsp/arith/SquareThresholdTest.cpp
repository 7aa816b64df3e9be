// Squares over every 16-bit input and scale factor against an exact model, and the thresholds'
// strict comparisons.
#include "reader/dsp/arith/DspSquare.h"
#include "reader/dsp/arith/DspThreshold.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Samples = std::vector<std::int16_t>;

Samples everyInput()
{
    Samples all;
    for (int x = -32768; x <= 32767; ++x)
        all.push_back(static_cast<std::int16_t>(x));
    return all;
}

TEST(SquareThresholdTest, SquaresOfEveryInputEqualTheModel)
{
    const Samples all = everyInput();
    const int count = static_cast<int>(all.size());
    for (const int scale : { -17, -16, -15, -1, 0, 1, 5, 15, 16, 31, 32 }) {
        Samples out(all.size());
        Samples inPlace = all;
        ASSERT_EQ(dsp::dspSqr_16s_Scaled(all.data(), out.data(), count, scale), 0);
        ASSERT_EQ(dsp::dspSqr_16s_InPlace_Scaled(inPlace.data(), count, scale), 0);
        ASSERT_EQ(out, inPlace);
        for (size_t i = 0; i < all.size(); ++i) {
            const __int128 square = all[i] * all[i];
            const __int128 scaled = scale >= 0 ? square >> scale : square << -scale;
            ASSERT_EQ(out[i], scaled > 32767 ? 32767 : scaled) << all[i] << " S " << scale;
        }
    }
    Samples plain(all.size());
    Samples zeroScale(all.size());
    Samples inPlace = all;
    dsp::dspSqr_16s(all.data(), plain.data(), count);
    dsp::dspSqr_16s_Scaled(all.data(), zeroScale.data(), count, 0);
    dsp::dspSqr_16s_InPlace(inPlace.data(), count);
    EXPECT_EQ(plain, zeroScale);
    EXPECT_EQ(plain, inPlace);
}

TEST(SquareThresholdTest, SquareRows)
{
    const struct {
        const char* name;
        std::int16_t x;
        int scale;
        std::int16_t expected;
    } rows[] = {
        { "lowest saturates", -32768, 0, 32767 },
        { "181 fits", 181, 0, 32761 },
        { "182 saturates", 182, 0, 32767 },
        { "scaled down truncates", 1000, 5, 31250 },
        { "nine halved truncates", 3, 1, 4 },
        { "doubled fits", 100, -1, 20000 },
        { "doubled saturates", 128, -1, 32767 },
    };
    for (const auto& row : rows) {
        std::int16_t out = 0;
        dsp::dspSqr_16s_Scaled(&row.x, &out, 1, row.scale);
        EXPECT_EQ(out, row.expected) << row.name;
    }
}

TEST(SquareThresholdTest, ThresholdsCompareStrictly)
{
    const Samples around = { 99, 100, 101 };
    Samples out(3);
    dsp::dspClipAbove_16s(around.data(), out.data(), 3, 100);
    EXPECT_EQ(out, (Samples { 99, 100, 100 }));
    dsp::dspClipBelow_16s(around.data(), out.data(), 3, 100);
    EXPECT_EQ(out, (Samples { 100, 100, 101 }));
    dsp::dspReplaceAbove_16s(around.data(), out.data(), 3, 100, -7);
    EXPECT_EQ(out, (Samples { 99, 100, -7 }));
    const Samples signs = { -5, 0, 5 };
    dsp::dspReplaceBelow_16s(signs.data(), out.data(), 3, 0, -1);
    EXPECT_EQ(out, (Samples { -1, 0, 5 }));
    const Samples outside = { -11, -10, 10, 11, 0 };
    Samples outsideOut(5);
    dsp::dspReplaceOutside_16s(outside.data(), outsideOut.data(), 5, 10, 99, -10, -99);
    EXPECT_EQ(outsideOut, (Samples { -99, -10, 10, 99, 0 }));
    // Levels crossed: the high test wins.
    dsp::dspReplaceOutside_16s(outside.data(), outsideOut.data(), 5, -20, 1, 20, 2);
    EXPECT_EQ(outsideOut, (Samples { 1, 1, 1, 1, 1 }));

    Samples inPlace = around;
    dsp::dspClipAbove_16s_InPlace(inPlace.data(), 3, 100);
    EXPECT_EQ(inPlace, (Samples { 99, 100, 100 }));
    inPlace = around;
    dsp::dspClipBelow_16s_InPlace(inPlace.data(), 3, 100);
    EXPECT_EQ(inPlace, (Samples { 100, 100, 101 }));
    inPlace = around;
    dsp::dspReplaceAbove_16s_InPlace(inPlace.data(), 3, 100, -7);
    EXPECT_EQ(inPlace, (Samples { 99, 100, -7 }));
    inPlace = signs;
    dsp::dspReplaceBelow_16s_InPlace(inPlace.data(), 3, 0, -1);
    EXPECT_EQ(inPlace, (Samples { -1, 0, 5 }));
    inPlace = outside;
    dsp::dspReplaceOutside_16s_InPlace(inPlace.data(), 5, 10, 99, -10, -99);
    EXPECT_EQ(inPlace, (Samples { -99, -10, 10, 99, 0 }));
    inPlace = around;
    dsp::dspClipAbove_16s_InPlace(inPlace.data(), 0, 0);
    dsp::dspSqr_16s_InPlace(inPlace.data(), -1);
    EXPECT_EQ(inPlace, around) << "a length below 1 writes nothing";
}

} // namespace
