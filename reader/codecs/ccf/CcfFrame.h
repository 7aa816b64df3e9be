// The core frame decoder: one 8-bit plane from the base frame of a CCF picture, in up to five
// parts (see CcfFrameHeader.h for the header): part 0 the region layer, part 1 a block map (one
// bit per 8 × 8 block), part 2 a mixed-block map, part 3 a mask, the 16-bit tone value T, part 4 a
// JPEG of the marked blocks (or of the whole plane). The kind follows from the lengths:
//   0: L1, L3, L4 all 0 (region layer only)    1: L1 = 0, L3 ≠ 0 (full-size mask)
//   2: L1 ≠ 0, L3 = 0 (whole blocks)           3: L1 ≠ 0, L3 ≠ 0 (block masks)
//   4: L1 = 0, L3 = 0, L4 ≠ 0 (JPEG only)
// Results are 0 or 1; a failure sets the error status to 1 unless it is already set.
#pragma once

#include <cstdint>

// Decodes the frame held in the first `length` bytes of data into the width × height plane. The
// frame's own width and height must be those; its level bits B must be 1 to 8. On success the
// outputs hold the frame's width, height and resolutions.
int ccf_decode_frame(std::int32_t width, std::int32_t height, std::int32_t* outWidth, std::int32_t* outHeight,
    std::uint8_t* plane, std::uint64_t length, const std::uint8_t* data, std::int32_t* outXResolution,
    std::int32_t* outYResolution) noexcept;

// Maps samples s of n levels (2..256) to 0..m − 1: (2s(m − 1) + (n − 1)) div (2(n − 1)).
void ccf_expand_levels(std::int32_t width, std::int32_t height, std::uint8_t* plane, int n, int m) noexcept;

// The 256-entry tone table of T: 1000 the identity, 2000 a fixed table, others a power rule. 1
// for T = 0, which has no table.
int ccf_tone_table(int tone, std::uint8_t table[256]) noexcept;
int ccf_tone_map(std::int32_t width, std::int32_t height, std::uint8_t* plane, int tone) noexcept;

// Patch rows r and the raised count n for n marked blocks: r = (8n + 65499) div 65500, n raised to
// a multiple of r. Nothing for n = 0.
void ccf_patch_rows(std::uint64_t marked, std::uint64_t* rows, std::uint64_t* raised) noexcept;
