// Labelling runs row by row: each row is labelled along itself, then joined with the row above
// through the row-pair flags. Every link points at an earlier pixel (a row label at its left
// neighbour's, a join at the smaller root), so the root of a region is its first pixel and one
// pass in index order flattens the map.
#include "reader/codecs/kip/analysis/RegionLabelling.h"

#include "reader/codecs/ccf/CcfContext.h"
#include "reader/codecs/kip/analysis/AnalysisRect.h"

#include <cstddef>
#include <new>
#include <vector>

namespace {

// The bytes widen to int before the subtraction and the smaller is taken from the larger, so the
// difference runs from 0 to 255 without wrapping. With threshold 3, values 10 and 12 are similar
// (2 < 3) and 10 and 13 are not. A threshold above 255 makes any two pixels similar.
bool similar(std::uint8_t a, std::uint8_t b, int threshold)
{
    const int difference = a > b ? a - b : b - a;
    return difference < threshold;
}

// Compares column xa of one set of rows with column xb of another, so the same test serves
// neighbours within a row (rowsA and rowsB the same) and across two rows. The first plane that
// differs too much settles it. With no planes the loop would call everything similar;
// labelRectangle refuses such a count beforehand.
bool similarPlanes(int planeCount, const std::uint8_t* const* rowsA, std::int32_t xa,
    const std::uint8_t* const* rowsB, std::int32_t xb, const int* thresholds)
{
    for (int p = 0; p < planeCount; ++p) {
        if (!similar(rowsA[p][xa], rowsB[p][xb], thresholds[p]))
            return false;
    }
    return true;
}

// Flags of one lower-row pixel x against the upper row, in any number of planes.
template <typename Similar>
void rowFlags(std::int32_t width, bool eightNeighbours, std::uint16_t* flags, Similar isSimilar)
{
    // The predicate takes the upper column first, then the lower one. The tests against column 0
    // and the last column come before the predicate, which keeps its reads inside the upper row;
    // they also ensure that ccf_merge_labels, which checks no bounds itself, is never sent to a
    // pixel of another row.
    for (std::int32_t x = 0; x < width; ++x) {
        std::uint16_t f = 0;
        if (eightNeighbours && x > 0 && isSimilar(x - 1, x))
            f |= kRowFlagAboveLeft;
        if (isSimilar(x, x))
            f |= kRowFlagAbove;
        if (eightNeighbours && x + 1 < width && isSimilar(x + 1, x))
            f |= kRowFlagAboveRight;
        flags[x] = f;
    }
}

// Follows a label to its root, halving the path on the way: every label it rewrites still points
// at an earlier pixel of the same region.
std::uint32_t findRootHalving(std::uint32_t* labels, std::uint32_t label)
{
    // With links 9 → 7 → 4 → 2, a search from 9 points 9 at 4, moves to 4, points it at 2 and
    // stops there; 7 keeps its link to 4. Later searches from 9 are then shorter. A root is never
    // rewritten, so halving cannot change which region a pixel belongs to.
    while (labels[label] != label) {
        labels[label] = labels[labels[label]];
        label = labels[label];
    }
    return label;
}

int labelRectangle(const AnalysisRect& rect, int planeCount, const std::uint8_t* const* planes,
    std::int32_t stride, std::uint32_t* labels, std::uint32_t* regionCount, const int* thresholds,
    bool eightNeighbours, bool compact)
{
    // This must precede the vectors: a negative count cast to size_t would ask for an enormous
    // allocation.
    if (planeCount < 1 || planeCount > 255) {
        ccf_set_error_status(kCcfStatusFailure);
        return 1;
    }
    // The public entry points are noexcept, so a bad_alloc leaving here would end the program; it
    // becomes an error status instead.
    try {
        // One row of flags serves the whole rectangle, since each row pair overwrites all its
        // entries.
        std::vector<std::uint16_t> flags(static_cast<std::size_t>(rect.width));
        std::vector<const std::uint8_t*> uppers(static_cast<std::size_t>(planeCount));
        std::vector<const std::uint8_t*> lowers(static_cast<std::size_t>(planeCount));
        const auto rowsAt = [&](std::int32_t y, std::vector<const std::uint8_t*>& rows) {
            // The operands are widened before the multiplication, so the offset into a large plane
            // does not overflow 32 bits.
            const std::size_t offset
                = static_cast<std::size_t>(rect.y0 + y) * static_cast<std::size_t>(stride)
                + static_cast<std::size_t>(rect.x0);
            for (int p = 0; p < planeCount; ++p)
                rows[static_cast<std::size_t>(p)] = planes[p] + offset;
        };
        for (std::int32_t y = 0; y < rect.height; ++y) {
            // The label map is packed: its rows are rect.width entries apart, whereas the plane's
            // rows are stride bytes apart.
            const std::uint32_t base = static_cast<std::uint32_t>(y) * static_cast<std::uint32_t>(rect.width);
            rowsAt(y, lowers);
            if (planeCount == 1)
                label_row(lowers[0], rect.width, thresholds[0], base, labels + base);
            else
                label_row_planes(planeCount, lowers.data(), rect.width, thresholds, base, labels + base);
            // The first row has nothing above it to join, and base minus the width would wrap
            // below zero. The swap makes it the upper row of the next turn; the stale pointers
            // left in lowers are replaced by rowsAt before use.
            if (y == 0) {
                uppers.swap(lowers);
                continue;
            }
            if (planeCount == 1 && eightNeighbours)
                ccf_row_similarity(uppers[0], lowers[0], rect.width, thresholds[0], flags.data());
            else if (planeCount == 1)
                row_flags_4(uppers[0], lowers[0], rect.width, thresholds[0], flags.data());
            else if (eightNeighbours)
                row_flags_planes_8(
                    planeCount, uppers.data(), lowers.data(), rect.width, thresholds, flags.data());
            else
                row_flags_planes_4(
                    planeCount, uppers.data(), lowers.data(), rect.width, thresholds, flags.data());
            // The lower row must already carry its row labels, because the join follows links in
            // both rows. It can also change labels of earlier rows, so no label is final until the
            // last row is joined.
            ccf_merge_labels(
                rect.width, flags.data(), base - static_cast<std::uint32_t>(rect.width), base, labels);
            uppers.swap(lowers);
        }
    } catch (const std::bad_alloc&) {
        // On this path the region count is not written, and the label map must not be used.
        ccf_set_error_status(kCcfStatusNoMemory);
        return 1;
    }
    // The order matters. Renumbering needs a flattened map, and roots can be counted only while
    // labels are still pixel indices, so the count comes before the renumbering.
    labels_flatten(rect.count, labels);
    *regionCount = labels_count_roots(rect.count, labels);
    if (compact)
        labels_renumber(rect.count, labels);
    return 0;
}

int labelOnePlane(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    const std::uint8_t* plane, std::int32_t stride, std::uint32_t* labels, std::uint32_t* regionCount,
    int threshold, bool eightNeighbours, bool compact)
{
    AnalysisRect rect;
    if (!analysis_rect(x0, y0, x1, y1, stride, &rect))
        return 1;
    // The single plane and the address of the threshold stand in for arrays of one element, which
    // is enough because labelRectangle reads only entry 0 of each when the plane count is 1.
    const std::uint8_t* const planes[1] = { plane };
    return labelRectangle(rect, 1, planes, stride, labels, regionCount, &threshold, eightNeighbours, compact);
}

int labelPlanes(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, int planeCount,
    const std::uint8_t* const* planes, std::int32_t stride, std::uint32_t* labels, std::uint32_t* regionCount,
    const int* thresholds, bool eightNeighbours, bool compact)
{
    AnalysisRect rect;
    if (!analysis_rect(x0, y0, x1, y1, stride, &rect))
        return 1;
    return labelRectangle(
        rect, planeCount, planes, stride, labels, regionCount, thresholds, eightNeighbours, compact);
}

} // namespace

