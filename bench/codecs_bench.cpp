// JBIG2 generic-region decoding against the system's JBIG2 decoder library (Debian libjbig2dec)
// on the same bytes, both in this process: a 2480 × 3508 text-like page with typical prediction
// off and on, and the 8 bit planes of a 640 × 480 photograph-like grey image (ours as one plane
// stream, the library's as the 8 pages). One run each; the counter "ratio" is our time over the
// library's (goal at most 1), also printed.
#include "reader/codecs/ccf/BitPlaneLayer.h"
#include "reader/codecs/jbig2/Jbig2Decoder.h"
#include "reader/codecs/kip/PlanarImage.h"
#include "writers/ccf/FixturePatterns.h"
#include "writers/ccf/Jbig2Segments.h"
#include "writers/ccf/PlaneStream.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// Last: the C library's header disturbs <chrono> when it comes before it.
#include <jbig2.h>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The library's time for the files, each decoded to its page bitmap; negative when it fails.
double librarySeconds(const std::vector<std::vector<std::uint8_t>>& files)
{
    const auto start = std::chrono::steady_clock::now();
    for (const std::vector<std::uint8_t>& file : files) {
        Jbig2Ctx* context = jbig2_ctx_new(nullptr, static_cast<Jbig2Options>(0), nullptr, nullptr, nullptr);
        if (context == nullptr)
            return -1;
        Jbig2Image* page = nullptr;
        if (jbig2_data_in(context, file.data(), file.size()) == 0 && jbig2_complete_page(context) == 0)
            page = jbig2_page_out(context);
        if (page == nullptr) {
            jbig2_ctx_free(context);
            return -1;
        }
        benchmark::DoNotOptimize(page->data);
        jbig2_release_page(context, page);
        jbig2_ctx_free(context);
    }
    return secondsSince(start);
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

void report(benchmark::State& state, const char* what, double ours, double theirs)
{
    const double ratio = theirs > 0 ? ours / theirs : -1;
    state.counters["ratio"] = ratio;
    std::printf("%s: ours %.1f ms, libjbig2dec %.1f ms, ratio %.2f\n", what, ours * 1e3, theirs * 1e3, ratio);
}

void BM_TextPageVsLibrary(benchmark::State& state)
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
        librarySeconds({ file }));
}

void BM_PhotoPlanesVsLibrary(benchmark::State& state)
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
    report(state, "8 planes of a 640x480 photograph", ours, librarySeconds(files));
}

} // namespace

BENCHMARK(BM_TextPageVsLibrary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PhotoPlanesVsLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);
