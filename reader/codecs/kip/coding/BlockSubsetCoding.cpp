// Coding blocks of a level plane by subsets of levels, and decoding a grid of them.
#include "reader/codecs/kip/coding/BlockSubsetCoding.h"

#include "reader/codecs/ccf/CcfContext.h"
#include "reader/codecs/kip/coding/SubsetCombinatorics.h"
#include "reader/codecs/kip/coding/SubsetTables.h"
#include "reader/codecs/kip/coding/WorkArea.h"

namespace {

// Codes blocks of a level plane in place as positions within small level sets, and decodes a grid
// of such blocks into a second plane. The encoder counts a block's levels, pads them evenly over
// both halves of the range, searches the caller's table for that set, then rewrites the samples.
// Grid encoding and decoding share one block walk, so entry numbers, counts and level lists match
// blocks by order alone. Both directions overwrite the input plane, so a block must go through
// each step only once.
std::size_t at(std::int32_t x, std::int32_t y, std::int32_t stride) noexcept
{
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(stride) + static_cast<std::size_t>(x);
}

// Marks unused levels of [from, to) as used until the range holds `wanted` used levels.
void padHalf(std::uint32_t* counts, std::int32_t from, std::int32_t to, std::int32_t wanted) noexcept
{
    // Levels already used count towards the target, so a half that holds enough is left unchanged.
    std::int32_t used = 0;
    for (std::int32_t level = from; level < to; ++level)
        used += counts[level] != 0 ? 1 : 0;
    for (std::int32_t level = from; level < to && used < wanted; ++level) {
        if (counts[level] == 0) {
            counts[level] = 1;
            ++used;
        }
    }
}

// The block of grid cell (row, column) clipped to the plane, as an inclusive rectangle; false when
// nothing of it lies on the plane.
struct Rect {
    std::int32_t x0, y0, x1, y1;
};

// Walks the cells row by row and stops altogether when visit returns false. On a plane 20 wide,
// columns of 16, 16 and 16 give x ranges 0..15, 16..19 and the empty 20..19. The empty cell is
// still visited, because callers advance their per-block pointers once per visit.
template <typename Visit>
void forEachBlock(const BlockGrid& grid, std::int32_t width, std::int32_t height, Visit visit)
{
    // Offsets are 64-bit because the sum of many 16-bit sizes can pass 32 bits before it is
    // clipped to the plane.
    std::int64_t top = 0;
    for (std::int32_t row = 0; row < grid.rows; ++row) {
        const std::int64_t rowHeight = grid.heights[row] > 0 ? grid.heights[row] : 0;
        std::int64_t left = 0;
        for (std::int32_t column = 0; column < grid.columns; ++column) {
            const std::int64_t columnWidth = grid.widths[column] > 0 ? grid.widths[column] : 0;
            const std::int64_t right = left + columnWidth < width ? left + columnWidth : width;
            const std::int64_t bottom = top + rowHeight < height ? top + rowHeight : height;
            // An empty rectangle (x0 > x1) still names a block: its entry pads no level at all.
            const Rect rect { static_cast<std::int32_t>(left < width ? left : width),
                static_cast<std::int32_t>(top < height ? top : height), static_cast<std::int32_t>(right - 1),
                static_cast<std::int32_t>(bottom - 1) };
            if (!visit(rect))
                return;
            left += columnWidth;
        }
        top += rowHeight;
    }
}

} // namespace

// The scan goes on after a sample out of range, so the other samples are still counted. An empty
// rectangle leaves all counts at 0.
int rect_histogram(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t stride,
    const std::uint8_t* plane, std::int32_t n, std::uint32_t* counts) noexcept
{
    for (std::int32_t level = 0; level < n; ++level)
        counts[level] = 0;
    int outside = 0;
    for (std::int32_t y = y0; y <= y1; ++y) {
        for (std::int32_t x = x0; x <= x1; ++x) {
            const std::uint8_t sample = plane[at(x, y, stride)];
            if (sample < n)
                ++counts[sample];
            else
                outside = 1;
        }
    }
    return outside;
}

// With n = 8 and levels 1, 2 and 6 used, the halves hold 2 and 1, so level 4 is added and the set
// becomes 1, 2, 4, 6. Padding writes a count of 1, so afterwards a non-zero count means "in the
// set", not "present in the block".
int balance_level_halves(std::int32_t n, std::uint32_t* counts) noexcept
{
    if (n % 2 != 0)
        return 1;
    const std::int32_t half = n / 2;
    std::int32_t lower = 0, upper = 0;
    for (std::int32_t level = 0; level < n; ++level)
        (level < half ? lower : upper) += counts[level] != 0 ? 1 : 0;
    // The fuller half decides. With no level used at all this is still 1, so an empty block gets
    // levels 0 and n / 2.
    const std::int32_t wanted = next_power_of_two(lower > upper ? lower : upper);
    padHalf(counts, 0, half, wanted);
    padHalf(counts, half, n, wanted);
    return 0;
}