void label_row(const std::uint8_t* row, std::int32_t width, int threshold, std::uint32_t base,
    std::uint32_t* labels) noexcept
{
    // Written without a look at the width, so a row must have at least one pixel.
    labels[0] = base;
    // Copying the left label gives every pixel of a run the index of the run's first pixel
    // directly, with no chain to follow. Values 5 5 9 9 with threshold 1 and base 8 become 8 8 10
    // 10. Only adjacent pixels are compared, so a slow ramp stays one run: 10 12 14 with threshold
    // 3 is joined although its ends differ by 4.
    for (std::int32_t x = 1; x < width; ++x)
        labels[x]
            = similar(row[x - 1], row[x], threshold) ? labels[x - 1] : base + static_cast<std::uint32_t>(x);
}

void label_row_planes(int planeCount, const std::uint8_t* const* rows, std::int32_t width,
    const int* thresholds, std::uint32_t base, std::uint32_t* labels) noexcept
{
    labels[0] = base;
    for (std::int32_t x = 1; x < width; ++x) {
        labels[x] = similarPlanes(planeCount, rows, x - 1, rows, x, thresholds)
            ? labels[x - 1]
            : base + static_cast<std::uint32_t>(x);
    }
}

void ccf_row_similarity(const std::uint8_t* upper, const std::uint8_t* lower, std::int32_t width,
    int threshold, std::uint16_t* flags) noexcept
{
    rowFlags(width, true, flags,
        [&](std::int32_t xu, std::int32_t xl) { return similar(upper[xu], lower[xl], threshold); });
}

