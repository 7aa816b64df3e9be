// The numeric stages against their textbook definitions in double precision: the hybrid stage
// (alias butterflies, inverse MDCT per block type, windows, overlap-add, odd-subband inversion)
// and the polyphase synthesis. These need no outside decoder, so they guard the fast integer
// forms even where the reference-decoder comparisons are skipped.
#include "Mp3Primitives.h"
#include "Mp3Tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// 1.0 in the fixed-point format of the integer stages, which keep 24 fraction bits; dividing by it
// turns their values into the reference's doubles.
constexpr double kQ24 = 16777216.0;

// Window value i of 36 for the long transform. Type 1 keeps the rising sine half, holds 1.0 for 18
// to 23, falls along a short sine for 24 to 29 (about 0.99 down to 0.13) and ends in zeros; type 3
// is its mirror image. Type 2 has no long window, so the caller must replace it first.
double longWindow(int type, int i)
{
    const double normal = std::sin(kPi / 36 * (i + 0.5));
    if (type == 1) {
        if (i >= 18 && i < 24)
            return 1.0;
        if (i >= 24 && i < 30)
            return std::sin(kPi / 12 * (i - 18 + 0.5));
        if (i >= 30)
            return 0.0;
    } else if (type == 3) {
        if (i < 6)
            return 0.0;
        if (i < 12)
            return std::sin(kPi / 12 * (i - 6 + 0.5));
        if (i < 18)
            return 1.0;
    }
    return normal;
}

// One granule of one channel, in doubles: spectrum in, 18 x 32 subband samples out.
void hybridReference(
    std::vector<double> x, std::vector<double>& overlap, int type, bool mixed, std::vector<double>& out)
{
    // Each coefficient c becomes a rotation with cs * cs + ca * ca = 1, so a butterfly keeps the
    // energy of its pair. For -0.6, cs is about 0.857 and ca about -0.514.
    const double ci[8] = { -0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037 };
    // Subbands below this count take the long transform, the others the short one. The butterflies
    // run only between long subbands: 31 borders for a long block, one for a mixed block, none for
    // a pure short block.
    const int longSubbands = type == 2 ? (mixed ? 2 : 0) : 32;
    for (int sb = 1; sb < longSubbands; ++sb) {
        for (int i = 0; i < 8; ++i) {
            const double cs = 1 / std::sqrt(1 + ci[i] * ci[i]);
            const double ca = ci[i] * cs;
            const double a = x[static_cast<size_t>(18 * sb - 1 - i)];
            const double b = x[static_cast<size_t>(18 * sb + i)];
            x[static_cast<size_t>(18 * sb - 1 - i)] = a * cs - b * ca;
            x[static_cast<size_t>(18 * sb + i)] = b * cs + a * ca;
        }
    }
    out.assign(576, 0.0);
    for (int sb = 0; sb < 32; ++sb) {
        double z[36] = {};
        const double* in = &x[static_cast<size_t>(18 * sb)];
        if (sb < longSubbands) {
            // The long subbands of a mixed block use the normal window.
            const int windowType = type == 2 ? 0 : type;
            for (int i = 0; i < 36; ++i) {
                double y = 0;
                for (int k = 0; k < 18; ++k)
                    y += in[k] * std::cos(kPi / 72 * (2 * i + 1 + 18) * (2 * k + 1));
                z[i] = y * longWindow(windowType, i);
            }
        } else {
            // The three short windows interleave their lines, so window w reads in[w], in[w + 3]
            // and so on. Their 12 outputs start at 6, 12 and 18 and overlap by half, which is why
            // they are summed; z[0..5] and z[30..35] stay zero.
            for (int w = 0; w < 3; ++w)
                for (int i = 0; i < 12; ++i) {
                    double y = 0;
                    for (int m = 0; m < 6; ++m)
                        y += in[3 * m + w] * std::cos(kPi / 24 * (2 * i + 1 + 6) * (2 * m + 1));
                    z[6 + 6 * w + i] += y * std::sin(kPi / 12 * (i + 0.5));
                }
        }
        // The first half of z is completed by the tail of the previous granule, and the second
        // half waits in overlap for the next one. The sign change touches only the output, so the
        // stored tail keeps its plain sign.
        for (int i = 0; i < 18; ++i) {
            double v = z[i] + overlap[static_cast<size_t>(18 * sb + i)];
            if ((sb & 1) && (i & 1))
                v = -v;
            // The order turns from 18 times per subband to 32 subbands per time slot, the layout
            // in which the synthesis takes its input.
            out[static_cast<size_t>(32 * i + sb)] = v;
            overlap[static_cast<size_t>(18 * sb + i)] = z[18 + i];
        }
    }
}