int ccf_block_subset_encode(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    std::int32_t stride, std::uint8_t* plane, const std::uint16_t* table, std::size_t tableSize,
    std::int32_t n, std::uint16_t* entry, std::size_t workSize, void* work) noexcept
{
    if (n < 1 || n > kMaxSubsetLevels || !is_power_of_two(n)) {
        // An odd n counts as nothing to code and succeeds with the entry unwritten; other
        // unsupported values of n fail.
        if (n % 2 != 0)
            return 0;
        ccf_set_error_status(kCcfStatusFailure);
        return 1;
    }
    WorkArea area(workSize, work);
    auto* counts = area.take<std::uint32_t>(static_cast<std::size_t>(n));
    auto* positions = area.take<std::uint16_t>(static_cast<std::size_t>(n));
    if (counts == nullptr || positions == nullptr)
        return 1;
    // This check comes before any write to the plane, and it also keeps every later
    // positions[sample] lookup inside the n slots.
    if (rect_histogram(x0, y0, x1, y1, stride, plane, n, counts) != 0) {
        ccf_set_error_status(kCcfStatusFailure);
        return 1;
    }
    if (balance_level_halves(n, counts) != 0)
        return 0;
    std::int32_t used = 0;
    for (std::int32_t level = 0; level < n; ++level) {
        used += counts[level] != 0 ? 1 : 0;
        positions[level] = 0;
    }
    // Both halves now hold the same power of two, so used is already a power of two and k equals
    // it.
    const std::int32_t k = next_power_of_two(used);
    // Base counts the entries and start the table values taken by the smaller subset sizes. For n
    // = 8 and k = 4 that is base 8 + 28 = 36 and start 8 + 2 × 28 = 64.
    std::int64_t base = 0, start = 0;
    for (std::int32_t smaller = 1; smaller < k; smaller *= 2) {
        base += binomial(n, smaller);
        start += smaller * binomial(n, smaller);
    }
    // The subsets of k levels are walked in table order; with exactly k levels used, the first
    // whose levels are all used is the set of used levels.
    const std::int64_t subsets = binomial(n, k);
    for (std::int64_t place = 0; place < subsets; ++place) {
        const std::int64_t first = start + place * k;
        // A table cut short ends the search here, before a read past its end, and the block is
        // then refused.
        if (first + k > static_cast<std::int64_t>(tableSize))
            break;
        const std::uint16_t* levels = table + first;
        bool allUsed = true;
        for (std::int32_t j = 0; j < k && allUsed; ++j)
            allUsed = levels[j] < n && counts[levels[j]] != 0;
        if (!allUsed)
            continue;
        // Table subsets list their levels in ascending order, so positions keep the order of the
        // levels. For 1, 2, 4, 6 they are 0, 1, 2, 3.
        for (std::int32_t j = 0; j < k; ++j)
            positions[levels[j]] = static_cast<std::uint16_t>(j);
        *entry = static_cast<std::uint16_t>(base + place);
        ccf_rect_apply_index_map(x0, y0, x1, y1, stride, plane, positions);
        // Spreading by n / k turns positions 0, 1, 2, 3 into 0, 2, 4, 6 for n = 8. Half the set
        // lies in each half of the range, so levels 4 and 6 stay at 4 or above.
        ccf_rect_rescale(x0, y0, x1, y1, stride, plane, n, k);
        return 0;
    }
    ccf_set_error_status(kCcfStatusFailure);
    return 1;
}

// The same work buffer serves each block in turn. When a block fails, the blocks before it have
// already been rewritten in the plane and their entries stored.
int ccf_grid_subset_encode(std::int32_t width, std::int32_t height, std::int32_t stride, std::uint8_t* plane,
    const std::uint16_t* table, std::size_t tableSize, std::int32_t n, const BlockGrid& grid,
    std::uint16_t* entries, std::size_t workSize, void* work) noexcept
{
    int result = 0;
    forEachBlock(grid, width, height, [&](const Rect& rect) {
        result = ccf_block_subset_encode(rect.x0, rect.y0, rect.x1, rect.y1, stride, plane, table, tableSize,
            n, entries++, workSize, work);
        return result == 0;
    });
    return result;
}

