// The layers that carry planes 1 and 2 of a colour CCF picture behind its base frame. A layer is
// one or more layer blocks laid back to back:
//   @0 three bytes, least significant first, and @3 a high byte weighted 1677216 (not 16777216):
//   L = b0 + 256 b1 + 65536 b2 + 1677216 b3; @4 u8 type (1 JPEG stream, 2 plane stream); @5 L
//   bytes of stream. The next block begins at 5 + L.
// Layer types: 1 one JPEG of the full W × H; 2 one JPEG of W div 2 × H div 2, doubled; 3 a block
// map (one bit per 16 × 16 block, W div 16 × H div 16), a type-2 layer, then a JPEG of the marked
// blocks in map order, in strips 16 rows high of Pw div 16 blocks.
// Every decoder takes the data, its length and a read position that it advances past the blocks it
// uses; a block that does not fit in what is left is refused. Results are 0 or 1, with the error
// status set (1, or 2 when memory ran out).
#pragma once

#include "reader/codecs/ccf/CcfJpeg.h"
#include "reader/codecs/kip/PlanarImage.h"

#include <cstdint>

// The length L of the block at data (at least 5 bytes).
std::uint64_t ccf_layer_block_length(const std::uint8_t* data) noexcept;

// The JPEG block at the position, decoded as it fits; null when it is refused.
PlanarImage* ccf_layer_jpeg_decode(
    const std::uint8_t* data, std::uint64_t length, std::uint64_t* position, const CcfJpegFit& fit) noexcept;

int ccf_layer_jpeg_full(const std::uint8_t* data, std::uint64_t length, std::uint64_t* position,
    PlanarImage* image, int plane) noexcept;
int ccf_layer_jpeg_half(const std::uint8_t* data, std::uint64_t length, std::uint64_t* position,
    PlanarImage* image, int plane) noexcept;
int ccf_layer_block_map(const std::uint8_t* data, std::uint64_t length, std::uint64_t* position,
    PlanarImage* image, int plane) noexcept;

// Doubles a sw × sh plane into a tw × th one by pixel replication, tw being 2 sw or 2 sw + 1 and th
// 2 sh or 2 sh + 1 (the last column or row then repeated once more). 1 for other sizes.
int ccf_upsample2x(const std::uint8_t* source, std::int32_t sourceWidth, std::int32_t sourceHeight,
    std::uint8_t* target, std::int32_t targetWidth, std::int32_t targetHeight) noexcept;
