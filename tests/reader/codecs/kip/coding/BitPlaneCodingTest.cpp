// Bit-plane coding: planes made and coded here over bitplane_context and the arithmetic encoder
// decode through both plane drivers; the context on the plane's border; splitting and merging
// 8-bit planes by bit.
#include "reader/codecs/kip/coding/ArithmeticCoder.h"
#include "reader/codecs/kip/coding/BitPlaneCoding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Each decoding test codes a plane while choosing it: PlaneEncoder draws a pixel, codes it and
// stores it, and the decoder must rebuild the same plane from the bits. Both sides derive a
// pixel's context from the reference plane and from target pixels already fixed, so they agree
// just as long as they visit pixels in one order and hold 0 for skipped ones. The other tests
// check the context bits and the bit split and merge directly.
constexpr std::int32_t kWidth = 19;
constexpr std::int32_t kHeight = 13;

// Probabilities for every context, a few of them certain either way.
std::vector<std::uint32_t> contextTable(std::mt19937& random)
{
    std::vector<std::uint32_t> table(kBitplaneContexts);
    for (std::uint32_t& p : table) {
        const std::uint32_t draw = random() % 16;
        // Two draws of sixteen give a certain context; the rest give 1 to 0xFFFF, since the
        // remainder runs from 0 to 0xFFFE.
        p = draw == 0 ? 0 : draw == 1 ? kAcCertain : 1 + random() % 0xFFFF;
    }
    return table;
}

std::vector<std::uint8_t> randomPlane(std::mt19937& random)
{
    std::vector<std::uint8_t> plane(kWidth * kHeight);
    for (std::uint8_t& pixel : plane)
        pixel = static_cast<std::uint8_t>(random() % 3 == 0);
    return plane;
}

// The encoder side of a plane: pixels are visited in the drivers' order; a pixel of a skipped block
// is 0, a pixel of a certain context takes the certain value, any other is drawn and coded.
struct PlaneEncoder {
    const std::vector<std::uint8_t>& reference;
    const std::vector<std::uint32_t>& table;
    std::mt19937& random;
    std::vector<std::uint8_t> target = std::vector<std::uint8_t>(kWidth * kHeight, 0);
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(4096, 0);
    // Counted in bits, like the capacity 8 * buffer.size(); the tests pass it to the decoder as
    // the code's length once finish() has run.
    std::uint64_t position = 0;

    void start() { ac_encoder_start(&position); }
    void pixel(std::int32_t x, std::int32_t y, bool coded)
    {
        std::uint8_t value = 0;
        if (coded) {
            const std::uint32_t p
                = table[bitplane_context(y, x, kWidth, kHeight, reference.data(), target.data())];
            // p weighs towards 0: at p = 0 the pixel must be 1, at kAcCertain it must be 0.
            // Neither is coded, so the decoder has to infer both from the table.
            value = p == 0 ? 1 : p == kAcCertain ? 0 : static_cast<std::uint8_t>(random() % 2);
            if (p != 0 && p != kAcCertain) {
                ASSERT_EQ(ac_encode(p, value, 8 * buffer.size(), &position, buffer.data()), 0);
            }
        }
        // Stored after the context is taken, since contexts of later pixels read it; a skipped
        // pixel's 0 counts there too.
        target[static_cast<std::size_t>(y * kWidth + x)] = value;
    }
    void finish() { ASSERT_EQ(ac_encoder_flush(8 * buffer.size(), &position, buffer.data()), 0); }
};

TEST(BitPlaneCoding, WholePlaneDecodesToTheEncodedPlane)
{
    std::mt19937 random(5);
    const std::vector<std::uint32_t> table = contextTable(random);
    const std::vector<std::uint8_t> reference = randomPlane(random);
    PlaneEncoder encoder { reference, table, random };
    encoder.start();
    for (std::int32_t y = 0; y < kHeight; ++y) {
        for (std::int32_t x = 0; x < kWidth; ++x)
            encoder.pixel(x, y, true);
    }
    encoder.finish();
    // Target pixels are 0 or 1, so a pixel left at 0xAA would show in the comparison.
    std::vector<std::uint8_t> decoded(kWidth * kHeight, 0xAA);
    ASSERT_EQ(bitplane_decode(kWidth, kHeight, reference.data(), decoded.data(), table.data(),
                  encoder.position, encoder.buffer.data()),
        0);
    EXPECT_EQ(decoded, encoder.target);
}

