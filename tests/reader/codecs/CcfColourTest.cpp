// The two inverse colour conversions, pixel by pixel.
#include "reader/codecs/ccf/CcfColour.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Frees the image through kp_free when a test ends, also when it ends early.
struct ImageDeleter {
    void operator()(PlanarImage* image) const { kp_free(image); }
};

TEST(CcfColour, PixelsConvertAsTheFormulasSay)
{
    // Mode 1 goes through ccf_ycc_to_rgb_table and mode 2 through ccf_ycc_to_rgb. The two differ
    // even for equal inputs: 128, 128, 128 stays as it is in mode 1 but becomes 167, 106, 139 in
    // mode 2.
    struct Case {
        int mode;
        std::uint8_t in[3];
        std::uint8_t out[3];
    };
    const Case cases[] = {
        { 1, { 100, 128, 128 }, { 100, 100, 100 } },
        { 1, { 255, 128, 255 }, { 255, 164, 255 } },
        { 1, { 0, 255, 0 }, { 0, 48, 225 } },
        { 1, { 76, 85, 255 }, { 254, 0, 0 } },
        { 2, { 0, 0, 0 }, { 0, 128, 0 } },
        { 2, { 128, 128, 128 }, { 167, 106, 139 } },
        { 2, { 255, 255, 255 }, { 255, 84, 255 } },
    };
    for (const Case& c : cases) {
        // The int casts make the bytes print as numbers, since a stream would show them as
        // characters.
        SCOPED_TRACE(testing::Message()
            << "mode " << c.mode << " " << int(c.in[0]) << "," << int(c.in[1]) << "," << int(c.in[2]));
        // Two pixels in one row of three planes. Both get the same input, so the step from one
        // pixel to the next is tested as well.
        const std::int32_t header[kKipHeaderWords] = { 0, 0, 2, 1, 8, 0, 3, 0, 0 };
        std::unique_ptr<PlanarImage, ImageDeleter> image(kp_create(header));
        for (int p = 0; p < 3; ++p) {
            kp_plane(image.get(), p)[0] = c.in[p];
            kp_plane(image.get(), p)[1] = c.in[p];
        }
        EXPECT_EQ(c.mode == 1 ? ccf_ycc_to_rgb_table(image.get()) : ccf_ycc_to_rgb(image.get()), 0);
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(kp_plane(image.get(), p)[0], c.out[p]) << "plane " << p;
            EXPECT_EQ(kp_plane(image.get(), p)[1], c.out[p]) << "plane " << p;
        }
    }
}

// Sums can leave the byte range on both sides: Y 255 with Cr 255 gives red 433, and Y 0 with Cr 0
// gives red -178 before this cut.
std::uint8_t clamped(int value)
{
    return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Every Y, Cb, Cr against the sums of the nine tables, divided with truncation toward zero.
TEST(CcfColour, TableConversionIsExactForEveryPixel)
{
    // The 65536 pixels hold each pair of Cb and Cr once, and the 256 rounds over Y then cover all
    // 16777216 inputs.
    const std::int32_t header[kKipHeaderWords] = { 0, 0, 256, 256, 8, 0, 3, 0, 0 };
    std::unique_ptr<PlanarImage, ImageDeleter> image(kp_create(header));
    int mismatches = 0;
    for (int y = 0; y < 256; ++y) {
        std::uint8_t* p0 = kp_plane(image.get(), 0);
        std::uint8_t* p1 = kp_plane(image.get(), 1);
        std::uint8_t* p2 = kp_plane(image.get(), 2);
        // The planes are filled again in each round because the conversion overwrites them with
        // its result.
        for (int i = 0; i < 65536; ++i) {
            p0[i] = static_cast<std::uint8_t>(y);
            p1[i] = static_cast<std::uint8_t>(i >> 8);
            p2[i] = static_cast<std::uint8_t>(i);
        }
        ccf_ycc_to_rgb_table(image.get());
        for (int i = 0; i < 65536; ++i) {
            const int cb = i >> 8, cr = i & 255;
            // The added half of the divisor rounds to nearest. For Y 76, Cb 85, Cr 255 the sum is
            // 254554301, which gives 254. The largest sum of the three channels is about 480
            // million, so int is wide enough.
            const int r = (1000000 * y - 7 * (cb - 128) + 1402000 * (cr - 128) + 500000) / 1000000;
            const int g = (100000 * y - 34413 * (cb - 128) - 71414 * (cr - 128) + 50000) / 100000;
            const int b = (1000000 * y + 1772000 * (cb - 128) + 15 * (cr - 128) + 500000) / 1000000;
            // Adds one for a pixel with any wrong channel. Counting keeps a broken table from
            // printing millions of failures.
            mismatches += p0[i] != clamped(r) || p1[i] != clamped(g) || p2[i] != clamped(b);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Having fewer than three planes is no error: both conversions return 0 and leave the pixel as it
// was.
TEST(CcfColour, AnImageOfFewerPlanesIsLeftAlone)
{
    const std::int32_t header[kKipHeaderWords] = { 0, 0, 3, 1, 8, 0, 1, 0, 0 };
    std::unique_ptr<PlanarImage, ImageDeleter> image(kp_create(header));
    image->pixels[0] = 7;
    EXPECT_EQ(ccf_ycc_to_rgb_table(image.get()), 0);
    EXPECT_EQ(ccf_ycc_to_rgb(image.get()), 0);
    EXPECT_EQ(image->pixels[0], 7);
}

} // namespace
