// Label tables: first-index relabelling (also past 32768 entries), per-block label counts and the
// histogram of the samples under one label.
#include "reader/codecs/kip/analysis/LabelTables.h"

#include "reader/codecs/ccf/CcfContext.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(LabelTables, FirstIndexRelabelling)
{
    struct Case {
        const char* what;
        std::vector<std::uint32_t> labels;
        std::uint32_t labelCount;
        std::vector<std::uint32_t> expected;
    };
    std::vector<std::uint32_t> large(70000);
    std::vector<std::uint32_t> largeExpected(70000);
    for (std::uint32_t i = 0; i < large.size(); ++i) {
        large[i] = (i / 1000 * 7) % 71; // 70 runs of 1000 entries, each of a label not seen before
        largeExpected[i] = i / 1000 * 1000;
    }
    const Case cases[] = {
        { "repeated labels", { 7, 7, 3, 7, 3 }, 8, { 0, 0, 2, 0, 2 } },
        { "every label new", { 4, 3, 2, 1, 0 }, 5, { 0, 1, 2, 3, 4 } },
        { "indices past 32768 keep their value", large, 71, largeExpected },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint32_t> labels = c.labels;
        ASSERT_EQ(labels_first_index(labels.size(), labels.data(), c.labelCount), 0);
        EXPECT_EQ(labels, c.expected);
    }
}

TEST(LabelTables, FirstIndexRefusesALabelOutsideTheTable)
{
    std::vector<std::uint32_t> labels { 1, 8, 1 };
    ccf_clear_error_status();
    EXPECT_EQ(labels_first_index(labels.size(), labels.data(), 8), 1);
    EXPECT_EQ(ccf_error_status(), kCcfStatusFailure);
    EXPECT_EQ(labels, (std::vector<std::uint32_t> { 1, 8, 1 }));
    ccf_clear_error_status();
}

TEST(LabelTables, CountsPerBlock)
{
    // A 4 × 3 map in blocks of widths 1, 3 and heights 2, 1.
    const std::uint32_t map[] = {
        0, 1, 1, 2, //
        0, 0, 2, 2, //
        1, 1, 1, 0, //
    };
    const std::int16_t widths[] = { 1, 3 };
    const std::int16_t heights[] = { 2, 1 };
    std::vector<std::uint32_t> out(4 * 3, 99);
    ASSERT_EQ(label_counts_per_block(2, widths, 2, heights, 4, 3, map, 3, out.data()), 0);
    EXPECT_EQ(out, (std::vector<std::uint32_t> { 2, 0, 0, /**/ 1, 2, 3, /**/ 0, 1, 0, /**/ 1, 2, 0 }));

    const std::int16_t tooWide[] = { 2, 3 };
    const std::int16_t negative[] = { -1, 2 };
    const std::uint32_t badLabel[] = { 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    ccf_clear_error_status();
    EXPECT_EQ(label_counts_per_block(2, tooWide, 2, heights, 4, 3, map, 3, out.data()), 1);
    EXPECT_EQ(label_counts_per_block(2, negative, 2, heights, 4, 3, map, 3, out.data()), 1);
    EXPECT_EQ(label_counts_per_block(2, widths, 2, heights, 4, 3, badLabel, 3, out.data()), 1);
    EXPECT_EQ(ccf_error_status(), kCcfStatusFailure);
    ccf_clear_error_status();
}

TEST(LabelTables, HistogramOfALabelCutToThePlane)
{
    // The rectangle starts two columns left of the plane: counting starts at column 0, read at
    // map column mapX + 2.
    const std::uint8_t plane[] = {
        1, 2, 3, //
        3, 3, 1, //
    };
    const std::uint32_t map[] = {
        9, 9, 5, 5, 4, //
        9, 9, 5, 4, 5, //
    };
    std::vector<std::uint32_t> counts(4, 77);
    ASSERT_EQ(rect_histogram_of_label(-2, 0, 5, 1, 3, 2, plane, 0, 0, 5, map, 4, counts.data(), 5), 0);
    // Label 5 covers plane pixels (0,0), (1,0), (0,1) and (2,1): samples 1, 2, 3, 1.
    EXPECT_EQ(counts, (std::vector<std::uint32_t> { 0, 2, 1, 1 }));
    // With three counts the sample 3 has none to go in.
    counts.assign(4, 77);
    ASSERT_EQ(rect_histogram_of_label(-2, 0, 5, 1, 3, 2, plane, 0, 0, 5, map, 3, counts.data(), 5), 0);
    EXPECT_EQ(counts, (std::vector<std::uint32_t> { 0, 2, 1, 77 }));
}

} // namespace
