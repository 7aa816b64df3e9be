// What the region passes need to know of each label of a renumbered label map (labels 0 .. R − 1,
// one per pixel of a W × H rectangle, row by row): pixel counts, bounding boxes, values, the
// labels around a region, the labels by size, and byte histograms of a plane.
#pragma once

#include <cstdint>
#include <vector>

// A label's bounding box in map coordinates; minX is kNoPixel while no pixel has been seen.
struct LabelBox {
    static constexpr std::int32_t kNoPixel = -1;
    std::int32_t minX = kNoPixel;
    std::int32_t minY = 0;
    std::int32_t maxX = 0;
    std::int32_t maxY = 0;
};

// Clears counts[0 .. R − 1] and counts the labels of the rectangle (x0, y0)-(x1, y1) of a map
// whose rows are stride entries apart. 1, with the error status 1, when a label is not below R
// (the counts then hold what was counted before it).
int label_pixel_counts(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    std::int32_t stride, const std::uint32_t* labels, std::uint32_t labelCount,
    std::uint32_t* counts) noexcept;

// Boxes and values of labels 0 .. R − 1 over a width × height map (labels below R). A value is
// the sample of a pixel of the label in the plane, whose pixel (x0 + x, y0 + y) is map pixel
// (x, y); labels without pixels keep value 0.
void label_bounding_boxes(std::int32_t width, std::int32_t height, const std::uint32_t* labels,
    std::uint32_t labelCount, LabelBox* boxes) noexcept;
void label_values(std::int32_t width, std::int32_t height, const std::uint32_t* labels,
    std::uint32_t labelCount, const std::uint8_t* plane, std::int32_t stride, std::int32_t x0,
    std::int32_t y0, std::uint8_t* values) noexcept;

// The distinct labels met in the 3 × 3 neighbourhoods (cut to the map) of the pixels of `label`
// inside its box, read row by row, the label itself included, in order of first meeting. 0, or 1
// with the error status 2 when the list cannot grow.
int label_neighbours(std::uint32_t label, const LabelBox& box, std::int32_t width, std::int32_t height,
    const std::uint32_t* labels, std::vector<std::uint32_t>* neighbours) noexcept;

// Labels 0 .. R − 1 in increasing order of pixel count, equal counts in label order.
void labels_by_size(std::uint32_t labelCount, const std::uint32_t* counts, std::uint32_t* order) noexcept;

// counts[256] of the bytes of a rectangle of a plane.
void plane_histogram(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t stride,
    const std::uint8_t* plane, std::uint32_t counts[256]) noexcept;
// The same, counting only pixels whose region (labels: the rectangle's map) holds at least
// minimumCount pixels.
void plane_histogram_large_regions(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    std::int32_t stride, const std::uint8_t* plane, const std::uint32_t* labels,
    const std::uint32_t* pixelCounts, std::uint32_t minimumCount, std::uint32_t counts[256]) noexcept;