TEST(BitPlaneCoding, BlocksAtOrBelowTheThresholdAreZeroedAndTheOthersDecoded)
{
    std::mt19937 random(9);
    const std::vector<std::uint32_t> table = contextTable(random);
    const std::vector<std::uint8_t> reference = randomPlane(random);
    const std::int16_t widths[] = { 5, 8, 6 };
    const std::int16_t heights[] = { 4, 6, 3 };
    const int threshold = 2;
    // Level 2 equals the threshold (zeroed); 3 is one above (decoded).
    const std::int16_t levels[] = { 3, 2, 5, 0, 3, 2, 3, 3, 1 };
    PlaneEncoder encoder { reference, table, random };
    encoder.start();
    std::int32_t top = 0;
    for (int row = 0; row < 3; ++row) {
        // A pixel row crosses the three blocks before the next row starts, so the blocks' codes
        // interleave: in row 4, x 0 to 4 is skipped (level 0), x 5 to 12 is coded (level 3) and x
        // 13 to 18 is skipped (level 2).
        for (std::int32_t y = top; y < top + heights[row]; ++y) {
            std::int32_t left = 0;
            for (int column = 0; column < 3; ++column) {
                for (std::int32_t x = left; x < left + widths[column]; ++x)
                    encoder.pixel(x, y, levels[row * 3 + column] > threshold);
                left += widths[column];
            }
        }
        top += heights[row];
    }
    encoder.finish();
    std::vector<std::uint8_t> decoded(kWidth * kHeight, 0xAA);
    ASSERT_EQ(bitplane_decode_blocks(kWidth, kHeight, reference.data(), decoded.data(), table.data(),
                  encoder.position, encoder.buffer.data(), 3, widths, 3, heights, levels, threshold),
        0);
    EXPECT_EQ(decoded, encoder.target);
}

TEST(BitPlaneCoding, ContextTakesZeroForNeighboursOutsideThePlane)
{
    const std::vector<std::uint8_t> ones(kWidth * kHeight, 1);
    struct Case {
        std::int32_t x, y;
        int context;
    };
    // With both planes full of ones, a missing bit names a neighbour off the plane: the top right
    // corner loses 0x01 (reference above), 0x08 (reference right) and the target's 0x20, 0x40 and
    // 0x80 in the row above, and keeps 0x100, the target pixel to the left.
    const Case cases[] = {
        { 0, 0, 0x04 | 0x08 | 0x10 }, // reference centre, right and below only
        { kWidth - 1, kHeight - 1, 0x01 | 0x02 | 0x04 | 0x20 | 0x40 | 0x100 },
        { kWidth - 1, 0, 0x02 | 0x04 | 0x10 | 0x100 },
        { 4, 4, 0x1FF },
    };
    for (const Case& c : cases)
        EXPECT_EQ(bitplane_context(c.y, c.x, kWidth, kHeight, ones.data(), ones.data()), c.context)
            << c.x << "," << c.y;
    // The reference and the target are told apart.
    std::vector<std::uint8_t> zeros(kWidth * kHeight, 0);
    EXPECT_EQ(bitplane_context(4, 4, kWidth, kHeight, ones.data(), zeros.data()), 0x1F);
    EXPECT_EQ(bitplane_context(4, 4, kWidth, kHeight, zeros.data(), ones.data()), 0x1E0);
}

TEST(BitPlaneCoding, BitsSplitAndMergeBackIntoTheBytePlane)
{
    std::mt19937 random(2);
    std::vector<std::uint8_t> plane(kWidth * kHeight);
    for (std::uint8_t& byte : plane)
        byte = static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> merged(plane.size(), 0);
    std::vector<std::uint8_t> bits(plane.size());
    // Merging has to keep the bits set in earlier rounds: 0xA5 grows as 0x01, 0x05, 0x25, 0xA5.
    for (int b = 0; b < 8; ++b) {
        ASSERT_EQ(plane_extract_bit(kWidth, kHeight, plane.data(), b, bits.data()), 0);
        for (std::size_t i = 0; i < plane.size(); ++i)
            ASSERT_EQ(bits[i], (plane[i] >> b) & 1);
        ASSERT_EQ(plane_merge_bit(kWidth, kHeight, bits.data(), b, merged.data()), 0);
    }
    EXPECT_EQ(merged, plane);
    // Column 19 of row 0 has the flat index of row 1's first pixel, inside the buffer, so the
    // refusal has to come from the coordinate and not from the buffer's size.
    EXPECT_EQ(plane_set(kWidth, 0, kWidth, kHeight, merged.data(), 1), 1);
    EXPECT_EQ(plane_get(-1, 0, kWidth, kHeight, merged.data()), 0);
}

} // namespace
