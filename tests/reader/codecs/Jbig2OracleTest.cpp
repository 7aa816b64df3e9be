// The JBIG2 decoder and the system's jbig2dec both decode the test writer's files to the page they
// were made from: random and text-like pages, widths from 1 to 640, every template with its
// adaptive pixels at their nominal places and moved (far away, onto fixed template pixels, on the
// pixel's own row), typical prediction on and off. The outside decoder shows that the writer
// follows the standard, so the two sides of the round trip cannot share a misreading.
// Streams no encoder made (random code bytes under every template and adaptive-pixel set), and
// pages built from placed regions with every combination operator over either default pixel,
// decode to the same page bit for bit in both decoders.
#include "tests/reader/codecs/Jbig2TestDecode.h"
#include "writers/ccf/GenericRegionEncoder.h"
#include "writers/ccf/Jbig2Writer.h"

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

bool haveOracle()
{
    return std::system("command -v jbig2dec >/dev/null 2>&1") == 0;
}

// The page jbig2dec makes of a file, or width 0 when it fails.
Bitmap oraclePage(const std::vector<std::uint8_t>& file, const std::string& name)
{
    const std::string stem = tempDir() + "/" + name;
    if (!writeFile(stem + ".jb2", file))
        return Bitmap();
    const std::string command = "jbig2dec -q -t pbm -o " + stem + ".pbm " + stem + ".jb2 >/dev/null 2>&1";
    const Bitmap page = std::system(command.c_str()) == 0 ? pbmPage(readFile(stem + ".pbm")) : Bitmap();
    std::remove((stem + ".jb2").c_str());
    std::remove((stem + ".pbm").c_str());
    return page;
}

std::string caseName(const std::string& text)
{
    std::string name = text;
    for (char& ch : name)
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}

// Templates and adaptive-pixel places; empty: the nominal ones.
struct CodingCase {
    const char* name;
    int templateId;
    std::vector<ccfgen::AtPixel> at;
};

void PrintTo(const CodingCase& c, std::ostream* out)
{
    *out << c.name;
}

const CodingCase kCodingCases[] = {
    { "template 0", 0, {} },
    { "template 0 moved near", 0, { { -1, -1 }, { -4, -2 }, { 5, -3 }, { -6, 0 } } },
    // The corners of the allowed area, and two adaptive pixels on fixed template pixels.
    { "template 0 moved far", 0, { { 127, -128 }, { -128, -1 }, { 1, -1 }, { -1, 0 } } },
    { "template 0 three moved", 0, { { 3, -1 }, { -3, -1 }, { 2, -2 }, { -33, 0 } } },
    { "template 1", 1, {} },
    { "template 1 on its row", 1, { { -5, 0 } } },
    { "template 1 far left on its row", 1, { { -40, 0 } } },
    { "template 2", 2, {} },
    { "template 2 at minus 3 minus 1", 2, { { -3, -1 } } },
    { "template 2 three rows up", 2, { { 0, -3 } } },
    { "template 3", 3, {} },
    { "template 3 moved", 3, { { -2, -2 } } },
    { "template 3 far right", 3, { { 17, -1 } } },
};

