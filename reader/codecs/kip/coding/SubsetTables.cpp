// Building the level-subset table and its companions. The subsets are enumerated directly in
// colexicographic order: stepping through every digit tuple of n!/(n − k)! would take more than
// 5 × 10^8 steps for 16 levels taken 8 at a time, and 16! does not fit 32 bits.
#include "reader/codecs/kip/coding/SubsetTables.h"

#include "reader/codecs/ccf/CcfContext.h"
#include "reader/codecs/kip/coding/SubsetCombinatorics.h"
#include "reader/codecs/kip/coding/WorkArea.h"

namespace {

bool supported(std::int32_t n) noexcept
{
    return n >= 1 && n <= kMaxSubsetLevels && is_power_of_two(n);
}

// Calls visit(k, count) for k = 1, 2, 4 .. n, count = binomial(n, k).
template <typename Visit> void forEachSubsetSize(std::int32_t n, Visit visit)
{
    for (std::int32_t k = 1; k <= n; k *= 2)
        visit(k, static_cast<std::int32_t>(binomial(n, k)));
}

// The level value of level q of n on the range m: ⌊(2q(m − 1) + (n − 1)) / (2(n − 1))⌋.
std::int64_t levelValue(std::int64_t q, std::int64_t m, std::int64_t n) noexcept
{
    return (2 * q * (m - 1) + (n - 1)) / (2 * (n - 1));
}

} // namespace

std::int32_t subset_table_entries(std::int32_t n) noexcept
{
    if (!supported(n))
        return 0;
    std::int32_t entries = 0;
    forEachSubsetSize(n, [&](std::int32_t, std::int32_t count) { entries += count; });
    return entries;
}

std::int32_t subset_table_size(std::int32_t n) noexcept
{
    if (!supported(n))
        return 0;
    std::int32_t size = 0;
    forEachSubsetSize(n, [&](std::int32_t k, std::int32_t count) { size += k * count; });
    return size;
}

int subset_table_bits(std::int32_t n, std::uint16_t* out) noexcept
{
    if (n > kMaxSubsetLevels)
        return 1;
    if (!supported(n))
        return 0;
    std::uint16_t bits = 0;
    forEachSubsetSize(n, [&](std::int32_t, std::int32_t count) {
        for (std::int32_t i = 0; i < count; ++i)
            *out++ = bits;
        ++bits;
    });
    return 0;
}

int subset_table_offsets(std::int32_t n, std::uint32_t* out) noexcept
{
    if (n > kMaxSubsetLevels)
        return 1;
    if (!supported(n))
        return 0;
    std::uint32_t offset = 0;
    forEachSubsetSize(n, [&](std::int32_t k, std::int32_t count) {
        for (std::int32_t i = 0; i < count; ++i, offset += static_cast<std::uint32_t>(k))
            *out++ = offset;
    });
    return 0;
}

int subset_table_counts(std::int32_t n, std::uint16_t* out) noexcept
{
    if (n > kMaxSubsetLevels)
        return 1;
    if (!supported(n))
        return 0;
    forEachSubsetSize(n, [&](std::int32_t k, std::int32_t count) {
        for (std::int32_t i = 0; i < count; ++i)
            *out++ = static_cast<std::uint16_t>(k);
    });
    return 0;
}

int enumerate_subsets(
    std::int32_t n, std::int32_t k, std::uint16_t* out, std::size_t workSize, void* work) noexcept
{
    if (n < 1 || n > kMaxSubsetLevels || k < 1 || k > n) {
        ccf_set_error_status(kCcfStatusFailure);
        return 1;
    }
    WorkArea area(workSize, work);
    std::uint16_t* levels = area.take<std::uint16_t>(static_cast<std::size_t>(k));
    if (levels == nullptr)
        return 1;
    for (std::int32_t j = 0; j < k; ++j)
        levels[j] = static_cast<std::uint16_t>(j);
    for (;;) {
        copy_shorts(static_cast<std::size_t>(k), levels, out);
        out += k;
        // The colexicographic successor: raise the lowest level that can rise without meeting the
        // next one (or n for the last), and put the levels below it back at 0, 1 ...
        std::int32_t j = 0;
        while (j < k && levels[j] + 1 == (j + 1 < k ? levels[j + 1] : n))
            ++j;
        if (j == k)
            return 0;
        ++levels[j];
        for (std::int32_t i = 0; i < j; ++i)
            levels[i] = static_cast<std::uint16_t>(i);
    }
}

int subset_table_fill(std::int32_t n, std::uint16_t* out, std::size_t workSize, void* work) noexcept
{
    if (n > kMaxSubsetLevels) {
        ccf_set_error_status(kCcfStatusFailure);
        return 1;
    }
    if (!supported(n))
        return 0;
    for (std::int32_t k = 1; k <= n; k *= 2) {
        if (enumerate_subsets(n, k, out, workSize, work) != 0)
            return 1;
        out += static_cast<std::size_t>(k) * static_cast<std::size_t>(binomial(n, k));
    }
    return 0;
}

int level_values(
    std::int32_t m, std::int32_t n, std::uint16_t* out, std::size_t workSize, void* work) noexcept
{
    if (n < 2 || m < n || m > 65536) {
        ccf_set_error_status(kCcfStatusFailure);
        return 1;
    }
    WorkArea area(workSize, work);
    std::uint16_t* brought = area.take<std::uint16_t>(static_cast<std::size_t>(m));
    if (brought == nullptr)
        return 1;
    // Every sample brought to n levels and back; the distinct results, in order, are the values.
    for (std::int64_t i = 0; i < m; ++i) {
        const std::int64_t q = (2 * i * (n - 1) + (m - 1)) / (2 * (std::int64_t { m } - 1));
        brought[i] = static_cast<std::uint16_t>(levelValue(q, m, n));
    }
    std::int32_t written = 0;
    for (std::int32_t i = 0; i < m && written < n; ++i) {
        if (i == 0 || brought[i] != brought[i - 1])
            out[written++] = brought[i];
    }
    return 0;
}

int subset_level_table(
    std::int32_t m, std::int32_t n, std::uint16_t* out, std::size_t workSize, void* work) noexcept
{
    if (!supported(n) || n < 2) {
        ccf_set_error_status(kCcfStatusFailure);
        return 1;
    }
    std::uint16_t values[kMaxSubsetLevels] = {};
    if (level_values(m, n, values, workSize, work) != 0 || subset_table_fill(n, out, workSize, work) != 0) {
        ccf_set_error_status(kCcfStatusFailure);
        return 1;
    }
    const std::int32_t size = subset_table_size(n);
    for (std::int32_t i = 0; i < size; ++i)
        out[i] = values[out[i]];
    return 0;
}
