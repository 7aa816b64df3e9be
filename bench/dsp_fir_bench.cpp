// The signal library's FIR filters and 16-bit dot product against a plain scalar loop of the same
// integer rule and against liquid-dsp's float filter and dot product (Debian libliquid-dev, linked
// into this benchmark only). Each case times the three over the same data in one run and prints
// the ratios (ours over the loop: goal at most 0.5; ours over the float peer: goal at most 1.0),
// also kept as the counters "vsLoop" and "vsPeer". The sound thread's load, 1152 samples through
// the 40-tap interpolation filter for each of two channels, is given in times real time at
// 44.1 kHz.
#include "reader/dsp/arith/DspDotProd.h"
#include "tests/support/dsp/RandomSamples.h"
#include "reader/dsp/filters/FirFamily16s.h"
#include "reader/dsp/filters/FirFilter16s.h"

#include <benchmark/benchmark.h>
#include <liquid/liquid.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

using dsp_test::randomSamples;
using dsp_test::Samples;
constexpr int kBlock = 1152;

std::vector<float> toFloat(const Samples& s)
{
    std::vector<float> f(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        f[i] = static_cast<float>(s[i]) / 32768.0f;
    return f;
}

// Seconds per call of `work`, from enough calls to fill about 50 ms (the best of three tries).
double secondsPerCall(const std::function<void()>& work)
{
    int calls = 1;
    for (;;) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i)
            work();
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds > 0.05 || calls > (1 << 24)) {
            double best = seconds / calls;
            for (int round = 0; round < 2; ++round) {
                const auto again = std::chrono::steady_clock::now();
                for (int i = 0; i < calls; ++i)
                    work();
                best = std::min(best,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - again).count() / calls);
            }
            return best;
        }
        calls *= 2;
    }
}

// The plain scalar loop of the filters' rule: one output at a time, pair sums >> 7, 256-tap
// blocks >> 3, (total + 16) >> 5, saturated; the delay line as the library keeps it.
void scalarFir(const Samples& taps, std::int16_t* samples, int count, Samples& delay, int& index)
{
    const int n = static_cast<int>(taps.size());
    for (int s = 0; s < count; ++s) {
        delay[static_cast<size_t>(index)] = samples[s];
        delay[static_cast<size_t>(index + n)] = samples[s];
        const std::int16_t* w = delay.data() + index;
        long long total = 0;
        for (int b = 0; b < n; b += 256) {
            const int end = std::min(n, b + 256);
            long long block = 0;
            int k = b;
            for (; k + 1 < end; k += 2)
                block += (static_cast<long long>(taps[static_cast<size_t>(k)] * w[k])
                             + taps[static_cast<size_t>(k + 1)] * w[k + 1])
                    >> 7;
            if (k < end)
                block += (taps[static_cast<size_t>(k)] * w[k]) >> 7;
            total += block >> 3;
        }
        samples[s] = static_cast<std::int16_t>(std::clamp((total + 16) >> 5, -32768LL, 32767LL));
        index = index == 0 ? n - 1 : index - 1;
    }
}

void report(benchmark::State& state, const char* what, int size, double ours, double loop, double peer)
{
    state.counters["vsLoop"] = ours / loop;
    state.counters["vsPeer"] = ours / peer;
    std::printf("%s %d: ours %.2f us, scalar loop %.2f us (ratio %.2f), float peer %.2f us (ratio %.2f)\n",
        what, size, ours * 1e6, loop * 1e6, ours / loop, peer * 1e6, ours / peer);
}

