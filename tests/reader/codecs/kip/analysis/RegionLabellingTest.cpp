// Region labelling against a breadth-first flood fill on random planes, the small cases that pin
// similarity and connectivity, and refused rectangles.
#include "reader/codecs/kip/analysis/RegionLabelling.h"

#include "reader/codecs/ccf/CcfContext.h"
#include "tests/reader/codecs/kip/analysis/RandomPlanes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using analysis_test::floodFillLabels;
using analysis_test::Planes;
using analysis_test::randomPlanes;

// Runs the labelling functions through one helper and compares labels and region counts with
// answers found another way. label() picks the function from the number of planes and two flags,
// and gathers the return value, count and labels here. The random test takes its answers from the
// flood fill, both as root indices and renumbered by compacted(); the small cases carry theirs
// written out. Refused rectangles bypass the helper, because it sizes its buffer from the corners.
struct Labelled {
    int result = -1;
    std::uint32_t regions = 0;
    std::vector<std::uint32_t> labels;
};

// The corners are inclusive and must be in order, since the label buffer gets (x1 - x0 + 1) * (y1
// - y0 + 1) entries. One plane goes in as a bare pointer and threshold, several as arrays with a
// count.
Labelled label(const Planes& planes, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    const std::vector<int>& thresholds, bool eightNeighbours, bool compact)
{
    Labelled out;
    // The filler lies far above any index in rectangles of this size, so a pixel left unwritten
    // shows up as a wrong label.
    out.labels.assign(static_cast<std::size_t>((x1 - x0 + 1) * (y1 - y0 + 1)), 0xDEADBEEF);
    const auto pointers = planes.pointers();
    if (planes.planes.size() == 1) {
        const auto member = eightNeighbours ? (compact ? label_region_8_compact : label_region_8)
                                            : (compact ? label_region_4_compact : label_region_4);
        out.result = member(
            x0, y0, x1, y1, pointers[0], planes.stride, out.labels.data(), &out.regions, thresholds[0]);
    } else {
        const auto member = eightNeighbours ? (compact ? label_planes_8_compact : label_planes_8)
                                            : (compact ? label_planes_4_compact : label_planes_4);
        out.result = member(x0, y0, x1, y1, static_cast<int>(pointers.size()), pointers.data(), planes.stride,
            out.labels.data(), &out.regions, thresholds.data());
    }
    return out;
}

// Root indices renumbered 0, 1, 2 ... in order of first appearance.
std::vector<std::uint32_t> compacted(const std::vector<std::uint32_t>& roots, std::uint32_t* count)
{
    std::map<std::uint32_t, std::uint32_t> numbers;
    std::vector<std::uint32_t> out;
    // emplace leaves a known root alone and returns its old number; a new root gets the map's size
    // from before the insertion. Roots 0, 1, 1, 0, 4 thus become 0, 1, 1, 0, 2 and the count is 3.
    for (const std::uint32_t root : roots)
        out.push_back(numbers.emplace(root, static_cast<std::uint32_t>(numbers.size())).first->second);
    *count = static_cast<std::uint32_t>(numbers.size());
    return out;
}

TEST(RegionLabelling, EqualsFloodFillOnRandomPlanes)
{
    std::mt19937 random(20261213);
    for (const bool eight : { false, true }) {
        for (const int planeCount : { 1, 3 }) {
            for (const int threshold : { 0, 1, 3 }) {
                for (int trial = 0; trial < 120; ++trial) {
                    // Sizes run from 1 x 1 to 17 x 13. The offsets of 0 to 2 and the spare columns
                    // at the right make the rectangle differ from the plane, so mixing up width
                    // and stride, or plane and rectangle indices, gives wrong labels.
                    const std::int32_t width = 1 + static_cast<std::int32_t>(random() % 17);
                    const std::int32_t height = 1 + static_cast<std::int32_t>(random() % 13);
                    const std::int32_t x0 = static_cast<std::int32_t>(random() % 3);
                    const std::int32_t y0 = static_cast<std::int32_t>(random() % 3);
                    const std::int32_t stride = x0 + width + static_cast<std::int32_t>(random() % 3);
                    // Few levels make large regions; threshold 3 over 6 levels still splits them.
                    const Planes planes
                        = randomPlanes(random, planeCount, stride, y0 + height, threshold == 3 ? 6 : 3);
                    const std::vector<int> thresholds(static_cast<std::size_t>(planeCount), threshold);
                    const auto expected
                        = floodFillLabels(planes, x0, y0, x0 + width - 1, y0 + height - 1, thresholds, eight);
                    std::uint32_t expectedCount = 0;
                    const auto expectedCompact = compacted(expected, &expectedCount);
                    SCOPED_TRACE(testing::Message() << "eight " << eight << " planes " << planeCount
                                                    << " threshold " << threshold << " trial " << trial);
                    // Without compacting, a label is the index of the region's first pixel counted
                    // inside the rectangle, so it can be compared with the flood fill as it is.
                    const Labelled roots
                        = label(planes, x0, y0, x0 + width - 1, y0 + height - 1, thresholds, eight, false);
                    ASSERT_EQ(roots.result, 0);
                    EXPECT_EQ(roots.labels, expected);
                    EXPECT_EQ(roots.regions, expectedCount);
                    const Labelled numbered
                        = label(planes, x0, y0, x0 + width - 1, y0 + height - 1, thresholds, eight, true);
                    ASSERT_EQ(numbered.result, 0);
                    EXPECT_EQ(numbered.labels, expectedCompact);
                    EXPECT_EQ(numbered.regions, expectedCount);
                }
            }
        }
    }
}

