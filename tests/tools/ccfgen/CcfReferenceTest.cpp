// The arithmetic behind the expected images, against the values the picture format states:
// level tables, tone tables, doubling, the patch layout, the colour conversions and the layer
// block length.
#include "tests/support/ccfgen/JpegFixtures.h"
#include "writers/ccf/CcfReference.h"
#include "writers/ccf/CcfWriter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(CcfReference, LevelTables)
{
    // An entry i is i × 255 / (n − 1) rounded to the nearest: with 8 levels, 2 × 255 / 7 = 72.86
    // gives 73. Both functions must agree at 8 and 2 levels.
    EXPECT_EQ(ccfgen::expansionTable(8), (Bytes { 0, 36, 73, 109, 146, 182, 219, 255 }));
    EXPECT_EQ(ccfgen::expansionTable(2), (Bytes { 0, 255 }));
    EXPECT_EQ(ccfgen::levelTable(8), (Bytes { 0, 36, 73, 109, 146, 182, 219, 255 }));
    EXPECT_EQ(ccfgen::levelTable(4), (Bytes { 0, 85, 170, 255 }));
    EXPECT_EQ(ccfgen::levelTable(2), (Bytes { 0, 255 }));
    // A refined block: main sample 2, refinement 1, Q = 2, B = 4; an unrefined one: main 2, P = 2.
    EXPECT_EQ(ccfgen::levelTable(16)[2 * 4 + 1], 153);
    EXPECT_EQ(ccfgen::levelTable(4)[2], 170);
    // A single level leaves no step between black and white (n − 1 is 0), so the call must throw.
    EXPECT_THROW(ccfgen::levelTable(1), std::invalid_argument);
}