void row_flags_4(const std::uint8_t* upper, const std::uint8_t* lower, std::int32_t width, int threshold,
    std::uint16_t* flags) noexcept
{
    rowFlags(width, false, flags,
        [&](std::int32_t xu, std::int32_t xl) { return similar(upper[xu], lower[xl], threshold); });
}

void row_flags_planes_8(int planeCount, const std::uint8_t* const* uppers, const std::uint8_t* const* lowers,
    std::int32_t width, const int* thresholds, std::uint16_t* flags) noexcept
{
    rowFlags(width, true, flags, [&](std::int32_t xu, std::int32_t xl) {
        return similarPlanes(planeCount, uppers, xu, lowers, xl, thresholds);
    });
}

void row_flags_planes_4(int planeCount, const std::uint8_t* const* uppers, const std::uint8_t* const* lowers,
    std::int32_t width, const int* thresholds, std::uint16_t* flags) noexcept
{
    rowFlags(width, false, flags, [&](std::int32_t xu, std::int32_t xl) {
        return similarPlanes(planeCount, uppers, xu, lowers, xl, thresholds);
    });
}

void ccf_merge_labels(std::int32_t width, const std::uint16_t* flags, std::uint32_t upperBase,
    std::uint32_t lowerBase, std::uint32_t* labels) noexcept
{
    // Upper row 1 0 1 over lower row 1 1 1, threshold 1, starts as labels 0 1 2 / 3 3 3. At x = 0
    // root 3 is pointed at 0; at x = 1 the above-right flag finds roots 2 and 0 and points 2 at 0.
    // The two upper pixels thus become one region through the row below.
    for (std::int32_t x = 0; x < width; ++x) {
        const std::uint16_t f = flags[x];
        for (int dx = -1; dx <= 1; ++dx) {
            const std::uint16_t bit = dx < 0 ? kRowFlagAboveLeft
                : dx == 0                    ? kRowFlagAbove
                                             : kRowFlagAboveRight;
            if ((f & bit) == 0)
                continue;
            // Both roots are looked up afresh for each flag, since the join made for the previous
            // flag may have given the lower pixel a new root.
            const std::uint32_t upperRoot = findRootHalving(
                labels, upperBase + static_cast<std::uint32_t>(static_cast<std::int32_t>(x) + dx));
            const std::uint32_t lowerRoot
                = findRootHalving(labels, lowerBase + static_cast<std::uint32_t>(x));
            // Equal roots mean the pixels are already in one region, and nothing is written.
            // Pointing the larger at the smaller, whichever row it is in, is what keeps every link
            // aimed backwards, as labels_flatten requires.
            if (upperRoot < lowerRoot)
                labels[lowerRoot] = upperRoot;
            else if (lowerRoot < upperRoot)
                labels[upperRoot] = lowerRoot;
        }
    }
}

// Unlike findRootHalving this leaves the map unchanged, so it takes a const map and repeated
// searches cost the full path each time.
std::uint32_t labels_find_root(const std::uint32_t* labels, std::uint32_t label) noexcept
{
    while (labels[label] != label)
        label = labels[label];
    return label;
}

