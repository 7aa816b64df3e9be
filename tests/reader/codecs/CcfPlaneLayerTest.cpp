// Plane streams into CCF target planes: one page per bit, packed pages of several bits (from the
// fixture generator and the test writer), and the arguments and streams that are refused.
#include "reader/codecs/ccf/CcfPlaneLayer.h"
#include "writers/ccf/FixturePatterns.h"
#include "writers/ccf/Jbig2Segments.h"
#include "writers/ccf/PlaneStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using ccfgen::Bitmap;

// A packed page for B bits of a width × height plane: row y of bit k at page row y × B + k.
std::vector<std::uint8_t> packedStream(const std::vector<Bitmap>& bits, bool typicalPrediction)
{
    // The size comes from the first bitmap, so the list must not be empty and all bitmaps must
    // have that size.
    const std::uint32_t width = bits[0].width;
    const std::uint32_t height = bits[0].height;
    const auto count = static_cast<std::uint32_t>(bits.size());
    // Three bits of a 13 × 5 plane make a page of 13 × 15. Row 1 of bit 2 then lies at page row 1
    // × 3 + 2 = 5.
    Bitmap page(static_cast<int>(width), static_cast<int>(height * count));
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t k = 0; k < count; ++k)
            std::copy_n(bits[k].pixels.begin() + std::ptrdiff_t(y) * width, width,
                page.pixels.begin() + (std::ptrdiff_t(y) * count + k) * width);
    }
    return ccfgen::assemblePlaneStream({ ccfgen::writeJbig2Page(page, typicalPrediction) });
}

TEST(CcfPlaneLayer, PackedBitsAddTheirPositionsIntoTheirPlanes)
{
    const std::uint32_t width = 13, height = 5;
    const std::vector<Bitmap> bits = { ccfgen::randomBitmap(width, height, 1),
        ccfgen::randomBitmap(width, height, 2), ccfgen::randomBitmap(width, height, 3) };
    // Entry k of planeOfBit and positionOfBit says which target plane bit k goes to and at which
    // bit position. The entries of bitsPerPlane add up to the number of bits packed in the page,
    // three here.
    struct Case {
        const char* what;
        int planeCount;
        int bitsPerPlane[2];
        int planeOfBit[3];
        int positionOfBit[3];
    };
    // In the last case bit 0 goes to plane 0 with weight 16, while plane 1 gets bit 1 with weight
    // 2 and bit 2 with weight 1. The order of the bits in the page therefore does not fix their
    // positions.
    const Case cases[] = {
        { "positions 7, 6, 5 in one plane", 1, { 3, 0 }, { 0, 0, 0 }, { 7, 6, 5 } },
        { "positions 0, 1, 2 in one plane", 1, { 3, 0 }, { 0, 0, 0 }, { 0, 1, 2 } },
        { "two planes", 2, { 1, 2 }, { 0, 1, 1 }, { 4, 1, 0 } },
    };
    // Typical prediction changes how the page is coded, not its pixels, so both streams must give
    // the same planes.
    for (bool typicalPrediction : { false, true }) {
        const std::vector<std::uint8_t> stream = packedStream(bits, typicalPrediction);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // The 0xAA filling shows two things at once: a plane in use must be cleared before
            // bits are added to it, and a plane beyond planeCount must stay as it was.
            std::vector<std::uint8_t> planes[2] = { std::vector<std::uint8_t>(width * height, 0xAA),
                std::vector<std::uint8_t>(width * height, 0xAA) };
            std::uint8_t* targets[2] = { planes[0].data(), planes[1].data() };
            std::int32_t outWidth = 0, outHeight = 0;
            ASSERT_EQ(ccf_decode_plane_layer(width, height, &outWidth, &outHeight, c.planeCount, targets,
                          c.bitsPerPlane, c.planeOfBit, c.positionOfBit, stream.size(), stream.data()),
                0);
            EXPECT_EQ(outWidth, 13);
            EXPECT_EQ(outHeight, 5);
            std::vector<std::uint8_t> expected[2] = { std::vector<std::uint8_t>(width * height, 0),
                std::vector<std::uint8_t>(width * height, c.planeCount > 1 ? 0 : 0xAA) };
            // The positions within one plane differ, so the sum has no carries and fits a byte;
            // positions 7, 6 and 5 reach at most 128 + 64 + 32 = 224.
            for (int k = 0; k < 3; ++k) {
                for (std::size_t i = 0; i < width * height; ++i)
                    expected[c.planeOfBit[k]][i]
                        += static_cast<std::uint8_t>(bits[k].pixels[i] << c.positionOfBit[k]);
            }
            EXPECT_EQ(planes[0], expected[0]);
            EXPECT_EQ(planes[1], expected[1]);
        }
    }
}

