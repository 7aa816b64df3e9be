// Run-length coded pixel arrays of 8-bit (RLE8) and 4-bit (RLE4) DIBs: pairs of bytes giving a run
// (count, value), the end of a row (0, 0), the end of the picture (0, 1), a move (0, 2, dx, dy)
// or a stretch of literal pixels (0, n ≥ 3, then n pixels padded to an even byte count).
#pragma once

#include <cstddef>
#include <cstdint>

// Expands the `size` coded bytes at `coded` into `bits`, the plain rows of a DIB of the given
// width and height (bits must hold height × stride bytes; pixels never written keep their value).
// Nothing is read past the codes, nothing is written outside a row's width or below the last row,
// and a move past the last row ends the picture. Returns 0 when every row is done or the picture
// ends, 1 (RLE8) or 2 (RLE4) when the codes end first.
int decodeRle8(const std::uint8_t* coded, std::size_t size, std::uint8_t* bits, std::int32_t width,
    std::int32_t height) noexcept;
int decodeRle4(const std::uint8_t* coded, std::size_t size, std::uint8_t* bits, std::int32_t width,
    std::int32_t height) noexcept;

// The longest run one pair of bytes codes; no code sets more pixels for its bytes.
constexpr std::uint32_t kRleLongestRun = 255;
// The most pixels `codedBytes` of RLE8 or RLE4 codes can set: a run of 255 per pair of bytes.
std::uint64_t rleMostPixels(std::uint64_t codedBytes) noexcept;

// Codes the rows of an uncompressed 8-bit packed DIB of at least 4 × 4 pixels in place as runs of
// up to 255 equal bytes, each row ended by 0, 0 and the whole by 0, 1; compression becomes 1 and
// the image size the coded length. A DIB that would not shrink, or of another form, stays as it
// was. Returns 0, or 5 (the DIB unchanged) when memory runs out.
int encodeRle8(std::uint8_t* dib) noexcept;
