// The frame decoder's tables and kinds: tone tables, level tables and their expansion, patch rows,
// version-101 region layers, and frames of every kind built field by field, with the frames the
// decoder refuses.
#include "reader/codecs/ccf/CcfContext.h"
#include "reader/codecs/ccf/CcfDecode.h"
#include "reader/codecs/ccf/CcfFrame.h"
#include "reader/codecs/ccf/CcfRegionLayer.h"
#include "reader/codecs/ccf/CcfStream.h"
#include "tests/reader/codecs/CcfTestPictures.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ccftest::Bytes;

// Pairs each picture returned by ccf_decode_memory with kp_free, so that it is released even when
// an ASSERT leaves the test early.
struct ImageDeleter {
    void operator()(PlanarImage* image) const { kp_free(image); }
};
using ImagePtr = std::unique_ptr<PlanarImage, ImageDeleter>;

// Takes the plane as one unbroken run of width × height bytes. The image must not be null, which
// is why the tests assert that before they call it.
Bytes planeOf(const ImagePtr& image, int plane)
{
    const std::uint8_t* p = kp_plane(image.get(), plane);
    return Bytes(p, p + static_cast<std::size_t>(kp_width(image.get())) * kp_height(image.get()));
}

// Flag 0 limits the decode to the base frame, which is all these tests build. Clearing the status
// first lets the refusal test read a status that belongs to this call.
ImagePtr decodeGrey(const Bytes& picture)
{
    ccf_clear_error_status();
    return ImagePtr(ccf_decode_memory(picture.data(), picture.size(), 0));
}

TEST(CcfFrame, ToneTables)
{
    std::uint8_t table[256];
    ASSERT_EQ(ccf_tone_table(2000, table), 0);
    // At tone 2000 the listed inputs from 64 to 190 come out 65 higher: 64 gives 129, 100 gives
    // 165 and 190 gives 255. From there the table stays at 255, while the dark end rises much
    // faster, from 0 to 17 in one step.
    const std::pair<int, int> fixed[] = { { 0, 0 }, { 1, 17 }, { 2, 23 }, { 64, 129 }, { 65, 130 },
        { 100, 165 }, { 190, 255 }, { 200, 255 }, { 255, 255 } };
    for (const auto& [in, out] : fixed)
        EXPECT_EQ(table[in], out) << in;
    // Tone 1000 is the neutral tone: its table maps each sample to itself.
    ASSERT_EQ(ccf_tone_table(1000, table), 0);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(table[i], i);
    // Other tones follow the power rule: rising by at least one until they saturate.
    for (int tone : { 500, 1500, 3000 }) {
        ASSERT_EQ(ccf_tone_table(tone, table), 0);
        EXPECT_EQ(table[0], 0);
        // Equal neighbours are allowed only at 255. Below that two inputs must not share an
        // output, or grey steps would be lost.
        for (int i = 1; i < 256; ++i)
            EXPECT_TRUE(table[i] == 255 || table[i] > table[i - 1]) << tone << " " << i;
    }
    // Tone 0 has no table and is reported by the return value 1. A frame that carries this tone is
    // refused in the last test here.
    EXPECT_EQ(ccf_tone_table(0, table), 1);
}

