// Bit-plane coding over the bilevel arithmetic coder: 0/1 planes decoded pixel by pixel, each
// pixel's probability taken from a caller's table of 512 entries indexed by a 9-pixel context
// from a reference plane and the plane's own decoded pixels; and the split of an 8-bit plane into
// 0/1 planes by bit. Planes are width × height bytes, row by row; any non-zero byte of a 0/1 plane
// counts as 1. A null plane reads as all 0.
#pragma once

#include <cstdint>

constexpr int kBitplaneContexts = 512;

// 0 outside the plane.
std::uint8_t plane_get(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
    const std::uint8_t* plane) noexcept;
// 1 (nothing written) outside the plane.
int plane_set(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, std::uint8_t* plane,
    std::uint8_t value) noexcept;
// out = 1 where bit b of the byte is set, else 0. A bit outside 0..7: 1, nothing written.
int plane_extract_bit(
    std::int32_t width, std::int32_t height, const std::uint8_t* plane, int b, std::uint8_t* out) noexcept;
// ORs 2^b into each byte whose 0/1 pixel is non-zero. A bit outside 0..7: 1, nothing written.
int plane_merge_bit(
    std::int32_t width, std::int32_t height, const std::uint8_t* bits, int b, std::uint8_t* plane) noexcept;

// The context of pixel (x, y), bit i set when pixel i is non-zero: bits 0-4 the reference plane at
// (x, y − 1), (x − 1, y), (x, y), (x + 1, y), (x, y + 1); bits 5-8 the target plane at
// (x − 1, y − 1), (x, y − 1), (x + 1, y − 1), (x − 1, y).
int bitplane_context(std::int32_t y, std::int32_t x, std::int32_t width, std::int32_t height,
    const std::uint8_t* reference, const std::uint8_t* target) noexcept;

// Decodes a whole 0/1 plane in raster order. A table entry of 0 makes the pixel 1 and one of
// kAcCertain makes it 0 without reading a bit. The coded stream is `limit` bits of `buffer`.
// Result 0 (the decoder reads 0 past the limit and never fails).
int bitplane_decode(std::int32_t width, std::int32_t height, const std::uint8_t* reference,
    std::uint8_t* target, const std::uint32_t* table, std::uint64_t limit,
    const std::uint8_t* buffer) noexcept;

// Decodes the blocks of a grid whose level is above the threshold and zeroes the others. The grid
// has `rows` block rows of the given heights and `columns` block columns of the given widths,
// laid from the top left; levels are per block, row of blocks by row of blocks. Pixels go in
// raster order over the grid (each pixel row across every block column). A negative width or
// height counts as 0. Result 0, or 1 for a missing table.
int bitplane_decode_blocks(std::int32_t width, std::int32_t height, const std::uint8_t* reference,
    std::uint8_t* target, const std::uint32_t* table, std::uint64_t limit, const std::uint8_t* buffer,
    int columns, const std::int16_t* columnWidths, int rows, const std::int16_t* rowHeights,
    const std::int16_t* blockLevels, int threshold) noexcept;
