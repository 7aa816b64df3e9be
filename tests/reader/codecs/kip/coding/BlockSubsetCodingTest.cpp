// Block palette coding: the entries and coded samples of typical blocks, a level plane coded block
// by block and carried through a grid section back to its level values, refused sections, and the
// nearest-level lookups.
#include "reader/codecs/ccf/CcfContext.h"
#include "reader/codecs/ccf/CcfStream.h"
#include "reader/codecs/kip/coding/BlockSubsetCoding.h"
#include "reader/codecs/kip/coding/GridSection.h"
#include "reader/codecs/kip/coding/SubsetTables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Hand-worked blocks and a full round trip pin down the block palette coder. Encoding picks a
// table entry for a block and overwrites its samples with positions spread over the range; the
// grid section carries the level values of the chosen subsets, so decoding needs the section and
// the coded samples but not the table. The stream and the error status are shared state reached
// without a handle: the stream is opened before a section is written or read, and tests that
// expect a refusal clear the status before and after.
std::vector<std::uint16_t> subsetTable(std::int32_t n)
{
    std::vector<std::uint16_t> table(static_cast<std::size_t>(subset_table_size(n)));
    EXPECT_EQ(subset_table_fill(n, table.data(), 0, nullptr), 0);
    return table;
}

TEST(BlockSubsetCoding, BlocksGetTheirEntryAndPositionsSpreadOverTheRange)
{
    struct Case {
        const char* what;
        std::int32_t n;
        std::vector<std::uint8_t> samples; // one row; empty for an empty rectangle
        std::uint16_t entry;
        std::vector<std::uint8_t> coded;
    };
    // Entries number the subsets of 1 level first, then of 2, 4 and so on. For n = 8, {1,2,4,6}
    // follows 8 singles and 28 pairs and has place 21 among the fours: 8 + 28 + 21 = 57. A sample
    // becomes its position in the subset times n / k, so level 6, at position 3 of 4, is coded 3 *
    // 2 = 6. The subsets here take half their levels from each half of the range, which is why 1,
    // 2, 6 gain a 4 and a lone 5 gains a 0.
    const Case cases[] = {
        { "levels 1, 2, 6 gain 4: {1,2,4,6}", 8, { 1, 2, 6, 2, 1 }, 57, { 0, 2, 6, 2, 0 } },
        { "level 5 alone gains 0: {0,5}", 8, { 5, 5, 5 }, 18, { 4, 4, 4 } },
        { "no level gains 0 and 4: {0,4}", 8, {}, 14, {} },
        { "all eight levels", 8, { 7, 6, 5, 4, 3, 2, 1, 0 }, 106, { 7, 6, 5, 4, 3, 2, 1, 0 } },
        { "two levels always {0,1}", 2, { 1, 1, 1 }, 2, { 1, 1, 1 } },
        { "sixteen: 3 and 12", 16, { 3, 12 }, 16 + 3 + 66, { 0, 8 } },
    };
    for (const Case& c : cases) {
        const std::vector<std::uint16_t> table = subsetTable(c.n);
        std::vector<std::uint8_t> plane = c.samples;
        plane.push_back(0xEE); // a guard: the coder stays inside the rectangle
        std::uint16_t entry = 0xFFFF;
        // The rectangle's bounds are inclusive, so an empty row gives last = -1 and the guard is
        // then the plane's first byte.
        const auto last = static_cast<std::int32_t>(c.samples.size()) - 1;
        ASSERT_EQ(ccf_block_subset_encode(
                      0, 0, last, 0, 8, plane.data(), table.data(), table.size(), c.n, &entry, 0, nullptr),
            0)
            << c.what;
        EXPECT_EQ(entry, c.entry) << c.what;
        std::vector<std::uint8_t> expected = c.coded;
        expected.push_back(0xEE);
        EXPECT_EQ(plane, expected) << c.what;
    }
}

TEST(BlockSubsetCoding, SampleOutsideTheLevelsIsRefused)
{
    const std::vector<std::uint16_t> table = subsetTable(4);
    // Level 4 is one past the top for n = 4 and follows a valid sample; the plane and entry must
    // still come back unchanged.
    std::vector<std::uint8_t> plane { 1, 4, 2 };
    std::uint16_t entry = 0xFFFF;
    ccf_clear_error_status();
    EXPECT_EQ(ccf_block_subset_encode(
                  0, 0, 2, 0, 3, plane.data(), table.data(), table.size(), 4, &entry, 0, nullptr),
        1);
    EXPECT_EQ(ccf_error_status(), kCcfStatusFailure);
    EXPECT_EQ(plane, (std::vector<std::uint8_t> { 1, 4, 2 }));
    EXPECT_EQ(entry, 0xFFFF);
    ccf_clear_error_status();
}

