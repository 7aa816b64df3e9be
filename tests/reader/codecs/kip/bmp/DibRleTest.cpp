// Run-length coded pixels from hand-built streams: runs, rows, moves, literals and their padding,
// cut at the row's width and the last row; and RLE8 coding read back by the decoder.
#include "reader/codecs/kip/bmp/DibLayout.h"
#include "reader/codecs/kip/bmp/DibRle.h"

#include "BitmapTestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fills the output before decoding, so a byte the decoder should have left alone still shows it.
// Streams should not write the value 7, which could not be told from the fill.
constexpr std::uint8_t kUntouched = 7;

struct RleCase {
    const char* name;
    unsigned bitCount;
    std::int32_t width;
    std::int32_t height;
    std::vector<std::uint8_t> stream;
    int result;
    std::vector<std::string> rows; // stored order, one hex digit per pixel; '7' is untouched
};

// Builds the whole expected buffer from the same fill the test uses, row padding included. A
// decoder that writes into the padding therefore fails the comparison even if its pixels are
// right.
std::vector<std::uint8_t> expectedBits(const RleCase& c)
{
    const auto stride = static_cast<std::size_t>(dibStride(c.width, c.bitCount));
    std::vector<std::uint8_t> bits(
        stride * static_cast<std::size_t>(c.height), c.bitCount == 4 ? kUntouched * 0x11 : kUntouched);
    for (std::size_t y = 0; y < c.rows.size(); ++y) {
        for (std::size_t x = 0; x < c.rows[y].size(); ++x) {
            const auto value
                = static_cast<std::uint8_t>(std::stoi(std::string(1, c.rows[y][x]), nullptr, 16));
            // Two pixels share a byte at four bits, the even column in the high half. Row "12121"
            // gives 12 12 17, and its fourth byte stays 77 as padding.
            std::uint8_t& byte = bits[y * stride + (c.bitCount == 4 ? x / 2 : x)];
            if (c.bitCount == 8)
                byte = value;
            else if (x % 2 == 0)
                byte = static_cast<std::uint8_t>((byte & 0x0F) | value << 4);
            else
                byte = static_cast<std::uint8_t>((byte & 0xF0) | value);
        }
    }
    return bits;
}

// A stream is pairs of count and value. After a count of 0, 0 ends the row, 1 ends the picture, 2
// moves by the next two bytes, and 3 or more gives that many literal pixels. In MoveRightAndDown
// one pixel is written, then (2, 1) leads from column 1 to column 3 of the next row, where the 2
// lands.
std::vector<RleCase> rleCases()
{
    // Literals fill an even number of bytes: five RLE4 pixels take three bytes and the pad 0xEE.
    // Pixels past the width are dropped but still consumed, so LiteralCutAtRowEnd skips the 5 and
    // its pad before the row end. Pixels decoded before a stream breaks off stay in the output.
    return {
        { "RunAtColumn250Of256WritesSix", 8, 256, 1, { 250, 1, 10, 10, 0, 1 }, 0,
            { std::string(250, '1') + std::string(6, 'a') } },
        { "RunsEndOfLineEndOfPicture", 8, 4, 3, { 2, 5, 2, 6, 0, 0, 1, 9, 0, 1 }, 0,
            { "5566", "9777", "7777" } },
        { "RunNeverWritesRowPadding", 8, 3, 1, { 5, 9, 0, 1 }, 0, { "999" } },
        { "MoveRightAndDown", 8, 4, 3, { 1, 1, 0, 2, 2, 1, 1, 2, 0, 1 }, 0, { "1777", "7772", "7777" } },
        { "MoveStopsAtLastColumn", 8, 4, 1, { 0, 2, 9, 0, 2, 3, 0, 1 }, 0, { "7773" } },
        { "MoveBelowLastRowEndsPicture", 8, 4, 3, { 1, 1, 0, 2, 0, 5, 1, 2, 0, 0, 1, 3 }, 0,
            { "1777", "7777", "7777" } },
        { "OddLiteralIsPadded", 8, 4, 1, { 0, 3, 1, 2, 3, 0, 1, 4, 0, 1 }, 0, { "1234" } },
        { "LiteralCutAtRowEnd", 8, 4, 2, { 0, 5, 1, 2, 3, 4, 5, 0, 0, 0, 1, 6, 0, 1 }, 0,
            { "1234", "6777" } },
        { "AllRowsDoneWithoutEndOfPicture", 8, 2, 2, { 2, 1, 0, 0, 2, 2, 0, 0 }, 0, { "11", "22" } },
        { "StreamEndingInsidePairFails", 8, 4, 1, { 2, 5, 0 }, 1, { "5577" } },
        { "StreamEndingInsideMoveFails", 8, 4, 1, { 0, 2, 1 }, 1, { "7777" } },
        { "StreamEndingInsideLiteralFails", 8, 4, 1, { 0, 3, 1, 2 }, 1, { "1277" } },
        { "Rle4RunAlternatesNibbles", 4, 5, 1, { 5, 0x12, 0, 1 }, 0, { "12121" } },
        { "Rle4RunCutAtRowEnd", 4, 5, 1, { 7, 0x34, 0, 1 }, 0, { "34343" } },
        { "Rle4OddLiteralCount", 4, 5, 2, { 0, 3, 0x12, 0x30, 0, 0, 1, 0x50, 0, 1 }, 0,
            { "12377", "57777" } },
        { "Rle4LiteralPadByte", 4, 5, 1, { 0, 5, 0x12, 0x34, 0x50, 0xEE, 0, 1 }, 0, { "12345" } },
        { "Rle4Move", 4, 5, 2, { 0, 2, 3, 1, 2, 0x9A, 0, 1 }, 0, { "77777", "7779a" } },
        { "Rle4StreamEndingInsideLiteralFails", 4, 5, 1, { 0, 4, 0x12 }, 2, { "12777" } },
    };
}

