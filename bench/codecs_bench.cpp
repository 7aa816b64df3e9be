// JBIG2 generic-region decoding against the system's jbig2dec (Debian jbig2dec) on the same bytes:
// a 2480 × 3508 text-like page with typical prediction off and on, and the 8 bit planes of a
// 640 × 480 photograph-like grey image as one plane stream. jbig2dec runs as a command
// (`jbig2dec -q -t pbm`), so its time includes its start and the PBM it writes, a few milliseconds
// against the decode of 8.7 million pixels; on the small planes that share is larger, which the
// ratio of the planes keeps in view. One run each; the counter "ratio" is our time over jbig2dec's
// (goal at most 1), also printed.
#include "reader/codecs/BitPlaneLayer.h"
#include "reader/codecs/Jbig2Decoder.h"
#include "reader/codecs/PlanarImage.h"
#include "tests/support/ccfgen/FixturePatterns.h"
#include "tests/support/ccfgen/Jbig2Segments.h"
#include "tests/support/ccfgen/PlaneStream.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// jbig2dec's time for the files, decoded one after another to PBM; negative when it fails.
double jbig2decSeconds(const std::vector<std::vector<std::uint8_t>>& files)
{
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < files.size(); ++i) {
        paths.push_back("/tmp/codecs-bench-" + std::to_string(i) + ".jb2");
        if (!writeFile(paths.back(), files[i]))
            return -1;
    }
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& path : paths) {
        const std::string command
            = "jbig2dec -q -t pbm -o /tmp/codecs-bench.pbm " + path + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return -1;
    }
    const double seconds = secondsSince(start);
    for (const std::string& path : paths)
        std::remove(path.c_str());
    std::remove("/tmp/codecs-bench.pbm");
    return seconds;
}

void decodeFile(const std::vector<std::uint8_t>& file)
{
    Jbig2Decoder decoder;
    decoder.data = file.data();
    decoder.length = file.size();
    if (jbig2_open(&decoder) != 0)
        return;
    Jbig2Page& page = decoder.pages[0];
    if (jbig2_alloc_bitmap(page.width, page.height, &page.bitmap) == 0) {
        jbig2_decode_page(&page);
        benchmark::DoNotOptimize(page.bitmap.data.data());
        jbig2_free_bitmap(&page.bitmap);
    }
    jbig2_close(&decoder);
}

// jbig2dec's time for one file of a single pixel: its start and end, with nothing to decode.
double jbig2decStartSeconds()
{
    const std::vector<std::uint8_t> tiny = ccfgen::writeJbig2Page(ccfgen::Bitmap(1, 1), false);
    double best = -1;
    for (int run = 0; run < 5; ++run) {
        const double seconds = jbig2decSeconds({ tiny });
        best = best < 0 || seconds < best ? seconds : best;
    }
    return best;
}

void report(benchmark::State& state, const char* what, double ours, double theirs, std::size_t files)
{
    const double start = jbig2decStartSeconds() * static_cast<double>(files);
    const double decoding = theirs - start;
    state.counters["ratio"] = theirs > 0 && decoding > 0 ? ours / decoding : -1;
    std::printf("%s: ours %.1f ms, jbig2dec %.1f ms of which %.1f ms start-up, ratio %.2f\n", what,
        ours * 1e3, theirs * 1e3, start * 1e3, theirs > 0 && decoding > 0 ? ours / decoding : -1.0);
}

void BM_TextPageVsJbig2dec(benchmark::State& state)
{
    const bool typicalPrediction = state.range(0) != 0;
    const std::vector<std::uint8_t> file
        = ccfgen::writeJbig2Page(ccfgen::textLikeBitmap(2480, 3508, 11), typicalPrediction);
    double ours = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        decodeFile(file);
        ours += secondsSince(start);
    }
    ours /= static_cast<double>(state.iterations());
    report(state, typicalPrediction ? "text page 2480x3508, TPGDON" : "text page 2480x3508", ours,
        jbig2decSeconds({ file }), 1);
}

void BM_PhotoPlanesVsJbig2dec(benchmark::State& state)
{
    // A smooth picture with fine grain: the high planes are large areas, the low ones near noise.
    std::vector<ccfgen::Bitmap> bits(8, ccfgen::Bitmap(640, 480));
    std::uint32_t grain = 12345;
    for (std::uint32_t y = 0; y < 480; ++y) {
        for (std::uint32_t x = 0; x < 640; ++x) {
            grain = grain * 1103515245 + 12345;
            const double shade
                = 128 + 90 * std::sin(x / 70.0) * std::cos(y / 55.0) + static_cast<int>(grain >> 28) - 8;
            const int value = shade < 0 ? 0 : shade > 255 ? 255 : static_cast<int>(shade);
            for (int k = 0; k < 8; ++k)
                bits[k].pixels[y * 640 + x] = (value >> (7 - k)) & 1;
        }
    }
    std::vector<std::vector<std::uint8_t>> files;
    for (const auto& plane : bits)
        files.push_back(ccfgen::writeJbig2Page(plane, true));
    const std::vector<std::uint8_t> stream = ccfgen::assemblePlaneStream(files);
    const std::int32_t header[kKipHeaderWords] = { 0, 0, 640, 480, 8, 0, 1, 0, 0 };
    PlanarImage* image = kp_create(header);
    double ours = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::fill_n(image->pixels, 640 * 480, 0);
        PlanarImage* target = image;
        jbig2_planes_decode(stream.data(), stream.size(), &target, 8);
        ours += secondsSince(start);
    }
    kp_free(image);
    ours /= static_cast<double>(state.iterations());
    report(state, "8 planes of a 640x480 photograph", ours, jbig2decSeconds(files), files.size());
}

} // namespace

BENCHMARK(BM_TextPageVsJbig2dec)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PhotoPlanesVsJbig2dec)->Unit(benchmark::kMillisecond)->Iterations(3);
