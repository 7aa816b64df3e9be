// The JBIG2 decoder and the system's jbig2dec both decode the test writer's files to the page they
// were made from: random and text-like pages, widths from 1 to 640, typical prediction on and off.
// The outside decoder shows that the writer follows the standard, so the two sides of the round
// trip cannot share a misreading.
#include "tests/reader/codecs/Jbig2TestDecode.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using ccfgen::Bitmap;

struct OracleCase {
    const char* name;
    std::uint32_t width;
    std::uint32_t height;
    bool textLike;
    int onePercent;
};

const OracleCase kOracleCases[] = {
    { "one pixel wide", 1, 5, false, 50 },
    { "seven wide", 7, 3, false, 50 },
    { "one byte wide", 8, 4, false, 30 },
    { "nine wide", 9, 17, false, 50 },
    { "thirteen wide", 13, 2, false, 50 },
    { "sixty-one wide", 61, 43, false, 10 },
    { "sixty-four wide", 64, 3, false, 90 },
    { "sixty-five wide", 65, 1, false, 50 },
    { "text 100", 100, 48, true, 0 },
    { "text 640", 640, 480, true, 0 },
    { "sparse 640", 640, 64, false, 2 },
    { "dense 333", 333, 31, false, 97 },
};

std::string tempDir()
{
    static const std::string dir = [] {
        char name[] = "/tmp/jbig2-oracle-XXXXXX";
        const char* made = mkdtemp(name);
        return std::string(made == nullptr ? "/tmp" : made);
    }();
    return dir;
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Jbig2Oracle : public ::testing::TestWithParam<OracleCase> { };

TEST_P(Jbig2Oracle, BothDecodersGiveTheSourcePage)
{
    if (std::system("command -v jbig2dec >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "jbig2dec is not installed (scripts/install-deps.sh)";
    const OracleCase& c = GetParam();
    for (bool typicalPrediction : { false, true }) {
        SCOPED_TRACE(typicalPrediction ? "typical prediction" : "no typical prediction");
        const Bitmap page = c.textLike
            ? ccfgen::textLikeBitmap(c.width, c.height, c.width)
            : ccfgen::randomBitmap(c.width, c.height, c.width * 31 + c.height, c.onePercent);
        const std::vector<std::uint8_t> file = ccfgen::writeJbig2Page(page, typicalPrediction);

        const Bitmap ours = decodeJbig2(file);
        EXPECT_EQ(ours.width, page.width);
        EXPECT_EQ(ours.height, page.height);
        EXPECT_TRUE(ours.pixels == page.pixels) << "our decoder differs from the source page";

        const std::string stem = tempDir() + "/" + std::to_string(c.width) + "x" + std::to_string(c.height)
            + (typicalPrediction ? "t" : "");
        ASSERT_TRUE(writeFile(stem + ".jb2", file));
        const std::string command = "jbig2dec -q -t pbm -o " + stem + ".pbm " + stem + ".jb2 >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const Bitmap theirs = pbmPage(readFile(stem + ".pbm"));
        EXPECT_EQ(theirs.width, page.width);
        EXPECT_EQ(theirs.height, page.height);
        EXPECT_TRUE(theirs.pixels == page.pixels) << "jbig2dec differs from the source page";
        std::remove((stem + ".jb2").c_str());
        std::remove((stem + ".pbm").c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, Jbig2Oracle, ::testing::ValuesIn(kOracleCases),
    [](const ::testing::TestParamInfo<OracleCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

} // namespace
