// Masked-area filling and small-region merging on small planes drawn as text: a digit or a-f is a
// level, '#' a masked pixel in the input and the marker value in the expected output.
#include "reader/codecs/kip/analysis/LevelRegions.h"

#include "reader/codecs/ccf/CcfContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Selects which of the two functions a table case runs through.
enum class Pass { Fill, Merge };

// A text drawing turned into a plane. The masked flag records whether a '#' occurred, which later
// decides if the merge gets a mask at all.
struct Drawn {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> samples;
    std::vector<std::uint8_t> mask;
    bool masked = false;
};

// Needs at least one row, as the width is taken from the first.
Drawn draw(const std::vector<std::string>& rows, int marker)
{
    Drawn d { static_cast<std::int32_t>(rows[0].size()), static_cast<std::int32_t>(rows.size()), {}, {},
        false };
    for (const std::string& row : rows) {
        // The samples are stored without row padding, so rows of unequal length would shift the
        // pixels after them. EXPECT is used because a fatal assertion can't leave a function that
        // returns a value.
        EXPECT_EQ(static_cast<std::int32_t>(row.size()), d.width);
        for (const char c : row) {
            const bool isMask = c == '#';
            d.masked = d.masked || isMask;
            d.mask.push_back(isMask ? 1 : 0);
            // A masked pixel also carries the marker as its sample, so the same drawing serves as
            // input and as expected output. Letters continue after the digits: 'a' is 10 and 'f'
            // is 15.
            d.samples.push_back(
                static_cast<std::uint8_t>(isMask ? marker : (c >= 'a' ? c - 'a' + 10 : c - '0')));
        }
    }
    return d;
}

std::vector<std::string> repeat(const std::string& row, int times)
{
    return std::vector<std::string>(times, row);
}

// 1000 pixels at level 8 (900), 9 (5), 7 (10) and 10 (85).
std::vector<std::string> fourRegions(bool smallMerged)
{
    // 25 rows of 40 pixels. In the merged form the five 9s and ten 7s have become 8, while the
    // block of 85 pixels at level 10 stays.
    std::vector<std::string> rows;
    rows.push_back(smallMerged ? std::string(40, '8') : "99999" + std::string(35, '8'));
    rows.push_back(smallMerged ? std::string(40, '8') : std::string(10, '7') + std::string(30, '8'));
    for (int i = 0; i < 17; ++i)
        rows.push_back("aaaaa" + std::string(35, '8'));
    for (int i = 0; i < 6; ++i)
        rows.push_back(std::string(40, '8'));
    return rows;
}