TEST(CcfReference, ToneTables)
{
    struct Case {
        int tone;
        int in;
        int out;
    };
    // Tone 1000 leaves samples as they are. Tone 2000 brightens them, reaching 255 by input 190
    // and holding it; the neighbours 63, 64 and 65 pin the rounding, with steps of 2 and then 1.
    const Case cases[] = {
        { 1000, 0, 0 },
        { 1000, 100, 100 },
        { 1000, 255, 255 },
        { 2000, 0, 0 },
        { 2000, 1, 17 },
        { 2000, 2, 23 },
        { 2000, 4, 33 },
        { 2000, 63, 127 },
        { 2000, 64, 129 },
        { 2000, 65, 130 },
        { 2000, 100, 165 },
        { 2000, 190, 255 },
        { 2000, 200, 255 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ccfgen::toneTable(c.tone)[c.in], c.out) << "T " << c.tone << " at " << c.in;
    // The general rule gives the fixed table at 2000.
    EXPECT_EQ(ccfgen::toneCurve(2000), ccfgen::toneTable(2000));
    // Other tones rise by one at least until they saturate, and stay there.
    for (int tone : { 500, 1500, 3000 }) {
        const auto table = ccfgen::toneTable(tone);
        EXPECT_EQ(table[0], 0);
        EXPECT_EQ(table[255], 255) << tone;
        // Entry 0 is 0 and each later entry rises or is 255, so entry i can't fall below i, even
        // at tone 500. After the first 255 nothing can be greater, so the rest must be 255 as
        // well.
        for (int i = 1; i < 256; ++i)
            EXPECT_TRUE(table[i] == 255 || table[i] > table[i - 1]) << tone << " at " << i;
    }
}

TEST(CcfReference, DoublingReplicatesTheLastColumnAndRowOnOddSizes)
{
    ccfgen::GreyImage source(3, 2);
    source.pixels = { 'a', 'b', 'c', 'd', 'e', 'f' };
    // Doubling 3 × 2 covers 6 × 4; the seventh column and the fifth row have no source of their
    // own and repeat 'c', 'f' and the row "def".
    const ccfgen::GreyImage odd = ccfgen::doublePlane(source, 7, 5);
    const std::string rows(odd.pixels.begin(), odd.pixels.end());
    EXPECT_EQ(rows,
        "aabbccc"
        "aabbccc"
        "ddeefff"
        "ddeefff"
        "ddeefff");
    const ccfgen::GreyImage even = ccfgen::doublePlane(source, 6, 4);
    EXPECT_EQ(std::string(even.pixels.begin(), even.pixels.end()),
        "aabbcc"
        "aabbcc"
        "ddeeff"
        "ddeeff");
    // Eight columns would need a fourth source column, more than the one-column replication
    // covers, so the size is refused.
    EXPECT_THROW(ccfgen::doublePlane(source, 8, 4), std::invalid_argument);
}

TEST(CcfReference, PatchRowsHoldAtMost65500Pixels)
{
    struct Case {
        long long marked;
        long long rows;
        long long blocks;
    };
    // The row count is marked × 8 / 65500 rounded up: 8187 blocks make 65496 pixels and one row,
    // 8188 make 65504 and two. The block count is then padded so that all rows are equally long:
    // 8193 in two rows needs 4097 in each, so 8194. No marked block means no row.
    const Case cases[] = {
        { 0, 0, 0 },
        { 1, 1, 1 },
        { 8187, 1, 8187 },
        { 8188, 2, 8188 },
        { 8193, 2, 8194 },
        { 8200, 2, 8200 },
        { 16375, 2, 16376 },
        { 16376, 3, 16377 },
    };
    for (const Case& c : cases) {
        const ccfgen::PatchLayout layout = ccfgen::patchLayout(c.marked);
        EXPECT_EQ(layout.rows, c.rows) << c.marked;
        EXPECT_EQ(layout.blocks, c.blocks) << c.marked;
    }
}

TEST(CcfReference, ColourConversions)
{
    struct Case {
        int mode;
        int in[3];
        std::array<int, 3> out;
    };
    // In mode 1, 128 is neutral for the second and third samples, and the results agree with the
    // JFIF weights: for 255, 128, 255 red is 255 + 1.402 × 127 = 433, clamped to 255, and green is
    // 255 − 0.714 × 127 = 164. Mode 2 has its own arithmetic, so the two functions can't stand in
    // for each other.
    const Case cases[] = {
        { 1, { 100, 128, 128 }, { 100, 100, 100 } },
        { 1, { 255, 128, 255 }, { 255, 164, 255 } },
        { 1, { 0, 255, 0 }, { 0, 48, 225 } },
        { 2, { 0, 0, 0 }, { 0, 128, 0 } },
        { 2, { 255, 255, 255 }, { 255, 84, 255 } },
        { 2, { 128, 110, 109 }, { 129, 127, 127 } },
    };
    for (const Case& c : cases) {
        const auto out = c.mode == 1 ? ccfgen::tablePixel(c.in[0], c.in[1], c.in[2])
                                     : ccfgen::formulaPixel(c.in[0], c.in[1], c.in[2]);
        EXPECT_EQ(out, c.out) << "mode " << c.mode << ": " << c.in[0] << " " << c.in[1] << " " << c.in[2];
    }
}

TEST(CcfReference, LayerBlockLengthWeighsTheHighByte1677216)
{
    struct Case {
        uint8_t bytes[4];
        uint64_t length;
    };
    // The low three bytes are little-endian, but the fourth counts 1677216, not 2^24 = 16777216. A
    // plain little-endian 32-bit read would agree only while that byte is 0.
    const Case cases[] = {
        { { 0, 0, 0, 0 }, 0 },
        { { 1, 2, 3, 0 }, 0x030201 },
        { { 0, 0, 0, 1 }, 1677216 },
        { { 0xFF, 0xFF, 0xFF, 0xFF }, 0xFFFFFF + 255ull * 1677216 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ccfgen::layerBlockLength(c.bytes), c.length);
    // The length 0x10203 has three different low bytes, so a swapped order would show. It counts
    // the payload alone, without the five header bytes, the last of which is the block type.
    const Bytes block = ccfgen::writeLayerBlock(ccfgen::kCcfJpegBlock, Bytes(0x10203, 7));
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 5), (Bytes { 0x03, 0x02, 0x01, 0x00, 0x01 }));
    EXPECT_EQ(ccfgen::layerBlockLength(block.data()), 0x10203u);
}

TEST(CcfReference, DotsPerInchBecomePixelsPerMetreRounded)
{
    // An inch is 0.0254 m, so 72 / 0.0254 = 2834.6 gives 2835 and 150 / 0.0254 = 5905.5 gives
    // 5906; cutting off the fraction would fail both.
    const int cases[][2] = { { 72, 2835 }, { 300, 11811 }, { 150, 5906 }, { 1, 39 }, { 0, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(ccfgen::dotsPerInchToPerMetre(c[0]), c[1]) << c[0];
}

} // namespace
