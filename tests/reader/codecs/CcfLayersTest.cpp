// Layer blocks: the length weights, the doubling of half-size planes, and block-mapped planes
// whose patches come in strips.
#include "reader/codecs/ccf/CcfContext.h"
#include "reader/codecs/ccf/CcfLayers.h"
#include "tests/reader/codecs/CcfTestPictures.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ccftest::Bytes;

// Checks the layer block readers from the bottom up: the block length, the doubling of half-size
// planes, then whole blocks decoded into an image. Expected pixels come from decoding the same
// JPEG bytes directly with libjpeg, since JPEG is lossy and the source gradients would not match
// exactly. The block readers advance a position that the caller passes in, so it is reset to 0
// before a buffer is read again. The error status outlives a call and is cleared before the calls
// whose status is checked. Images are owned by ImagePtr, which releases them through kp_free.
struct ImageDeleter {
    void operator()(PlanarImage* image) const { kp_free(image); }
};
using ImagePtr = std::unique_ptr<PlanarImage, ImageDeleter>;

TEST(CcfLayers, BlockLengthWeights)
{
    struct Case {
        std::uint8_t bytes[4];
        std::uint64_t length;
    };
    // The first three bytes weigh 1, 256 and 65536, so { 1, 2, 3, 0 } gives 1 + 512 + 196608 =
    // 197121. The fourth is expected to weigh 1677216, so the length is not a plain 32-bit
    // little-endian number. The other tests do not depend on that weight, because layerBlock
    // writes 0 there.
    const Case cases[] = {
        { { 0, 0, 0, 1 }, 1677216 },
        { { 1, 2, 3, 0 }, 1 + 2 * 256 + 3 * 65536 },
        { { 255, 255, 255, 255 }, 16777215 + 255ull * 1677216 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ccf_layer_block_length(c.bytes), c.length);
}

TEST(CcfLayers, DoublingRepeatsTheLastColumnAndRowForOddSizes)
{
    const Bytes source = { 'a', 'b', 'c', 'd', 'e', 'f' };
    struct Case {
        std::int32_t width, height;
        const char* rows;
    };
    // Twice 3 × 2 is 6 × 4, which the second case asks for exactly. The first asks for one more
    // column and row, and these repeat the last source sample: "abc" becomes "aabbccc", and the
    // "def" row appears three times.
    const Case cases[] = {
        { 7, 5,
            "aabbccc"
            "aabbccc"
            "ddeefff"
            "ddeefff"
            "ddeefff" },
        { 6, 4,
            "aabbcc"
            "aabbcc"
            "ddeeff"
            "ddeeff" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // The four '#' bytes behind the plane must survive, which shows that the odd sizes do not
        // write past the last row.
        Bytes target(static_cast<std::size_t>(c.width) * c.height + 4, '#');
        EXPECT_EQ(ccf_upsample2x(source.data(), 3, 2, target.data(), c.width, c.height), 0);
        const std::string rows(c.rows);
        EXPECT_EQ(std::string(target.begin(), target.end() - 4), rows);
        EXPECT_EQ(std::string(target.end() - 4, target.end()), "####");
    }
    // Width 8 is beyond 2 × 3 + 1 = 7, the widest target that one repeated column can fill. The
    // buffer is large enough for 8 × 4, so the refusal comes from the sizes alone.
    Bytes target(64, 0);
    EXPECT_EQ(ccf_upsample2x(source.data(), 3, 2, target.data(), 8, 4), 1);
}

// A 100 × 48 plane: a 6 × 3 map with three marks, a patch image 32 wide (two blocks per strip), so
// the third marked block comes from the second strip.
TEST(CcfLayers, BlockMappedPlaneTakesPatchesStripByStrip)
{
    const std::int32_t width = 100, height = 48;
    const std::int32_t header[kKipHeaderWords] = { 0, 0, width, height, 8, 0, 1, 0, 0 };
    ImagePtr image(kp_create(header));
    // Each map sample stands for a 16 × 16 block. The six columns cover x = 0 to 95, so the last
    // four columns of the 100 wide plane can come only from the doubled half plane.
    const Bytes map = { 0, 1, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0, 1, /**/ 1, 0, 0, 0, 0, 0 };
    const Bytes half = ccftest::encodeJpeg(50, 24, { ccftest::gradient(50, 24, 1) });
    const Bytes patchJpeg = ccftest::encodeJpeg(32, 32, { ccftest::gradient(32, 32, 9) });
    // The order of the blocks matters: the map as a type 2 plane stream, then the half-size JPEG,
    // then the patch JPEG, both of type 1.
    Bytes data = ccftest::layerBlock(2, ccftest::planeStream(6, 3, map, 1));
    const Bytes halfBlock = ccftest::layerBlock(1, half);
    const Bytes patchBlock = ccftest::layerBlock(1, patchJpeg);
    data.insert(data.end(), halfBlock.begin(), halfBlock.end());
    data.insert(data.end(), patchBlock.begin(), patchBlock.end());
    std::uint64_t position = 0;
    ccf_clear_error_status();
    ASSERT_EQ(ccf_layer_block_map(data.data(), data.size(), &position, image.get(), 0), 0);
    EXPECT_EQ(position, data.size());

    const Bytes halfPlane = ccftest::decodeJpegDirectly(half).planes[0];
    const Bytes patches = ccftest::decodeJpegDirectly(patchJpeg).planes[0];
    Bytes expected(width * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            expected[y * width + x] = halfPlane[(y / 2) * 50 + x / 2];
    }
    // Marks in map order: (1, 0) slot 0 of strip 0, (5, 1) slot 1, (0, 2) slot 0 of strip 1.
    const int marks[3][4] = { { 1, 0, 0, 0 }, { 5, 1, 16, 0 }, { 0, 2, 0, 16 } };
    // A mark holds the map column and row, then the x and y of its patch. The last one, { 0, 2, 0,
    // 16 }, copies patch rows 16 to 31 over plane rows 32 to 47.
    for (const auto& m : marks) {
        for (int dy = 0; dy < 16; ++dy) {
            for (int dx = 0; dx < 16; ++dx)
                expected[(m[1] * 16 + dy) * width + m[0] * 16 + dx] = patches[(m[3] + dy) * 32 + m[2] + dx];
        }
    }
    EXPECT_EQ(Bytes(image->pixels, image->pixels + expected.size()), expected);

    // Fewer patch blocks than marks, and blocks of the wrong type, are refused.
    Bytes tooFew = ccftest::layerBlock(2, ccftest::planeStream(6, 3, map, 1));
    tooFew.insert(tooFew.end(), halfBlock.begin(), halfBlock.end());
    const Bytes onePatchRow
        = ccftest::layerBlock(1, ccftest::encodeJpeg(32, 16, { ccftest::gradient(32, 16, 9) }));
    tooFew.insert(tooFew.end(), onePatchRow.begin(), onePatchRow.end());
    // A 32 × 16 patch image holds two blocks for three marks. The second input starts with a type
    // 1 block where the type 2 map has to be.
    for (const Bytes* bad : std::initializer_list<const Bytes*> { &tooFew, &halfBlock }) {
        position = 0;
        ccf_clear_error_status();
        EXPECT_EQ(ccf_layer_block_map(bad->data(), bad->size(), &position, image.get(), 0), 1);
        EXPECT_EQ(ccf_error_status(), kCcfStatusFailure);
    }
}

TEST(CcfLayers, JpegLayersOfTheWrongSizeAreRefused)
{
    const std::int32_t header[kKipHeaderWords] = { 0, 0, 20, 12, 8, 0, 3, 0, 0 };
    ImagePtr image(kp_create(header));
    struct Case {
        const char* what;
        int type;
        int width, height;
        int result;
    };
    const Case cases[] = {
        { "full at full size", 1, 20, 12, 0 },
        { "full smaller", 1, 16, 12, 1 },
        { "half at half size", 2, 10, 6, 0 },
        { "half larger", 2, 11, 6, 1 },
        { "half at full size", 2, 20, 12, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The block type is 1 in every case; the case's own type field just picks the reader, 1
        // for full size and 2 for half size.
        const Bytes block = ccftest::layerBlock(
            1, ccftest::encodeJpeg(c.width, c.height, { ccftest::gradient(c.width, c.height, 0) }));
        std::uint64_t position = 0;
        ccf_clear_error_status();
        const int result = c.type == 1
            ? ccf_layer_jpeg_full(block.data(), block.size(), &position, image.get(), 1)
            : ccf_layer_jpeg_half(block.data(), block.size(), &position, image.get(), 1);
        EXPECT_EQ(result, c.result);
        // A block that runs past the data is refused before it is read.
        position = 0;
        // The 20 × 12 pictures of the first and last cases fit this reader, so there the missing
        // byte alone causes the refusal.
        EXPECT_EQ(ccf_layer_jpeg_full(block.data(), block.size() - 1, &position, image.get(), 1), 1);
    }
}

} // namespace
