// The fixed-point cosine transforms of 128 to 1024 samples against the single-precision
// REDFT10 (forward) and REDFT01 (inverse) transforms of libfftw3 (Debian libfftw3-dev) on the
// same random data, plans made before any timing. One run each; per size it prints ns per
// transform for both and the ratio ours / library (goal at most 2), also as the counter "ratio".
#include "reader/dsp/dct/DspDct.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kRepetitions = 20000;

using Forward = int (*)(const std::int16_t*, std::int32_t*) noexcept;
using Inverse = int (*)(const std::int32_t*, std::int32_t*) noexcept;

Forward forwardOf(int n)
{
    switch (n) {
    case 128:
        return dsp::dspDctFwd128_16s32s;
    case 256:
        return dsp::dspDctFwd256_16s32s;
    case 512:
        return dsp::dspDctFwd512_16s32s;
    default:
        return dsp::dspDctFwd1024_16s32s;
    }
}

Inverse inverseOf(int n)
{
    switch (n) {
    case 128:
        return dsp::dspDctInv128_32s;
    case 256:
        return dsp::dspDctInv256_32s;
    case 512:
        return dsp::dspDctInv512_32s;
    default:
        return dsp::dspDctInv1024_32s;
    }
}

template <typename Body> double nanosecondsEach(Body body)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRepetitions; ++i)
        body();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count()
        / kRepetitions;
}

void report(benchmark::State& state, const char* what, int n, double ours, double theirs)
{
    const double ratio = ours / theirs;
    state.counters["ratio"] = ratio;
    std::printf("%s %4d: ours %8.1f ns, fftw float %8.1f ns, ratio %.2f\n", what, n, ours, theirs, ratio);
}

// Times the library on the same size with a plan made here, outside any timing.
double libraryNanoseconds(int n, fftwf_r2r_kind kind, const std::vector<float>& data)
{
    std::vector<float> in(data), out(data.size());
    fftwf_plan plan = fftwf_plan_r2r_1d(n, in.data(), out.data(), kind, FFTW_MEASURE);
    in = data; // planning with FFTW_MEASURE overwrites the arrays
    const double each = nanosecondsEach([&] {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out.data());
    });
    fftwf_destroy_plan(plan);
    return each;
}

void BM_DctForward(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::mt19937 random(1);
    std::uniform_int_distribution<int> value(INT16_MIN, INT16_MAX);
    std::vector<std::int16_t> x(static_cast<size_t>(n));
    for (auto& v : x)
        v = static_cast<std::int16_t>(value(random));
    std::vector<std::int32_t> out(static_cast<size_t>(n));
    const Forward forward = forwardOf(n);
    for (auto _ : state) {
        forward(x.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    const double ours = nanosecondsEach([&] {
        forward(x.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    });
    report(state, "forward", n, ours,
        libraryNanoseconds(n, FFTW_REDFT10, std::vector<float>(x.begin(), x.end())));
}

void BM_DctInverse(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::mt19937 random(2);
    std::uniform_int_distribution<std::int32_t> value(-(1 << 20), 1 << 20);
    std::vector<std::int32_t> x(static_cast<size_t>(n));
    for (auto& v : x)
        v = value(random);
    std::vector<std::int32_t> out(static_cast<size_t>(n));
    const Inverse inverse = inverseOf(n);
    for (auto _ : state) {
        inverse(x.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    const double ours = nanosecondsEach([&] {
        inverse(x.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    });
    std::vector<float> data(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        data[i] = static_cast<float>(x[i]);
    report(state, "inverse", n, ours, libraryNanoseconds(n, FFTW_REDFT01, data));
}

BENCHMARK(BM_DctForward)->Arg(128)->Arg(256)->Arg(512)->Arg(1024)->Iterations(1000);
BENCHMARK(BM_DctInverse)->Arg(128)->Arg(256)->Arg(512)->Arg(1024)->Iterations(1000);

} // namespace
