// Small combinatorial helpers of the level-subset tables. Factorial-sized counts are 64-bit: the
// digit-tuple count of 16 levels taken 16 at a time (16!) does not fit 32 bits.
#pragma once

#include <cstddef>
#include <cstdint>

// True when n < 2 or n is a power of two.
bool is_power_of_two(std::int32_t n) noexcept;
// 1 when n < 2, else the smallest power of two ≥ n (n up to 2^30).
std::int32_t next_power_of_two(std::int32_t n) noexcept;
// n (n − 1) .. (n − k + 1); 1 when n < 2, n when k < 2. Exact for n ≤ 20.
std::int64_t falling_factorial(std::int32_t n, std::int32_t k) noexcept;
// The number of k-subsets of n: falling_factorial(n, k) div falling_factorial(k, k).
std::int64_t binomial(std::int32_t n, std::int32_t k) noexcept;
// n^k; 1 when n < 2, n when k < 2.
std::int64_t int_power(std::int32_t n, std::int32_t k) noexcept;
// The k digits of i, least significant first, digit j in radix n − j.
void unrank_tuple_falling(std::int64_t i, std::int32_t n, std::int32_t k, std::uint16_t* out) noexcept;
// The k digits of i in radix n, least significant first.
void unrank_tuple_base(std::int64_t i, std::int32_t n, std::int32_t k, std::uint16_t* out) noexcept;
// True when k ≤ 1 or t[j − 1] ≤ t[j] for every j ≥ 1.
bool tuple_non_decreasing(std::int32_t k, const std::uint16_t* t) noexcept;
// t[j] += j for j = 1 .. k − 1.
void tuple_add_index(std::int32_t k, std::uint16_t* t) noexcept;
void copy_shorts(std::size_t k, const std::uint16_t* from, std::uint16_t* to) noexcept;
void copy_bytes(std::size_t n, const std::uint8_t* from, std::uint8_t* to) noexcept;