// A level plane coded block by block (the grid overhangs the plane on the right and bottom), the
// entries written as a grid section, read back and decoded: every sample comes back as its
// level's value, and coding kept each sample's top bit.
TEST(BlockSubsetCoding, LevelPlaneThroughGridSectionGivesEachSamplesLevelValue)
{
    constexpr std::int32_t kWidth = 23, kHeight = 17, kStride = 24;
    // Widths add up to 25 against a stride of 24, heights to 18 against 17 rows, so blocks that
    // were not clipped would run into the next row or past the buffer.
    const std::int16_t widths[] = { 8, 8, 9 };
    const std::int16_t heights[] = { 5, 6, 7 };
    const BlockGrid grid { 3, widths, 3, heights };
    std::mt19937 random(4);
    for (const std::int32_t n : { 2, 4, 8, 16 }) {
        std::vector<std::uint8_t> levels(kStride * kHeight, 0);
        for (std::int32_t y = 0; y < kHeight; ++y) {
            for (std::int32_t x = 0; x < kWidth; ++x) {
                // Blocks use few levels, as planes of regions do; some use any.
                const std::uint32_t spread = (x / 8 + y / 5) % 3 == 0 ? n : 1 + random() % 3;
                // For n = 8, x = 8 and y = 0 the base is 5 and the spread at most 3, giving 5, 6
                // or 7; the remainder by n keeps larger bases in range.
                levels[y * kStride + x]
                    = static_cast<std::uint8_t>((x / 8 * 5 + y / 5 * 3 + random() % spread) % n);
            }
        }
        const std::vector<std::uint16_t> table = subsetTable(n);
        std::vector<std::uint8_t> coded = levels;
        std::vector<std::uint16_t> entries(9, 0xFFFF);
        ASSERT_EQ(ccf_grid_subset_encode(kWidth, kHeight, kStride, coded.data(), table.data(), table.size(),
                      n, grid, entries.data(), 0, nullptr),
            0);
        for (std::size_t i = 0; i < coded.size(); ++i)
            ASSERT_EQ(coded[i] >= n / 2, levels[i] >= n / 2) << n << " at " << i;

        // Room for the largest section: two size bytes, three widths and three heights of two
        // bytes, a three-byte marker, then per block a four-byte count and up to sixteen levels of
        // three bytes, 485 bytes in total.
        std::vector<std::uint8_t> section(2 + 6 + 6 + 3 + 9 * (4 + 3 * 16));
        ccf_stream_open_write(section.size(), section.data());
        ASSERT_EQ(ccf_write_grid_section(256, n, grid, entries.data(), 0, nullptr), 0);
        std::uint32_t levelTotal = 0;
        std::vector<std::uint16_t> counts(static_cast<std::size_t>(subset_table_entries(n)));
        ASSERT_EQ(subset_table_counts(n, counts.data()), 0);
        for (const std::uint16_t entry : entries)
            levelTotal += counts[entry];
        // For n = 2 the nine blocks hold two levels apiece, so the section takes 17 + 36 + 3 * 18
        // = 107 bytes.
        ASSERT_EQ(ccf_stream_position(), 2u + 6 + 6 + 3 + 9 * 4 + 3 * levelTotal);

        // The position is taken before the stream is reopened, so it still gives the written
        // length.
        ccf_stream_open_read(ccf_stream_position(), section.data());
        GridSection readBack;
        ASSERT_EQ(ccf_read_grid_section(&readBack), 0);
        EXPECT_EQ(ccf_stream_remaining(), 0u);
        std::vector<std::uint8_t> decoded(coded.size(), 0xEE);
        ASSERT_EQ(ccf_block_subset_decode(kWidth, kHeight, kStride, coded.data(), decoded.data(), n,
                      grid_section_grid(readBack), readBack.counts.data(), readBack.levels.data(),
                      readBack.levels.size()),
            0);
        std::vector<std::uint16_t> values(static_cast<std::size_t>(n));
        ASSERT_EQ(level_values(256, n, values.data(), 0, nullptr), 0);
        for (std::int32_t y = 0; y < kHeight; ++y) {
            for (std::int32_t x = 0; x < kWidth; ++x)
                ASSERT_EQ(decoded[y * kStride + x], values[levels[y * kStride + x]])
                    << n << " at " << x << "," << y;
            EXPECT_EQ(decoded[y * kStride + kWidth], 0xEE) << "written past the plane's width";
        }
    }
}

