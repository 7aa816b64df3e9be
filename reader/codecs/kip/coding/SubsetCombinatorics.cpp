// Combinatorial helpers of the level-subset tables.
#include "reader/codecs/kip/coding/SubsetCombinatorics.h"

#include <cstring>

// Supplies the integer arithmetic behind the level-subset tables: powers of two, subset counts,
// digit tuples and small copies. The functions keep no state and do not report errors; small or
// out-of-range arguments get fixed results instead.
bool is_power_of_two(std::int32_t n) noexcept
{
    return n < 2 || (n & (n - 1)) == 0;
}

std::int32_t next_power_of_two(std::int32_t n) noexcept
{
    if (n < 2)
        return 1;
    std::int32_t power = 1;
    // The second test stops the shift before it overflows, so a larger n gives 2^30.
    while (power < n && power < (1 << 30))
        power <<= 1;
    return power;
}

std::int64_t falling_factorial(std::int32_t n, std::int32_t k) noexcept
{
    if (n < 2)
        return 1;
    if (k < 2)
        return n;
    std::int64_t product = n;
    // Stops at factor 2, so k above n gives n! rather than 0.
    for (std::int32_t j = 1; j < k && n - j >= 2; ++j)
        product *= n - j;
    return product;
}

// For 5 and 3 this is 60 / 6 = 10. With n of 2 or more, a larger k gives 0, as in 24 / 40320 for 4
// and 8.
std::int64_t binomial(std::int32_t n, std::int32_t k) noexcept
{
    return falling_factorial(n, k) / falling_factorial(k, k);
}

std::int64_t int_power(std::int32_t n, std::int32_t k) noexcept
{
    if (n < 2)
        return 1;
    std::int64_t product = n;
    for (std::int32_t j = 1; j < k; ++j)
        product *= n;
    return product;
}

void unrank_tuple_falling(std::int64_t i, std::int32_t n, std::int32_t k, std::uint16_t* out) noexcept
{
    for (std::int32_t j = 0; j < k; ++j) {
        // The radix is held at 1 once j reaches n, which avoids dividing by zero and makes those
        // digits 0. For i = 7, n = 4, k = 2 the digits are 3, 1.
        const std::int32_t radix = n - j > 0 ? n - j : 1;
        out[j] = static_cast<std::uint16_t>(i % radix);
        i /= radix;
    }
}

void unrank_tuple_base(std::int64_t i, std::int32_t n, std::int32_t k, std::uint16_t* out) noexcept
{
    const std::int32_t radix = n > 0 ? n : 1;
    for (std::int32_t j = 0; j < k; ++j) {
        out[j] = static_cast<std::uint16_t>(i % radix);
        i /= radix;
    }
}

bool tuple_non_decreasing(std::int32_t k, const std::uint16_t* t) noexcept
{
    for (std::int32_t j = 1; j < k; ++j) {
        if (t[j - 1] > t[j])
            return false;
    }
    return true;
}

// Turns a non-decreasing tuple into a strictly increasing one: 0, 0, 1 becomes 0, 1, 3.
void tuple_add_index(std::int32_t k, std::uint16_t* t) noexcept
{
    for (std::int32_t j = 1; j < k; ++j)
        t[j] = static_cast<std::uint16_t>(t[j] + j);
}

void copy_shorts(std::size_t k, const std::uint16_t* from, std::uint16_t* to) noexcept
{
    // memmove allows the ranges to overlap.
    if (k > 0)
        std::memmove(to, from, k * sizeof *to);
}

void copy_bytes(std::size_t n, const std::uint8_t* from, std::uint8_t* to) noexcept
{
    if (n > 0)
        std::memmove(to, from, n);
}
