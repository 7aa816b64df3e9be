// The region layer of a CCF frame: the plane's non-photographic content at a few grey levels,
// carried in bit planes. A version-100 frame holds one plane stream of B bit planes (samples
// 0 .. 2^B − 1, left for the frame decoder to expand). A version-101 frame adds a level per 8 × 8
// block and maps each block to 0..255 by its own level count. Layout of a version-101 layer of L
// bytes, big-endian:
//   @0 u32 A, @4 u32 Rest (A + Rest + 10 = L), @8 u8 K, @9 u8 base, @10 the block-level stream
//   (A bytes, K planes over ceil(W/8) × ceil(H/8)); then @10+A u32 A2, u32 R2 (A2 + R2 + 10 =
//   Rest), u8 P, u8 Q (P + Q ≤ B), the main stream (A2 bytes, P planes over W × H) and the
//   refinement stream (R2 bytes, Q planes, read when Q is not 0).
// Results are 0 or 1; the caller sets the error status.
#pragma once

#include <cstdint>

// Decodes the layer into the W × H plane, writing every pixel on success. The block map (ceil(W/8) ×
// ceil(H/8) bytes, or null) marks blocks that the version-101 level mapping leaves out. bits is B (1..8).
int ccf_decode_region_layer(std::int32_t width, std::int32_t height, std::int32_t* outWidth,
    std::int32_t* outHeight, std::uint8_t* plane, const std::uint8_t* blockMap, int bits,
    std::uint64_t length, const std::uint8_t* stream) noexcept;

// Decodes a plane stream of n bit planes into the plane, stream plane 0 in bit n − 1 (its other
// bits 0), writing every pixel on success.
int ccf_decode_bit_planes(std::int32_t width, std::int32_t height, std::int32_t* outWidth,
    std::int32_t* outHeight, std::uint8_t* plane, int n, std::uint64_t length,
    const std::uint8_t* stream) noexcept;

int ccf_decode_levels101(std::int32_t width, std::int32_t height, std::int32_t* outWidth,
    std::int32_t* outHeight, std::uint8_t* plane, const std::uint8_t* blockMap, int bits,
    std::uint64_t length, const std::uint8_t* stream) noexcept;

// ⌊i × (m − 1) / (n − 1) + 0.5⌋ in floating point; n must be at least 2.
int ccf_level_value(int i, int n, int m) noexcept;
// The 256-entry table of n levels (2..256) over 0..255; entries from n on are 255.
void ccf_level_table(int n, std::uint8_t table[256]) noexcept;
