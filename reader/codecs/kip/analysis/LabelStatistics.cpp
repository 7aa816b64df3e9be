/*
 * Gathers facts about the regions of a renumbered label map in row-by-row passes, writing them to
 * the caller's arrays, which are indexed by label. Pixel counts and bounding boxes come first
 * because other steps take them as input: the neighbour search reads around the pixels inside a
 * region's box, while the size order and the large-region histogram read the counts. The pixel
 * count tests each label against the label count; the box, value and large-region passes index
 * with labels directly, so a map must already satisfy that limit there. No state is kept between
 * calls.
 */
#include "reader/codecs/kip/analysis/LabelStatistics.h"

#include "reader/codecs/ccf/CcfContext.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <numeric>

namespace {

std::size_t at(std::int32_t x, std::int32_t y, std::int32_t stride)
{
    // Both factors are widened before the product, which could overflow in 32-bit signed
    // arithmetic on a large plane.
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(x);
}

} // namespace

int label_pixel_counts(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    std::int32_t stride, const std::uint32_t* labels, std::uint32_t labelCount,
    std::uint32_t* counts) noexcept
{
    std::fill(counts, counts + labelCount, 0u);
    for (std::int32_t y = y0; y <= y1; ++y) {
        for (std::int32_t x = x0; x <= x1; ++x) {
            const std::uint32_t label = labels[at(x, y, stride)];
            // Tested before the increment, since a label of R or more would write past the end of
            // counts.
            if (label >= labelCount) {
                ccf_set_error_status(kCcfStatusFailure);
                return 1;
            }
            ++counts[label];
        }
    }
    return 0;
}

void label_bounding_boxes(std::int32_t width, std::int32_t height, const std::uint32_t* labels,
    std::uint32_t labelCount, LabelBox* boxes) noexcept
{
    std::fill(boxes, boxes + labelCount, LabelBox {});
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            LabelBox& box = boxes[labels[at(x, y, width)]];
            // Pixels arrive row by row, so the first one met already has the smallest y: minY is
            // set once here, and maxY below simply takes the current row.
            if (box.minX == LabelBox::kNoPixel) {
                box = LabelBox { x, y, x, y };
                continue;
            }
            box.minX = std::min(box.minX, x);
            box.maxX = std::max(box.maxX, x);
            box.maxY = y;
        }
    }
}

void label_values(std::int32_t width, std::int32_t height, const std::uint32_t* labels,
    std::uint32_t labelCount, const std::uint8_t* plane, std::int32_t stride, std::int32_t x0,
    std::int32_t y0, std::uint8_t* values) noexcept
{
    std::fill(values, values + labelCount, std::uint8_t { 0 });
    for (std::int32_t y = 0; y < height; ++y) {
        // The map index starts at 0 while the plane index is shifted by (x0, y0). Each pixel
        // overwrites its label's entry, so the last one in row order decides if a region mixes
        // samples.
        for (std::int32_t x = 0; x < width; ++x)
            values[labels[at(x, y, width)]] = plane[at(x0 + x, y0 + y, stride)];
    }
}

int label_neighbours(std::uint32_t label, const LabelBox& box, std::int32_t width, std::int32_t height,
    const std::uint32_t* labels, std::vector<std::uint32_t>* neighbours) noexcept
{
    neighbours->clear();
    // A label without pixels has minX −1, which must not be used as a column; its list stays empty
    // and the call succeeds.
    if (box.minX == LabelBox::kNoPixel)
        return 0;
    for (std::int32_t y = box.minY; y <= box.maxY; ++y) {
        for (std::int32_t x = box.minX; x <= box.maxX; ++x) {
            if (labels[at(x, y, width)] != label)
                continue;
            bool havePrevious = false;
            std::uint32_t previous = 0;
            for (std::int32_t ny = std::max(y - 1, 0); ny <= std::min(y + 1, height - 1); ++ny) {
                for (std::int32_t nx = std::max(x - 1, 0); nx <= std::min(x + 1, width - 1); ++nx) {
                    const std::uint32_t other = labels[at(nx, ny, width)];
                    // Saves the linear search below when a label repeats the one just read, as it
                    // does deep inside a region, where all nine reads agree.
                    if (havePrevious && other == previous)
                        continue;
                    havePrevious = true;
                    previous = other;
                    if (std::find(neighbours->begin(), neighbours->end(), other) != neighbours->end())
                        continue;
                    try {
                        neighbours->push_back(other);
                    } catch (const std::bad_alloc&) {
                        ccf_set_error_status(kCcfStatusNoMemory);
                        return 1;
                    }
                }
            }
        }
    }
    return 0;
}

void labels_by_size(std::uint32_t labelCount, const std::uint32_t* counts, std::uint32_t* order) noexcept
{
    std::iota(order, order + labelCount, 0u);
    // The stable sort keeps equal counts in label order: counts 5, 2, 5 give the order 1, 0, 2.
    std::stable_sort(order, order + labelCount,
        [counts](std::uint32_t a, std::uint32_t b) { return counts[a] < counts[b]; });
}

void plane_histogram(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t stride,
    const std::uint8_t* plane, std::uint32_t counts[256]) noexcept
{
    std::fill(counts, counts + 256, 0u);
    for (std::int32_t y = y0; y <= y1; ++y) {
        for (std::int32_t x = x0; x <= x1; ++x)
            ++counts[plane[at(x, y, stride)]];
    }
}

void plane_histogram_large_regions(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    std::int32_t stride, const std::uint8_t* plane, const std::uint32_t* labels,
    const std::uint32_t* pixelCounts, std::uint32_t minimumCount, std::uint32_t counts[256]) noexcept
{
    std::fill(counts, counts + 256, 0u);
    const std::int32_t width = x1 - x0 + 1;
    for (std::int32_t y = y0; y <= y1; ++y) {
        for (std::int32_t x = x0; x <= x1; ++x) {
            // The map begins at the rectangle's corner, the plane at its own origin, hence the two
            // different indices for one pixel.
            if (pixelCounts[labels[at(x - x0, y - y0, width)]] >= minimumCount)
                ++counts[plane[at(x, y, stride)]];
        }
    }
}
