// Decoding accuracy on lame-encoded fixtures (tools/mp3fixtures, generated into the build tree),
// decoded by tools/mp3framedec and compared with a float reference decode by mpg123. Gate: the
// limited-accuracy bound of the MPEG audio compliance test (RMS below 2^-11 / sqrt(12) of full
// scale); target, reported and checked: full accuracy (RMS at most 0.30 LSB, no sample off by more
// than 2 LSB). Rounding to 16 bits alone costs 1 / sqrt(12) = 0.289 LSB RMS against a float
// reference.
#include "PcmCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace {

constexpr double kLimitedRmsLsb = 32768.0 / 2048.0 / 3.4641016151377544; // 2^-11/sqrt(12) ~ 4.62
constexpr double kTargetRmsLsb = 0.30;
constexpr double kTargetMaxLsb = 2.0;
constexpr int kMaxOffsetFrames = 4000;

std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

int run(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Mp3Accuracy, LameFixturesMatchTheReferenceDecoder)
{
    const std::string source = env("LUMEN_SOURCE_DIR");
    const std::string binary = env("LUMEN_BINARY_DIR");
    ASSERT_FALSE(source.empty() || binary.empty());
    const std::string dir = binary + "/fixtures/mp3frame";
    const int made = run("sh '" + source + "/tools/mp3fixtures/make_fixtures.sh' '" + dir + "'");
    if (made == 77)
        GTEST_SKIP() << "sox, lame or mpg123 not installed";
    ASSERT_EQ(made, 0);
    std::ifstream manifest(dir + "/manifest.txt");
    std::string name;
    int files = 0;
    while (manifest >> name) {
        SCOPED_TRACE(name);
        ++files;
        const std::string mp3 = dir + "/" + name + ".mp3";
        const std::string wav = dir + "/" + name + ".ours.wav";
        ASSERT_EQ(run("'" + binary + "/bin/mp3framedec' -q '" + mp3 + "' '" + wav + "'"), 0);
        std::vector<int16_t> ours;
        std::vector<float> reference;
        int channels = 0, rate = 0;
        ASSERT_TRUE(readWav16(wav, ours, channels, rate));
        ASSERT_TRUE(readFloat32(dir + "/" + name + ".f32", reference));
        const PcmComparison c = comparePcm(ours, reference, channels, kMaxOffsetFrames);
        std::printf("%-34s %5d Hz %d ch  offset %5d  RMS %.4f LSB  max %.2f LSB  (%ld frames)\n",
            name.c_str(), rate, channels, c.offsetFrames, c.rmsLsb, c.maxLsb, c.comparedFrames);
        EXPECT_GT(c.comparedFrames, rate / 2);
        EXPECT_LT(c.rmsLsb, kLimitedRmsLsb);
        EXPECT_LE(c.rmsLsb, kTargetRmsLsb);
        EXPECT_LE(c.maxLsb, kTargetMaxLsb);
    }
    EXPECT_GE(files, 15);
}

} // namespace