TEST(CcfPlaneLayer, OnePagePerBitFillsTheLowBitsOfOnePlane)
{
    const std::vector<Bitmap> pages = { ccfgen::randomBitmap(20, 12, 5), ccfgen::randomBitmap(20, 12, 6) };
    // The two pages differ in typical prediction, so one stream may mix both settings.
    const std::vector<std::uint8_t> stream = ccfgen::assemblePlaneStream(
        { ccfgen::writeJbig2Page(pages[0], false), ccfgen::writeJbig2Page(pages[1], true) });
    // Asking for five bits with two pages must give the same samples as asking for two: the pages
    // fill the low bits and the missing ones add nothing.
    for (int asked : { 2, 5 }) {
        std::vector<std::uint8_t> plane(20 * 12, 0xEE);
        std::uint8_t* targets[1] = { plane.data() };
        const int bitsPerPlane[1] = { asked };
        const int planeOfBit[8] = {};
        // All positions are 0, yet the first page is expected at weight 2. With separate pages the
        // page order sets the weight, so pixels 1 and 0 give 2, and 0 and 1 give 1.
        const int positionOfBit[8] = {};
        std::int32_t outWidth = 0, outHeight = 0;
        ASSERT_EQ(ccf_decode_plane_layer(20, 12, &outWidth, &outHeight, 1, targets, bitsPerPlane, planeOfBit,
                      positionOfBit, stream.size(), stream.data()),
            0);
        for (std::size_t i = 0; i < plane.size(); ++i)
            EXPECT_EQ(plane[i], pages[0].pixels[i] * 2 + pages[1].pixels[i]) << i;
    }
}

TEST(CcfPlaneLayer, RefusedArgumentsAndStreamsLeaveTheTargetsAlone)
{
    const std::vector<Bitmap> pages = { ccfgen::randomBitmap(16, 4, 5), ccfgen::randomBitmap(16, 4, 6) };
    const std::vector<std::uint8_t> twoPages = ccfgen::assemblePlaneStream(
        { ccfgen::writeJbig2Page(pages[0], false), ccfgen::writeJbig2Page(pages[1], false) });
    const std::vector<std::uint8_t> packed = packedStream(pages, false);
    // The first byte of a plane stream is its version; the rest of this copy stays valid, so that
    // byte alone causes the refusal.
    std::vector<std::uint8_t> version0 = twoPages;
    version0[0] = 0;
    const std::vector<std::uint8_t> oneByte = { 1 };
    // Both arrays have nine entries so that the nine-bit case, one more than a sample can hold,
    // still passes a full list. Entries left out of a case are 0.
    struct Case {
        const char* what;
        const std::vector<std::uint8_t>* stream;
        int planeCount;
        int bitsPerPlane[2];
        int planeOfBit[9];
        int positionOfBit[9];
    };
    // The counts 3 and -1 add up to a plausible 2, so each count has to be checked and not just
    // their sum. Separate pages serve one target plane only, although a packed page may serve two.
    // In the last case the packed page has 4 × 2 = 8 rows, while three bits would need 4 × 3 = 12.
    const Case cases[] = {
        { "version 0", &version0, 1, { 2, 0 }, {}, { 1, 0 } },
        { "one byte", &oneByte, 1, { 2, 0 }, {}, { 1, 0 } },
        { "no bits", &twoPages, 1, { 0, 0 }, {}, {} },
        { "nine bits", &packed, 2, { 5, 4 }, {}, {} },
        { "negative bits", &packed, 2, { 3, -1 }, {}, { 1, 0 } },
        { "bit position 8", &packed, 1, { 2, 0 }, {}, { 8, 0 } },
        { "negative bit position", &packed, 1, { 2, 0 }, {}, { 1, -1 } },
        { "target plane outside the list", &packed, 1, { 2, 0 }, { 0, 1 }, { 1, 0 } },
        { "more pages than bits asked", &twoPages, 1, { 1, 0 }, {}, { 0 } },
        { "pages for two target planes", &twoPages, 2, { 1, 1 }, { 0, 1 }, { 0, 0 } },
        { "packed page of another height", &packed, 1, { 3, 0 }, {}, { 2, 1, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> planes[2]
            = { std::vector<std::uint8_t>(64, 0x77), std::vector<std::uint8_t>(64, 0x77) };
        // Both pointers are valid even when planeCount is 1, so a write through the entry outside
        // the list would show up in the second plane instead of corrupting memory.
        std::uint8_t* targets[2] = { planes[0].data(), planes[1].data() };
        // A size of -5 cannot come from a stream, so finding it unchanged shows that the output is
        // not touched on refusal.
        std::int32_t outWidth = -5, outHeight = -5;
        EXPECT_EQ(ccf_decode_plane_layer(16, 4, &outWidth, &outHeight, c.planeCount, targets, c.bitsPerPlane,
                      c.planeOfBit, c.positionOfBit, c.stream->size(), c.stream->data()),
            1);
        EXPECT_EQ(outWidth, -5);
        for (const auto& plane : planes)
            EXPECT_TRUE(std::all_of(plane.begin(), plane.end(), [](std::uint8_t v) { return v == 0x77; }));
    }
}

} // namespace
