// The place of a structured page in its book: the page indicator (scroll bar) while paging, the
// jump to a fraction of the book, and automatic play running to where paging stops.
#include "StructuredBookFixture.h"

#include "reader/engine/commands/AutoPlay.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/commands/EngineTimers.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/structured/book/BookPositions.h"
#include "reader/structured/book/EntryTable.h"
#include "reader/structured/layout/StructuredPaging.h"
#include "tests/support/container/GeneratedBooks.h"
#include "writers/container/EntrySegmenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

using structured_test::documentOf;
using structured_test::StructuredBookTest;

constexpr int kNoMoreThan = 20000; // steps: a loop that never ends is a fault

using Place = std::pair<int, std::size_t>; // entry, flow item of the page start

Place here()
{
    const PagePosition p = pageStartPosition();
    return { p.entry, p.item };
}

class StructuredPositionTest : public StructuredBookTest {
protected:
    static int wholePage() { return engine().pageMetrics.linesPerPage; }
};

// More entries than are kept parsed, every fifth of them several times as long as the others.
MainDocumentPlan unevenManyEntries()
{
    MainDocumentPlan plan = manyEntriesDocument(kSmallBookEntries + 10);
    for (std::size_t n = 0; n < plan.entries.size(); n += 5) {
        DocEntryPlan& entry = plan.entries[n];
        QByteArray more;
        for (int p = 0; p < 60; ++p)
            more += "<p>長い話の続きの段落です。港の朝は早く、鴎が飛び立った。</p>\n";
        entry.text.replace("</text_body>", more + "</text_body>");
        entry.segments = automaticSegments(entry.text, entry.form);
    }
    return plan;
}

// A book of three entries with a 60 KB one cut into segments (real entry sizes), and a book of
// more entries than are kept parsed (sizes estimated, each entry an equal share).
struct GeneratedCase {
    const char* name;
    MainDocumentPlan (*plan)();
};
const GeneratedCase kBooks[] = {
    { "long entry", [] { return longEntryDocument(); } },
    { "many uneven entries", unevenManyEntries },
};

TEST_F(StructuredPositionTest, TheIndicatorMovesForwardWithThePagesAndFractionJumpsLandOnTheirStarts)
{
    for (const GeneratedCase& book : kBooks) {
        SCOPED_TRACE(book.name);
        const std::string path = writeBook(book.plan());
        for (const int mode : { 0, 3 }) {
            openInMode(path, mode);
            // Paging forward through the whole book: every page start, and the indicator never
            // going back (the engine's copy is the one the scroll bar shows).
            std::vector<Place> starts { here() };
            std::vector<std::int64_t> positions { engine().pageIndicatorPosition };
            int steps = 0;
            while (structuredPageForward(wholePage()) == 1 && ++steps < kNoMoreThan) {
                starts.push_back(here());
                positions.push_back(engine().pageIndicatorPosition);
                std::uint32_t total = 0;
                EXPECT_EQ(services.structuredPagePosition(&total), engine().pageIndicatorPosition) << mode;
                EXPECT_EQ(static_cast<std::int64_t>(total), engine().pageIndicatorTotal) << mode;
            }
            ASSERT_TRUE(services.isAtBookEnd()) << mode;
            ASSERT_GE(starts.size(), 20u) << mode;
            for (std::size_t i = 1; i < positions.size(); ++i)
                EXPECT_GE(positions[i], positions[i - 1]) << "mode " << mode << " page " << i;
            EXPECT_GT(positions.back(), positions.front()) << mode;
            EXPECT_LT(positions.back(), engine().pageIndicatorTotal) << mode;
            EXPECT_GT(positions.back(), engine().pageIndicatorTotal * 9 / 10) << mode;

            // Jumps through the scroll bar's entry point land on pages paging reached, in the
            // order of their fractions, and the indicator (the place where the page ends) then
            // stands within a page of the fraction.
            std::int64_t widest = 0;
            for (std::size_t i = 1; i < positions.size(); ++i)
                widest = std::max(widest, positions[i] - positions[i - 1]);
            const double onePage = static_cast<double>(widest) / engine().pageIndicatorTotal + 0.005;
            const double fractions[] = { 0.0, 0.25, 0.5, 0.75, 1.0 };
            std::size_t previous = 0;
            for (const double f : fractions) {
                jumpToFraction(f);
                const auto found = std::find(starts.begin(), starts.end(), here());
                ASSERT_NE(found, starts.end())
                    << mode << " f " << f << ": entry " << here().first << " item " << here().second;
                const std::size_t index = static_cast<std::size_t>(found - starts.begin());
                EXPECT_GE(index, previous) << mode << " f " << f;
                previous = index;
                const double shown
                    = static_cast<double>(engine().pageIndicatorPosition) / engine().pageIndicatorTotal;
                EXPECT_NEAR(shown, std::min(f, 0.999), onePage) << mode << " f " << f;
            }
            jumpToFraction(0.0);
            EXPECT_EQ(here(), starts.front()) << mode;
            jumpToFraction(1.0);
            EXPECT_EQ(here(), starts.back()) << mode;
            EXPECT_FALSE(documentHasError()) << mode;
            closeStructuredBook();
        }
    }
}

// Automatic play pages on until paging forward would stop: at the book's end, or at a page
// break that forbids paging forward over it; then the play ends by itself.
TEST_F(StructuredPositionTest, AutomaticPlayStopsWherePagingForwardStops)
{
    const struct {
        const char* name;
        const char* control; // of a page break in the middle entry; null: none
        int stopEntry;
        bool atBookEnd;
    } cases[] = {
        { "book end", nullptr, 2, true },
        { "break forbids forward", "forward", 1, false },
        { "break lets forward pass", "back", 2, true },
    };
    for (const auto& c : cases) {
        MainDocumentPlan doc = documentOf(3);
        for (DocEntryPlan& entry : doc.entries) {
            entry.type = 1;
            entry.text = structured_test::entryText(0, 30);
        }
        if (c.control)
            doc.entries[1].text.replace(
                "</p><p>", QByteArray("</p><page_break turnning_page_control=\"") + c.control + "\"/><p>");
        const std::string path = writeBook(doc);
        openInMode(path, 1);
        engine().theSettings->autoPlayInterval = 100;
        dispatchCommand(cmdAutoPlayStructured, 0);
        ASSERT_TRUE(isAutoPlayRunning()) << c.name;
        int ticks = 0;
        while (isAutoPlayRunning() && ++ticks < 200000)
            frontEndFake->fireTimer();
        EXPECT_FALSE(isAutoPlayRunning()) << c.name;
        EXPECT_EQ(here().first, c.stopEntry) << c.name;
        EXPECT_EQ(services.isAtBookEnd(), c.atBookEnd) << c.name;
        EXPECT_FALSE(services.autoPlayMayContinue()) << c.name;
        stopEngineTimer(kAllTimerSlots);
        closeStructuredBook();
    }
}

} // namespace
