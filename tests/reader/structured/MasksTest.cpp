// Masks on the linked sample book: a tap flips the variables of every mask on the span and the
// span shows its text; a masked span draws cells in the mask colour and no link line; the
// polygon shapes of link areas.
#include "LinkedBookFixture.h"

#include "reader/engine/state/ReaderEngine.h"
#include "reader/structured/layout/PageDrawing.h"
#include "reader/structured/layout/StructuredPaging.h"
#include "reader/structured/links/CharIdActions.h"
#include "reader/structured/masks/AreaPolygon.h"
#include "reader/structured/masks/MaskObjects.h"

#include <algorithm>

namespace structured_test {
namespace {

using namespace linked_book;

int variable(const char* name)
{
    for (const VariableRecord& v : *pageObjectData(false, currentEntryIndex()))
        if (v.name == name)
            return v.currentValue;
    return -1;
}

struct SpanDrawing {
    bool masked;
    std::uint32_t colour;
    bool linkLine;
};

// What the page's regions make of the mask span's first character.
SpanDrawing drawMaskSpan(const DocNode* node, std::uint32_t textColour)
{
    const MarkedChars page = markChars({ { node, 261, 20, 20 } }, textColour);
    const PlacedMark& mark = page.marks.front();
    return { mark.masked, mark.colour, mark.linkLine };
}

TEST_F(LinkedBookTest, ATapFlipsEveryMaskOfTheSpanAndShowsTheText)
{
    const std::uint32_t textColour = 0x102030;
    const DocNode* node = &element(kMask).node;
    SpanDrawing drawn = drawMaskSpan(node, textColour);
    // Masks without a colour of their own fill with the text colour: a solid bar.
    EXPECT_TRUE(drawn.masked);
    EXPECT_EQ(drawn.colour, textColour);
    EXPECT_FALSE(drawn.linkLine);

    runCharIdAction(kMask, -1, -1);
    EXPECT_EQ(variable("ans1"), 0);
    EXPECT_EQ(variable("ans2"), 0);
    drawn = drawMaskSpan(node, textColour);
    EXPECT_FALSE(drawn.masked);
    EXPECT_TRUE(drawn.linkLine);

    runCharIdAction(kMask, -1, -1);
    EXPECT_EQ(variable("ans1"), 1);
    EXPECT_EQ(variable("ans2"), 1);
    EXPECT_FALSE(services.hasLinkReturn());
}

TEST_F(LinkedBookTest, AMaskSpanRecordsWhereItsCharactersWereDrawn)
{
    const DocNode* mask = &element(kMask).node;
    // Two characters 40 pixels along the first line (x 261..280), one at the start of the second
    // (231..250); plain text after them is no part of the span.
    const MarkedChars page = markChars(
        { { mask, 261, 40, 20 }, { mask, 261, 60, 20 }, { mask, 231, 0, 20 }, { nullptr, 231, 20, 20 } });
    ASSERT_EQ(page.regions.spans.size(), 1u);
    const CharIdSpan& span = page.regions.spans.front();
    EXPECT_EQ(span.startX, 280);
    EXPECT_EQ(span.startY, 40);
    EXPECT_EQ(span.endX, 231);
    EXPECT_EQ(span.endY, 19);
    // Every character leaves its text cell for the pen trace.
    EXPECT_EQ(page.regions.cells.size(), 4u);
}

// Keeps what the page drawing puts down: the glyphs drawn and the solid cells (boxes as large
// in both directions, which no rule or link line is; the 20-pixel box of a picture that does not
// decode is no cell either).
class RecordingCanvas : public PageCanvas {
public:
    void clear(int, int) override { }
    void glyph(int, int, int, std::uint16_t unit, std::uint32_t, bool) override { units.push_back(unit); }
    void box(int, int, int w, int h, std::uint32_t colour) override
    {
        constexpr int kUnreadablePicture = 20;
        if (w == h && w > 1 && w != kUnreadablePicture)
            cells.push_back(colour);
    }
    bool drew(char16_t unit) const { return std::find(units.begin(), units.end(), unit) != units.end(); }
    std::vector<std::uint16_t> units;
    std::vector<std::uint32_t> cells;
};

TEST_F(LinkedBookTest, AMaskedSpanIsDrawnAsSolidCellsUntilATapLiftsIt)
{
    services.renderStructuredPage();
    ASSERT_NE(pagingState(), nullptr);
    const std::uint32_t textColour = static_cast<std::uint32_t>(engine().theSettings->textColour) & 0xFFFFFFu;
    RecordingCanvas masked;
    drawPageOn(*pagingState(), masked);
    EXPECT_FALSE(masked.drew(u'東'));
    EXPECT_FALSE(masked.drew(u'京'));
    EXPECT_FALSE(masked.drew(u'海'));
    // Two cells for each masked span.
    EXPECT_EQ(std::count(masked.cells.begin(), masked.cells.end(), textColour), 4);

    runCharIdAction(kMask, -1, -1);
    runCharIdAction(kHidden, -1, -1); // names no object: nothing happens
    RecordingCanvas shown;
    drawPageOn(*pagingState(), shown);
    EXPECT_TRUE(shown.drew(u'東'));
    EXPECT_TRUE(shown.drew(u'京'));
    EXPECT_FALSE(shown.drew(u'海'));
    EXPECT_EQ(std::count(shown.cells.begin(), shown.cells.end(), textColour), 2);
}

TEST(AreaPolygonTest, ShapesOfLinkAreas)
{
    auto pack = [](std::vector<std::pair<int, int>> points) {
        std::vector<std::uint32_t> out;
        for (const auto& [x, y] : points)
            out.push_back((std::uint32_t(x) << 16) | std::uint32_t(y));
        return out;
    };
    const auto triangle = pack({ { 0, 0 }, { 100, 0 }, { 0, 100 } });
    // An L: the notch at the upper right is outside.
    const auto ell = pack({ { 0, 0 }, { 40, 0 }, { 40, 60 }, { 100, 60 }, { 100, 100 }, { 0, 100 } });
    // Far corners: products of the coordinates need more than 32 bits.
    const auto wide = pack({ { 0, 0 }, { 65535, 0 }, { 65535, 65535 }, { 0, 65535 } });
    struct Case {
        const char* name;
        std::vector<std::uint32_t> vertices;
        int x, y;
        bool hit;
    };
    const std::vector<Case> cases = {
        { "no vertices: the whole rectangle", {}, 500, 500, true },
        { "two vertices never hold", pack({ { 0, 0 }, { 100, 100 } }), 50, 50, false },
        { "inside the triangle", triangle, 20, 20, true },
        { "beyond its slanted edge", triangle, 60, 60, false },
        { "a tap without a point", triangle, -1, -1, true },
        { "in the foot of the L", ell, 80, 80, true },
        { "in the notch of the L", ell, 80, 20, false },
        { "in the upright of the L", ell, 20, 20, true },
        { "near the far corner", wide, 65000, 65000, true },
    };
    for (const Case& c : cases) {
        bool polygon = false;
        EXPECT_EQ(areaContainsPoint(c.vertices, c.x, c.y, &polygon), c.hit) << c.name;
        EXPECT_EQ(polygon, !c.vertices.empty()) << c.name;
    }
}

} // namespace
} // namespace structured_test