TEST(Mp3Primitives, HybridStageMatchesTheDefinitionForEveryBlockType)
{
    std::mt19937 rng(3);
    // Plus or minus 2^22 is 0.25 in this format.
    std::uniform_int_distribution<int32_t> value(-(1 << 22), 1 << 22);
    struct Case {
        int type;
        bool mixed;
    };
    for (const Case c :
        { Case { 0, false }, Case { 1, false }, Case { 2, false }, Case { 3, false }, Case { 2, true } }) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " mixed " << c.mixed);
        // Both overlaps and the previous block type start afresh for each case and then carry
        // through its three granules. The first granule adds to zeros; the second and third check
        // that the saved tails agree too.
        std::vector<int32_t> overlap(576, 0);
        std::vector<double> overlapRef(576, 0.0);
        int previous = 0;
        for (int granule = 0; granule < 3; ++granule) {
            std::vector<int32_t> spectrum(576);
            std::vector<double> spectrumRef(576);
            for (size_t i = 0; i < 576; ++i) {
                spectrum[i] = value(rng);
                spectrumRef[i] = spectrum[i] / kQ24;
            }
            std::vector<int32_t> out(576);
            ASSERT_EQ(ippsMDCTInv_MP3_32s(spectrum.data(), out.data(), overlap.data(), 576, &previous, c.type,
                          c.mixed ? 1 : 0),
                kMP3Ok);
            std::vector<double> ref;
            hybridReference(spectrumRef, overlapRef, c.type, c.mixed, ref);
            double worst = 0;
            for (size_t i = 0; i < 576; ++i)
                worst = std::max(worst, std::fabs(out[i] / kQ24 - ref[i]));
            EXPECT_LT(worst, 8.0 / kQ24); // a few units of 2^-24: far below one 16-bit LSB (2^-15)
        }
    }
}

TEST(Mp3Primitives, PolyphaseSynthesisMatchesTheDefinition)
{
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> value(-0.2, 0.2);
    // These outlive the calls because each output sample depends on the last 16 input slots: 16
    // times 64 values fill the 1024 places.
    std::vector<int32_t> history(1024, 0);
    int position = 0;
    std::vector<double> fifo(1024, 0.0);
    double sumSquares = 0;
    double worst = 0;
    int count = 0;
    for (int call = 0; call < 64; ++call) {
        int32_t s[32];
        double sd[32];
        for (int k = 0; k < 32; ++k) {
            // The reference starts from the rounded integer, not from the random double, so input
            // rounding does not count as an error of the synthesis.
            s[k] = static_cast<int32_t>(std::lround(value(rng) * kQ24));
            sd[k] = s[k] / kQ24;
        }
        short pcm[64] = {};
        ASSERT_EQ(ippsSynthPQMF_MP3_32s16s(s, pcm, history.data(), &position, 2), kMP3Ok);
        // The standard's matrixing and windowing.
        for (int i = 1023; i >= 64; --i)
            fifo[static_cast<size_t>(i)] = fifo[static_cast<size_t>(i - 64)];
        for (int n = 0; n < 64; ++n) {
            double v = 0;
            for (int k = 0; k < 32; ++k)
                v += std::cos((16 + n) * (2 * k + 1) * kPi / 64) * sd[k];
            fifo[static_cast<size_t>(n)] = v;
        }
        // Each output sums 16 products, two from every 128 places of the fifo. The last pass reads
        // up to fifo[1023] and window entry 511. The window table is scaled by 65536, hence the
        // division.
        for (int j = 0; j < 32; ++j) {
            double out = 0;
            for (int i = 0; i < 8; ++i) {
                out += fifo[static_cast<size_t>(128 * i + j)] * mp3::kSynthWindow[64 * i + j] / 65536.0;
                out += fifo[static_cast<size_t>(128 * i + 96 + j)] * mp3::kSynthWindow[64 * i + 32 + j]
                    / 65536.0;
            }
            // The expected value is clamped but not rounded, so d includes the rounding to 16
            // bits, up to 0.5.
            const double expected = std::clamp(out * 32768.0, -32768.0, 32767.0);
            const double d = pcm[2 * j] - expected;
            EXPECT_EQ(pcm[2 * j + 1], 0); // stride 2 leaves the odd places alone
            sumSquares += d * d;
            worst = std::max(worst, std::fabs(d));
            ++count;
        }
    }
    EXPECT_LE(worst, 0.51); // rounding to 16 bits and nothing else
    EXPECT_LT(std::sqrt(sumSquares / count), 0.30);
}

