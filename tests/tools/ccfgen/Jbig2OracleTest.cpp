// Every JBIG2 file the generator writes decodes, by a conforming decoder, to the page it coded:
// a table of widths across byte bounds, random and text-like pages, every template, typical
// prediction on and off; then the corpus, plane streams included.
#include "tests/support/ccfgen/FixtureSet.h"
#include "tests/tools/ccfgen/Jbig2Oracle.h"
#include "writers/ccf/FixturePatterns.h"
#include "writers/ccf/Jbig2Writer.h"
#include "writers/ccf/PlaneStream.h"

#include <gtest/gtest.h>

namespace {

using ccfgen::Bitmap;

struct PageCase {
    int width;
    int height;
    bool textLike;
    bool typicalPrediction;
    int templateId;
};

// GoogleTest needs a distinct name for each case, built from letters, digits and underscores.
// Every field of the case goes into it: { 13, 37, true, true, 0 } becomes 13x37_text_tpgdon_t0.
std::string caseName(const testing::TestParamInfo<PageCase>& info)
{
    const PageCase& c = info.param;
    return std::to_string(c.width) + "x" + std::to_string(c.height) + (c.textLike ? "_text" : "_random")
        + (c.typicalPrediction ? "_tpgdon" : "") + "_t" + std::to_string(c.templateId);
}

// The first loops give 24 widths × 2 contents × 2 prediction settings = 96 cases, all with
// template 2; the second give 3 × 4 × 2 = 24 for the other templates. The two sets share no
// template, so no case name repeats.
std::vector<PageCase> pageCases()
{
    std::vector<PageCase> cases;
    const int widths[]
        = { 1, 2, 3, 7, 8, 9, 13, 15, 16, 17, 31, 32, 33, 61, 63, 64, 65, 100, 127, 129, 255, 257, 511, 640 };
    for (int width : widths)
        for (bool text : { false, true })
            for (bool typical : { false, true })
                cases.push_back({ width, 3 + width % 29, text, typical, 2 });
    for (int templateId : { 0, 1, 3 })
        for (int width : { 1, 13, 64, 129 })
            for (bool typical : { false, true })
                cases.push_back({ width, 37, true, typical, templateId });
    return cases;
}

class OracleDecodesPage : public testing::TestWithParam<PageCase> { };

TEST_P(OracleDecodesPage, ToItsSource)
{
    const PageCase& c = GetParam();
    // The seed depends on the size alone, so cases that differ only in template or prediction code
    // the same picture: 13 × 37 always has seed 13 * 7 + 37 = 128.
    const uint64_t seed = static_cast<uint64_t>(c.width) * 7 + c.height;
    const Bitmap source = c.textLike ? ccfgen::textLikeBitmap(c.width, c.height, seed)
                                     : ccfgen::randomBitmap(c.width, c.height, seed);
    ccfgen::Jbig2FileOptions options;
    options.coding.templateId = c.templateId;
    options.coding.typicalPrediction = c.typicalPrediction;
    Bitmap decoded;
    std::string error;
    ASSERT_TRUE(decodeWithOracle(ccfgen::writeJbig2File(source, options), decoded, error)) << error;
    EXPECT_TRUE(decoded == source);
}

INSTANTIATE_TEST_SUITE_P(Pages, OracleDecodesPage, testing::ValuesIn(pageCases()), caseName);

// `at` replaces the whole list of adaptive pixels, so it has one entry per slot of the template:
// four for template 0, one for the others. Each offset must point to a pixel already decoded, on a
// row above or to the left on the same row.
struct MovedAtCase {
    const char* name;
    int templateId;
    std::vector<ccfgen::AtPixel> at;
};

class OracleDecodesMovedAdaptivePixels : public testing::TestWithParam<MovedAtCase> { };

// Adaptive pixels away from their nominal places, written into the header and coded with: each
// slot keeps its context bit wherever it moves.
TEST_P(OracleDecodesMovedAdaptivePixels, ToItsSource)
{
    const MovedAtCase& c = GetParam();
    const Bitmap source = ccfgen::textLikeBitmap(67, 29, 5);
    ccfgen::Jbig2FileOptions options;
    options.coding.templateId = c.templateId;
    options.coding.typicalPrediction = true;
    options.coding.atPixels = c.at;
    Bitmap decoded;
    std::string error;
    ASSERT_TRUE(decodeWithOracle(ccfgen::writeJbig2File(source, options), decoded, error)) << error;
    EXPECT_TRUE(decoded == source);
}

INSTANTIATE_TEST_SUITE_P(Templates, OracleDecodesMovedAdaptivePixels,
    testing::Values(MovedAtCase { "t0_all_four", 0, { { 4, -1 }, { -4, -1 }, { 3, -2 }, { -3, -2 } } },
        MovedAtCase { "t0_far", 0, { { 20, -5 }, { -17, -1 }, { 0, -9 }, { -6, 0 } } },
        MovedAtCase { "t1_same_row", 1, { { -4, 0 } } }, MovedAtCase { "t2_two_rows_up", 2, { { 5, -2 } } },
        MovedAtCase { "t3_far_left", 3, { { -12, -3 } } }),
    [](const testing::TestParamInfo<MovedAtCase>& info) { return std::string(info.param.name); });

TEST(Corpus, EveryJbig2FileDecodesToItsPage)
{
    for (const ccfgen::Jbig2Fixture& fixture : ccfgen::jbig2Fixtures()) {
        // A fixture without this flag makes no claim that its source comes back, so it is passed
        // over.
        if (!fixture.conformingDecodesSource)
            continue;
        Bitmap decoded;
        std::string error;
        ASSERT_TRUE(decodeWithOracle(ccfgen::writeJbig2File(fixture.source, fixture.options), decoded, error))
            << fixture.name << ": " << error;
        EXPECT_TRUE(decoded == fixture.source) << fixture.name;
    }
}

// Big-endian: 00 00 01 2C reads as 300. at() throws when the stream is too short, which fails the
// test instead of reading past the end.
uint32_t readU32(const std::vector<uint8_t>& bytes, std::size_t at)
{
    return (uint32_t { bytes.at(at) } << 24) | (uint32_t { bytes.at(at + 1) } << 16)
        | (uint32_t { bytes.at(at + 2) } << 8) | bytes.at(at + 3);
}

// The plane stream read by its layout, each file decoded by the oracle and the bits put back.
TEST(Corpus, EveryPlaneStreamDecodesToItsPicture)
{
    for (const ccfgen::PlaneFixture& fixture : ccfgen::planeFixtures()) {
        SCOPED_TRACE(fixture.name);
        // Entry k names the pixel bit that row k of each packed group holds. Only the packed
        // branch below uses the list.
        const std::vector<int> positions
            = fixture.positions.empty() ? ccfgen::descendingBitPositions(fixture.bits) : fixture.positions;
        const std::vector<uint8_t> stream = ccfgen::writePlaneFixture(fixture);
        ASSERT_GE(stream.size(), 2u);
        ASSERT_EQ(stream[0], 1);
        // The layout is a byte of 1, a count byte, `count` four-byte lengths, then the files back
        // to back. Eight planes put the first file at 2 + 4 * 8 = 34; a packed stream has one
        // file, at 6.
        const std::size_t count = stream[1];
        ASSERT_EQ(count, fixture.packed ? 1u : static_cast<std::size_t>(fixture.bits));
        std::size_t offset = 2 + 4 * count;
        // The loops below only OR bits in, so the rebuilt picture has to start at zero.
        ccfgen::GreyImage rebuilt(fixture.image.width, fixture.image.height);
        for (std::size_t i = 0; i < count; ++i) {
            const uint32_t length = readU32(stream, 2 + 4 * i);
            // Checked before the iterators are formed, since a length running past the end would
            // make the range invalid.
            ASSERT_LE(offset + length, stream.size());
            const std::vector<uint8_t> file(stream.begin() + offset, stream.begin() + offset + length);
            offset += length;
            Bitmap page;
            std::string error;
            ASSERT_TRUE(decodeWithOracle(file, page, error)) << error;
            // A packed page stacks the bits of a picture row as `bits` page rows, so a picture 10
            // rows high at 8 bits is a page of 80.
            const int rowsPerPixelRow = fixture.packed ? fixture.bits : 1;
            ASSERT_EQ(page.width, fixture.image.width);
            ASSERT_EQ(page.height, fixture.image.height * rowsPerPixelRow);
            for (int y = 0; y < fixture.image.height; ++y) {
                for (int x = 0; x < fixture.image.width; ++x) {
                    uint8_t& pixel = rebuilt.pixels[static_cast<std::size_t>(y) * rebuilt.width + x];
                    if (fixture.packed) {
                        // With 8 bits, bit row k = 3 of picture row y = 2 is page row 2 * 8 + 3 =
                        // 19.
                        for (int k = 0; k < fixture.bits; ++k)
                            pixel = static_cast<uint8_t>(
                                pixel | (page.at(x, y * fixture.bits + k) << positions[k]));
                    } else {
                        // Files run from the most significant bit down: of 8, file 0 fills bit 7
                        // and file 7 bit 0. The subtraction is unsigned but cannot wrap, because
                        // `count` was asserted equal to `bits`.
                        pixel = static_cast<uint8_t>(pixel | (page.at(x, y) << (fixture.bits - 1 - i)));
                    }
                }
            }
        }
        // The files must use up the stream exactly, with no bytes left over.
        EXPECT_EQ(offset, stream.size());
        EXPECT_TRUE(rebuilt == fixture.image);
    }
}

} // namespace
