// Building the level-subset table of 16 levels (14827 entries, 110512 levels), done once per table
// by a palette coder. Beside it, the table of 8 levels built directly and by the digit-tuple walk
// (every tuple of n!/(n − k)! unranked, the non-decreasing ones kept), whose count for 16 levels
// passes 5 × 10^8 and wraps 32 bits: the ratio of the two at 8 levels is printed.
#include "reader/codecs/kip/coding/SubsetCombinatorics.h"
#include "reader/codecs/kip/coding/SubsetTables.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

double secondsPerCall(void (*build)(std::int32_t), std::int32_t n, int calls)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        build(n);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls;
}

void buildDirect(std::int32_t n)
{
    std::vector<std::uint16_t> table(static_cast<std::size_t>(subset_table_size(n)));
    subset_table_fill(n, table.data(), 0, nullptr);
    benchmark::DoNotOptimize(table.data());
}

void buildByDigitWalk(std::int32_t n)
{
    std::vector<std::uint16_t> table;
    table.reserve(static_cast<std::size_t>(subset_table_size(n)));
    std::uint16_t tuple[16];
    for (std::int32_t k = 1; k <= n; k *= 2) {
        for (std::int64_t i = 0; i < falling_factorial(n, k); ++i) {
            unrank_tuple_falling(i, n, k, tuple);
            if (!tuple_non_decreasing(k, tuple))
                continue;
            tuple_add_index(k, tuple);
            table.insert(table.end(), tuple, tuple + k);
        }
    }
    benchmark::DoNotOptimize(table.data());
}

void BM_SubsetTable16(benchmark::State& state)
{
    for (auto _ : state)
        buildDirect(16);
    const double direct8 = secondsPerCall(buildDirect, 8, 200);
    const double walk8 = secondsPerCall(buildByDigitWalk, 8, 20);
    const double direct16 = secondsPerCall(buildDirect, 16, 20);
    state.counters["table16_ms"] = direct16 * 1e3;
    state.counters["walk_over_direct_8"] = walk8 / direct8;
    std::printf("subset table of 16 levels: %.3f ms; 8 levels: direct %.1f us, digit walk %.1f us (%.0f x)\n",
        direct16 * 1e3, direct8 * 1e6, walk8 * 1e6, walk8 / direct8);
}
BENCHMARK(BM_SubsetTable16)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
