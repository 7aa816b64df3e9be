// Decoding 0/1 planes through the bilevel arithmetic coder, and splitting 8-bit planes by bit.
#include "reader/codecs/kip/coding/BitPlaneCoding.h"

#include "reader/codecs/kip/coding/ArithmeticCoder.h"

#include <cstddef>

namespace {

bool inside(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) noexcept
{
    return x >= 0 && y >= 0 && x < width && y < height;
}

// Sides of zero or less give 0, so the loops over a plane do nothing. The product is formed in
// size_t because two valid 32-bit sides can exceed 32 bits together.
std::size_t pixelCount(std::int32_t width, std::int32_t height) noexcept
{
    if (width <= 0 || height <= 0)
        return 0;
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// Reduces a pixel to 0 or 1 for the context. Pixels outside the plane, and those of a null plane,
// count as 0, so the borders need no special case.
int bitAt(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
    const std::uint8_t* plane) noexcept
{
    return plane_get(x, y, width, height, plane) != 0 ? 1 : 0;
}

// One pixel of a coded plane: certain contexts read no bit.
void decodePixel(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
    const std::uint8_t* reference, std::uint8_t* target, const std::uint32_t* table, std::uint64_t limit,
    const std::uint8_t* buffer, std::uint64_t* position) noexcept
{
    // The context is a 9-bit number, so the table must have 512 entries. Note that
    // bitplane_context takes y before x.
    const std::uint32_t p = table[bitplane_context(y, x, width, height, reference, target)];
    int bit = 0;
    // p is the chance of a 0, so p = 0 means a sure 1. ac_decode would not narrow its interval for
    // a sure value, so skipping it leaves the stream at the same place.
    if (p == 0)
        bit = 1;
    else if (p >= kAcCertain)
        bit = 0;
    else
        ac_decode(p, &bit, limit, buffer, position);
    // Stored at once, because the contexts of the next pixel and of the row below read it.
    plane_set(x, y, width, height, target, static_cast<std::uint8_t>(bit));
}

} // namespace

std::uint8_t plane_get(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
    const std::uint8_t* plane) noexcept
{
    if (plane == nullptr || !inside(x, y, width, height))
        return 0;
    return plane[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
}

int plane_set(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::uint8_t* plane,
    std::uint8_t value) noexcept
{
    if (plane == nullptr || !inside(x, y, width, height))
        return 1;
    plane[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]
        = value;
    return 0;
}

int plane_extract_bit(
    std::int32_t width, std::int32_t height, const std::uint8_t* plane, int b, std::uint8_t* out) noexcept
{
    if (b < 0 || b > 7)
        return 1;
    const std::size_t count = pixelCount(width, height);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::uint8_t>((plane[i] >> b) & 1);
    return 0;
}

// Only sets bits and never clears them, so `plane` must start at zero to rebuild its values from
// the bit planes, which may then be merged in any order.
int plane_merge_bit(
    std::int32_t width, std::int32_t height, const std::uint8_t* bits, int b, std::uint8_t* plane) noexcept
{
    if (b < 0 || b > 7)
        return 1;
    const std::size_t count = pixelCount(width, height);
    const auto mask = static_cast<std::uint8_t>(1u << b);
    for (std::size_t i = 0; i < count; ++i) {
        if (bits[i] != 0)
            plane[i] = static_cast<std::uint8_t>(plane[i] | mask);
    }
    return 0;
}

// Bits 0 to 4 are the reference pixel's upper, left, own, right and lower values; bits 5 to 8 are
// target neighbours already decoded in row order. A set reference pixel with a set left target
// neighbour gives 4 + 256 = 260. The order of the bits is the table's index, so changing it would
// pick other probabilities.
int bitplane_context(std::int32_t y, std::int32_t x, std::int32_t width, std::int32_t height,
    const std::uint8_t* reference, const std::uint8_t* target) noexcept
{
    return bitAt(x, y - 1, width, height, reference) | bitAt(x - 1, y, width, height, reference) << 1
        | bitAt(x, y, width, height, reference) << 2 | bitAt(x + 1, y, width, height, reference) << 3
        | bitAt(x, y + 1, width, height, reference) << 4 | bitAt(x - 1, y - 1, width, height, target) << 5
        | bitAt(x, y - 1, width, height, target) << 6 | bitAt(x + 1, y - 1, width, height, target) << 7
        | bitAt(x - 1, y, width, height, target) << 8;
}

// Decodes the plane row by row from bit 0 of the buffer. The target needs no clearing, since each
// neighbour a context reads was written earlier. The coder's registers belong to the thread, so no
// other coding may run on it in between.
int bitplane_decode(std::int32_t width, std::int32_t height, const std::uint8_t* reference,
    std::uint8_t* target, const std::uint32_t* table, std::uint64_t limit,
    const std::uint8_t* buffer) noexcept
{
    if (table == nullptr)
        return 1;
    std::uint64_t position = 0;
    ac_decoder_start(limit, buffer, &position);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x)
            decodePixel(x, y, width, height, reference, target, table, limit, buffer, &position);
    }
    ac_decoder_flush(limit, buffer, &position);
    return 0;
}

// As bitplane_decode, but blocks at or below the threshold are filled with 0 and take no bits from
// the stream. Pixels past the summed widths or heights are left as they were.
int bitplane_decode_blocks(std::int32_t width, std::int32_t height, const std::uint8_t* reference,
    std::uint8_t* target, const std::uint32_t* table, std::uint64_t limit, const std::uint8_t* buffer,
    int columns, const std::int16_t* columnWidths, int rows, const std::int16_t* rowHeights,
    const std::int16_t* blockLevels, int threshold) noexcept
{
    if (table == nullptr)
        return 1;
    std::uint64_t position = 0;
    ac_decoder_start(limit, buffer, &position);
    std::int32_t top = 0;
    for (int row = 0; row < rows; ++row) {
        const std::int32_t rowHeight = rowHeights[row] > 0 ? rowHeights[row] : 0;
        // Rows run across all the blocks rather than block by block: one stream serves the whole
        // plane, and a context needs the row above, including the pixel up to the right.
        for (std::int32_t y = top; y < top + rowHeight; ++y) {
            std::int32_t left = 0;
            for (int column = 0; column < columns; ++column) {
                const std::int32_t columnWidth = columnWidths[column] > 0 ? columnWidths[column] : 0;
                // Levels lie row by row, `columns` to a row. With threshold 3, a block of level 3
                // is zeroed and one of level 4 is decoded.
                const bool coded = blockLevels[row * columns + column] > threshold;
                // Zeroed pixels still count as neighbours in the contexts of coded blocks beside
                // them. Where a coded block reaches past the plane, its pixels still go through
                // the decoder, but plane_set drops them.
                for (std::int32_t x = left; x < left + columnWidth; ++x) {
                    if (coded)
                        decodePixel(x, y, width, height, reference, target, table, limit, buffer, &position);
                    else
                        plane_set(x, y, width, height, target, 0);
                }
                left += columnWidth;
            }
        }
        top += rowHeight;
    }
    // Takes the three closing bits and clears the pending count kept for the thread.
    ac_decoder_flush(limit, buffer, &position);
    return 0;
}
