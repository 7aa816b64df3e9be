// The pruned join keeps one invariant: after pixel p's turn, every pixel of p's whole window with
// p's sample is in p's region. A pixel in the same region as its left neighbour (or the pixel
// above) and of the same sample inherits that neighbour's joins, so it need only read what its
// window adds: the newest column (or row). The sample test makes this hold also for maps whose
// regions mix samples (labelled with a threshold above 1).
#include "reader/codecs/kip/analysis/LabelJoin.h"

#include "reader/codecs/ccf/CcfContext.h"
#include "reader/codecs/kip/analysis/AnalysisRect.h"
#include "reader/codecs/kip/analysis/RegionLabelling.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

namespace {

std::size_t indexOf(std::int32_t x, std::int32_t y, std::int32_t x0, std::int32_t y0, std::int32_t width)
{
    return static_cast<std::size_t>(y - y0) * static_cast<std::size_t>(width)
        + static_cast<std::size_t>(x - x0);
}

} // namespace

int label_join_window_scan(std::int32_t wx0, std::int32_t wy0, std::int32_t wx1, std::int32_t wy1,
    std::int32_t stride, const std::uint8_t* plane, std::uint8_t value, std::int32_t x0, std::int32_t y0,
    std::int32_t width, std::uint32_t* labels, std::uint32_t label) noexcept
{
    for (std::int32_t y = wy0; y <= wy1; ++y) {
        const std::uint8_t* row = plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        for (std::int32_t x = wx0; x <= wx1; ++x) {
            std::uint32_t& other = labels[indexOf(x, y, x0, y0, width)];
            if (other == label || row[x] != value)
                continue;
            const std::uint32_t a = labels_find_root(labels, label);
            const std::uint32_t b = labels_find_root(labels, other);
            if (a < b)
                labels[b] = a;
            else if (b < a)
                labels[a] = b;
        }
    }
    return 0;
}

int label_join_window(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t stride,
    const std::uint8_t* plane, std::uint32_t* labels, std::int32_t ww, std::int32_t wh, std::int32_t ox,
    std::int32_t oy) noexcept
{
    AnalysisRect rect;
    if (!analysis_rect(x0, y0, x1, y1, stride, &rect))
        return 1;
    if (ww < 1 || wh < 1) {
        ccf_set_error_status(kCcfStatusFailure);
        return 1;
    }
    std::vector<std::uint32_t> above;
    try {
        above.resize(static_cast<std::size_t>(rect.width));
    } catch (const std::bad_alloc&) {
        ccf_set_error_status(kCcfStatusNoMemory);
        return 1;
    }
    // Window edges in 64 bits: offsets and sizes are the caller's and may reach far outside.
    const auto clampX
        = [&](std::int64_t x) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(x, x0, x1)); };
    const auto clampY
        = [&](std::int64_t y) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(y, y0, y1)); };
    for (std::int32_t y = y0; y <= y1; ++y) {
        const std::uint8_t* row = plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        const std::int64_t top = std::int64_t { y } - oy;
        const std::int64_t bottom = top + wh - 1; // the newest row
        const bool windowRows = bottom >= y0 && top <= y1;
        const bool newestRowInside = bottom >= y0 && bottom <= y1;
        for (std::int32_t x = x0; x <= x1; ++x) {
            const std::size_t i = indexOf(x, y, x0, y0, rect.width);
            const std::uint8_t value = row[x];
            const std::uint32_t label = labels[i];
            const std::int64_t left = std::int64_t { x } - ox;
            const std::int64_t right = left + ww - 1; // the newest column
            const bool windowColumns = right >= x0 && left <= x1;
            const bool newestColumnInside = right >= x0 && right <= x1;
            const auto scan = [&](std::int64_t wx0, std::int64_t wy0, std::int64_t wx1, std::int64_t wy1) {
                label_join_window_scan(clampX(wx0), clampY(wy0), clampX(wx1), clampY(wy1), stride, plane,
                    value, x0, y0, rect.width, labels, label);
            };
            const auto scanWhole = [&] {
                if (windowRows && windowColumns)
                    scan(left, top, right, bottom);
            };
            const auto scanNewestRow = [&] {
                if (newestRowInside && windowColumns)
                    scan(left, bottom, right, bottom);
            };
            const auto scanNewestColumn = [&] {
                if (newestColumnInside && windowRows)
                    scan(right, top, right, bottom);
            };
            const bool sameAsLeft = x > x0 && labels[i - 1] == label && row[x - 1] == value;
            const bool sameAsAbove = y > y0 && above[static_cast<std::size_t>(x - x0)] == label
                && row[static_cast<std::ptrdiff_t>(x) - stride] == value;
            if (x == x0) {
                if (sameAsAbove)
                    scanNewestRow();
                scanWhole();
            } else if (sameAsAbove) {
                scanNewestRow();
            } else if (!sameAsLeft) {
                scanWhole();
            } else {
                scanNewestColumn();
            }
            above[static_cast<std::size_t>(x - x0)] = labels[i];
        }
    }
    labels_flatten(rect.count, labels);
    return 0;
}