TEST(Mp3Primitives, RequantisationFollowsThePowerLaw)
{
    // Long block, scale factors 0: x = sign(q) |q|^(4/3) 2^((global_gain - 210) / 4).
    MP3FrameHeader h {};
    // Channel mode 3 is mono, so only channel 0 carries lines and bound[1] stays 0.
    h.versionId = 1;
    h.layer = 1;
    h.channelMode = 3;
    MP3SideInfo si[2] = {};
    // The gain factor is 2^(-15.25). It brings the largest input, 8206, to about 4.25, well under
    // the limit of 16.0, so nothing saturates in this part.
    si[0].globalGain = 210 - 61;
    MP3ScaleFactors sf[2] = {};
    int32_t spectrum[2][576] = {};
    const int32_t q[] = { 1, -2, 3, 15, -16, 100, -1000, 8206 };
    for (size_t i = 0; i < sizeof q / sizeof q[0]; ++i)
        spectrum[0][i] = q[i];
    int bound[2] = { 8, 0 };
    int32_t work[576];
    ASSERT_EQ(ippsReQuantize_MP3_32s_I(spectrum, bound, sf, si, &h, work), kMP3Ok);
    for (size_t i = 0; i < sizeof q / sizeof q[0]; ++i) {
        const double expected
            = std::copysign(std::pow(std::abs(q[i]), 4.0 / 3.0), q[i]) * std::pow(2.0, -61 / 4.0);
        // The relative part covers large results, the extra unit the small ones: an input of 1
        // gives only about 430 units of 2^-24, where rounding alone exceeds 1e-7 of the value.
        EXPECT_NEAR(spectrum[0][i] / kQ24, expected, std::fabs(expected) * 1e-7 + 1 / kQ24) << q[i];
    }
    // Results saturate at the sample limit (16.0); above 8206 the magnitude is limited and the
    // stage reports it.
    si[0].globalGain = 210;
    // With a gain of 210 the factor is 1, so the magnitude would be about 165,500. The stage works
    // in place, so the line must be set again before each call.
    spectrum[0][0] = -8206;
    bound[0] = 1;
    EXPECT_EQ(ippsReQuantize_MP3_32s_I(spectrum, bound, sf, si, &h, work), kMP3Ok);
    EXPECT_EQ(spectrum[0][0], -kMP3SampleLimit);
    spectrum[0][0] = 9000;
    EXPECT_EQ(ippsReQuantize_MP3_32s_I(spectrum, bound, sf, si, &h, work), kMP3ValueTooLarge);
    EXPECT_EQ(spectrum[0][0], kMP3SampleLimit);
}

} // namespace
