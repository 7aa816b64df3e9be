// The grid section of the extended CCF frame: the block grid of a palette-coded level plane and,
// per block, the level values of its subset. Written and read through the CCF byte stream at its
// position; numbers are big-endian:
//   @0 u8 column count, @1 u8 row count, @2 column widths then row heights (i16 each),
//   then three bytes 0xFF, then per block in block order: u32 k, then k records of three bytes
//   (u8 level value, two zero bytes).
// A section of C columns, R rows and blocks of k_b levels is 2 + 2C + 2R + 3 + Σ (4 + 3 k_b) bytes.
#pragma once

#include "reader/codecs/kip/coding/BlockSubsetCoding.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Writes the section for a grid whose blocks were coded to the given entry numbers (one per
// block), with the level values of n levels on the sample range m (2 ≤ n ≤ m ≤ 256). Result 1 (the
// error status set) for a grid of more than 255 columns or rows, an entry past the table of n,
// or a full stream.
int ccf_write_grid_section(std::int32_t m, std::int32_t n, const BlockGrid& grid,
    const std::uint16_t* entries, std::size_t workSize, void* work) noexcept;

struct GridSection {
    std::vector<std::int16_t> widths;
    std::vector<std::int16_t> heights;
    std::vector<std::uint16_t> counts; // k per block, block order
    std::vector<std::uint16_t> levels; // the blocks' level values back to back
};

// Reads a section at the read stream's position. Refused (status 1, result 1): a short section, a
// missing 0xFF marker, a block count k outside 1 .. kMaxSubsetLevels; status 2 when memory runs out.
int ccf_read_grid_section(GridSection* section) noexcept;

// The grid of a section read back, pointing into it.
BlockGrid grid_section_grid(const GridSection& section) noexcept;