TEST(CcfFrame, LevelTablesAndPatchRows)
{
    std::uint8_t plane[8] = { 0, 1, 2, 3, 4, 5, 6, 7 };
    // The samples are replaced in place. Level i of 8 becomes i × 255 / 7, rounded: level 1 is
    // 36.4 and gives 36, level 2 is 72.9 and gives 73.
    ccf_expand_levels(8, 1, plane, 8, 256);
    const std::uint8_t eight[8] = { 0, 36, 73, 109, 146, 182, 219, 255 };
    EXPECT_EQ(Bytes(plane, plane + 8), Bytes(eight, eight + 8));
    std::uint8_t table[256];
    // The table form must agree with the in-place form for the same number of levels.
    ccf_level_table(8, table);
    EXPECT_EQ(Bytes(table, table + 8), Bytes(eight, eight + 8));
    ccf_level_table(2, table);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1], 255);
    ccf_level_table(4, table);
    EXPECT_EQ(Bytes(table, table + 4), (Bytes { 0, 85, 170, 255 }));
    // Sixteen levels are 255 / 15 = 17 apart, so level 9 is 153. The region layer test below
    // relies on the same number.
    ccf_level_table(16, table);
    EXPECT_EQ(table[9], 153);

    struct Rows {
        std::uint64_t marked, rows, raised;
    };
    // Patches are 8 pixels wide, and one row takes up to 8187 of them: 65496 pixels, within
    // libjpeg's limit of 65500, where 8188 would need 65504. With more than one row the count is
    // raised until the rows are equally long: 8193 marks in 2 rows become 8194, or 4097 in each.
    // No marks give no rows.
    for (const Rows& r : { Rows { 8200, 2, 8200 }, Rows { 8193, 2, 8194 }, Rows { 1, 1, 1 },
             Rows { 8187, 1, 8187 }, Rows { 8188, 2, 8188 }, Rows { 0, 0, 0 } }) {
        // Preset to 9, which none of the cases expects, so an output that was not written is
        // noticed.
        std::uint64_t rows = 9, raised = 9;
        ccf_patch_rows(r.marked, &rows, &raised);
        EXPECT_EQ(rows, r.rows) << r.marked;
        EXPECT_EQ(raised, r.raised) << r.marked;
    }
}

