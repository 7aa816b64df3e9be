// Random 16-bit sample blocks for the signal library's tests: uniform over -limit - 1 .. limit,
// repeatable from a seed or drawn from a caller's generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace dsp_test {

using Samples = std::vector<std::int16_t>;

inline Samples randomSamples(std::size_t n, std::mt19937& random, int limit = 32767)
{
    std::uniform_int_distribution<int> value(-limit - 1, limit);
    Samples s(n);
    for (auto& v : s)
        v = static_cast<std::int16_t>(value(random));
    return s;
}

inline Samples randomSamples(std::size_t n, unsigned seed, int limit = 32767)
{
    std::mt19937 random(seed);
    return randomSamples(n, random, limit);
}

} // namespace dsp_test
