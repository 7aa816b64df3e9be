/*
 * Builds tables from label maps in three independent routines that share no state. Relabelling by
 * first index rewrites the map in place after testing all of it, the block counts run
 * label_pixel_counts once for each grid cell, and the histogram walks a rectangle that may hang
 * over the plane's edges.
 */
#include "reader/codecs/kip/analysis/LabelTables.h"

#include "reader/codecs/ccf/CcfContext.h"
#include "reader/codecs/kip/analysis/LabelStatistics.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

int labels_first_index(std::uint64_t count, std::uint32_t* labels, std::uint32_t labelCount) noexcept
{
    // All bits set marks an entry not yet seen; no index reaches it.
    constexpr std::uint32_t kEmpty = UINT32_MAX;
    // The whole map is tested before anything is written, so a refusal leaves it unchanged. The
    // size test stands first and stops an oversized map from being read at all.
    if (count >= kEmpty
        || std::any_of(labels, labels + count, [&](std::uint32_t l) { return l >= labelCount; })) {
        ccf_set_error_status(kCcfStatusFailure);
        return 1;
    }
    std::vector<std::uint32_t> first;
    try {
        first.assign(labelCount, kEmpty);
    } catch (const std::bad_alloc&) {
        ccf_set_error_status(kCcfStatusNoMemory);
        return 1;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        // Each label is read once, before its own slot is overwritten, so the map can be rewritten
        // in place.
        std::uint32_t& entry = first[labels[i]];
        if (entry == kEmpty)
            entry = static_cast<std::uint32_t>(i);
        labels[i] = entry;
    }
    return 0;
}

int label_counts_per_block(std::int32_t columns, const std::int16_t* widths, std::int32_t rows,
    const std::int16_t* heights, std::int32_t mapWidth, std::int32_t mapHeight, const std::uint32_t* labels,
    std::uint32_t labelCount, std::uint32_t* out) noexcept
{
    // Sums in 64 bits, so many block sizes cannot wrap round and seem to fit. A grid smaller than
    // the map is accepted.
    const auto fits = [](std::int32_t n, const std::int16_t* sizes, std::int32_t limit) {
        std::int64_t sum = 0;
        for (std::int32_t i = 0; i < n; ++i) {
            if (sizes[i] < 0)
                return false;
            sum += sizes[i];
        }
        return sum <= limit;
    };
    if (columns < 0 || rows < 0 || !fits(columns, widths, mapWidth) || !fits(rows, heights, mapHeight)) {
        ccf_set_error_status(kCcfStatusFailure);
        return 1;
    }
    std::uint32_t* counts = out;
    std::int32_t y = 0;
    for (std::int32_t r = 0; r < rows; ++r) {
        std::int32_t x = 0;
        for (std::int32_t c = 0; c < columns; ++c) {
            // Corners are inclusive: widths 3 and 2 give columns 0-2 and 3-4. A block of width or
            // height 0 gets an end before its start, so its counts are only cleared.
            if (label_pixel_counts(
                    x, y, x + widths[c] - 1, y + heights[r] - 1, mapWidth, labels, labelCount, counts)
                != 0)
                return 1;
            x += widths[c];
            counts += labelCount;
        }
        y += heights[r];
    }
    return 0;
}

int rect_histogram_of_label(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    std::int32_t planeWidth, std::int32_t planeHeight, const std::uint8_t* plane, std::int32_t mapX,
    std::int32_t mapY, std::int32_t mapWidth, const std::uint32_t* labels, std::int32_t n,
    std::uint32_t* counts, std::uint32_t label) noexcept
{
    // A negative n is taken as 0 here, and then no sample is below n, so nothing is counted
    // either.
    std::fill(counts, counts + std::max(n, 0), 0u);
    const std::int32_t left = std::max(x0, 0);
    const std::int32_t right = std::min(x1, planeWidth - 1);
    const std::int32_t top = std::max(y0, 0);
    const std::int32_t bottom = std::min(y1, planeHeight - 1);
    for (std::int32_t y = top; y <= bottom; ++y) {
        // Offsets are taken from the uncut x0 and y0, so cutting does not shift the map: with x0 =
        // −2 and mapX = 5, plane column 0 reads map column 7.
        const std::size_t mapRow
            = static_cast<std::size_t>(mapY + (y - y0)) * static_cast<std::size_t>(mapWidth);
        const std::uint8_t* row = plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(planeWidth);
        for (std::int32_t x = left; x <= right; ++x) {
            if (labels[mapRow + static_cast<std::size_t>(mapX + (x - x0))] == label && row[x] < n)
                ++counts[row[x]];
        }
    }
    return 0;
}