class RleDecode : public testing::TestWithParam<RleCase> { };

// Compares the entire buffer with expectedBits after checking the result, also for the streams
// that must fail.
TEST_P(RleDecode, WritesOnlyInsideTheRows)
{
    const RleCase& c = GetParam();
    const std::vector<std::uint8_t>& stream = c.stream;
    const auto stride = static_cast<std::size_t>(dibStride(c.width, c.bitCount));
    std::vector<std::uint8_t> bits(
        stride * static_cast<std::size_t>(c.height), c.bitCount == 4 ? kUntouched * 0x11 : kUntouched);
    const int result = c.bitCount == 8
        ? decodeRle8(stream.data(), stream.size(), bits.data(), c.width, c.height)
        : decodeRle4(stream.data(), stream.size(), bits.data(), c.width, c.height);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(bits, expectedBits(c));
}

// GoogleTest accepts only letters, digits and underscores in these names, and each must be unique,
// so the case names contain no spaces.
INSTANTIATE_TEST_SUITE_P(Streams, RleDecode, testing::ValuesIn(rleCases()),
    [](const testing::TestParamInfo<RleCase>& info) { return std::string(info.param.name); });

struct EncodeCase {
    const char* name;
    std::int32_t width;
    std::int32_t height;
    int pattern; // 0 bands of equal bytes, 1 noise
    bool isCoded;
};

TEST(RleEncode, CodedRowsDecodeBackOrStayPlain)
{
    // Three by three stays plain because coding gains nothing: three runs, two row ends and the
    // picture end take 12 bytes, the same as three rows padded to 4.
    const EncodeCase cases[] = {
        { "bands", 16, 5, 0, true },
        { "runs longer than 255", 300, 4, 0, true },
        { "three by three", 3, 3, 0, false },
        { "noise does not shrink", 8, 4, 1, false },
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        bmptest::Image image = bmptest::makeImage(c.width, c.height, 8, 1);
        ASSERT_TRUE(image);
        std::uint8_t* plane = kp_plane(image.get(), 0);
        // Pattern 0 starts row y at 40 * y and rises by one every seven columns, so a row of 16
        // has runs of 7, 7 and 2. In pattern 1 neighbours differ by 37 modulo 256, which leaves no
        // runs at all.
        for (std::int32_t i = 0; i < c.width * c.height; ++i)
            plane[i] = static_cast<std::uint8_t>(
                c.pattern == 0 ? (i / c.width) * 40 + (i % c.width) / 7 : i * 37 + 11);
        std::uint8_t* raw = nullptr;
        ASSERT_EQ(kp_PlanarToDib(image.get(), &raw), 0);
        bmptest::Dib dib(raw);
        const std::uint64_t offset = dibBitsOffset(raw);
        const std::size_t plainBytes = static_cast<std::size_t>(dibImageBytes(raw));
        // A copy taken before encoding, because encodeRle8 works on the DIB in place and the plain
        // pixels are needed for comparison in both outcomes.
        const std::vector<std::uint8_t> plain(raw + offset, raw + offset + plainBytes);
        ASSERT_EQ(encodeRle8(raw), 0);
        ASSERT_EQ(readLe32(raw + kDibCompression), c.isCoded ? 1u : 0u);
        // A picture that would not shrink must keep its pixel bytes as well as compression 0.
        if (!c.isCoded) {
            EXPECT_EQ(std::vector<std::uint8_t>(raw + offset, raw + offset + plainBytes), plain);
            continue;
        }
        // After coding, the header's image size is the length of the stream. It must be less than
        // the plain size, and its last two bytes must be the end-of-picture pair 0, 1.
        const std::uint32_t codedBytes = readLe32(raw + kDibImageSize);
        ASSERT_LT(codedBytes, plainBytes);
        EXPECT_EQ(raw[offset + codedBytes - 2], 0);
        EXPECT_EQ(raw[offset + codedBytes - 1], 1);
        std::vector<std::uint8_t> coded(raw + offset, raw + offset + codedBytes);
        // Both coded cases have widths divisible by four, so their rows have no padding. With
        // another width the padding in `plain` would be compared with these zeros, as the decoder
        // does not write there.
        std::vector<std::uint8_t> decoded(plainBytes, 0);
        EXPECT_EQ(decodeRle8(coded.data(), coded.size(), decoded.data(), c.width, c.height), 0);
        EXPECT_EQ(decoded, plain);
    }
}

} // namespace
