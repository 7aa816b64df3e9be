// Planar images: buffer sizes and plane offsets, headers refused before allocation, plane access
// out of range, and the default header.
#include "reader/codecs/kip/PlanarImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

// Hands the image back through kp_free when an ImagePtr goes out of scope, also when a failed
// ASSERT leaves the test early.
struct ImageDeleter {
    void operator()(PlanarImage* image) const { kp_free(image); }
};
using ImagePtr = std::unique_ptr<PlanarImage, ImageDeleter>;

// Builds a header with zeros in the words the tests don't vary. The result is an empty pointer
// when kp_create refuses the header, which the refusal test relies on.
ImagePtr create(std::int32_t width, std::int32_t height, std::int32_t depth, std::int32_t planes)
{
    const std::int32_t header[kKipHeaderWords] = { 0, 0, width, height, depth, 0, planes, 0, 0 };
    return ImagePtr(kp_create(header));
}

TEST(PlanarImage, BufferSizesAndPlaneOffsets)
{
    struct Case {
        std::int32_t width, height, depth, planes;
        std::uint64_t bufferBytes;
        std::uint64_t lastPlaneOffset;
    };
    // At depth 1 a row is rounded up to whole bytes: 13 pixels take 2 bytes, so two rows take 4.
    // With two planes of 9 × 1, the planes take 2 bytes each and the last starts at 2. Depth 24
    // puts three bytes per pixel in a single plane: 5 × 2 × 3 = 30.
    const Case cases[] = {
        { 13, 2, 1, 1, 4, 0 }, // two bytes a row
        { 8, 3, 1, 1, 3, 0 },
        { 9, 1, 1, 2, 4, 2 },
        { 640, 480, 8, 3, 921600, 614400 },
        { 1, 1, 8, 1, 1, 0 },
        { 61, 43, 8, 3, 61 * 43 * 3, 2 * 61 * 43 },
        { 5, 2, 24, 1, 30, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
            << c.width << "x" << c.height << " depth " << c.depth << " planes " << c.planes);
        ImagePtr image = create(c.width, c.height, c.depth, c.planes);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(kp_buffer_bytes(image->header), c.bufferBytes);
        EXPECT_EQ(static_cast<std::uint64_t>(kp_plane(image.get(), c.planes - 1) - image->pixels),
            c.lastPlaneOffset);
        // A new image must start with all its pixel bytes at zero.
        EXPECT_TRUE(
            std::all_of(image->pixels, image->pixels + c.bufferBytes, [](std::uint8_t v) { return v == 0; }));
        EXPECT_EQ(kp_width(image.get()), c.width);
        EXPECT_EQ(kp_height(image.get()), c.height);
        EXPECT_EQ(kp_depth(image.get()), c.depth);
        EXPECT_EQ(kp_planes(image.get()), c.planes);
        EXPECT_EQ(kp_mode(image.get()), 0);
    }
}

TEST(PlanarImage, HeadersThatWouldOverflowOrAreNonsenseAreRefusedBeforeAllocating)
{
    struct Case {
        const char* what;
        std::int32_t width, height, depth, planes;
    };
    // Each row breaks one rule. The width past the cap has a single row, so the side limit is what
    // refuses it, not the buffer size. 65535 × 65535 × 3 is 12884508675, which doesn't fit in 32
    // bits, while 20000 × 20000 does fit and meets the buffer limit instead.
    const Case cases[] = {
        { "zero width", 0, 10, 8, 1 },
        { "negative height", 10, -1, 8, 1 },
        { "width past the cap", kKipMaxSide + 1, 1, 8, 1 },
        { "32-bit product wraps", 65535, 65535, 8, 3 },
        { "buffer past the cap", 20000, 20000, 8, 1 },
        { "depth 0", 4, 4, 0, 1 },
        { "depth 12", 4, 4, 12, 1 },
        { "no planes", 4, 4, 8, 0 },
        { "negative planes", 4, 4, 8, -3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The error code outlives a call, so it is reset here; otherwise the code of the previous
        // case would satisfy the check.
        kp_error_state().code = kKipNoError;
        EXPECT_EQ(create(c.width, c.height, c.depth, c.planes), nullptr);
        EXPECT_EQ(kp_error_state().code, kKipAllocationFailed);
    }
}

TEST(PlanarImage, PlaneNumbersOutsideTheImageGiveNullAndCode14)
{
    ImagePtr image = create(4, 4, 8, 3);
    ASSERT_NE(image, nullptr);
    // The numbers lie just below the first plane, just past the last one, and far outside.
    for (int n : { -1, 3, 100 }) {
        kp_error_state().code = kKipNoError;
        EXPECT_EQ(kp_plane(image.get(), n), nullptr) << n;
        EXPECT_EQ(kp_error_state().code, kKipBadPlaneNumber) << n;
    }
    // A 4 × 4 plane at depth 8 takes 16 bytes, so plane 2 starts at byte 32.
    EXPECT_EQ(kp_plane(image.get(), 2), image->pixels + 32);
}

TEST(PlanarImage, DefaultHeaderAndFreeingNothing)
{
    std::int32_t* header = kp_defaultheader();
    ASSERT_NE(header, nullptr);
    const std::int32_t expected[kKipHeaderWords] = { 0, 0, 512, 432, 8, 0, 1, 0, 0 };
    EXPECT_TRUE(std::equal(header, header + kKipHeaderWords, expected));
    ImagePtr image(kp_create(header));
    // The header is released before the image is examined, so the image must not depend on the
    // caller's header after kp_create.
    kp_free_header(header);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(kp_buffer_bytes(kp_header(image.get())), 512u * 432u);
    // Both release functions must accept null and do nothing.
    kp_free(nullptr);
    kp_free_header(nullptr);
}

} // namespace