TEST(BlockSubsetCoding, DamagedGridSectionsAreRefused)
{
    // One column of width 2, one row of height 1, marker, one block of k = 2 with levels 0 and 255.
    const std::vector<std::uint8_t> good { 1, 1, 0, 2, 0, 1, 255, 255, 255, 0, 0, 0, 2, 0, 0, 0, 255, 0, 0 };
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
        std::size_t length;
    };
    // Offset 7 is the middle marker byte, 12 the low byte of the block's count and 9 its high
    // byte. With 0x80 there the count is 2147483650, and at three bytes a level the size no longer
    // fits in 32 bits. An offset of 0 means no byte is changed.
    const Case cases[] = {
        { "whole", 0, 0, good.size() },
        { "short by one byte", 0, 0, good.size() - 1 },
        { "marker broken", 7, 0xFE, good.size() },
        { "no levels", 12, 0, good.size() },
        { "seventeen levels", 12, 17, good.size() },
        { "a count past 32 bits of levels", 9, 0x80, good.size() },
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        if (c.at != 0)
            bytes[c.at] = c.value;
        ccf_clear_error_status();
        ccf_stream_open_read(c.length, bytes.data());
        GridSection section;
        const int result = ccf_read_grid_section(&section);
        if (c.at == 0 && c.length == good.size()) {
            ASSERT_EQ(result, 0);
            EXPECT_EQ(section.widths, std::vector<std::int16_t> { 2 });
            EXPECT_EQ(section.heights, std::vector<std::int16_t> { 1 });
            EXPECT_EQ(section.counts, std::vector<std::uint16_t> { 2 });
            EXPECT_EQ(section.levels, (std::vector<std::uint16_t> { 0, 255 }));
        } else {
            EXPECT_EQ(result, 1) << c.what;
            EXPECT_EQ(ccf_error_status(), kCcfStatusFailure) << c.what;
            EXPECT_TRUE(section.counts.empty()) << c.what;
        }
    }
    ccf_clear_error_status();
}

TEST(BlockSubsetCoding, GridWhoseListsRunShortIsRefusedBeforeWriting)
{
    const std::int16_t widths[] = { 2 };
    const std::int16_t heights[] = { 1 };
    const std::uint16_t counts[] = { 4 };
    // The count promises four levels but three are given, and sample 3 would read the absent
    // fourth. Sample 0 could be decoded, so the untouched first output byte shows that the lists
    // are checked before writing.
    const std::uint16_t levels[] = { 0, 85, 170 };
    std::uint8_t plane[2] = { 0, 3 };
    std::uint8_t out[2] = { 0xEE, 0xEE };
    ccf_clear_error_status();
    EXPECT_EQ(ccf_block_subset_decode(
                  2, 1, 2, plane, out, 4, BlockGrid { 1, widths, 1, heights }, counts, levels, 3),
        1);
    EXPECT_EQ(out[0], 0xEE);
    ccf_clear_error_status();
}

TEST(BlockSubsetCoding, NearestLevel)
{
    const std::int16_t levels[] = { 0, 4, 6 };
    struct Case {
        std::int32_t v, value, index;
    };
    // Ties go to the higher level: 5 is one away from both 4 and 6 and gives 6, and 2 gives 4
    // rather than 0. Values outside 0 to 6 take the nearer end.
    const Case cases[] = { { 5, 6, 2 }, { 3, 4, 1 }, { -2, 0, 0 }, { 9, 6, 2 }, { 2, 4, 1 }, { 1, 0, 0 } };
    for (const Case& c : cases) {
        EXPECT_EQ(nearest_level_value(c.v, 3, levels), c.value) << c.v;
        EXPECT_EQ(nearest_level_index(c.v, 3, levels), c.index) << c.v;
    }
}

} // namespace
