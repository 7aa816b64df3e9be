// A plain-text book of arbitrary bytes, written to a file and opened by the engine: the page is
// drawn, paged forward and back, stepped by lines, jumped to percentages, to the end and to the
// top. The last three bytes (when the input has more than three) choose the options: layout mode,
// ruby mode, line joining, whether the first page's glyphs are drawn (onto the page image, or the
// drawing context's off-screen image), font size, line spacing, the saved offset to reopen at,
// how often the bytes are repeated (so that books span several blocks), how many pages are paged
// forward and back, and the page size. Only the first page is drawn with glyphs: the paging lays
// out every page as drawing does, without rasterising.
#include "reader/engine/book/BookOpening.h"
#include "reader/engine/geometry/PageGeometry.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/layout/PlainPage.h"
#include "reader/engine/navigation/BookFile.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/EngineState.h"

#include "reader/engine/state/ReaderEngine.h"
#include "support/PlainBookHarness.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using plainbook_harness::check;

bool setUp()
{
    return plainbook_harness::setUpEngineWithTecFonts("plainbook_fuzz", { "IPAG16.TEC", "IPAG24.TEC" });
}

constexpr int kFontSizes[] = { 16, 24, 16, 24 };

// The page shown lies inside the buffered block, the block inside the book.
void checkPage()
{
    if (!engine().pageStartPtr)
        return;
    plainbook_harness::checkPageInBlock();
    check(engine().blockStart >= 0
        && engine().blockStart + engine().blockLength <= engine().theSettings->bookSize);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = setUp();
    if (!ready)
        return 0;

    const plainbook_harness::BookInput input = plainbook_harness::splitInput(data, size);
    const std::uint8_t* options = input.options;
    const std::size_t textSize = input.textSize;
    const int repeats = 1 + (options[2] & 3);
    if (!plainbook_harness::writeBook(input, repeats))
        return 0;
    const std::int64_t bookBytes = static_cast<std::int64_t>(textSize) * repeats;
    const std::string& bookPath = plainbook_harness::harness().bookPath;

    plainbook_harness::beginInput();
    plainbook_harness::usePageSize((options[2] >> 6) & 1);
    ViewerSettings& s = *engine().theSettings;
    s.layoutMode = options[0] & 3;
    s.rubyMode = (options[0] >> 2) % 3;
    s.lineFeedMode = (options[0] >> 4) & 1;
    s.scrollBarShown = (options[0] >> 5) & 1;
    s.bold = 0;
    s.fontSize = kFontSizes[options[1] & 3];
    s.lineSpacing = (options[1] >> 2) % 5;
    s.charSpacing = 0;
    s.margin = 0;
    recomputeLayoutMetrics();
    // Pages paged forward and then back, up to 15: each page costs as much as the rest of a
    // short input, so the input decides how far it goes.
    const int walkPages = (options[2] >> 2) & 15;
    const bool offscreen = (options[0] >> 6) & 1;
    const bool drawn = offscreen || ((options[2] >> 7) & 1);

    addRecentBook(bookPath.c_str());
    // A saved offset anywhere in (or past) the book.
    s.recentBooks[0].jumpSlots[0].offset = static_cast<std::int32_t>(bookBytes * (options[1] >> 4) / 12);
    if (engineOpenBook(bookPath.c_str())) {
        check(textSize > 0);
        plainbook_harness::drawGlyphs(drawn);
        if (offscreen)
            currentDrawContext()->setOffscreen(true);
        redrawPage(0);
        checkPage();
        if (offscreen) {
            currentDrawContext()->flushOffscreen();
            currentDrawContext()->setOffscreen(false);
        }
        plainbook_harness::drawGlyphs(false);
        const int lines = engine().pageMetrics.linesPerPage;
        for (int i = 0; i < walkPages && pageForward(lines) == 1; ++i)
            checkPage();
        for (int i = 0; i < walkPages && pageBack(lines) == 1; ++i)
            checkPage();
        for (int i = 0; i < 3; ++i) {
            pageForward(1);
            checkPage();
        }
        pageBack(2);
        checkPage();
        for (double f : { 0.5, 1.0, 0.001, 0.9 }) {
            jumpToFraction(f);
            checkPage();
            if (engine().pageStartPtr)
                check(measurePage(engine().pageStartPtr) == engine().pageEndPtr);
        }
        goEnd();
        checkPage();
        pageBack(lines);
        checkPage();
        goBack();
        checkPage();
        goTop();
        checkPage();
        storeJumpPosition(0);
    }
    plainbook_harness::endInput();
    return 0;
}