// A page on which the context of the typical-prediction bit also codes pixels, often: bands of
// three rows stamped with that context's pixel pattern (the same pattern for every template) around
// many pixels, between bands of repeated rows that typical prediction skips. A decoder that
// takes that bit in another context loses step with the coder here.
Bitmap typicalContextPage(int width, int height)
{
    // Around the pixel at column 4 of an 8-wide stamp: 1 at these (dx, dy), 0 elsewhere.
    static const int kOnes[][2]
        = { { -2, -2 }, { 1, -2 }, { 2, -2 }, { -2, -1 }, { -1, -1 }, { 2, -1 }, { -3, 0 }, { -1, 0 } };
    ccfgen::FixtureRandom random(77);
    Bitmap page = ccfgen::randomBitmap(width, height, 78, 35);
    for (int y0 = 0; y0 + 2 < height; y0 += 6) {
        for (int x = 4; x + 3 < width; x += 9) {
            for (int dy = -2; dy <= 0; ++dy)
                for (int dx = -4; dx <= 3; ++dx)
                    if (dx != 0 || dy != 0)
                        page.set(x + dx, y0 + 2 + dy, 0);
            for (const auto& one : kOnes)
                page.set(x + one[0], y0 + 2 + one[1], 1);
            page.set(x, y0 + 2, random.below(2));
        }
        for (int y = y0 + 3; y < y0 + 6 && y < height; ++y)
            for (int x = 0; x < width; ++x)
                page.set(x, y, page.at(x, y0 + 3));
    }
    return page;
}

class Jbig2TemplateOracle : public ::testing::TestWithParam<CodingCase> { };

TEST_P(Jbig2TemplateOracle, WriterPagesDecodeToTheirSourceInBothDecoders)
{
    if (!haveOracle())
        GTEST_SKIP() << "jbig2dec is not installed (scripts/install-deps.sh)";
    const CodingCase& c = GetParam();
    const Bitmap pages[] = { ccfgen::textLikeBitmap(61, 43, 5), ccfgen::randomBitmap(100, 48, 9, 30),
        ccfgen::randomBitmap(9, 140, 4, 60), typicalContextPage(140, 60) };
    for (const Bitmap& page : pages) {
        for (bool typicalPrediction : { false, true }) {
            SCOPED_TRACE(testing::Message()
                << page.width << "x" << page.height << (typicalPrediction ? " TPGDON" : ""));
            ccfgen::Jbig2FileOptions options;
            options.coding.templateId = c.templateId;
            options.coding.atPixels = c.at;
            options.coding.typicalPrediction = typicalPrediction;
            const std::vector<std::uint8_t> file = ccfgen::writeJbig2File(page, options);
            EXPECT_TRUE(decodeJbig2(file) == page) << "our decoder differs from the source page";
            EXPECT_TRUE(oraclePage(file, caseName(c.name)) == page)
                << "jbig2dec differs from the source page";
        }
    }
}

