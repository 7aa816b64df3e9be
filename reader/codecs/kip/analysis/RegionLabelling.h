// Region labelling of 8-bit planes on the encoding side: a rectangle is divided into connected
// regions of similar pixels. Two neighbouring pixels are similar when, in every plane considered,
// |a − b| < that plane's threshold (a difference equal to the threshold separates; threshold 0
// makes every pixel its own region, 1 joins equal pixels only).
//
// The label map holds one 32-bit label per pixel of the rectangle, row by row (index
// (y − y0) × W + (x − x0)). While labelling, a label is the index of another pixel of the same
// region that is never later in the map, and a pixel whose label is its own index is a root; the
// root of a region is its first pixel. The members either leave each pixel with its root's index
// or, the compact ones, renumber the regions 0, 1, 2 ... in order of their first pixel.
//
// Rectangles are inclusive (x0, y0)-(x1, y1) and must lie in the plane (x1 < stride). Results are
// 0, or 1 with the error status set: 2 when memory runs out, 1 for a refused rectangle.
#pragma once

#include <cstdint>

// Row-pair flags, one word per pixel of the lower of two adjacent rows: which pixels of the upper
// row it is similar to. The 4-neighbour variants set only kRowFlagAbove.
enum : std::uint16_t {
    kRowFlagAboveLeft = 1,
    kRowFlagAbove = 2,
    kRowFlagAboveRight = 4,
};

// Labels one row of width pixels: pixel 0 gets base, each further pixel the label of its left
// neighbour when similar to it, else base + x.
void label_row(const std::uint8_t* row, std::int32_t width, int threshold, std::uint32_t base,
    std::uint32_t* labels) noexcept;
void label_row_planes(int planeCount, const std::uint8_t* const* rows, std::int32_t width,
    const int* thresholds, std::uint32_t base, std::uint32_t* labels) noexcept;

// Row-pair flags between an upper and a lower row of width pixels.
void ccf_row_similarity(const std::uint8_t* upper, const std::uint8_t* lower, std::int32_t width,
    int threshold, std::uint16_t* flags) noexcept;
void row_flags_4(const std::uint8_t* upper, const std::uint8_t* lower, std::int32_t width, int threshold,
    std::uint16_t* flags) noexcept;
void row_flags_planes_8(int planeCount, const std::uint8_t* const* uppers, const std::uint8_t* const* lowers,
    std::int32_t width, const int* thresholds, std::uint16_t* flags) noexcept;
void row_flags_planes_4(int planeCount, const std::uint8_t* const* uppers, const std::uint8_t* const* lowers,
    std::int32_t width, const int* thresholds, std::uint16_t* flags) noexcept;

// Joins, through the flags of a lower row of width pixels, each of its pixels with the flagged
// pixels of the upper row: the larger of the two roots is pointed at the smaller. upperBase and
// lowerBase are the map indices of the two rows' first pixels.
void ccf_merge_labels(std::int32_t width, const std::uint16_t* flags, std::uint32_t upperBase,
    std::uint32_t lowerBase, std::uint32_t* labels) noexcept;

// The root of a label: labels are followed until one is its own index.
std::uint32_t labels_find_root(const std::uint32_t* labels, std::uint32_t label) noexcept;
// Replaces every label of the map by its root, in index order (one pass suffices because no
// label points later in the map).
void labels_flatten(std::uint64_t count, std::uint32_t* labels) noexcept;
// The number of roots (labels equal to their own index).
std::uint32_t labels_count_roots(std::uint64_t count, const std::uint32_t* labels) noexcept;
// Renumbers a flattened map: each root, in index order, gets the next number from 0 and every
// other pixel its root's new number.
void labels_renumber(std::uint64_t count, std::uint32_t* labels) noexcept;

// One plane: x0, y0, x1, y1, the plane and its stride, the label map (W × H entries), the region
// count and the threshold.
int label_region_8(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    const std::uint8_t* plane, std::int32_t stride, std::uint32_t* labels, std::uint32_t* regionCount,
    int threshold) noexcept;
int label_region_8_compact(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    const std::uint8_t* plane, std::int32_t stride, std::uint32_t* labels, std::uint32_t* regionCount,
    int threshold) noexcept;
int label_region_4(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    const std::uint8_t* plane, std::int32_t stride, std::uint32_t* labels, std::uint32_t* regionCount,
    int threshold) noexcept;
int label_region_4_compact(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    const std::uint8_t* plane, std::int32_t stride, std::uint32_t* labels, std::uint32_t* regionCount,
    int threshold) noexcept;

// Several planes of one stride, a threshold each (planeCount 1 to 255).
int label_planes_8(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, int planeCount,
    const std::uint8_t* const* planes, std::int32_t stride, std::uint32_t* labels, std::uint32_t* regionCount,
    const int* thresholds) noexcept;
int label_planes_8_compact(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, int planeCount,
    const std::uint8_t* const* planes, std::int32_t stride, std::uint32_t* labels, std::uint32_t* regionCount,
    const int* thresholds) noexcept;
int label_planes_4(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, int planeCount,
    const std::uint8_t* const* planes, std::int32_t stride, std::uint32_t* labels, std::uint32_t* regionCount,
    const int* thresholds) noexcept;
int label_planes_4_compact(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, int planeCount,
    const std::uint8_t* const* planes, std::int32_t stride, std::uint32_t* labels, std::uint32_t* regionCount,
    const int* thresholds) noexcept;
