// Both passes label the rectangle into regions of one value (8 neighbours, threshold 1), renumber
// the regions 0 .. R − 1 and decide a new value per region from its neighbours' counts and values
// as they stood before the pass, then rewrite the pixels. Weights are kept for all 256 byte values
// so that a plane holding values above M cannot index past them; only 0 .. M − 1 are chosen.
#include "reader/codecs/kip/analysis/LevelRegions.h"

#include "reader/codecs/ccf/CcfContext.h"
#include "reader/codecs/ccf/CcfFrame.h"
#include "reader/codecs/kip/analysis/AnalysisRect.h"
#include "reader/codecs/kip/analysis/LabelStatistics.h"
#include "reader/codecs/kip/analysis/RegionLabelling.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// Returns 1 so that a caller can set the status and leave in a single statement.
int fail(int status)
{
    ccf_set_error_status(status);
    return 1;
}

std::size_t at(std::int32_t x, std::int32_t y, std::int32_t stride)
{
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(x);
}

// Looks only at the far edges and the plane's size; callers pair it with analysis_rect for the
// rectangle itself. Width and height are tested for at least 1 before the casts, as a negative
// value would turn into a huge unsigned one.
bool planeHoldsRect(std::int32_t x1, std::int32_t y1, std::int32_t width, std::int32_t height)
{
    return width >= 1 && height >= 1 && y1 < height && x1 < width
        && static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= UINT32_MAX;
}

// A region map of the rectangle: labels 0 .. R − 1 and their pixel counts.
struct RegionMap {
    std::vector<std::uint32_t> labels;
    // Indexed by label, regionCount entries long.
    std::vector<std::uint32_t> counts;
    std::uint32_t regionCount = 0;
};

// Labels a rectangle of a plane into regions of one value; throws std::bad_alloc.
int mapRegions(const AnalysisRect& rect, std::int32_t stride, const std::uint8_t* plane, RegionMap* map)
{
    map->labels.resize(rect.count);
    std::uint32_t roots = 0;
    if (label_region_8(rect.x0, rect.y0, rect.x0 + rect.width - 1, rect.y0 + rect.height - 1, plane, stride,
            map->labels.data(), &roots, 1)
        != 0)
        return 1;
    // Roots must be counted before renumbering: a root is recognised by holding its own index, and
    // renumbering replaces those indices with 0 .. R − 1.
    map->regionCount = labels_count_roots(rect.count, map->labels.data());
    labels_renumber(rect.count, map->labels.data());
    map->counts.resize(map->regionCount);
    return label_pixel_counts(0, 0, rect.width - 1, rect.height - 1, rect.width, map->labels.data(),
        map->regionCount, map->counts.data());
}

// Runs only after every region's new value is settled, because the plane is overwritten here.
// Pixels outside the rectangle are not touched.
void rewritePixels(const AnalysisRect& rect, std::int32_t stride, std::uint8_t* plane,
    const std::uint32_t* labels, const std::vector<std::uint8_t>& newValues)
{
    for (std::int32_t y = 0; y < rect.height; ++y) {
        for (std::int32_t x = 0; x < rect.width; ++x)
            plane[at(rect.x0 + x, rect.y0 + y, stride)] = newValues[labels[at(x, y, rect.width)]];
    }
}

} // namespace

// Picks the largest neighbour whose value lies within marker / 8 of the region's own, leaving out
// marked ones. With marker 32 the reach is 4, so a region of value 10 may join values 6 to 14; a
// marker below 8 gives reach 0 and admits equal values only.
std::uint32_t merge_target(const std::vector<std::uint32_t>& neighbours, const std::uint32_t* counts,
    const std::uint8_t* values, std::uint32_t region, int marker) noexcept
{
    const int reach = marker / 8;
    std::uint32_t candidate = region;
    for (const std::uint32_t neighbour : neighbours) {
        if (values[neighbour] == marker || std::abs(values[neighbour] - values[region]) > reach)
            continue;
        // The search starts from the region itself, so a smaller neighbour can't win. On equal
        // counts the later entry of the list is taken; since the list also holds the region, it
        // can win back a tie against a neighbour listed before it.
        if (counts[neighbour] >= counts[candidate])
            candidate = neighbour;
    }
    return candidate;
}

std::uint32_t first_different_neighbour(
    const std::vector<std::uint32_t>& neighbours, const std::uint8_t* values, std::uint32_t region) noexcept
{
    for (const std::uint32_t neighbour : neighbours) {
        if (values[neighbour] != values[region])
            return neighbour;
    }
    // Returning the region itself tells the caller that no neighbour differs.
    return region;
}

