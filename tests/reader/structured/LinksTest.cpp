// Following links on the linked sample book: nine jumps and the return stack, the hit-test
// table of spans and object rectangles (turned and magnified pictures), web links, event objects
// and the page's current link.
#include "LinkedBookFixture.h"

#include "reader/engine/book/BookOpening.h"
#include "reader/engine/geometry/PageGeometry.h"
#include "reader/engine/commands/InputHandlers.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/structured/layout/StructuredPaging.h"
#include "reader/structured/links/CharIdActions.h"
#include "reader/structured/layout/PageDrawing.h"
#include "reader/structured/links/ReturnStack.h"

namespace structured_test {
namespace {

using namespace linked_book;

TEST_F(LinkedBookTest, NineJumpsComeBackThroughTheEightNewestPlaces)
{
    for (int i = 0; i < 9; ++i) {
        runCharIdAction(kNext, -1, -1);
        ASSERT_EQ(currentEntryIndex(), i + 1);
    }
    std::vector<int> back;
    for (int i = 0; i < 9; ++i) {
        popReturnPosition();
        back.push_back(currentEntryIndex());
    }
    // The first jump's origin fell off the stack; the ninth return finds it empty.
    EXPECT_EQ(back, (std::vector<int> { 8, 7, 6, 5, 4, 3, 2, 1, 1 }));
    EXPECT_FALSE(services.hasLinkReturn());
}

struct HitCase {
    const char* name;
    std::vector<std::pair<const char*, CharIdSpan>> spans; // value, span
    std::vector<std::pair<const char*, LinkArea>> areas; // value, area (node filled in)
    int layoutMode;
    int enlarge; // the settings' image magnification factor
    int layoutX, layoutY, screenX, screenY;
    int entry; // the entry the tap leads to; -1: no hit
};

CharIdSpan span(int startX, int startY, int endX, int endY)
{
    return { nullptr, std::int16_t(startX), std::int16_t(startY), std::int16_t(endX), std::int16_t(endY) };
}

LinkArea area(int x, int y, int w, int h, bool magnified = false)
{
    return { nullptr, std::int16_t(x), std::int16_t(y), std::uint16_t(w), std::uint16_t(h), magnified };
}

TEST_F(LinkedBookTest, HitTestTable)
{
    // Lines are 30 pixels apart. The span starts at 100 along its first line (x 270..300),
    // covers the middle line (240..270) and ends at 50 along its last line (210..240).
    const CharIdSpan threeLines = span(300, 100, 210, 50);
    // The picture links by its own pixels: x below 50 to kLeftEntry, else kRightEntry.
    const std::vector<HitCase> cases = {
        { "first line before the start", { { kNext, threeLines } }, {}, 0, 1, 290, 50, 0, 0, -1 },
        { "first line after the start", { { kNext, threeLines } }, {}, 0, 1, 290, 150, 0, 0, 1 },
        { "middle line near its top", { { kNext, threeLines } }, {}, 0, 1, 255, 5, 0, 0, 1 },
        { "last line before the end", { { kNext, threeLines } }, {}, 0, 1, 220, 40, 0, 0, 1 },
        { "last line after the end", { { kNext, threeLines } }, {}, 0, 1, 220, 60, 0, 0, -1 },
        { "before the first line", { { kNext, threeLines } }, {}, 0, 1, 305, 150, 0, 0, -1 },
        { "after the last line", { { kNext, threeLines } }, {}, 0, 1, 205, 10, 0, 0, -1 },
        { "a span not yet drawn", { { kNext, span(300, -1, 0, 0) } }, {}, 0, 1, 290, 150, 0, 0, -1 },
        { "area corner pixel", {}, { { kNext, area(10, 20, 40, 30) } }, 0, 1, 0, 0, 50, 50, 1 },
        { "one past the corner", {}, { { kNext, area(10, 20, 40, 30) } }, 0, 1, 0, 0, 51, 50, -1 },
        { "overlap: the picture came first", {},
            { { kPicture, area(100, 100, 100, 100) }, { kNext, area(100, 100, 100, 100) } }, 0, 1, 0, 0, 120,
            110, kLeftEntry },
        { "overlap: the link came first", {},
            { { kNext, area(100, 100, 100, 100) }, { kPicture, area(100, 100, 100, 100) } }, 0, 1, 0, 0, 120,
            110, 1 },
        { "span before any area", { { kNext, threeLines } }, { { kPicture, area(100, 100, 100, 100) } }, 0, 1,
            255, 5, 120, 110, 1 },
        { "portrait offsets", {}, { { kPicture, area(100, 100, 100, 100) } }, 0, 1, 0, 0, 110, 110,
            kLeftEntry },
        { "landscape turns the offsets", {}, { { kPicture, area(100, 100, 100, 100) } }, 1, 1, 0, 0, 110, 110,
            kRightEntry },
        { "magnified by 2", {}, { { kPicture, area(100, 100, 200, 200, true) } }, 0, 2, 0, 0, 180, 110,
            kLeftEntry },
        { "magnification 1", {}, { { kPicture, area(100, 100, 200, 200, true) } }, 0, 1, 0, 0, 180, 110,
            kRightEntry },
        { "magnification 0 counts as 1", {}, { { kPicture, area(100, 100, 200, 200, true) } }, 0, 0, 0, 0,
            180, 110, kRightEntry },
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        services.openEntryAt(0, "");
        ASSERT_EQ(currentEntryIndex(), 0);
        engine().pageMetrics.lineStep = 30;
        engine().theSettings->layoutMode = c.layoutMode;
        engine().theSettings->imageEnlarge = static_cast<std::uint16_t>(c.enlarge);
        PageRegions regions;
        for (const auto& [value, s] : c.spans) {
            CharIdSpan placed = s;
            placed.node = &element(value).node;
            regions.spans.push_back(placed);
        }
        for (const auto& [value, a] : c.areas) {
            LinkArea placed = a;
            placed.node = &element(value).object;
            ASSERT_TRUE(addLinkArea(regions, placed));
        }
        showPageLinks(std::move(regions));
        EXPECT_EQ(hitTestPageObjects(c.layoutX, c.layoutY, c.screenX, c.screenY), c.entry >= 0);
        EXPECT_EQ(currentEntryIndex(), c.entry >= 0 ? c.entry : 0);
    }
    engine().theSettings->layoutMode = 0;
}

// The page image point that the engine turns into this press point (the inverse of its
// conversion for each layout mode).
std::pair<int, int> imagePointOf(int layoutX, int layoutY, int mode)
{
    switch (mode) {
    case 1:
        return { engine().viewWidth - layoutX - 1, engine().viewHeight - layoutY - 1 };
    case 2:
    case 3:
        return { layoutY, engine().viewHeight - layoutX - 1 };
    default:
        return { layoutX, layoutY };
    }
}

TEST_F(LinkedBookTest, ATapOnADrawnSpanFollowsItsLinkInEveryLayoutMode)
{
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        engine_test::PageSetup setup;
        setup.layoutMode = mode;
        configure(setup);
        closeBook();
        ASSERT_TRUE(openBook(path));
        // The book asks for no writing direction; the reader's holding is set after the open.
        engine().theSettings->layoutMode = mode;
        recomputeLayoutMetrics();
        services.renderStructuredPage();
        // The first span drawn is the link to the next entry; it is the page's current link.
        ASSERT_FALSE(shownPageRegions().spans.empty());
        const CharIdSpan first = shownPageRegions().spans.front();
        ASSERT_NE(first.startY, -1);
        EXPECT_EQ(std::string(findAttribute(first.node, "char_id", "c")), kNext);
        EXPECT_TRUE(services.hasCurrentLink());
        // The object inside the picture's span left its rectangle.
        ASSERT_EQ(shownPageRegions().areas.size(), 1u);

        const auto [x, y] = imagePointOf(first.startX - 2, first.startY + 2, mode);
        enginePointerEvent(x, y, 0);
        enginePointerEvent(x, y, 2);
        EXPECT_EQ(currentEntryIndex(), 1);
        services.popReturnPosition();
        EXPECT_EQ(currentEntryIndex(), 0);
    }
}

TEST_F(LinkedBookTest, AJumpShowsTheNewPageWhoseLinksAreTheOnesFollowed)
{
    services.renderStructuredPage();
    ASSERT_TRUE(services.hasCurrentLink());
    runCharIdAction(kNext, -1, -1);
    ASSERT_EQ(currentEntryIndex(), 1);
    // The page left is gone with its tree: what "リンクへ" follows now is the new page's link.
    ASSERT_FALSE(shownPageRegions().spans.empty());
    EXPECT_EQ(pagingState()->entry, 1);
    services.followCurrentLink();
    EXPECT_EQ(currentEntryIndex(), 2);
    services.popReturnPosition();
    EXPECT_EQ(currentEntryIndex(), 1);
    EXPECT_EQ(pagingState()->entry, 1);
}

// A book without a contents list opens its contents page (its first entry with links) instead: the
// page is laid out and shown, with its own links, and paging goes on from it.
TEST_F(LinkedBookTest, TheContentsPageOpensShownAndPagingGoesOnFromIt)
{
    // Entries that page on into the next one.
    MainDocumentPlan doc = linkedDocument();
    for (DocEntryPlan& entry : doc.entries)
        entry.type = 1;
    closeStructuredBook();
    ASSERT_TRUE(openBook(writeBook(doc, {}, "PAGES.TLF")));
    runCharIdAction(kNext, -1, -1);
    ASSERT_EQ(currentEntryIndex(), 1);
    ASSERT_FALSE(services.hasTableOfContents());
    ASSERT_TRUE(services.openTocEntry());
    EXPECT_EQ(currentEntryIndex(), 0);
    ASSERT_NE(pagingState(), nullptr);
    EXPECT_EQ(pagingState()->entry, 0);
    EXPECT_FALSE(shownPageRegions().spans.empty());
    const JumpSlot contents = services.bookmarkPositionHere();
    EXPECT_EQ(services.structuredPageForward(0), 1);
    const JumpSlot next = services.bookmarkPositionHere();
    EXPECT_TRUE(next.entry != contents.entry || next.offset != contents.offset);
}

TEST_F(LinkedBookTest, APageTakesEightObjectRectangles)
{
    PageRegions regions;
    for (int i = 0; i < kMaxLinkAreas; ++i)
        EXPECT_TRUE(addLinkArea(regions, area(i * 10, 0, 5, 5)));
    EXPECT_FALSE(addLinkArea(regions, area(200, 0, 5, 5)));
    EXPECT_EQ(findLinkAreaAt(regions, 202, 2), nullptr);
}

TEST_F(LinkedBookTest, AWebLinkGoesToTheBrowserAndLeavesNoReturn)
{
    runCharIdAction(kWeb, -1, -1);
    EXPECT_EQ(frontEndFake->countCalls(std::string("browser:") + kWebAddress), 1);
    EXPECT_EQ(currentEntryIndex(), 0);
    EXPECT_FALSE(services.hasLinkReturn());
}

const ObjectNode* dispatched = nullptr;

TEST_F(LinkedBookTest, AnEventObjectIsHandedOverInPlace)
{
    dispatched = nullptr;
    setEventObjectHandler([](const ObjectNode& object) { dispatched = &object; });
    runCharIdAction(kEvent, -1, -1);
    setEventObjectHandler(nullptr);
    ASSERT_NE(dispatched, nullptr);
    EXPECT_EQ(std::string(dispatched->id.data()), "A00001");
    EXPECT_FALSE(services.hasLinkReturn());
}

TEST_F(LinkedBookTest, ValuesThatNameNothingDoNothing)
{
    for (const char* value : { "NONE01", "", "NEXT0", "NEXT01X" }) {
        SCOPED_TRACE(value);
        runCharIdAction(value, -1, -1);
        // A longer value is cut to six characters, so "NEXT01X" is the link.
        EXPECT_EQ(currentEntryIndex(), std::string(value) == "NEXT01X" ? 1 : 0);
        services.openEntryAt(0, "");
    }
}

TEST_F(LinkedBookTest, TheCurrentLinkIsTheFirstSpanThatIsNoWebLink)
{
    const DocNode* web = &element(kWeb).node;
    const DocNode* next = &element(kNext).node;
    MarkedChars page = markChars({ { web, 100, 0, 20 } });
    EXPECT_TRUE(page.marks[0].linked);
    showPageLinks(std::move(page.regions));
    EXPECT_FALSE(services.hasCurrentLink());
    page = markChars({ { web, 100, 0, 20 }, { next, 100, 20, 20 } });
    EXPECT_TRUE(page.marks[1].linked);
    showPageLinks(std::move(page.regions));
    EXPECT_TRUE(services.hasCurrentLink());
    services.followCurrentLink();
    EXPECT_EQ(currentEntryIndex(), 1);
    services.popReturnPosition();
    EXPECT_EQ(currentEntryIndex(), 0);
}

TEST_F(LinkedBookTest, SpansPastTheLimitAreNeitherRecordedNorColoured)
{
    // One character for each span, drawn down one line of a page in vertical writing.
    std::vector<CharAt> chars;
    for (int i = 0; i <= kMaxCharIdSpans; ++i)
        chars.push_back({ &element(kNext).node, 100, i * 4, 4 });
    LinkLooks looks;
    looks.linkColour = 0x0000FF;
    const MarkedChars page = markChars(chars, 0, looks);
    for (int i = 0; i <= kMaxCharIdSpans; ++i) {
        const PlacedMark& mark = page.marks[static_cast<std::size_t>(i)];
        EXPECT_EQ(mark.linked, i < kMaxCharIdSpans) << i;
        EXPECT_EQ(mark.colour == looks.linkColour, i < kMaxCharIdSpans) << i;
        EXPECT_FALSE(mark.masked) << i;
    }
    ASSERT_EQ(page.regions.spans.size(), std::size_t(kMaxCharIdSpans));
    // The last span recorded ends with its own character, not the one after it.
    const CharIdSpan& last = page.regions.spans.back();
    EXPECT_EQ(last.startY, (kMaxCharIdSpans - 1) * 4);
    EXPECT_EQ(last.endY, (kMaxCharIdSpans - 1) * 4 + 3);
}

} // namespace
} // namespace structured_test
