// The table of level subsets: for k = 1, 2, 4 .. n, every k-subset of the n levels 0 .. n − 1 as
// its k levels in increasing order, the subsets of one k in colexicographic order (by largest
// level, then the next largest ...). Entries are numbered across the whole table, k = 1 first.
// Companion tables give each entry's log2 k, the offset of its first level and k. n is a power of
// two up to kMaxSubsetLevels. Failures set the CCF error status: 2 when memory runs out, else 1.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::int32_t kMaxSubsetLevels = 16;

// E(n), the number of entries, and T(n), the number of 16-bit levels; 0 for an n that is not a
// power of two, below 1 or above kMaxSubsetLevels.
std::int32_t subset_table_entries(std::int32_t n) noexcept;
std::int32_t subset_table_size(std::int32_t n) noexcept;
// One value per entry in entry order; nothing written (result 0) for an n that is not a power of
// two; result 1 for an n above kMaxSubsetLevels.
int subset_table_bits(std::int32_t n, std::uint16_t* out) noexcept;
int subset_table_offsets(std::int32_t n, std::uint32_t* out) noexcept;
int subset_table_counts(std::int32_t n, std::uint16_t* out) noexcept;
// The binomial(n, k) subsets of k levels in colexicographic order, k values each. The work area
// holds one k-tuple. Result 0 or 1.
int enumerate_subsets(
    std::int32_t n, std::int32_t k, std::uint16_t* out, std::size_t workSize, void* work) noexcept;
// The whole level-subset table (T(n) values).
int subset_table_fill(std::int32_t n, std::uint16_t* out, std::size_t workSize, void* work) noexcept;
// The n level values of n levels on the sample range m: level q is q (m − 1) / (n − 1) to the
// nearest integer, halves up. Refused (status 1, result 1): n < 2 or m < n.
int level_values(
    std::int32_t m, std::int32_t n, std::uint16_t* out, std::size_t workSize, void* work) noexcept;
// The level-subset table with each level q replaced by its level value on the range m.
int subset_level_table(
    std::int32_t m, std::int32_t n, std::uint16_t* out, std::size_t workSize, void* work) noexcept;
