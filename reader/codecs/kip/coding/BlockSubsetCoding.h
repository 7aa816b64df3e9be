// Block palette coding of a plane of level indices 0 .. n − 1 (n a power of two): a block's used
// levels are padded so that both halves of the level range hold the same power-of-two number k/2,
// the padded set is named by its entry in the level-subset table, and each sample becomes its
// position in the set spread over the range (position × n / k), which keeps its top bit. A decoder
// maps the samples back through each block's list of levels. Planes are bytes, `stride` per row;
// rectangles are inclusive. Failures set the CCF error status: 2 when memory runs out, else 1.
#pragma once

#include <cstddef>
#include <cstdint>

// Clears n counts, then counts each sample of the rectangle; 1 when a sample is n or above (not
// counted), else 0.
int rect_histogram(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t stride,
    const std::uint8_t* plane, std::int32_t n, std::uint32_t* counts) noexcept;
// Pads the used levels (count not 0) of each half with the lowest unused ones until both halves
// hold the same power of two; 1 (nothing changed) when n is odd.
int balance_level_halves(std::int32_t n, std::uint32_t* counts) noexcept;

// Codes one block in place and gives its entry number. `table` is the level-subset table of n
// (tableSize values). An odd n: result 0, nothing written. A sample of n or above, or a table that
// holds no subset of the used levels: status 1, result 1, nothing written.
int ccf_block_subset_encode(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    std::int32_t stride, std::uint8_t* plane, const std::uint16_t* table, std::size_t tableSize,
    std::int32_t n, std::uint16_t* entry, std::size_t workSize, void* work) noexcept;

// A grid of blocks: `columns` widths and `rows` heights, blocks row by row from the top left.
struct BlockGrid {
    std::int32_t columns = 0;
    const std::int16_t* widths = nullptr;
    std::int32_t rows = 0;
    const std::int16_t* heights = nullptr;
};

// Codes every block of the grid over a width × height plane (blocks clipped to it) and writes one
// entry number per block in block order. Result 0 or 1 (the first failing block ends the run).
int ccf_grid_subset_encode(std::int32_t width, std::int32_t height, std::int32_t stride, std::uint8_t* plane,
    const std::uint16_t* table, std::size_t tableSize, std::int32_t n, const BlockGrid& grid,
    std::uint16_t* entries, std::size_t workSize, void* work) noexcept;

// Decodes a grid: block b's samples (rescaled in place to positions 0 .. k − 1) are looked up in
// its k levels (the lists of all blocks back to back, levelCount values in all) and their low
// bytes written to the same place of the out plane. Blocks are clipped to width × height. Refused
// before anything is written (status 1, result 1): a k outside 1 .. n or lists that run past
// levelCount.
int ccf_block_subset_decode(std::int32_t width, std::int32_t height, std::int32_t stride, std::uint8_t* plane,
    std::uint8_t* outPlane, std::int32_t n, const BlockGrid& grid, const std::uint16_t* blockCounts,
    const std::uint16_t* blockLevels, std::size_t levelCount) noexcept;

// Each sample s of the rectangle becomes the low byte of map[s].
void ccf_rect_apply_index_map(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    std::int32_t stride, std::uint8_t* plane, const std::uint16_t* map) noexcept;
// Each sample s becomes (s × a) div b (b not 0).
void ccf_rect_rescale(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t stride,
    std::uint8_t* plane, std::int32_t a, std::int32_t b) noexcept;
// out[(oy + r) × outStride + ox + c] = low byte of table[plane[(y0 + r) × stride + x0 + c]]; a
// sample at or past tableSize gives 0.
void ccf_rect_lookup_copy(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    std::int32_t stride, const std::uint8_t* plane, std::int32_t ox, std::int32_t oy, std::int32_t outStride,
    std::uint8_t* outPlane, const std::uint16_t* table, std::size_t tableSize) noexcept;

// The entry of an ascending table of n levels nearest to v, as a value or an index; a tie goes to
// the upper entry.
std::int32_t nearest_level_value(std::int32_t v, std::int32_t n, const std::int16_t* table) noexcept;
std::int32_t nearest_level_index(std::int32_t v, std::int32_t n, const std::int16_t* table) noexcept;