// One block of 1152 samples through an N-tap filter, the delay line carried from block to block.
void BM_FirBlock(benchmark::State& state, bool inPlaceMember)
{
    const int n = static_cast<int>(state.range(0));
    const Samples taps = randomSamples(static_cast<size_t>(n), 3, 32767 / n);
    const Samples input = randomSamples(kBlock, 5, 32767);
    Samples work(kBlock), output(kBlock), delay(2 * static_cast<size_t>(n)), loopDelay(delay.size());
    int index = 0;
    int loopIndex = 0;
    const std::vector<float> floatTaps = toFloat(taps);
    std::vector<float> floatInput = toFloat(input), floatOutput(kBlock);
    firfilt_rrrf peer = firfilt_rrrf_create(const_cast<float*>(floatTaps.data()), static_cast<unsigned>(n));
    for (auto _ : state) {
        const double ours = inPlaceMember
            ? secondsPerCall([&] {
                  std::copy(input.begin(), input.end(), work.begin());
                  dsp::firFilterQ15InPlace16s(work.data(), kBlock, taps.data(), n, delay.data(), &index);
                  benchmark::DoNotOptimize(work.data());
              })
            : secondsPerCall([&] {
                  dsp::dspFir_16s(input.data(), output.data(), kBlock, taps.data(), n, delay.data(), &index);
                  benchmark::DoNotOptimize(output.data());
              });
        const double loop = secondsPerCall([&] {
            std::copy(input.begin(), input.end(), work.begin());
            scalarFir(taps, work.data(), kBlock, loopDelay, loopIndex);
            benchmark::DoNotOptimize(work.data());
        });
        const double theirs = secondsPerCall([&] {
            firfilt_rrrf_execute_block(peer, floatInput.data(), kBlock, floatOutput.data());
            benchmark::DoNotOptimize(floatOutput.data());
        });
        report(state,
            inPlaceMember ? "firFilterQ15InPlace16s, 1152 samples, taps" : "dspFir_16s, 1152 samples, taps",
            n, ours, loop, theirs);
    }
    firfilt_rrrf_destroy(peer);
}

void BM_DspFir(benchmark::State& state)
{
    BM_FirBlock(state, false);
}
void BM_FirFilterQ15InPlace(benchmark::State& state)
{
    BM_FirBlock(state, true);
}

void BM_DspDotProd(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const Samples a = randomSamples(static_cast<size_t>(n), 7, 32767);
    const Samples b = randomSamples(static_cast<size_t>(n), 9, 32767);
    std::vector<float> fa = toFloat(a), fb = toFloat(b);
    for (auto _ : state) {
        std::int16_t result = 0;
        const double ours = secondsPerCall([&] {
            dsp::dspDotProd_16s(a.data(), b.data(), n, &result);
            benchmark::DoNotOptimize(result);
        });
        const double loop = secondsPerCall([&] {
            long long sum = 0;
            for (int i = 0; i < n; ++i)
                sum += a[static_cast<size_t>(i)] * b[static_cast<size_t>(i)];
            result = static_cast<std::int16_t>(std::clamp(sum, -32768LL, 32767LL));
            benchmark::DoNotOptimize(result);
        });
        float y = 0;
        const double theirs = secondsPerCall([&] {
            dotprod_rrrf_run(fa.data(), fb.data(), static_cast<unsigned>(n), &y);
            benchmark::DoNotOptimize(y);
        });
        report(state, "dspDotProd_16s, length", n, ours, loop, theirs);
    }
}

// The sound thread's filtering of one MPEG-2 frame: 1152 samples per channel, two channels.
void BM_SoundThreadLoad(benchmark::State& state)
{
    const Samples taps = { -30, -34, 44, 59, -82, -113, 153, 203, -265, -341, 434, 549, -693, -875, 1116,
        1452, -1961, -2847, 4860, 14754, 14754, 4860, -2847, -1961, 1452, 1116, -875, -693, 549, 434, -341,
        -265, 203, 153, -113, -82, 59, 44, -34, -30 };
    const Samples input = randomSamples(kBlock, 11, 16000);
    Samples work(kBlock), delay[2] = { Samples(80), Samples(80) };
    int index[2] = { 0, 0 };
    for (auto _ : state) {
        const double seconds = secondsPerCall([&] {
            for (int c = 0; c < 2; ++c) {
                std::copy(input.begin(), input.end(), work.begin());
                dsp::firFilterQ15InPlace16s(work.data(), kBlock, taps.data(), 40, delay[c].data(), &index[c]);
                benchmark::DoNotOptimize(work.data());
            }
        });
        const double audio = kBlock / 44100.0;
        state.counters["timesRealTime"] = audio / seconds;
        std::printf("sound thread, 2 x 1152 samples, 40 taps: %.2f us per frame, %.0f times real time\n",
            seconds * 1e6, audio / seconds);
    }
}

} // namespace

BENCHMARK(BM_DspFir)->Arg(40)->Arg(256)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirFilterQ15InPlace)->Arg(40)->Arg(256)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DspDotProd)->Arg(40)->Arg(256)->Arg(4096)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoundThreadLoad)->Iterations(1)->Unit(benchmark::kMicrosecond);
