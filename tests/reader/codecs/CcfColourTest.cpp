// The two inverse colour conversions, pixel by pixel.
#include "reader/codecs/CcfColour.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct ImageDeleter {
    void operator()(PlanarImage* image) const { kp_free(image); }
};

TEST(CcfColour, PixelsConvertAsTheFormulasSay)
{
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
        SCOPED_TRACE(testing::Message()
            << "mode " << c.mode << " " << int(c.in[0]) << "," << int(c.in[1]) << "," << int(c.in[2]));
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