void labels_flatten(std::uint64_t count, std::uint32_t* labels) noexcept
{
    // When pixel i is reached, the entry it points at is either its own or an earlier one already
    // replaced by its root, so two steps suffice. The map 0 0 1 2 becomes 0 0 0 0: pixel 2 reads
    // entry 1, then pixel 3 reads the new entry 2.
    for (std::uint64_t i = 0; i < count; ++i)
        labels[i] = labels[labels[i]];
}

std::uint32_t labels_count_roots(std::uint64_t count, const std::uint32_t* labels) noexcept
{
    std::uint32_t roots = 0;
    for (std::uint64_t i = 0; i < count; ++i)
        roots += labels[i] == i ? 1u : 0u;
    return roots;
}

void labels_renumber(std::uint64_t count, std::uint32_t* labels) noexcept
{
    // A root's entry is rewritten with its new number before any later pixel of its region asks.
    std::uint32_t next = 0;
    // The map 0 0 2 0 2 5 becomes 0 0 1 0 1 2. The root test is sound because entry i still holds
    // its old label when it is reached. Running this twice on one map would go wrong, as the new
    // numbers are no longer pixel indices.
    for (std::uint64_t i = 0; i < count; ++i)
        labels[i] = labels[i] == i ? next++ : labels[labels[i]];
}

// The last two arguments select 8 neighbours and whether to renumber. On a 2 × 2 checkerboard 1 0
// / 0 1 with threshold 1, this gives labels 0 1 1 0 and a count of 2.
int label_region_8(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    const std::uint8_t* plane, std::int32_t stride, std::uint32_t* labels, std::uint32_t* regionCount,
    int threshold) noexcept
{
    return labelOnePlane(x0, y0, x1, y1, plane, stride, labels, regionCount, threshold, true, false);
}

// Labels run from 0 to the region count − 1, so they can index per-region arrays directly.
int label_region_8_compact(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    const std::uint8_t* plane, std::int32_t stride, std::uint32_t* labels, std::uint32_t* regionCount,
    int threshold) noexcept
{
    return labelOnePlane(x0, y0, x1, y1, plane, stride, labels, regionCount, threshold, true, true);
}

// Diagonal contact does not join here: the 2 × 2 checkerboard 1 0 / 0 1 with threshold 1 gives
// four regions.
int label_region_4(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    const std::uint8_t* plane, std::int32_t stride, std::uint32_t* labels, std::uint32_t* regionCount,
    int threshold) noexcept
{
    return labelOnePlane(x0, y0, x1, y1, plane, stride, labels, regionCount, threshold, false, false);
}

int label_region_4_compact(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    const std::uint8_t* plane, std::int32_t stride, std::uint32_t* labels, std::uint32_t* regionCount,
    int threshold) noexcept
{
    return labelOnePlane(x0, y0, x1, y1, plane, stride, labels, regionCount, threshold, false, true);
}

// A pair of pixels joins only if all planes agree, so adding a plane can split regions but never
// join them.
int label_planes_8(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, int planeCount,
    const std::uint8_t* const* planes, std::int32_t stride, std::uint32_t* labels, std::uint32_t* regionCount,
    const int* thresholds) noexcept
{
    return labelPlanes(
        x0, y0, x1, y1, planeCount, planes, stride, labels, regionCount, thresholds, true, false);
}

int label_planes_8_compact(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, int planeCount,
    const std::uint8_t* const* planes, std::int32_t stride, std::uint32_t* labels, std::uint32_t* regionCount,
    const int* thresholds) noexcept
{
    return labelPlanes(
        x0, y0, x1, y1, planeCount, planes, stride, labels, regionCount, thresholds, true, true);
}

int label_planes_4(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, int planeCount,
    const std::uint8_t* const* planes, std::int32_t stride, std::uint32_t* labels, std::uint32_t* regionCount,
    const int* thresholds) noexcept
{
    return labelPlanes(
        x0, y0, x1, y1, planeCount, planes, stride, labels, regionCount, thresholds, false, false);
}

// The region count is the same as from label_planes_4; only the labels differ.
int label_planes_4_compact(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, int planeCount,
    const std::uint8_t* const* planes, std::int32_t stride, std::uint32_t* labels, std::uint32_t* regionCount,
    const int* thresholds) noexcept
{
    return labelPlanes(
        x0, y0, x1, y1, planeCount, planes, stride, labels, regionCount, thresholds, false, true);
}
