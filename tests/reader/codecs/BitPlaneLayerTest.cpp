// Bit-plane layers: which stream goes to which bit, 1-bit targets, targets of another size, new
// images, and streams that are refused (version, lengths, more planes than asked, every prefix).
#include "reader/codecs/ccf/BitPlaneLayer.h"
#include "writers/ccf/FixturePatterns.h"
#include "writers/ccf/Jbig2Segments.h"
#include "writers/ccf/PlaneStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using ccfgen::Bitmap;

// Lets a unique_ptr release its image through kp_free. The decoder is handed the address of a
// separate raw pointer, so ownership stays here while a test checks whether that pointer was
// replaced.
struct ImageDeleter {
    void operator()(PlanarImage* image) const { kp_free(image); }
};
using ImagePtr = std::unique_ptr<PlanarImage, ImageDeleter>;

// The header words set here are width, height, depth and, in the seventh place, the number of
// planes, which is 1.
ImagePtr create(std::int32_t width, std::int32_t height, std::int32_t depth)
{
    const std::int32_t header[kKipHeaderWords] = { 0, 0, width, height, depth, 0, 1, 0, 0 };
    return ImagePtr(kp_create(header));
}

// N random pages of one size, their files and the plane stream that carries them.
struct Stack {
    std::vector<Bitmap> pages;
    std::vector<std::vector<std::uint8_t>> files;
    std::vector<std::uint8_t> stream;
};

// Each page gets its own seed and third argument, so two planes put in the wrong order show up as
// wrong pixel values. Odd pages are written with the flag of writeJbig2Page set and even ones
// without it, so a stack of two or more carries both forms in one stream.
Stack makeStack(std::uint32_t width, std::uint32_t height, int planes)
{
    Stack stack;
    for (int i = 0; i < planes; ++i) {
        stack.pages.push_back(ccfgen::randomBitmap(width, height, 100 + i, 20 + 7 * i));
        stack.files.push_back(ccfgen::writeJbig2Page(stack.pages.back(), i % 2 == 1));
    }
    stack.stream = ccfgen::assemblePlaneStream(stack.files);
    return stack;
}

// The value each pixel should take when plane i of P sets bit P − 1 − i.
std::vector<std::uint8_t> expectedValues(const Stack& stack)
{
    // A stack without pages has no pages[0] to take the size from, so it gives an empty result.
    const std::size_t planes = stack.pages.size();
    std::vector<std::uint8_t> values(planes == 0 ? 0 : stack.pages[0].pixels.size(), 0);
    for (std::size_t i = 0; i < planes; ++i) {
        // With three planes, a pixel set in pages 0 and 2 only becomes (1 << 2) | (1 << 0) = 5.
        // This needs page pixels that are stored as 0 or 1.
        for (std::size_t p = 0; p < values.size(); ++p)
            values[p] = static_cast<std::uint8_t>(values[p] | (stack.pages[i].pixels[p] << (planes - 1 - i)));
    }
    return values;
}

TEST(BitPlaneLayer, StreamPlanesFillTheLowBitsMostSignificantFirst)
{
    for (int planes : { 1, 3, 8 }) {
        // Rows of 13 pixels end inside a byte of the packed bitmap, while rows of 64 fill whole
        // bytes.
        for (std::uint32_t width : { 13u, 64u }) {
            SCOPED_TRACE(testing::Message() << planes << " planes, width " << width);
            const Stack stack = makeStack(width, 9, planes);
            ImagePtr image = create(static_cast<std::int32_t>(width), 9, 8);
            PlanarImage* target = image.get();
            ASSERT_EQ(jbig2_planes_decode(stack.stream.data(), stack.stream.size(), &target, 8), 0);
            // The image passed in has to be filled in place: a replaced pointer would leave the
            // unique_ptr holding a different image from the one decoded.
            EXPECT_EQ(target, image.get());
            const std::vector<std::uint8_t> values = expectedValues(stack);
            // The expected values have no gaps between rows, so this also holds the plane to rows
            // exactly width bytes apart, even for width 13.
            EXPECT_TRUE(std::equal(values.begin(), values.end(), kp_plane(image.get(), 0)));
            // Three planes may give at most 7, so a value of 8 or more would mean that a plane
            // went to a high bit.
            EXPECT_LT(*std::max_element(image->pixels, image->pixels + width * 9), 1 << planes);
        }
    }
}

TEST(BitPlaneLayer, NoPlanesLeaveTheTargetAlone)
{
    // Version 1 with a count of zero is a complete stream: it succeeds and writes nothing, unlike
    // the refused streams further down.
    const std::vector<std::uint8_t> stream = { 1, 0 };
    ImagePtr image = create(4, 4, 8);
    // The filler is not zero, so a target that was merely cleared would be noticed too.
    std::fill_n(image->pixels, 16, 0x5A);
    PlanarImage* target = image.get();
    EXPECT_EQ(jbig2_planes_decode(stream.data(), stream.size(), &target, 8), 0);
    EXPECT_TRUE(std::all_of(image->pixels, image->pixels + 16, [](std::uint8_t v) { return v == 0x5A; }));
}