TEST_P(Jbig2TemplateOracle, RandomCodeBytesDecodeAlikeInBothDecoders)
{
    if (!haveOracle())
        GTEST_SKIP() << "jbig2dec is not installed (scripts/install-deps.sh)";
    const CodingCase& c = GetParam();
    std::vector<std::int8_t> atBytes;
    const std::vector<ccfgen::AtPixel> at = c.at.empty() ? ccfgen::nominalAtPixels(c.templateId) : c.at;
    for (const ccfgen::AtPixel& pixel : at) {
        atBytes.push_back(static_cast<std::int8_t>(pixel.dx));
        atBytes.push_back(static_cast<std::int8_t>(pixel.dy));
    }
    struct Size {
        std::uint32_t width;
        std::uint32_t height;
    };
    for (const Size size : { Size { 61, 43 }, Size { 203, 37 } }) {
        for (bool typicalPrediction : { false, true }) {
            SCOPED_TRACE(testing::Message()
                << size.width << "x" << size.height << (typicalPrediction ? " TPGDON" : ""));
            // More bytes than the pixels can take, so that neither decoder runs out of code, and
            // no marker inside them: a 0xFF is followed by a byte below 0x90.
            ccfgen::FixtureRandom random(size.width * 7 + static_cast<std::uint64_t>(c.templateId));
            std::vector<std::uint8_t> coded(size.width * size.height / 8 + 64);
            for (std::size_t i = 0; i < coded.size(); ++i) {
                coded[i] = static_cast<std::uint8_t>(random.next());
                if (i > 0 && coded[i - 1] == 0xFF)
                    coded[i] &= 0x7F;
            }
            coded.back() = 0x00;
            coded.push_back(0xFF);
            coded.push_back(0xAC);
            ccfgen::GenericRegionHeader header;
            header.width = size.width;
            header.height = size.height;
            header.flags = ccfgen::genericRegionFlags(c.templateId, typicalPrediction);
            header.atBytes = atBytes;
            const std::vector<std::uint8_t> file = ccfgen::assembleJbig2File({
                { 0, 48, 1, ccfgen::pageInformationData(size.width, size.height) },
                { 1, 38, 1, ccfgen::genericRegionData(header, coded) },
                { 2, 51, 0, {} },
            });
            const Bitmap ours = decodeJbig2(file);
            ASSERT_EQ(ours.width, static_cast<int>(size.width));
            const Bitmap theirs = oraclePage(file, caseName(c.name) + "-random");
            ASSERT_EQ(theirs.width, static_cast<int>(size.width));
            EXPECT_TRUE(ours == theirs) << "the decoders differ on a stream no encoder made";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Templates, Jbig2TemplateOracle, ::testing::ValuesIn(kCodingCases),
    [](const ::testing::TestParamInfo<CodingCase>& info) { return caseName(info.param.name); });

TEST(Jbig2PlacedRegions, EveryOperatorOverEitherDefaultPixelAsTheOracleDecodes)
{
    if (!haveOracle())
        GTEST_SKIP() << "jbig2dec is not installed (scripts/install-deps.sh)";
    // A page-wide region, then a smaller one placed off byte bounds over it: the second region's
    // operator decides each pixel it covers from both.
    const Bitmap wide = ccfgen::randomBitmap(50, 40, 21, 50);
    const Bitmap small = ccfgen::textLikeBitmap(21, 13, 22);
    const std::vector<std::uint8_t> wideCode
        = ccfgen::encodeGenericRegion(wide, ccfgen::GenericRegionCoding {});
    const std::vector<std::uint8_t> smallCode
        = ccfgen::encodeGenericRegion(small, ccfgen::GenericRegionCoding {});
    for (std::uint8_t pageFlags : { 0x00, 0x04 }) {
        for (std::uint8_t op = 0; op <= 4; ++op) {
            for (std::uint8_t firstOp : { 0, 3 }) {
                SCOPED_TRACE(testing::Message() << "default pixel " << (pageFlags >> 2) << ", operators "
                                                << int { firstOp } << " then " << int { op });
                ccfgen::GenericRegionHeader first;
                first.width = 50;
                first.height = 40;
                first.combinationOperator = firstOp;
                ccfgen::GenericRegionHeader second;
                second.width = 21;
                second.height = 13;
                second.x = 29;
                second.y = 27;
                second.combinationOperator = op;
                const std::vector<std::uint8_t> file = ccfgen::assembleJbig2File({
                    { 0, 48, 1, ccfgen::pageInformationData(50, 40, pageFlags) },
                    { 1, 38, 1, ccfgen::genericRegionData(first, wideCode) },
                    { 2, 39, 1, ccfgen::genericRegionData(second, smallCode) },
                    { 3, 51, 0, {} },
                });
                const Bitmap ours = decodeJbig2(file);
                ASSERT_EQ(ours.width, 50);
                const Bitmap theirs = oraclePage(file, "placed");
                ASSERT_EQ(theirs.width, 50);
                EXPECT_TRUE(ours == theirs);
                // The second region's pixels are there: a REPLACE shows them unchanged.
                for (int y = 0; op == 4 && y < 13; ++y) {
                    for (int x = 0; x < 21; ++x)
                        ASSERT_EQ(ours.at(29 + x, 27 + y), small.at(x, y)) << x << "," << y;
                }
            }
        }
    }
}

class Jbig2Oracle : public ::testing::TestWithParam<OracleCase> { };

TEST_P(Jbig2Oracle, BothDecodersGiveTheSourcePage)
{
    if (!haveOracle())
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