// Version 101: a 16 × 8 plane of two blocks, B = 4, P = 2, Q = 2.
TEST(CcfFrame, Version101RegionLayerMapsEachBlockByItsLevel)
{
    const int width = 16, height = 8;
    // Constant samples, so that any difference between the two halves of the plane comes from the
    // level of the block and not from the data.
    Bytes main(width * height, 2);
    Bytes refinement(width * height, 1);
    ccftest::Region101 layer;
    layer.k = 2;
    layer.base = 0;
    // One level for each 8 × 8 block: 3 for the left one and 1 for the right one.
    layer.levelStream = ccftest::planeStream(2, 1, { 3, 1 }, 2);
    // Two main and two refinement bits make up the 4 bits that are passed to the decoder below.
    layer.p = 2;
    layer.q = 2;
    layer.mainStream = ccftest::planeStream(width, height, main, 2);
    layer.refinementStream = ccftest::planeStream(width, height, refinement, 2);
    const Bytes stream = ccftest::region101(layer);

    struct Case {
        const char* what;
        Bytes blockMap;
        std::uint8_t left, right;
    };
    // The left block joins main sample 2 and refinement 1 to 2 × 4 + 1 = 9, and 9 × 17 = 153. The
    // right block uses the main sample alone, 2 × 85 = 170. With the block map set, the left block
    // keeps the plain value 2, which has not been spread over 0..255.
    const Case cases[] = {
        { "level 3 refined to 9 of 16 levels, level 1 at 2 of 4 levels", {}, 153, 170 },
        { "the marked left block keeps its main samples", { 1, 0 }, 2, 170 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fill value is not among the expected results, so pixels the decoder leaves out show
        // up.
        Bytes plane(width * height, 0xEE);
        std::int32_t w = 0, h = 0;
        ccf_stream_open_read(0, nullptr);
        // The layer decoder takes no version argument. The version is shared state and has to be
        // set before each direct call.
        ccf_set_version_101();
        ASSERT_EQ(ccf_decode_region_layer(width, height, &w, &h, plane.data(),
                      c.blockMap.empty() ? nullptr : c.blockMap.data(), 4, stream.size(), stream.data()),
            0);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        for (int y = 0; y < height; ++y) {
            // Column 0 lies in the left block and column 15 in the right one, so two samples a row
            // are enough to tell the blocks apart.
            EXPECT_EQ(plane[y * width + 0], c.left);
            EXPECT_EQ(plane[y * width + 15], c.right);
        }
    }

    // K = 0, base 2, P = 2: four levels over the whole plane, whatever the base.
    ccftest::Region101 flat;
    flat.base = 2;
    flat.p = 2;
    // Each of the four levels occurs once, so this single row reads out the whole level table: 0,
    // 85, 170, 255.
    flat.mainStream = ccftest::planeStream(4, 1, { 0, 1, 2, 3 }, 2);
    const Bytes flatStream = ccftest::region101(flat);
    Bytes plane(4, 0xEE);
    std::int32_t w = 0, h = 0;
    ccf_set_version_101();
    // No block map here, and 3 bits allowed where the layer uses 2. Using fewer bits than allowed
    // is accepted; using more is one of the refusals below.
    ASSERT_EQ(
        ccf_decode_region_layer(4, 1, &w, &h, plane.data(), nullptr, 3, flatStream.size(), flatStream.data()),
        0);
    EXPECT_EQ(plane, (Bytes { 0, 85, 170, 255 }));

    // Layers that do not add up, or whose tables would have one level, are refused.
    struct Refused {
        const char* what;
        Bytes bytes;
        int bits;
    };
    // Only the first nine bytes are kept.
    Bytes shortLayer(flatStream.begin(), flatStream.begin() + 9);
    Bytes restWrong = flatStream;
    // A stated length that is one byte off is refused even though the streams themselves are
    // intact.
    restWrong[7] += 1;
    Bytes noMainPlane = flatStream;
    // With no main plane there would be 2^0 = 1 level, and spreading levels over 0..255 divides by
    // the number of levels less one.
    noMainPlane[18] = 0;
    // The third row uses the very bytes that decoded above. Only the allowed bits drop from 3 to
    // 1, below the two main planes of the layer.
    const Refused refused[] = {
        { "L = 9", shortLayer, 3 },
        { "Rest one too many", restWrong, 3 },
        { "P + Q above B", flatStream, 1 },
        { "P = 0", noMainPlane, 3 },
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        // Set again for each case, so that no case depends on the state a refused call leaves
        // behind.
        ccf_set_version_101();
        EXPECT_EQ(ccf_decode_region_layer(
                      4, 1, &w, &h, plane.data(), nullptr, r.bits, r.bytes.size(), r.bytes.data()),
            1);
    }
}

// A grey picture of kind 0 or 4 at w × h.
ccftest::Picture greyPicture(std::uint32_t width, std::uint32_t height)
{
    // The parts are left empty. The kind of a frame follows from which parts the caller then
    // fills, as the tests below do: part 4 alone is kind 4, part 0 alone is kind 0.
    ccftest::Picture p;
    p.width = width;
    p.height = height;
    return p;
}

TEST(CcfFrame, KindZeroExpandsLevelsInVersion100Only)
{
    const int width = 20, height = 12;
    Bytes samples(width * height);
    // Multiplying by 5 steps through all eight levels within eight samples (0, 5, 2, 7, 4, 1, 6,
    // 3), and i / 20 shifts the pattern by one on each row.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint8_t>((i * 5 + i / 20) % 8);
    const std::uint8_t eight[8] = { 0, 36, 73, 109, 146, 182, 219, 255 };
    for (const char* version : { "1.00", "1.01" }) {
        SCOPED_TRACE(version);
        ccftest::Picture p = greyPicture(width, height);
        p.version = version;
        // The level bits of a frame are the sum of its fields: 2 + 1 = 3 bits, eight levels.
        // Splitting them over two fields shows that they are added up.
        p.levelBits[0] = 2;
        p.levelBits[2] = 1;
        // Version 1.00 stores bare samples, which the frame decoder has to expand. In version 1.01
        // the region layer already returns values over 0..255, so the frame must not expand them
        // again, and both versions end in the same picture.
        if (version[3] == '0') {
            p.parts[0] = ccftest::planeStream(width, height, samples, 3);
        } else {
            ccftest::Region101 layer;
            layer.p = 3;
            layer.mainStream = ccftest::planeStream(width, height, samples, 3);
            p.parts[0] = ccftest::region101(layer);
        }
        p.xres = 1000;
        p.yres = 2000;
        const ImagePtr image = decodeGrey(ccftest::build(p));
        ASSERT_NE(image, nullptr) << ccf_error_status();
        Bytes expected(samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i)
            expected[i] = eight[samples[i]];
        EXPECT_EQ(planeOf(image, 0), expected);
        EXPECT_EQ(image->header[kKipXResolution], 1000);
        EXPECT_EQ(image->header[kKipYResolution], 2000);
    }
}

TEST(CcfFrame, KindFourIsTheJpegThroughTheTone)
{
    const Bytes jpeg = ccftest::encodeJpeg(20, 20, { ccftest::gradient(20, 20, 3) });
    // The reference is a direct decode of the same bytes, as JPEG does not return the gradient
    // exactly.
    const ccftest::DirectDecode direct = ccftest::decodeJpegDirectly(jpeg);
    for (int tone : { 1000, 2000 }) {
        SCOPED_TRACE(tone);
        ccftest::Picture p = greyPicture(20, 20);
        p.parts[4] = jpeg;
        p.tone = static_cast<std::uint16_t>(tone);
        const ImagePtr image = decodeGrey(ccftest::build(p));
        ASSERT_NE(image, nullptr);
        std::uint8_t table[256];
        // The decoder's own table is used here, so this checks that the tone is applied once to
        // each sample. The values in the table are checked in ToneTables.
        ccf_tone_table(tone, table);
        Bytes expected = direct.planes[0];
        for (std::uint8_t& v : expected)
            v = table[v];
        EXPECT_EQ(planeOf(image, 0), expected);
    }
}

// Kind 2 at 20 × 12: a map of 3 × 2 blocks, the edge blocks 4 pixels wide and high; the marked
// blocks take their patches whole, row by row from a patch image of 8n × 8.
TEST(CcfFrame, KindTwoPlacesPatchesAtTheMarkedBlocks)
{
    const int width = 20, height = 12;
    // Read row by row, the marks are block 1 and block 2 of the upper row and block 2 of the lower
    // row, at pixels (8, 0), (16, 0) and (16, 8). Three marks need a patch image of 24 × 8.
    const Bytes map = { 0, 1, 1, 0, 0, 1 };
    const Bytes patchPlane = ccftest::gradient(24, 8, 5);
    const Bytes jpeg = ccftest::encodeJpeg(24, 8, { patchPlane });
    const Bytes patches = ccftest::decodeJpegDirectly(jpeg).planes[0];
    Bytes samples(width * height, 1);
    ccftest::Picture p = greyPicture(width, height);
    p.parts[0] = ccftest::planeStream(width, height, samples, 1);
    p.parts[1] = ccftest::planeStream(3, 2, map, 1);
    p.parts[4] = jpeg;
    const ImagePtr image = decodeGrey(ccftest::build(p));
    ASSERT_NE(image, nullptr) << ccf_error_status();
    // The region samples are all 1, which at one bit expands to 255, so everything outside the
    // marked blocks is white.
    Bytes expected(width * height, 255);
    const int targets[3][2] = { { 8, 0 }, { 16, 0 }, { 16, 8 } };
    for (int b = 0; b < 3; ++b) {
        // Patches are stored whole and cut at the edge of the picture. The block at (16, 8) shows
        // only 4 × 4 of its 64 pixels, yet the source index still steps by full patches: row dy,
        // column b * 8 + dx.
        for (int dy = 0; dy < 8 && targets[b][1] + dy < height; ++dy) {
            for (int dx = 0; dx < 8 && targets[b][0] + dx < width; ++dx)
                expected[(targets[b][1] + dy) * width + targets[b][0] + dx] = patches[dy * 24 + b * 8 + dx];
        }
    }
    EXPECT_EQ(planeOf(image, 0), expected);
}

// Kinds 1 and 3 paste through a mask; kind 3 builds it from whole marked blocks and packed 8 × 8
// masks of the mixed blocks.
TEST(CcfFrame, KindsOneAndThreePasteThroughTheMask)
{
    const int width = 16, height = 8;
    Bytes mask(width * height, 0);
    // The left block is set completely and the right one only where x + y is a multiple of 3. Kind
    // 3 can therefore describe one block as whole and the other as mixed.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            mask[y * width + x] = (x >= 8 && (x + y) % 3 == 0) || x < 8 ? 1 : 0;
    }
    const Bytes patchPlane = ccftest::gradient(16, 8, 7);
    const Bytes jpeg = ccftest::encodeJpeg(16, 8, { patchPlane });
    const Bytes patches = ccftest::decodeJpegDirectly(jpeg).planes[0];
    Bytes expected(width * height, 0);
    // Set mask pixels take the patch and the others keep the white of the region. As both blocks
    // are marked, patch b lies exactly at block b and the patch image can be read at the picture's
    // own coordinates.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            expected[y * width + x] = mask[y * width + x] ? patches[y * 16 + x] : 255;
    }
    Bytes samples(width * height, 1);

    ccftest::Picture kind1 = greyPicture(width, height);
    kind1.parts[0] = ccftest::planeStream(width, height, samples, 1);
    // Kind 1 carries the mask at full picture size in part 3, and has no block map.
    kind1.parts[3] = ccftest::planeStream(width, height, mask, 1);
    kind1.parts[4] = jpeg;

    // Kind 3: block 0 whole, block 1 mixed with its mask in the first slot of a 256-wide row.
    Bytes packed(256 * 8, 0);
    // Each row of the packed plane has room for 256 / 8 = 32 masks. The only mixed block is block
    // 1, so its mask goes into the first slot, read from column 8 of the full mask.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            packed[y * 256 + x] = mask[y * width + 8 + x];
    }
    ccftest::Picture kind3 = greyPicture(width, height);
    kind3.parts[0] = ccftest::planeStream(width, height, samples, 1);
    // Part 1 marks the blocks that take a patch, here both. Part 2 then tells which of those need
    // a mask of their own, here the second only.
    kind3.parts[1] = ccftest::planeStream(2, 1, { 1, 1 }, 1);
    kind3.parts[2] = ccftest::planeStream(2, 1, { 0, 1 }, 1);
    kind3.parts[3] = ccftest::planeStream(256, 8, packed, 1);
    kind3.parts[4] = jpeg;
    struct Case {
        const char* what;
        const ccftest::Picture* picture;
        const Bytes* expected;
    };
    // Both frames describe the same picture in different ways, so one expected plane serves for
    // both.
    for (const Case& c : { Case { "kind 1", &kind1, &expected }, Case { "kind 3", &kind3, &expected } }) {
        SCOPED_TRACE(c.what);
        const ImagePtr image = decodeGrey(ccftest::build(*c.picture));
        ASSERT_NE(image, nullptr) << ccf_error_status();
        EXPECT_EQ(planeOf(image, 0), *c.expected);
    }
}

