// Joining the regions of a label map whose pixels of equal sample come within a window of each
// other, so that regions parted by a narrow gap count as one. The map must be in the forest form
// the labelling leaves (every label the index of a pixel of the same region that is not later in
// the map; a root is its own index), for example straight from label_region_8 or label_region_4.
// The label of pixel (x, y) stands at index (y − y0) × W + (x − x0).
#pragma once

#include <cstdint>

// Joins the region of `label` with every pixel of the window (wx0, wy0)-(wx1, wy1) (inclusive,
// plane coordinates, inside the map's rectangle) whose sample equals value: the larger of the two
// roots is pointed at the smaller. Returns 0.
int label_join_window_scan(std::int32_t wx0, std::int32_t wy0, std::int32_t wx1, std::int32_t wy1,
    std::int32_t stride, const std::uint8_t* plane, std::uint8_t value, std::int32_t x0, std::int32_t y0,
    std::int32_t width, std::uint32_t* labels, std::uint32_t label) noexcept;

// Joins every pixel of the rectangle with the pixels of equal sample in its window (columns
// x − ox .. x − ox + ww − 1, rows y − oy .. y − oy + wh − 1, cut to the rectangle), then flattens
// the map so that each pixel holds its root's index, the first pixel of its joined region. The
// result is that of scanning every pixel's whole window; inside a run of one label only the
// window's newest column or row is read. 0, or 1 with the error status set (2 out of memory, 1
// a refused rectangle or a window size below 1).
int label_join_window(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t stride,
    const std::uint8_t* plane, std::uint32_t* labels, std::int32_t ww, std::int32_t wh, std::int32_t ox,
    std::int32_t oy) noexcept;