// The limit stays at 8 although the target has room for one plane only. Two planes into such a
// target are refused in RefusedStreams.
TEST(BitPlaneLayer, ABilevelTargetTakesOnePageBitReversed)
{
    const Stack stack = makeStack(13, 5, 1);
    ImagePtr image = create(13, 5, 1);
    PlanarImage* target = image.get();
    ASSERT_EQ(jbig2_planes_decode(stack.stream.data(), stack.stream.size(), &target, 8), 0);
    for (std::uint32_t y = 0; y < 5; ++y) {
        for (std::uint32_t x = 0; x < 13; ++x) {
            // A row of 13 pixels takes two bytes, and pixel x sits at bit x % 8 counted from the
            // low end: pixel 9 is bit 1 of the second byte.
            const int bit = (image->pixels[y * 2 + x / 8] >> (x % 8)) & 1;
            EXPECT_EQ(bit, stack.pages[0].at(x, y)) << x << "," << y;
        }
        // Pixels 8 to 12 use bits 0 to 4 of the second byte, which leaves bits 5 to 7 to be zero.
        EXPECT_EQ(image->pixels[y * 2 + 1] >> 5, 0) << "bits beyond the width stay clear";
    }
}

TEST(BitPlaneLayer, WithoutATargetANewClearedImageOfThePageSizeIsMade)
{
    const Stack stack = makeStack(21, 7, 2);
    PlanarImage* target = nullptr;
    ASSERT_EQ(jbig2_planes_decode(stack.stream.data(), stack.stream.size(), &target, 8), 0);
    // Ownership is taken before the checks that follow, so the image is freed even when one of
    // them fails. A null pointer would do no harm, as unique_ptr does not call its deleter for it.
    ImagePtr image(target);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(kp_width(target), 21);
    EXPECT_EQ(kp_height(target), 7);
    // The new image is 8 bits deep even though the stream has only two planes.
    EXPECT_EQ(kp_depth(target), 8);
    const std::vector<std::uint8_t> values = expectedValues(stack);
    // Two planes give values from 0 to 3, so anything left in the upper six bits of a new image
    // that was not cleared would fail here.
    EXPECT_TRUE(std::equal(values.begin(), values.end(), target->pixels));
}

TEST(BitPlaneLayer, ExpandingBitsTouchesOnlyTheRowsWidth)
{
    // Width 13: one whole byte and the high 5 bits of the next; the low 3 bits are not pixels.
    const std::uint8_t bitmap[2 * 2] = { 0xFF, 0xFF, 0x81, 0x08 };
    std::uint8_t plane[13 * 2 + 1];
    // Starting from 1 tells setting a bit from storing a value: bit 3 gives 1 | 8 = 9, where a
    // plain store would give 8.
    std::fill_n(plane, sizeof plane, 1);
    jbig2_expand_bits(13, 2, plane, 3, 2, bitmap);
    // In row 1, 0x81 sets pixels 0 and 7, and 0x08 sets pixel 12. If the three spare bits of row 0
    // were expanded as well, they would run into the start of row 1 and turn its pixels 1 and 2
    // into 9.
    const std::uint8_t expected[13 * 2 + 1] = { 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, // row 0
        9, 1, 1, 1, 1, 1, 1, 9, 1, 1, 1, 1, 9, // row 1
        1 }; // guard
    EXPECT_TRUE(std::equal(plane, plane + sizeof plane, expected));
    jbig2_expand_bits(13, 2, plane, 8, 2, bitmap); // no bit: nothing changes
    EXPECT_TRUE(std::equal(plane, plane + sizeof plane, expected));
}

