// Frame decoder throughput: milliseconds of decoding per second of audio, for a 44.1 kHz stereo
// MPEG-1 stream and a 22.05 kHz LSF stream, with the best kernel set the CPU runs, then with the
// AVX2 set and with the baseline set alone. The stream is an MP3 file named by
// $LUMEN_MP3_BENCH_FILE (for real music), or else writer-made frames with dense spectra (every
// line coded, a worst case for Huffman decoding and requantisation).
#include "Mp3DecodeStream.h"
#include "Mp3FrameDecoder.h"
#include "Mp3FrameWriter.h"
#include "Mp3Simd.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

namespace {

std::vector<uint8_t> syntheticStream(int versionId, int frames)
{
    std::mt19937 rng(1);
    std::vector<uint8_t> stream;
    for (int n = 0; n < frames; ++n) {
        mp3w::FramePlan plan;
        plan.header = mp3w::makeHeader(versionId, 0, 14, 1, 2);
        for (int gr = 0; gr < 2; ++gr) {
            for (int ch = 0; ch < 2; ++ch) {
                mp3w::GranuleChannel& gc = plan.granule[gr][ch];
                gc.sideInfo.globalGain = 140;
                gc.sideInfo.tableSelect[0] = 24;
                gc.sideInfo.tableSelect[1] = 13;
                gc.sideInfo.tableSelect[2] = 7;
                gc.sideInfo.region0Count = 7;
                gc.sideInfo.region1Count = 5;
                gc.sideInfo.blockType = (n % 8 == 3) ? 2 : 0;
                gc.sideInfo.winSwitch = gc.sideInfo.blockType ? 1 : 0;
                const int lines = versionId ? 400 : 300;
                for (int i = 0; i < lines; ++i) {
                    const int limit = i < 36 ? 12 : (i < 200 ? 4 : 2);
                    gc.values[i] = static_cast<int>(rng() % static_cast<unsigned>(2 * limit + 1)) - limit;
                }
                if (gc.sideInfo.winSwitch)
                    gc.sideInfo.tableSelect[1] = 13;
            }
        }
        std::vector<uint8_t> frame = mp3w::writeFrame(plan, nullptr);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

std::vector<uint8_t> benchStream(int versionId)
{
    if (const char* path = std::getenv("LUMEN_MP3_BENCH_FILE")) {
        std::ifstream in(path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!bytes.empty())
            return bytes;
    }
    return syntheticStream(versionId, versionId ? 400 : 400);
}

void decodeStream(benchmark::State& state, int versionId, mp3::KernelLevel level = mp3::bestKernelLevel())
{
    if (!mp3::setKernelLevel(level)) {
        state.SkipWithError("this CPU lacks the kernel set");
        return;
    }
    const std::vector<uint8_t> stream = benchStream(versionId);
    auto ring = std::make_unique<MP3BitStream>();
    auto decoder = std::make_unique<MP3DecoderState>();
    std::vector<short> pcm(kMP3MaxPcmPerFrame);
    double audioSeconds = 0;
    for (auto _ : state) {
        InitMP3Decoder(decoder.get(), ring.get(), 1);
        long samples = 0;
        int rate = 44100;
        mp3::decodeStream(*ring, *decoder, pcm.data(),
            mp3::BufferFeed(*ring, stream.data(), stream.size(), 32768), [&](int status) {
                if (status == kMP3FrameDecoded) {
                    samples += decoder->pcmCount / 2;
                    static const int rates[2][3] = { { 22050, 24000, 16000 }, { 44100, 48000, 32000 } };
                    rate = rates[decoder->header.versionId][decoder->header.samplingIndex];
                    benchmark::DoNotOptimize(pcm.data());
                }
                return true;
            });
        audioSeconds += static_cast<double>(samples) / rate;
    }
    // Inverted rate: with kIsRate the counter reads seconds of audio per second of decoding; its
    // inverse, reported as ms_per_audio_s, is the decode time per second of audio.
    state.counters["audio_s_per_s"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
    state.counters["ms_per_audio_s"]
        = benchmark::Counter(audioSeconds * 1e-3, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    mp3::setKernelLevel(mp3::bestKernelLevel());
}

void BM_DecodeMpeg1Stereo320(benchmark::State& state)
{
    decodeStream(state, 1);
}
void BM_DecodeLsfStereo160(benchmark::State& state)
{
    decodeStream(state, 0);
}

void BM_DecodeMpeg1Stereo320Avx2(benchmark::State& state)
{
    decodeStream(state, 1, mp3::KernelLevel::Avx2);
}
void BM_DecodeLsfStereo160Avx2(benchmark::State& state)
{
    decodeStream(state, 0, mp3::KernelLevel::Avx2);
}

void BM_DecodeMpeg1Stereo320Baseline(benchmark::State& state)
{
    decodeStream(state, 1, mp3::KernelLevel::Baseline);
}
void BM_DecodeLsfStereo160Baseline(benchmark::State& state)
{
    decodeStream(state, 0, mp3::KernelLevel::Baseline);
}

BENCHMARK(BM_DecodeMpeg1Stereo320)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLsfStereo160)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeMpeg1Stereo320Avx2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLsfStereo160Avx2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeMpeg1Stereo320Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLsfStereo160Baseline)->Unit(benchmark::kMillisecond);

} // namespace
