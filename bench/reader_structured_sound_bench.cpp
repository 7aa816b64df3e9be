// The viewer's sound thread against real time: CPU seconds spent per second of sound for a
// 60-second 22.05 kHz mono MPEG-2 LSF sound (decoding, zero-stuffing and the 40-tap
// interpolation filter), played by the thread body on this thread into a sink that takes the
// samples at once. The counter cpu_per_second_of_sound is that ratio: 1 would use a whole core.
#include "reader/structured/sound/SoundThread.h"
#include "writers/container/SoundEntries.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

constexpr double kSeconds = 60.0;

class DiscardingSink : public SoundSink {
public:
    bool open(int, int) override { return true; }
    void write(const std::int16_t* samples, int count) override
    {
        benchmark::DoNotOptimize(samples[count - 1]);
    }
    void close(bool) override { }
};

void BM_LsfSoundCpuPerSecond(benchmark::State& state)
{
    SoundEntryPlan plan;
    plan.rateHz = 22050;
    plan.channels = 1;
    plan.seconds = kSeconds;
    plan.synth = QStringLiteral("pinknoise gain -8");
    plan.bitrateKbps = 48;
    QString error;
    const QByteArray mp3 = makeMp3Sound(plan, &error);
    if (mp3.isEmpty()) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    const auto entrySize = static_cast<std::uint32_t>(mp3.size());
    double cpuSeconds = 0;
    for (auto _ : state) {
        SoundThread sound(
            [&](std::intptr_t, const char*, std::uint32_t offset, std::uint32_t length, std::uint32_t* count,
                void* buffer) {
                const std::uint32_t n = std::min(length, entrySize - std::min(offset, entrySize));
                std::memcpy(buffer, mp3.constData() + offset, n);
                *count = n;
                return 0;
            },
            [] { return std::make_unique<DiscardingSink>(); });
        sound.soundRequest(0, "SND", {});
        const std::clock_t start = std::clock();
        sound.soundThreadMain();
        cpuSeconds += static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    }
    state.counters["cpu_per_second_of_sound"]
        = cpuSeconds / (kSeconds * static_cast<double>(state.iterations()));
}

} // namespace

BENCHMARK(BM_LsfSoundCpuPerSecond)->Iterations(1)->Unit(benchmark::kMillisecond);
