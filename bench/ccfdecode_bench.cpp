// Whole-picture CCF decoding through ccf_decode_memory: the fixture generator's 640 × 480 colour
// picture (kind 3, version 1.01, layer types 2 and 3, colour mode 1) in one run of 100 decodes, and
// a 2480 × 3508 one-bit grey page (kind 1, version 1.00) in one run of 10. The counter "median_ms"
// is the median time of one decode (goal for the colour picture: well under the 16.7 ms of a frame
// at 60 Hz), also printed.
#include "reader/codecs/ccf/CcfDecode.h"
#include "reader/codecs/kip/PlanarImage.h"
#include "tests/support/ccfgen/CcfFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kDecodes = 100;
constexpr int kPageDecodes = 10;

double medianDecodeMs(benchmark::State& state, const std::vector<std::uint8_t>& picture)
{
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PlanarImage* image = ccf_decode_memory(picture.data(), picture.size(), 1);
        const auto end = std::chrono::steady_clock::now();
        if (image == nullptr) {
            state.SkipWithError("the picture was refused");
            return -1;
        }
        benchmark::DoNotOptimize(image->pixels);
        kp_free(image);
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    state.counters["median_ms"] = median;
    return median;
}

void BM_ColourPicture640x480(benchmark::State& state)
{
    const std::vector<std::uint8_t> picture = ccfgen::buildImage(ccfgen::benchmarkImagePlan()).bytes;
    const double median = medianDecodeMs(state, picture);
    if (median >= 0)
        std::printf("CCF 640x480 colour (kind 3, v101, layer types 2 and 3): median %.3f ms per picture, %zu "
                    "bytes\n",
            median, picture.size());
}

void BM_OnebitPage2480x3508(benchmark::State& state)
{
    const std::vector<std::uint8_t> picture = ccfgen::buildImage(ccfgen::onebitPagePlan()).bytes;
    const double median = medianDecodeMs(state, picture);
    if (median >= 0)
        std::printf("CCF 2480x3508 one-bit grey page (kind 1, v100): median %.3f ms per picture, %zu bytes\n",
            median, picture.size());
}

} // namespace

BENCHMARK(BM_ColourPicture640x480)->Unit(benchmark::kMillisecond)->Iterations(kDecodes);
BENCHMARK(BM_OnebitPage2480x3508)->Unit(benchmark::kMillisecond)->Iterations(kPageDecodes);
