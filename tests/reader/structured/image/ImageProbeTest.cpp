// Picture sizes read from headers: PNG, JPEG and CCF, including the damaged and unusual ones.
#include "reader/structured/image/ImageProbes.h"

#include "tests/reader/structured/image/TestPictures.h"
#include "writers/ccf/CcfImageBuilder.h"

#include <gtest/gtest.h>

#include <string>

using namespace image_test;

namespace {

// Goes through the image writer itself, so the header is one it really writes; the plan keeps its
// defaults except for the frame's size.
Bytes ccfPicture(int width, int height)
{
    ccfgen::CcfImagePlan plan;
    plan.frame.width = width;
    plan.frame.height = height;
    return ccfgen::buildImage(plan).bytes;
}

// Takes the bytes by value, so the picture the other cases share stays whole. The checked `at`
// throws on a wrong offset instead of writing past the end.
Bytes withByte(Bytes bytes, std::size_t at, std::uint8_t value)
{
    bytes.at(at) = value;
    return bytes;
}

// Meant for sizes below the current one: a larger size would append zero bytes instead of cutting.
Bytes cut(Bytes bytes, std::size_t size)
{
    bytes.resize(size);
    return bytes;
}

// The sizes and `oneBit` are compared only when `status` is 0; rows that fail carry zeros there as
// filler.
struct ProbeCase {
    std::string name;
    int type;
    Bytes bytes;
    int status;
    int width;
    int height;
    int oneBit;
};

TEST(ImageProbeTest, HeadersGiveSizesOrFail)
{
    const Bytes png = pngOf(patternImage(37, 21));
    const Bytes ccf = ccfPicture(45, 19);
    const Bytes fill = jpegHeader(0xC0, 300, 200, 3);
    // An application segment of 900 bytes puts the frame header across a 512-byte refill.
    const Bytes straddling = jpegHeader(0xC2, 640, 481, 0, 900);
    // The offsets follow the PNG layout: byte 1 lies in the signature, byte 12 is the first letter
    // of the IHDR chunk's type, and bytes 18 and 19 are the low half of the big-endian width. A
    // width of 37 has its upper bytes zero already, so clearing those two makes it 0. A cut to 24
    // bytes keeps both sizes but loses the rest of IHDR.
    const std::vector<ProbeCase> cases = {
        { "png colour", 1, png, 0, 37, 21, 0 },
        { "png one-bit", 1, monoPng(17, 9), 0, 17, 9, 1 },
        { "png shorter than a header", 1, cut(png, 24), -1, 0, 0, 0 },
        { "png without signature", 1, withByte(png, 1, 'Q'), -1, 0, 0, 0 },
        { "png first chunk not IHDR", 1, withByte(png, 12, 'X'), -1, 0, 0, 0 },
        { "png zero width", 1, withByte(withByte(png, 18, 0), 19, 0), -1, 0, 0, 0 },
        { "jpeg baseline", 2, jpegOf(patternImage(40, 30)), 0, 40, 30, 0 },
        { "jpeg progressive", 2, jpegOf(patternImage(41, 33), true), 0, 41, 33, 0 },
        { "jpeg fill bytes before the frame", 2, fill, 0, 300, 200, 0 },
        { "jpeg frame across a refill", 2, straddling, 0, 640, 481, 0 },
        { "jpeg with only an extended frame", 2, jpegHeader(0xC1, 300, 200), -1, 0, 0, 0 },
        { "jpeg cut inside the frame header", 2, cut(fill, fill.size() - 5), -1, 0, 0, 0 },
        { "jpeg empty", 2, {}, -1, 0, 0, 0 },
        { "ccf", 3, ccf, 0, 45, 19, 0 },
        { "ccf of a version not read", 3, withByte(ccf, 9, '9'), -1, 0, 0, 0 },
        { "ccf shorter than a header", 3, cut(ccf, 40), -1, 0, 0, 0 },
        { "not a picture type", 0, png, -1, 0, 0, 0 },
    };
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImageHeader header;
        // A width no picture can have, so that any write by a failed probe shows.
        header.width = -7;
        const int status = probeImage(c.type, memoryEntryReader(c.bytes.data(), c.bytes.size()), &header);
        ASSERT_EQ(status, c.status);
        if (status != 0) {
            EXPECT_EQ(header.width, -7) << "a failed probe leaves the header alone";
            continue;
        }
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
        EXPECT_EQ(header.oneBit, c.oneBit);
        // Expected of every picture that was read, the one-bit PNG too: its depth shows only in
        // `oneBit`.
        EXPECT_EQ(header.bitsPerSample, 16);
        EXPECT_EQ(header.planes, 1);
    }
}

TEST(ImageProbeTest, ReadsArriveInShortPieces)
{
    // A reader that hands out at most 7 bytes a call: the probes must keep reading.
    const Bytes png = pngOf(patternImage(12, 34));
    const Bytes jpeg = jpegHeader(0xC0, 77, 66, 2, 700);
    for (const Bytes* bytes : { &png, &jpeg }) {
        const ImageEntryReader base = memoryEntryReader(bytes->data(), bytes->size());
        // Holds `base` by reference, which is sound because both live for one turn of the loop.
        // The template argument is spelled out because `length` and 7 differ in type.
        const ImageEntryReader trickle
            = [&base](std::uint32_t offset, std::uint32_t length, std::uint8_t* out) {
                  return base(offset, std::min<std::uint32_t>(length, 7), out);
              };
        ImageHeader header;
        ASSERT_EQ(probeImage(bytes == &png ? kImagePng : kImageJpeg, trickle, &header), 0);
        EXPECT_EQ(header.width, bytes == &png ? 12 : 77);
        EXPECT_EQ(header.height, bytes == &png ? 34 : 66);
    }
}

// `open` still returns 1 when the first read fails; the failure shows as the end of the data and a
// width of 0.
TEST(ImageProbeTest, FailingReadEndsTheJpegScan)
{
    int calls = 0;
    const ImageEntryReader failing = [&calls](std::uint32_t, std::uint32_t, std::uint8_t*) {
        ++calls;
        return -1;
    };
    JpegSizeProbe probe;
    EXPECT_EQ(probe.open(failing), 1);
    EXPECT_TRUE(probe.atEnd());
    EXPECT_EQ(probe.width(), 0);
    EXPECT_EQ(probe.readByte(), 0);
    // Counted after `readByte` as well: once a read has failed, the probe gives 0 without asking
    // the reader again.
    EXPECT_EQ(calls, 1);
}

} // namespace