// Integer thresholds at one and three quarters of n: for n = 256, values below 64 become 0, values
// from 64 to 191 become 127 and the rest 255.
int three_level_value(int v, int n) noexcept
{
    if (v < n / 4)
        return 0;
    return v < 3 * n / 4 ? n / 2 - 1 : n - 1;
}

// Gives each marked region the value that holds the most pixels among its neighbours, counting
// whole neighbouring regions and not just the shared border. The marker's range is not tested
// here; ccf_fill_masked admits 1 to 255 before calling. The plane is written last, so running out
// of memory leaves it as it was.
int ccf_fill_marked_regions(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    std::int32_t stride, std::uint8_t* plane, const std::uint32_t* labels, std::uint32_t labelCount,
    const std::uint32_t* counts, int marker) noexcept
{
    AnalysisRect rect;
    if (!analysis_rect(x0, y0, x1, y1, stride, &rect))
        return 1;
    try {
        std::vector<LabelBox> boxes(labelCount);
        std::vector<std::uint8_t> values(labelCount);
        label_bounding_boxes(rect.width, rect.height, labels, labelCount, boxes.data());
        label_values(rect.width, rect.height, labels, labelCount, plane, stride, x0, y0, values.data());
        // Decisions read values and write newValues, so the outcome does not depend on the order
        // in which regions are visited.
        std::vector<std::uint8_t> newValues = values;
        std::vector<std::uint32_t> neighbours;
        std::array<std::uint64_t, 256> weights {};
        for (std::uint32_t label = 0; label < labelCount; ++label) {
            if (values[label] != marker)
                continue;
            if (label_neighbours(label, boxes[label], rect.width, rect.height, labels, &neighbours) != 0)
                return 1;
            weights.fill(0);
            // Regions of equal value add up: value 3 with 10 pixels loses to value 5 held by two
            // regions of 6 and 7. The region's own pixels are in the list too, but land under the
            // marker, which the search below stops short of.
            for (const std::uint32_t neighbour : neighbours)
                weights[values[neighbour]] += counts[neighbour];
            // A strict comparison from 0 upwards gives ties to the lowest value, and gives 0 when
            // no neighbour has a value below the marker.
            int best = 0;
            for (int v = 1; v < marker; ++v) {
                if (weights[static_cast<std::size_t>(v)] > weights[static_cast<std::size_t>(best)])
                    best = v;
            }
            newValues[label] = static_cast<std::uint8_t>(best);
        }
        rewritePixels(rect, stride, plane, labels, newValues);
    } catch (const std::bad_alloc&) {
        return fail(kCcfStatusNoMemory);
    }
    return 0;
}

// Works on a copy of the plane and writes the output only once everything has succeeded.
int ccf_fill_masked(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t width,
    std::int32_t height, const std::uint8_t* plane, const CcfFillParams& params) noexcept
{
    AnalysisRect rect;
    if (params.marker < 1 || params.marker > 255 || params.output == nullptr || params.mask == nullptr
        || !planeHoldsRect(x1, y1, width, height) || !analysis_rect(x0, y0, x1, y1, width, &rect))
        return fail(kCcfStatusFailure);
    try {
        // The index of the row after the last one, which is width × height; planeHoldsRect has
        // bounded that product.
        const std::size_t size = at(0, height, width);
        std::vector<std::uint8_t> work(plane, plane + size);
        // Levels are expanded before the mask is applied, so that the marker is not itself
        // converted as a level.
        ccf_expand_levels(width, height, work.data(), params.levelsIn, params.levelsOut);
        for (std::size_t i = 0; i < size; ++i) {
            if (params.mask[i] != 0)
                work[i] = static_cast<std::uint8_t>(params.marker);
        }
        RegionMap map;
        if (mapRegions(rect, width, work.data(), &map) != 0
            || ccf_fill_marked_regions(x0, y0, x1, y1, width, work.data(), map.labels.data(), map.regionCount,
                   map.counts.data(), params.marker)
                != 0)
            return fail(kCcfStatusFailure);
        // The whole plane is copied, not just the rectangle: outside it pixels carry expanded
        // levels, and masked ones still hold the marker.
        std::copy(work.begin(), work.end(), params.output);
    } catch (const std::bad_alloc&) {
        return fail(kCcfStatusNoMemory);
    }
    return 0;
}