TEST(CcfFrame, FramesThatCannotBeDecodedAreRefused)
{
    const Bytes samples(64, 1);
    const Bytes region = ccftest::planeStream(8, 8, samples, 1);
    const Bytes grey8 = ccftest::encodeJpeg(8, 8, { ccftest::gradient(8, 8, 0) });
    const Bytes grey16 = ccftest::encodeJpeg(16, 8, { ccftest::gradient(16, 8, 0) });
    const Bytes grey4 = ccftest::encodeJpeg(4, 16, { ccftest::gradient(4, 16, 0) });
    const Bytes rgb8 = ccftest::encodeJpeg(
        8, 8, { ccftest::gradient(8, 8, 0), ccftest::gradient(8, 8, 1), ccftest::gradient(8, 8, 2) });
    // A frame of kind 0 with matching samples and level bits. The cases built on it add or change
    // only what their name says, so that the refusal has one cause.
    auto base = [&] {
        ccftest::Picture p = greyPicture(8, 8);
        p.parts[0] = region;
        return p;
    };
    struct Case {
        const char* what;
        ccftest::Picture picture;
    };
    std::vector<Case> cases;
    {
        ccftest::Picture p = base();
        p.levelBits[0] = 0;
        cases.push_back({ "B = 0", p });
    }
    {
        ccftest::Picture p = base();
        // 4 + 5 = 9 bits, more than samples of eight bits can hold.
        p.levelBits[0] = 4;
        p.levelBits[1] = 5;
        cases.push_back({ "B = 9", p });
    }
    {
        ccftest::Picture p = base();
        // A marked block with no JPEG to take its patch from.
        p.parts[1] = ccftest::planeStream(1, 1, { 1 }, 1);
        cases.push_back({ "kind 2 with L4 = 0", p });
    }
    {
        ccftest::Picture p = base();
        p.parts[1] = ccftest::planeStream(1, 1, { 1 }, 1);
        // One marked block needs 64 samples, and this image brings 128.
        p.parts[4] = grey16;
        cases.push_back({ "a patch image of more samples than marked blocks", p });
    }
    {
        ccftest::Picture p = greyPicture(16, 16);
        p.parts[0] = ccftest::planeStream(16, 16, Bytes(256, 0), 1);
        p.parts[1] = ccftest::planeStream(2, 2, { 1, 1, 0, 0 }, 1);
        // An image of 4 × 16 holds 64 samples in rows of 4, so no row is long enough for one row
        // of a patch.
        p.parts[4] = grey4;
        cases.push_back({ "a patch image narrower than a block", p });
    }
    {
        ccftest::Picture p = greyPicture(8, 8);
        p.parts[4] = rgb8;
        cases.push_back({ "kind 4 with three components", p });
    }
    {
        ccftest::Picture p = greyPicture(8, 8);
        // In kind 4 the JPEG is the picture itself, so 16 × 8 cannot stand for a frame of 8 × 8.
        p.parts[4] = grey16;
        cases.push_back({ "kind 4 of another size", p });
    }
    {
        ccftest::Picture p = base();
        // Part 2 picks among the blocks marked by part 1, and there is no part 1 here.
        p.parts[2] = ccftest::planeStream(1, 1, { 1 }, 1);
        p.parts[3] = ccftest::planeStream(8, 8, samples, 1);
        p.parts[4] = grey8;
        cases.push_back({ "kind 1 with a part 2", p });
    }
    {
        ccftest::Picture p = base();
        p.parts[4] = grey8;
        p.parts[3] = ccftest::planeStream(8, 8, samples, 1);
        // The parts form a complete frame of kind 1, so the tone is the only reason left to refuse
        // it.
        p.tone = 0;
        cases.push_back({ "tone 0", p });
    }
    {
        ccftest::Picture p = base();
        // Two bit planes, while the frame's level bits allow one: a sample of 3 would lie outside
        // a table of two levels.
        p.parts[0] = ccftest::planeStream(8, 8, Bytes(64, 3), 2);
        cases.push_back({ "more planes than level bits", p });
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImagePtr image = decodeGrey(ccftest::build(c.picture));
        EXPECT_EQ(image, nullptr);
        // All of these count as broken data, and the status has to say so along with the null
        // result.
        EXPECT_EQ(ccf_error_status(), kCcfStatusFailure);
    }
}

} // namespace