// Turns digit characters into one plane, '7' becoming 7. There must be at least one row, and rows
// of equal length, because the stride is taken from the first.
Planes fromRows(const std::vector<std::string>& rows)
{
    // The inner braces create one empty plane, which the loop below needs as planes[0].
    Planes planes { static_cast<std::int32_t>(rows[0].size()), static_cast<std::int32_t>(rows.size()),
        { {} } };
    for (const std::string& row : rows) {
        for (const char c : row)
            planes.planes[0].push_back(static_cast<std::uint8_t>(c - '0'));
    }
    return planes;
}

TEST(RegionLabelling, SmallCases)
{
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int threshold;
        bool eight;
        std::vector<std::uint32_t> compactLabels;
    };
    // Similarity is judged between neighbours, not across a region: 0246 at threshold 3 is one
    // region though its ends differ by 6, while the steps of exactly 3 in 036 separate. In the U
    // shape the right arm looks like a region of its own until the bottom row joins it to the left
    // one, so both must end as 0.
    const Case cases[] = {
        { "uniform rectangle is one region", { "555", "555" }, 1, true, { 0, 0, 0, 0, 0, 0 } },
        { "threshold 0 separates equal pixels", { "55", "55" }, 0, true, { 0, 1, 2, 3 } },
        { "a difference equal to the threshold separates", { "036" }, 3, false, { 0, 1, 2 } },
        { "a difference below the threshold joins", { "0246" }, 3, false, { 0, 0, 0, 0 } },
        { "diagonal touch joins with 8 neighbours", { "10", "01" }, 1, true, { 0, 1, 1, 0 } },
        { "diagonal touch parts with 4 neighbours", { "10", "01" }, 1, false, { 0, 1, 2, 3 } },
        { "U shape meets at the bottom", { "1001", "1001", "1111" }, 1, false,
            { 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0 } },
        { "one pixel wide joins vertically", { "7", "7", "3", "7" }, 1, true, { 0, 0, 1, 2 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Planes planes = fromRows(c.rows);
        const Labelled out
            = label(planes, 0, 0, planes.stride - 1, planes.rows - 1, { c.threshold }, c.eight, true);
        ASSERT_EQ(out.result, 0);
        EXPECT_EQ(out.labels, c.compactLabels);
    }
}

TEST(RegionLabelling, RefusesRectanglesOutsideThePlane)
{
    const Planes planes = fromRows({ "1234", "5678" });
    struct Case {
        std::int32_t x0, y0, x1, y1;
    };
    std::vector<std::uint32_t> labels(16);
    std::uint32_t regions = 0;
    // On a plane of 4 x 2 these are, in turn, a right edge one column too far, left beyond right,
    // a negative left edge, and top below bottom.
    for (const Case& c :
        { Case { 0, 0, 4, 1 }, Case { 2, 0, 1, 1 }, Case { -1, 0, 1, 1 }, Case { 0, 1, 3, 0 } }) {
        // Cleared before each call, so that the failure status read afterwards comes from this
        // rectangle and not the one before.
        ccf_clear_error_status();
        EXPECT_EQ(label_region_8(c.x0, c.y0, c.x1, c.y1, planes.planes[0].data(), planes.stride,
                      labels.data(), &regions, 1),
            1);
        EXPECT_EQ(ccf_error_status(), kCcfStatusFailure);
    }
    ccf_clear_error_status();
}

} // namespace
