// Fuzz target for the grid-section reader: the input is read as a section. An accepted section
// must hold one count per grid cell, each within the level counts a subset may have, and exactly
// the levels those counts add up to, and the stream must stand inside the input. It is then
// decoded over a 40 × 24 plane of coded samples (the grid clipped to it), where every sample the
// decoder writes must be one of the levels read.
#include "support/FuzzCheck.h"
#include "reader/codecs/ccf/CcfContext.h"
#include "reader/codecs/ccf/CcfStream.h"
#include "reader/codecs/kip/coding/BlockSubsetCoding.h"
#include "reader/codecs/kip/coding/GridSection.h"
#include "reader/codecs/kip/coding/SubsetTables.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr std::int32_t kWidth = 40;
constexpr std::int32_t kHeight = 24;
constexpr std::int32_t kStride = kWidth + 3;
constexpr std::uint8_t kUntouched = 0xEE;

void decodeOverPlane(const GridSection& section)
{
    std::vector<std::uint8_t> coded(kStride * kHeight);
    for (std::size_t i = 0; i < coded.size(); ++i)
        coded[i] = static_cast<std::uint8_t>(i * 7 % kMaxSubsetLevels);
    std::vector<std::uint8_t> out(coded.size(), kUntouched);
    const int result
        = ccf_block_subset_decode(kWidth, kHeight, kStride, coded.data(), out.data(), kMaxSubsetLevels,
            grid_section_grid(section), section.counts.data(), section.levels.data(), section.levels.size());
    CHECK(result == 0);
    for (std::int32_t y = 0; y < kHeight; ++y) {
        for (std::int32_t x = kWidth; x < kStride; ++x)
            CHECK(out[static_cast<std::size_t>(y * kStride + x)] == kUntouched);
        for (std::int32_t x = 0; x < kWidth; ++x) {
            const std::uint8_t sample = out[static_cast<std::size_t>(y * kStride + x)];
            CHECK(sample == kUntouched
                || std::find(section.levels.begin(), section.levels.end(), sample) != section.levels.end());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ccf_clear_error_status();
    ccf_stream_open_read(size, data);
    GridSection section;
    const int result = ccf_read_grid_section(&section);
    CHECK(result == 0 || result == 1);
    if (result != 0) {
        CHECK(ccf_error_status() == kCcfStatusFailure);
        CHECK(section.counts.empty() && section.levels.empty());
        return 0;
    }
    CHECK(ccf_stream_position() <= size);
    CHECK(section.counts.size() == section.widths.size() * section.heights.size());
    std::size_t levels = 0;
    for (const std::uint16_t k : section.counts) {
        CHECK(k >= 1 && k <= kMaxSubsetLevels);
        levels += k;
    }
    CHECK(levels == section.levels.size());
    decodeOverPlane(section);
    return 0;
}
