// Further tables over label maps: relabelling by first index, label counts block by block over a
// grid, and the histogram of the samples under one label.
#pragma once

#include <cstdint>

// Replaces each of the count labels by the index of the first entry that carries it, so that
// 7, 7, 3, 7, 3 becomes 0, 0, 2, 0, 2. Indices are held in 32 bits: any map of up to 2^32 − 1
// entries. 0; 1 with the map unchanged and the error status set (2 out of memory, 1 when a label
// is not below labelCount or the map has 2^32 entries or more).
int labels_first_index(std::uint64_t count, std::uint32_t* labels, std::uint32_t labelCount) noexcept;

// For each block of a grid (columns widths and rows heights, blocks row by row, each at the
// running sums of the widths and heights), labelCount counts of the labels in its rectangle of
// the mapWidth × mapHeight map, one array after another in out (columns × rows × labelCount
// entries). 0; 1 with the error status 1 when a width or height is negative, the grid passes the
// map, or a label is not below labelCount.
int label_counts_per_block(std::int32_t columns, const std::int16_t* widths, std::int32_t rows,
    const std::int16_t* heights, std::int32_t mapWidth, std::int32_t mapHeight, const std::uint32_t* labels,
    std::uint32_t labelCount, std::uint32_t* out) noexcept;

// counts[0 .. n − 1]: the samples of the pixels of the rectangle (x0, y0)-(x1, y1), cut to the
// planeWidth × planeHeight plane, whose label is `label`. The label of pixel (x, y) is read at
// column mapX + (x − x0), row mapY + (y − y0) of a map of mapWidth entries a row. Samples not
// below n are not counted. Returns 0.
int rect_histogram_of_label(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    std::int32_t planeWidth, std::int32_t planeHeight, const std::uint8_t* plane, std::int32_t mapX,
    std::int32_t mapY, std::int32_t mapWidth, const std::uint32_t* labels, std::int32_t n,
    std::uint32_t* counts, std::uint32_t label) noexcept;