TEST(LevelRegions, FillAndMergeCases)
{
    // The fraction num/den is used by the merge cases; the fill cases carry 0 and 1 there, which
    // are not read.
    struct Case {
        const char* what;
        Pass pass;
        int marker;
        std::int32_t num, den;
        std::vector<std::string> input;
        std::vector<std::string> expected;
    };
    // Ties are settled differently by the two passes. In the fill case both levels have 10 × 5 =
    // 50 pixels and the lower one wins, although it lies on the right. In 2221000 the lone 1
    // stands between three 2s and three 0s and goes to the 0s, the later neighbour. The long row
    // puts its masked pixel at column 32800, beyond the range of a signed 16-bit column.
    const Case cases[] = {
        { "a masked area inside one region takes its level", Pass::Fill, 4, 0, 1, { "3333", "3##3", "3333" },
            { "3333", "3333", "3333" } },
        { "100 pixels of 1 outweigh 40 of 2", Pass::Fill, 4, 0, 1,
            repeat(std::string(20, '1') + "#" + std::string(8, '2'), 5),
            repeat(std::string(21, '1') + std::string(8, '2'), 5) },
        { "50 pixels each: the lower level", Pass::Fill, 4, 0, 1,
            repeat(std::string(10, '2') + "#" + std::string(10, '1'), 5),
            repeat(std::string(10, '2') + std::string(11, '1'), 5) },
        { "a masked area with no other neighbour becomes 0", Pass::Fill, 4, 0, 1, { "##", "##" },
            { "00", "00" } },
        { "masked areas side by side are filled as one", Pass::Fill, 4, 0, 1, { "111##22", "111##22" },
            { "1111122", "1111122" } },
        { "a masked area past column 32767 is found", Pass::Fill, 4, 0, 1, { std::string(32800, '2') + "#1" },
            { std::string(32801, '2') + "1" } },
        { "at 9/10 only the regions of 5 and 10 pixels merge", Pass::Merge, 16, 9, 10, fourRegions(false),
            fourRegions(true) },
        { "M 16: level 5 stays beside level 8", Pass::Merge, 16, 1, 2, { "88888", "88588", "88888" },
            { "88888", "88588", "88888" } },
        { "M 16: level 5 merges into level 7", Pass::Merge, 16, 1, 2, { "77777", "77577", "77777" },
            { "77777", "77777", "77777" } },
        { "M 16: level 5 merges into level 3", Pass::Merge, 16, 1, 2, { "33333", "33533", "33333" },
            { "33333", "33333", "33333" } },
        { "regions of the marker value keep it", Pass::Merge, 4, 1, 2, { "1111", "1141", "1111" },
            { "1111", "1141", "1111" } },
        { "masked pixels come back as the marker", Pass::Merge, 8, 1, 2, { "1111", "1#21", "1111" },
            { "1111", "1#11", "1111" } },
        { "on equal counts the later neighbour wins", Pass::Merge, 8, 1, 2, { "2221000" }, { "2220000" } },
        { "a merge is followed one step only", Pass::Merge, 8, 1, 2, { "3221111111" }, { "3111111111" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The check at the end of the loop expects no error status, so one left by an earlier call
        // has to go first.
        ccf_clear_error_status();
        Drawn in = draw(c.input, c.marker);
        const Drawn expected = draw(c.expected, c.marker);
        // No expected sample is 0xEE, so a pixel that the fill leaves unwritten shows up in the
        // comparison.
        std::vector<std::uint8_t> out(in.samples.size(), 0xEE);
        if (c.pass == Pass::Fill) {
            CcfFillParams params;
            params.output = out.data();
            params.mask = in.mask.data();
            // The level counts in and out are equal, so the samples keep their levels. The drawn
            // levels stay below the marker, which keeps them distinct from masked pixels.
            params.levelsIn = c.marker;
            params.levelsOut = c.marker;
            params.marker = c.marker;
            ASSERT_EQ(ccf_fill_masked(
                          0, 0, in.width - 1, in.height - 1, in.width, in.height, in.samples.data(), params),
                0);
        } else {
            // The merge works in place on the samples. Without a '#' in the drawing it gets a null
            // mask, so in the case 1141 with marker 4, the 4 is kept for its value alone.
            ASSERT_EQ(ccf_merge_small_regions_rect(0, 0, in.width - 1, in.height - 1, in.width, in.height,
                          in.samples.data(), in.masked ? in.mask.data() : nullptr, c.marker, c.num, c.den),
                0);
            // Copied so that both passes end in the same comparison.
            out = in.samples;
        }
        EXPECT_EQ(out, expected.samples);
        EXPECT_EQ(ccf_error_status(), kCcfStatusNone);
    }
}

TEST(LevelRegions, RefusesBadArguments)
{
    // The plane is 3 × 2, so the last valid corner is (2, 1).
    std::vector<std::uint8_t> plane(6, 1);
    std::vector<std::uint8_t> mask(6, 0);
    struct Case {
        const char* what;
        std::int32_t x1, y1;
        int marker;
        std::int32_t den;
    };
    // Each case spoils one argument and leaves the others valid. The corners go one row or one
    // column too far, and 256 is the first marker that doesn't fit in a byte.
    const Case cases[] = {
        { "rectangle below the plane", 2, 2, 4, 2 },
        { "rectangle right of the plane", 3, 1, 4, 2 },
        { "marker 0", 2, 1, 0, 2 },
        { "marker past a byte", 2, 1, 256, 2 },
        { "no denominator", 2, 1, 4, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ccf_clear_error_status();
        EXPECT_EQ(ccf_merge_small_regions_rect(
                      0, 0, c.x1, c.y1, 3, 2, plane.data(), mask.data(), c.marker, 1, c.den),
            1);
        EXPECT_EQ(ccf_error_status(), kCcfStatusFailure);
    }
    ccf_clear_error_status();
}

TEST(LevelRegions, SimplifyExpandsLevelsFirst)
{
    // Eight levels onto four: 0 1 2 3 4 5 6 7 → 0 0 1 1 2 2 3 3; the lone 3 (from 6) then merges
    // into the 2s (M 8 reaches one level).
    std::vector<std::uint8_t> plane { 4, 4, 4, 6, 5, 5, 5, 5 };
    // After the level change the plane reads 2 2 2 3 2 2 2 2. The 4s and 5s have become the same
    // level, and the single 3 among them is then merged away, which leaves eight 2s.
    ASSERT_EQ(ccf_simplify_levels(8, 1, plane.data(), 8, 4, nullptr, 8, 1, 2), 0);
    EXPECT_EQ(plane, (std::vector<std::uint8_t>(8, 2)));
}

TEST(LevelRegions, ThreeLevelValueBoundaries)
{
    struct Case {
        int v, n, expected;
    };
    // With 16 levels the steps lie at a quarter and three quarters: 3 gives 0, 4 to 11 give the
    // middle level 7, and 12 gives the top level 15. With 2 levels there is no separate middle,
    // and 0 and 1 map to themselves.
    for (const Case& c : { Case { 3, 16, 0 }, Case { 4, 16, 7 }, Case { 11, 16, 7 }, Case { 12, 16, 15 },
             Case { 0, 2, 0 }, Case { 1, 2, 1 }, Case { 2, 3, 2 } }) {
        EXPECT_EQ(three_level_value(c.v, c.n), c.expected) << c.v << " of " << c.n;
    }
}

} // namespace