TEST(BitPlaneLayer, RefusedStreams)
{
    const Stack three = makeStack(16, 4, 3);
    const Stack ten = makeStack(16, 4, 10);
    const Stack two = makeStack(16, 4, 2);
    const Stack other = makeStack(16, 5, 1);
    std::vector<std::uint8_t> version0 = three.stream;
    version0[0] = 0;
    std::vector<std::uint8_t> version2 = three.stream;
    version2[0] = 2;
    std::vector<std::uint8_t> hugeLength = three.stream;
    // Bytes 6 to 9 hold the second of the three lengths. Added to an offset in 32 bits, 0xFFFFFFFF
    // would wrap round to a small number and seem to fit.
    std::fill_n(hugeLength.begin() + 6, 4, 0xFF);
    std::vector<std::uint8_t> lengthsTooLong = three.stream;
    // Byte 13 is the low byte of the third length, as lengths are stored with the high byte first.
    lengthsTooLong[2 + 4 * 2 + 3] += 1; // the last stream one byte past the end
    // A count of 3 calls for twelve bytes of lengths, but only four follow.
    std::vector<std::uint8_t> tableCut = { 1, 3, 0, 0, 0, 1 };
    // One page whose region the decoder cannot take (MMR coding): refused, never a blank plane.
    const std::vector<std::uint8_t> mmr = ccfgen::assemblePlaneStream({ ccfgen::assembleJbig2File({
        { 0, 48, 1, ccfgen::pageInformationData(16, 4) },
        { 1, 38, 1,
            ccfgen::genericRegionData(16, 4, ccfgen::kTemplate2Flags | 0x01, { 0x12, 0x34, 0xFF, 0xAC }) },
        { 2, 51, 0, {} },
    }) });
    struct Case {
        const char* what;
        const std::vector<std::uint8_t>* stream;
        std::int32_t depth;
        int limit;
        // True where the refusal also prints its line on stderr: a wrong version or a stream too
        // short to hold the count. The other refusals have to be silent.
        bool message;
    };
    const std::vector<std::uint8_t> oneByte = { 1 };
    // Limit 9 is refused although three planes would fit under it, so the limit itself may not
    // exceed 8.
    const Case cases[] = {
        { "version 0", &version0, 8, 8, true },
        { "version 2", &version2, 8, 8, true },
        { "one byte", &oneByte, 8, 8, true },
        { "lengths table cut", &tableCut, 8, 8, false },
        { "a length of 0xFFFFFFFF", &hugeLength, 8, 8, false },
        { "lengths past the stream", &lengthsTooLong, 8, 8, false },
        { "more planes than the limit", &ten.stream, 8, 8, false },
        { "more planes than asked", &three.stream, 8, 2, false },
        { "limit 0", &three.stream, 8, 0, false },
        { "limit 9", &three.stream, 8, 9, false },
        { "two planes into a bilevel target", &two.stream, 1, 8, false },
        { "page taller than the target", &other.stream, 8, 8, false },
        { "a region the decoder cannot take", &mmr, 8, 8, false },
        { "a region the decoder cannot take, bilevel", &mmr, 1, 8, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImagePtr image = create(16, 4, c.depth);
        PlanarImage* target = image.get();
        testing::internal::CaptureStderr();
        EXPECT_EQ(jbig2_planes_decode(c.stream->data(), c.stream->size(), &target, c.limit), -1);
        const std::string written = testing::internal::GetCapturedStderr();
        EXPECT_EQ(written, c.message ? "Now nonsupport!!\n" : "");
        EXPECT_EQ(target, image.get());
        // The whole buffer must still be zero. In the two cases with a bad later length the first
        // plane is intact, so the lengths have to be checked before any plane is written.
        EXPECT_TRUE(std::all_of(image->pixels, image->pixels + kp_buffer_bytes(image->header),
            [](std::uint8_t v) { return v == 0; }));
    }
}

TEST(BitPlaneLayer, EveryPrefixIsRefused)
{
    const Stack stack = makeStack(12, 6, 2);
    // Starts with an empty stream and stops one byte short of the whole one, which would be
    // accepted.
    for (std::size_t cut = 0; cut < stack.stream.size(); ++cut) {
        ImagePtr image = create(12, 6, 8);
        PlanarImage* target = image.get();
        testing::internal::CaptureStderr();
        EXPECT_EQ(jbig2_planes_decode(stack.stream.data(), cut, &target, 8), -1) << cut;
        // Ends the capture, since googletest allows only one at a time. The text is dropped
        // because only the shortest prefixes are expected to print, and what counts here is the
        // return value.
        testing::internal::GetCapturedStderr();
    }
}

TEST(BitPlaneLayer, APageOfAnotherSizeIsRefusedBeforeItsBitmapIsMade)
{
    // A page of 60000 × 60000 pixels would take 450 MB; the 640 × 479 target refuses it at once.
    const std::vector<ccfgen::Jbig2RawSegment> segments = {
        { 0, 48, 1, ccfgen::pageInformationData(60000, 60000) },
        { 1, 51, 0, {} },
    };
    const std::vector<std::uint8_t> stream
        = ccfgen::assemblePlaneStream({ ccfgen::assembleJbig2File(segments) });
    ImagePtr image = create(640, 479, 8);
    PlanarImage* target = image.get();
    EXPECT_EQ(jbig2_planes_decode(stream.data(), stream.size(), &target, 8), -1);
    // A complete page that is only one row too tall: a near miss is refused just like the huge
    // one.
    const Stack page640 = makeStack(640, 480, 1);
    EXPECT_EQ(jbig2_planes_decode(page640.stream.data(), page640.stream.size(), &target, 8), -1);
}

} // namespace
