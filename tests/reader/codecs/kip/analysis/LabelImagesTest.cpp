// Labelling planar images: the checks on the image, the plane index taken modulo the plane count,
// and the 3-plane picture of a label map.
#include "reader/codecs/kip/analysis/LabelImages.h"

#include "reader/codecs/ccf/CcfContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Lets ImagePtr release images through kp_free, both those made by create and the picture returned
// by label_map_image_8_whole.
struct ImageDeleter {
    void operator()(PlanarImage* image) const { kp_free(image); }
};
using ImagePtr = std::unique_ptr<PlanarImage, ImageDeleter>;

// Width, height, depth and plane count go into header words 2, 3, 4 and 6. A refused header gives
// an empty pointer, so callers check the result first.
ImagePtr create(std::int32_t width, std::int32_t height, std::int32_t depth, std::int32_t planes)
{
    const std::int32_t header[kKipHeaderWords] = { 0, 0, width, height, depth, 0, planes, 0, 0 };
    return ImagePtr(kp_create(header));
}

TEST(LabelImages, PictureHoldsTheLabelBitsInThreePlanes)
{
    // Threshold 0 leaves every pixel its own root, so pixel i shows label i.
    ImagePtr image = create(300, 2, 8, 1);
    ASSERT_TRUE(image);
    PlanarImage* raw = nullptr;
    ASSERT_EQ(label_map_image_8_whole(image.get(), 0, 0, &raw), 0);
    // The picture comes back through a raw pointer that the caller must free, so it is wrapped as
    // soon as the call has succeeded.
    ImagePtr picture(raw);
    ASSERT_EQ(kp_planes(picture.get()), 3);
    ASSERT_EQ(kp_width(picture.get()), 300);
    // 300 × 2 pixels push the labels past 255, so the second plane is needed. Label 599 is 2 × 256
    // + 87: it shows 87 in the first plane, 2 in the second and 0 in the third.
    const std::size_t count = 600;
    for (const std::size_t i :
        { std::size_t { 0 }, std::size_t { 255 }, std::size_t { 256 }, std::size_t { 599 } }) {
        EXPECT_EQ(picture->pixels[i], i & 0xFF);
        EXPECT_EQ(picture->pixels[count + i], i >> 8);
        EXPECT_EQ(picture->pixels[2 * count + i], 0);
    }
}

TEST(LabelImages, PlaneIndexIsTakenModuloThePlanes)
{
    // Plane 0 is uniform, plane 1 alternates: index 3 of two planes labels plane 1.
    ImagePtr image = create(4, 1, 8, 2);
    ASSERT_TRUE(image);
    // The samples are laid out plane after plane, four bytes for plane 0 and then four for plane
    // 1.
    const std::uint8_t samples[] = { 9, 9, 9, 9, 0, 5, 0, 5 };
    std::copy(std::begin(samples), std::end(samples), image->pixels);
    std::vector<std::uint32_t> labels(4);
    std::uint32_t regions = 0;
    // Index 3 modulo 2 is plane 1, where neighbours differ by 5, too much for threshold 1, so the
    // four pixels stay apart. Index 2 wraps to the uniform plane 0 and gives one region.
    ASSERT_EQ(label_image_plane_4_compact(image.get(), 0, 0, 3, 0, 3, 1, labels.data(), &regions), 0);
    EXPECT_EQ(regions, 4u);
    ASSERT_EQ(label_image_plane_4_compact(image.get(), 0, 0, 3, 0, 2, 1, labels.data(), &regions), 0);
    EXPECT_EQ(regions, 1u);
    // There is one threshold per plane. Plane 1's differences of 5 stay below its threshold of 6
    // and plane 0 has none, so all four pixels join.
    const int thresholds[] = { 1, 6 };
    ASSERT_EQ(label_image_planes_8(image.get(), 0, 0, 3, 0, thresholds, labels.data(), &regions), 0);
    EXPECT_EQ(regions, 1u);
}

TEST(LabelImages, RefusesOtherDepthsAndRectanglesOutside)
{
    ImagePtr bilevel = create(8, 2, 1, 1);
    ImagePtr grey = create(8, 2, 8, 1);
    ASSERT_TRUE(bilevel && grey);
    std::vector<std::uint32_t> labels(16);
    std::uint32_t regions = 0;
    struct Case {
        const PlanarImage* image;
        std::int32_t x1, y1;
    };
    // The bilevel rectangle lies inside its image, so depth alone causes that refusal. The grey
    // ones reach one column and one row too far.
    for (const Case& c :
        { Case { bilevel.get(), 7, 1 }, Case { grey.get(), 8, 1 }, Case { grey.get(), 7, 2 } }) {
        ccf_clear_error_status();
        EXPECT_EQ(
            label_image_plane_8(c.image, 0, 0, c.x1, c.y1, 0, 1, labels.data(), &regions), kCcfStatusFailure);
        // The pointer starts out non-null so that the check below shows the failing call resets
        // it. It is only borrowed: grey still owns the image.
        PlanarImage* picture = &*grey;
        EXPECT_EQ(label_map_image_4(c.image, 0, 0, c.x1, c.y1, 0, 1, &picture), kCcfStatusFailure);
        EXPECT_EQ(picture, nullptr);
    }
    ccf_clear_error_status();
}

} // namespace
