// Window joins: the pruned join against a plain union of every pixel with every pixel of equal
// sample in its whole window, on random planes, windows and forests, and the small row cases.
#include "reader/codecs/kip/analysis/LabelJoin.h"

#include "reader/codecs/ccf/CcfContext.h"
#include "reader/codecs/kip/analysis/RegionLabelling.h"
#include "tests/reader/codecs/kip/analysis/RandomPlanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>

namespace {

using analysis_test::Planes;
using analysis_test::randomPlanes;

// Size and offset of a window. For a pixel at x it covers columns x - ox to x - ox + ww - 1, and
// rows likewise with oy and wh. So ox 2 with ww 5 is centred, and ox -3 with ww 1 is the single
// column three to the right.
struct Window {
    std::int32_t ww, wh, ox, oy;
};

// Each pixel ends with the smallest index of its set: the forest's regions, joined with every
// pixel of p's sample in p's window, for every p.
std::vector<std::uint32_t> joinEveryWindow(const std::vector<std::uint8_t>& plane, std::int32_t stride,
    std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
    const std::vector<std::uint32_t>& forest, const Window& w)
{
    // The corners are inclusive. Forest entries are numbered by this width within the rectangle,
    // whereas samples are addressed by the stride from the plane's origin; the two must not be
    // mixed.
    const std::int32_t width = x1 - x0 + 1;
    std::vector<std::uint32_t> parent(forest.size());
    std::iota(parent.begin(), parent.end(), 0u);
    // Follows parents up to an entry that points at itself. This ends because a parent is never
    // larger than its child.
    const auto find = [&](std::uint32_t i) {
        while (parent[i] != i)
            i = parent[i];
        return i;
    };
    const auto unite = [&](std::uint32_t a, std::uint32_t b) {
        a = find(a);
        b = find(b);
        // The larger root goes under the smaller, so a set's root is its smallest index, which is
        // the label the join must produce. When both roots are equal this changes nothing.
        parent[std::max(a, b)] = std::min(a, b);
    };
    // Starts from the regions already in the forest, so a join of two pixels also brings together
    // the whole regions they belong to.
    for (std::uint32_t i = 0; i < forest.size(); ++i)
        unite(i, forest[i]);
    const auto sample
        = [&](std::int32_t x, std::int32_t y) { return plane[static_cast<std::size_t>(y * stride + x)]; };
    for (std::int32_t y = y0; y <= y1; ++y) {
        for (std::int32_t x = x0; x <= x1; ++x) {
            // The window is cut to the rectangle, not to the plane. It may end up empty, and then
            // the pixel joins nothing.
            for (std::int32_t qy = std::max(y0, y - w.oy); qy <= std::min(y1, y - w.oy + w.wh - 1); ++qy) {
                for (std::int32_t qx = std::max(x0, x - w.ox); qx <= std::min(x1, x - w.ox + w.ww - 1);
                     ++qx) {
                    if (sample(qx, qy) == sample(x, y))
                        unite(static_cast<std::uint32_t>((y - y0) * width + x - x0),
                            static_cast<std::uint32_t>((qy - y0) * width + qx - x0));
                }
            }
        }
    }
    // Gives each pixel its root directly, so the expected result is flat even when the input
    // forest is not.
    std::vector<std::uint32_t> out(forest.size());
    for (std::uint32_t i = 0; i < out.size(); ++i)
        out[i] = find(i);
    return out;
}

// Re-points every non-root at a random earlier pixel of its region: a forest that is not flat.
void unflatten(std::mt19937& random, std::vector<std::uint32_t>* labels)
{
    // Earlier pixels are gathered under their region's root. The input must be flat, with roots at
    // the smallest index, so that a label names its region.
    std::vector<std::vector<std::uint32_t>> members(labels->size());
    for (std::uint32_t i = 0; i < labels->size(); ++i) {
        auto& seen = members[(*labels)[i]];
        // The first pixel of a region finds an empty list and stays the root. Later ones point to
        // an earlier member, so with labels 0, 0, 0 the third pixel may become 1, and chains still
        // lead down to 0.
        if (!seen.empty())
            (*labels)[i] = seen[random() % seen.size()];
        seen.push_back(i);
    }
}

TEST(LabelJoin, EqualsAJoinOfEveryWholeWindow)
{
    // The seed is fixed, so a failing trial number can be reproduced.
    std::mt19937 random(1213);
    for (int trial = 0; trial < 3000; ++trial) {
        const std::int32_t width = 1 + static_cast<std::int32_t>(random() % 15);
        const std::int32_t height = 1 + static_cast<std::int32_t>(random() % 12);
        // Offsets of 0 to 2 and a stride that may exceed the rectangle's right edge expose a
        // mix-up of plane and rectangle coordinates.
        const std::int32_t x0 = static_cast<std::int32_t>(random() % 3);
        const std::int32_t y0 = static_cast<std::int32_t>(random() % 3);
        const std::int32_t stride = x0 + width + static_cast<std::int32_t>(random() % 2);
        const Planes planes
            = randomPlanes(random, 1, stride, y0 + height, 2 + static_cast<int>(random() % 3));
        // Offsets run from -2 to 5 across and from -2 to 4 down, so some windows don't contain
        // their own pixel.
        const Window w { 1 + static_cast<std::int32_t>(random() % 5),
            1 + static_cast<std::int32_t>(random() % 4), static_cast<std::int32_t>(random() % 8) - 2,
            static_cast<std::int32_t>(random() % 7) - 2 };
        // Threshold 3 makes regions that hold several samples.
        const int threshold = trial % 4 == 3 ? 3 : 1;
        // Threshold 3 falls on odd trials, so it is paired with label_region_4 alone;
        // label_region_8 runs with threshold 1.
        const bool eight = trial % 2 == 0;
        std::vector<std::uint32_t> labels(static_cast<std::size_t>(width * height));
        std::uint32_t regions = 0;
        const auto labeller = eight ? label_region_8 : label_region_4;
        ASSERT_EQ(labeller(x0, y0, x0 + width - 1, y0 + height - 1, planes.planes[0].data(), stride,
                      labels.data(), &regions, threshold),
            0);
        if (trial % 3 == 0)
            unflatten(random, &labels);
        // Computed before the call below, because label_join_window rewrites labels in place.
        const auto expected
            = joinEveryWindow(planes.planes[0], stride, x0, y0, x0 + width - 1, y0 + height - 1, labels, w);
        SCOPED_TRACE(testing::Message() << "trial " << trial << " window " << w.ww << "x" << w.wh << " at "
                                        << w.ox << "," << w.oy << " threshold " << threshold);
        ASSERT_EQ(label_join_window(x0, y0, x0 + width - 1, y0 + height - 1, stride, planes.planes[0].data(),
                      labels.data(), w.ww, w.wh, w.ox, w.oy),
            0);
        ASSERT_EQ(labels, expected);
    }
}

TEST(LabelJoin, RowCases)
{
    // The forest is the input labelling and joined the labels expected afterwards, where a region
    // shows its smallest index.
    struct Case {
        const char* what;
        std::string row;
        std::vector<std::uint32_t> forest;
        Window window;
        std::vector<std::uint32_t> joined;
    };
    // In 55155 with a window of three, pixel 1 covers columns 1 to 3 and meets the 5 in column 3.
    // That joins regions 0 and 3, so pixel 4 also becomes 0 without being reached itself. With a
    // window of two it sees no further than the 1. In 5115 the offset -3 lets pixel 0 reach column
    // 3 alone, while the other windows fall outside the row.
    const Case cases[] = {
        { "window of the pixel itself only flattens", "7777", { 0, 0, 1, 2 }, { 1, 1, 0, 0 },
            { 0, 0, 0, 0 } },
        { "reaching two to the right joins across a gap", "55155", { 0, 0, 2, 3, 3 }, { 3, 1, 0, 0 },
            { 0, 0, 2, 0, 0 } },
        { "a centred window of five joins across a gap", "55155", { 0, 0, 2, 3, 3 }, { 5, 1, 2, 0 },
            { 0, 0, 2, 0, 0 } },
        { "reaching one to the right leaves the gap", "55155", { 0, 0, 2, 3, 3 }, { 2, 1, 0, 0 },
            { 0, 0, 2, 3, 3 } },
        { "different samples are never joined", "5656", { 0, 1, 2, 3 }, { 3, 1, 0, 0 }, { 0, 1, 0, 1 } },
        { "a window wholly beside the pixel", "5115", { 0, 1, 1, 3 }, { 1, 1, -3, 0 }, { 0, 1, 1, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> plane;
        for (const char ch : c.row)
            plane.push_back(static_cast<std::uint8_t>(ch - '0'));
        std::vector<std::uint32_t> labels = c.forest;
        const std::int32_t last = static_cast<std::int32_t>(plane.size()) - 1;
        ASSERT_EQ(label_join_window(0, 0, last, 0, last + 1, plane.data(), labels.data(), c.window.ww,
                      c.window.wh, c.window.ox, c.window.oy),
            0);
        EXPECT_EQ(labels, c.joined);
    }
}

// A window width of 0 must return 1 and set the failure status, which is cleared again for the
// tests that follow.
TEST(LabelJoin, RefusesAnEmptyWindow)
{
    const std::uint8_t plane[] = { 1, 1 };
    std::vector<std::uint32_t> labels { 0, 0 };
    ccf_clear_error_status();
    EXPECT_EQ(label_join_window(0, 0, 1, 0, 2, plane, labels.data(), 0, 1, 0, 0), 1);
    EXPECT_EQ(ccf_error_status(), kCcfStatusFailure);
    ccf_clear_error_status();
}

} // namespace
