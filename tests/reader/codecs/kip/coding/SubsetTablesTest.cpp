// The level-subset tables: the table of four levels and its companions exactly; sizes and order
// for every n up to 16 against combinations made here from bit masks; level values.
#include "reader/codecs/ccf/CcfContext.h"
#include "reader/codecs/kip/coding/SubsetCombinatorics.h"
#include "reader/codecs/kip/coding/SubsetTables.h"

#include <gtest/gtest.h>

#include <bitset>
#include <cstdint>
#include <vector>

namespace {

std::vector<std::uint16_t> table(std::int32_t n)
{
    std::vector<std::uint16_t> values(static_cast<std::size_t>(subset_table_size(n)) + 1, 0xEEEE);
    EXPECT_EQ(subset_table_fill(n, values.data(), 0, nullptr), 0);
    EXPECT_EQ(values.back(), 0xEEEE) << "written past T(" << n << ")";
    values.pop_back();
    return values;
}

// Every k-subset of n levels for k = 1, 2, 4 .. n, made independently: the masks with k bits set
// in increasing numeric order are the subsets in colexicographic order.
std::vector<std::uint16_t> subsetsFromMasks(std::int32_t n)
{
    std::vector<std::uint16_t> values;
    for (std::int32_t k = 1; k <= n; k *= 2) {
        for (std::uint32_t mask = 0; mask < (1u << n); ++mask) {
            if (static_cast<std::int32_t>(std::bitset<32>(mask).count()) != k)
                continue;
            for (std::int32_t level = 0; level < n; ++level) {
                if (mask >> level & 1)
                    values.push_back(static_cast<std::uint16_t>(level));
            }
        }
    }
    return values;
}

TEST(SubsetTables, FourLevelsAndTheirCompanionTables)
{
    EXPECT_EQ(table(4),
        (std::vector<std::uint16_t> { 0, 1, 2, 3, 0, 1, 0, 2, 1, 2, 0, 3, 1, 3, 2, 3, 0, 1, 2, 3 }));
    std::vector<std::uint16_t> bits(11), counts(11);
    std::vector<std::uint32_t> offsets(11);
    ASSERT_EQ(subset_table_bits(4, bits.data()), 0);
    ASSERT_EQ(subset_table_offsets(4, offsets.data()), 0);
    ASSERT_EQ(subset_table_counts(4, counts.data()), 0);
    EXPECT_EQ(bits, (std::vector<std::uint16_t> { 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2 }));
    EXPECT_EQ(offsets, (std::vector<std::uint32_t> { 0, 1, 2, 3, 4, 6, 8, 10, 12, 14, 16 }));
    EXPECT_EQ(counts, (std::vector<std::uint16_t> { 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 4 }));
}

// Sizes by Pascal's triangle, order by bit masks; n = 16 holds the 12870 subsets of 8 levels that
// a count of digit tuples in 32 bits cannot reach.
TEST(SubsetTables, SizesAndColexOrderForEveryCountOfLevels)
{
    std::vector<std::vector<std::int64_t>> pascal(17, std::vector<std::int64_t>(17, 0));
    for (int n = 0; n <= 16; ++n) {
        pascal[n][0] = 1;
        for (int k = 1; k <= n; ++k)
            pascal[n][k] = pascal[n - 1][k - 1] + pascal[n - 1][k];
    }
    for (std::int32_t n = 2; n <= 16; ++n) {
        const bool powerOfTwo = (n & (n - 1)) == 0;
        std::int64_t entries = 0, size = 0;
        for (std::int32_t k = 1; powerOfTwo && k <= n; k *= 2) {
            entries += pascal[n][k];
            size += k * pascal[n][k];
            EXPECT_EQ(binomial(n, k), pascal[n][k]);
        }
        EXPECT_EQ(subset_table_entries(n), entries) << n;
        EXPECT_EQ(subset_table_size(n), size) << n;
        if (powerOfTwo) {
            EXPECT_EQ(table(n), subsetsFromMasks(n)) << n;
        }
    }
    EXPECT_EQ(subset_table_entries(16), 14827);
    EXPECT_EQ(subset_table_size(16), 110512);
    EXPECT_EQ(subset_table_entries(8), 107);
    EXPECT_EQ(subset_table_size(8), 352);
}

TEST(SubsetTables, CountsThatAreNotPowersOfTwoWriteNothing)
{
    std::vector<std::uint16_t> out(4, 0xEEEE);
    EXPECT_EQ(subset_table_fill(6, out.data(), 0, nullptr), 0);
    EXPECT_EQ(subset_table_bits(6, out.data()), 0);
    EXPECT_EQ(out, std::vector<std::uint16_t>(4, 0xEEEE));
    EXPECT_EQ(subset_table_entries(6), 0);
    EXPECT_EQ(subset_table_size(6), 0);
}

// The digit-tuple walk (unrank, keep non-decreasing digits, add positions) names the same subsets
// in the same order where its count fits.
TEST(SubsetTables, DigitTupleWalkAgreesWhereItsCountFits)
{
    const std::int32_t n = 8;
    for (std::int32_t k = 1; k <= n; k *= 2) {
        std::vector<std::uint16_t> walked, tuple(static_cast<std::size_t>(k));
        for (std::int64_t i = 0; i < falling_factorial(n, k); ++i) {
            unrank_tuple_falling(i, n, k, tuple.data());
            if (!tuple_non_decreasing(k, tuple.data()))
                continue;
            tuple_add_index(k, tuple.data());
            walked.insert(walked.end(), tuple.begin(), tuple.end());
        }
        std::vector<std::uint16_t> direct(walked.size() + 1, 0xEEEE);
        std::uint16_t work[8];
        ASSERT_EQ(enumerate_subsets(n, k, direct.data(), sizeof work, work), 0);
        EXPECT_EQ(direct.back(), 0xEEEE);
        direct.pop_back();
        EXPECT_EQ(direct, walked) << k;
    }
}

TEST(SubsetTables, LevelValuesOnARangeOf256)
{
    struct Case {
        std::int32_t n;
        std::vector<std::uint16_t> values;
    };
    std::vector<std::uint16_t> sixteen;
    for (std::uint16_t q = 0; q < 16; ++q)
        sixteen.push_back(static_cast<std::uint16_t>(17 * q));
    const Case cases[] = {
        { 2, { 0, 255 } },
        { 4, { 0, 85, 170, 255 } },
        { 8, { 0, 36, 73, 109, 146, 182, 219, 255 } },
        { 16, sixteen },
    };
    for (const Case& c : cases) {
        std::vector<std::uint16_t> values(static_cast<std::size_t>(c.n));
        ASSERT_EQ(level_values(256, c.n, values.data(), 0, nullptr), 0);
        EXPECT_EQ(values, c.values) << c.n;
    }
    // Levels of 8 on 256: the subset {1, 2, 4, 6} (entry 57, place 21 among
    // the subsets of 4, whose first level stands at 1 × 8 + 2 × 28) reads their values.
    std::vector<std::uint16_t> levels(352);
    ASSERT_EQ(subset_level_table(256, 8, levels.data(), 0, nullptr), 0);
    EXPECT_EQ(std::vector<std::uint16_t>(levels.begin() + 64 + 21 * 4, levels.begin() + 64 + 22 * 4),
        (std::vector<std::uint16_t> { 36, 73, 146, 219 }));
}

TEST(SubsetTables, RangeNarrowerThanTheLevelsIsRefused)
{
    ccf_clear_error_status();
    std::uint16_t values[8] = {};
    EXPECT_EQ(level_values(4, 8, values, 0, nullptr), 1);
    EXPECT_EQ(ccf_error_status(), kCcfStatusFailure);
    ccf_clear_error_status();
}

} // namespace