// Visits unmarked regions from the smallest up and gives each a target until their running pixel
// sum reaches the limit, then recolours in one go. Nothing is written to the plane before that
// last step.
int ccf_merge_small_regions(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    std::int32_t stride, std::uint8_t* plane, const std::uint32_t* labels, std::uint32_t labelCount,
    const std::uint32_t* counts, int marker, std::int32_t keptNum, std::int32_t keptDen) noexcept
{
    AnalysisRect rect;
    if (!analysis_rect(x0, y0, x1, y1, stride, &rect))
        return 1;
    // keptDen divides below, so zero is refused along with negative values.
    if (keptDen <= 0)
        return fail(kCcfStatusFailure);
    try {
        std::vector<LabelBox> boxes(labelCount);
        std::vector<std::uint8_t> values(labelCount);
        std::vector<std::uint32_t> order(labelCount);
        label_bounding_boxes(rect.width, rect.height, labels, labelCount, boxes.data());
        label_values(rect.width, rect.height, labels, labelCount, plane, stride, x0, y0, values.data());
        labels_by_size(labelCount, counts, order.data());
        std::int64_t total = 0;
        // Marked pixels are left out of the total, just as the loop below leaves them out of the
        // running sum.
        for (std::uint32_t label = 0; label < labelCount; ++label)
            total += values[label] != marker ? counts[label] : 0;
        // The share of pixels that may change: 9 / 10 kept of 1000 gives a limit of 100, so
        // regions of 30, 40 and 50 pixels reach 30, 70 and 120, and only the first two look for a
        // target. With keptNum at or above keptDen the limit is 0 or less and nothing merges.
        const std::int64_t limit = (std::int64_t { keptDen } - keptNum) * total / keptDen;
        // A region not merged is its own target.
        std::vector<std::uint32_t> target(labelCount);
        for (std::uint32_t label = 0; label < labelCount; ++label)
            target[label] = label;
        std::vector<std::uint32_t> neighbours;
        std::int64_t sum = 0;
        for (const std::uint32_t label : order) {
            if (values[label] == marker)
                continue;
            sum += counts[label];
            if (sum >= limit)
                break; // every later region is larger and reached past the limit
            if (label_neighbours(label, boxes[label], rect.width, rect.height, labels, &neighbours) != 0)
                return 1;
            target[label] = merge_target(neighbours, counts, values.data(), label, marker);
        }
        std::vector<std::uint8_t> newValues = values;
        for (std::uint32_t label = 0; label < labelCount; ++label) {
            const std::uint32_t t = target[label];
            // Merges only into a region that stays as it is. If A targets B and B targets C, B
            // takes C's value while A keeps its own; without the test A would take a value B is
            // giving up, and two regions targeting each other would just swap values.
            if (t != label && target[t] == t)
                newValues[label] = values[t];
        }
        rewritePixels(rect, stride, plane, labels, newValues);
    } catch (const std::bad_alloc&) {
        return fail(kCcfStatusNoMemory);
    }
    return 0;
}

int ccf_merge_small_regions_rect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    std::int32_t width, std::int32_t height, std::uint8_t* plane, const std::uint8_t* mask, int marker,
    std::int32_t keptNum, std::int32_t keptDen) noexcept
{
    AnalysisRect rect;
    if (marker < 1 || marker > 255 || !planeHoldsRect(x1, y1, width, height)
        || !analysis_rect(x0, y0, x1, y1, width, &rect))
        return fail(kCcfStatusFailure);
    try {
        const std::size_t size = at(0, height, width);
        std::vector<std::uint8_t> work;
        // Without a mask the merge runs on the plane directly, and pixels already equal to the
        // marker count as marked.
        std::uint8_t* target = plane;
        if (mask != nullptr) {
            work.assign(plane, plane + size);
            for (std::size_t i = 0; i < size; ++i) {
                if (mask[i] != 0)
                    work[i] = static_cast<std::uint8_t>(marker);
            }
            target = work.data();
        }
        RegionMap map;
        if (mapRegions(rect, width, target, &map) != 0
            || ccf_merge_small_regions(x0, y0, x1, y1, width, target, map.labels.data(), map.regionCount,
                   map.counts.data(), marker, keptNum, keptDen)
                != 0)
            return fail(kCcfStatusFailure);
        // Masked pixels return to the plane holding the marker, also outside the rectangle, since
        // marked regions are neither merged nor chosen as targets.
        if (mask != nullptr)
            std::copy(work.begin(), work.end(), plane);
    } catch (const std::bad_alloc&) {
        return fail(kCcfStatusNoMemory);
    }
    return 0;
}

int ccf_simplify_levels(std::int32_t width, std::int32_t height, std::uint8_t* plane, int levelsIn,
    int levelsOut, const std::uint8_t* mask, int marker, std::int32_t keptNum, std::int32_t keptDen) noexcept
{
    if (width < 1 || height < 1)
        return fail(kCcfStatusFailure);
    // This changes the plane at once, so if the merge then refuses its arguments, the call returns
    // 1 with the expanded levels in place.
    ccf_expand_levels(width, height, plane, levelsIn, levelsOut);
    return ccf_merge_small_regions_rect(
        0, 0, width - 1, height - 1, width, height, plane, mask, marker, keptNum, keptDen);
}