// Here n need not be a power of two. The plane is changed as well as the out plane, and both use
// the same stride.
int ccf_block_subset_decode(std::int32_t width, std::int32_t height, std::int32_t stride, std::uint8_t* plane,
    std::uint8_t* outPlane, std::int32_t n, const BlockGrid& grid, const std::uint16_t* blockCounts,
    const std::uint16_t* blockLevels, std::size_t levelCount) noexcept
{
    if (n < 1 || n > kMaxSubsetLevels) {
        ccf_set_error_status(kCcfStatusFailure);
        return 1;
    }
    const std::size_t blocks = static_cast<std::size_t>(grid.columns > 0 ? grid.columns : 0)
        * static_cast<std::size_t>(grid.rows > 0 ? grid.rows : 0);
    std::size_t needed = 0;
    // All counts are checked and summed first, so the walk below can advance through the lists
    // without further bounds checks.
    for (std::size_t b = 0; b < blocks; ++b) {
        if (blockCounts[b] < 1 || blockCounts[b] > n) {
            ccf_set_error_status(kCcfStatusFailure);
            return 1;
        }
        needed += blockCounts[b];
    }
    if (needed > levelCount) {
        ccf_set_error_status(kCcfStatusFailure);
        return 1;
    }
    const std::uint16_t* levels = blockLevels;
    const std::uint16_t* count = blockCounts;
    forEachBlock(grid, width, height, [&](const Rect& rect) {
        const std::int32_t k = *count++;
        // This undoes the spreading: with k = 4 and n = 8, sample 6 becomes position 3. A sample
        // of n or above lands at k or above, which the lookup turns into 0.
        ccf_rect_rescale(rect.x0, rect.y0, rect.x1, rect.y1, stride, plane, k, n);
        ccf_rect_lookup_copy(rect.x0, rect.y0, rect.x1, rect.y1, stride, plane, rect.x0, rect.y0, stride,
            outPlane, levels, static_cast<std::size_t>(k));
        // The pointer moves on even for a block clipped to nothing, or the following blocks would
        // read the wrong lists.
        levels += k;
        return true;
    });
    return 0;
}

// The map is not bounds-checked, so it must have a slot for every sample value in the rectangle.
void ccf_rect_apply_index_map(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    std::int32_t stride, std::uint8_t* plane, const std::uint16_t* map) noexcept
{
    for (std::int32_t y = y0; y <= y1; ++y) {
        for (std::int32_t x = x0; x <= x1; ++x) {
            std::uint8_t& sample = plane[at(x, y, stride)];
            sample = static_cast<std::uint8_t>(map[sample] & 0xFF);
        }
    }
}

void ccf_rect_rescale(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t stride,
    std::uint8_t* plane, std::int32_t a, std::int32_t b) noexcept
{
    for (std::int32_t y = y0; y <= y1; ++y) {
        for (std::int32_t x = x0; x <= x1; ++x) {
            std::uint8_t& sample = plane[at(x, y, stride)];
            // The product is taken in 64 bits before dividing; the quotient is then cut to its low
            // byte, so a / b should keep it within 255.
            sample = static_cast<std::uint8_t>(std::int64_t { sample } * a / b);
        }
    }
}

void ccf_rect_lookup_copy(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    std::int32_t stride, const std::uint8_t* plane, std::int32_t ox, std::int32_t oy, std::int32_t outStride,
    std::uint8_t* outPlane, const std::uint16_t* table, std::size_t tableSize) noexcept
{
    for (std::int32_t r = 0; r <= y1 - y0; ++r) {
        for (std::int32_t c = 0; c <= x1 - x0; ++c) {
            const std::uint8_t sample = plane[at(x0 + c, y0 + r, stride)];
            outPlane[at(ox + c, oy + r, outStride)]
                = sample < tableSize ? static_cast<std::uint8_t>(table[sample] & 0xFF) : 0;
        }
    }
}

// Finds the first entry not below v, then compares it with the one before. For the table 0, 85,
// 170, 255, v = 127 gives index 1 (distance 42 against 43) and v = 128 gives index 2. Values
// beyond either end take the end entry.
std::int32_t nearest_level_index(std::int32_t v, std::int32_t n, const std::int16_t* table) noexcept
{
    if (n < 1)
        return 0;
    std::int32_t i = 0;
    while (i < n && v > table[i])
        ++i;
    if (i == 0)
        return 0;
    if (i == n)
        return n - 1;
    const std::int32_t lower = table[i - 1];
    const std::int32_t upper = table[i];
    return upper - v > v - lower ? i - 1 : i;
}

// The index is always in range once n is at least 1; an empty table gives 0.
std::int32_t nearest_level_value(std::int32_t v, std::int32_t n, const std::int16_t* table) noexcept
{
    if (n < 1)
        return 0;
    return table[nearest_level_index(v, n, table)];
}
