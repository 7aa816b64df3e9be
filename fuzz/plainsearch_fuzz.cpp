// A plain-text book of arbitrary bytes searched by the engine: a key cut from the book itself
// (so that it occurs) or from its tail is searched forward from the page and from the contents
// start, and backward; the byte matchers run on the raw input with and without a known first
// character; pointer presses, drags and releases select text on the page. The last three bytes
// (when the input has more than three) choose the options: key place and length, whether the
// first page's glyphs are drawn, the page size, how often the bytes are repeated (so that books
// span several blocks), where the book is opened, the layout mode and the search mode.
#include "reader/engine/book/BookOpening.h"
#include "reader/engine/geometry/PageGeometry.h"
#include "reader/engine/commands/Dispatcher.h"
#include "reader/engine/commands/InputHandlers.h"
#include "reader/engine/commands/Search.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/layout/CharClasses.h"
#include "reader/engine/layout/PlainPage.h"
#include "reader/engine/navigation/BookFile.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/EngineState.h"

#include "reader/engine/state/ReaderEngine.h"
#include "support/PlainBookHarness.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using plainbook_harness::check;
using plainbook_harness::checkPageInBlock;

void checkKey()
{
    check(std::strlen(engine().theViewState->searchKey) <= static_cast<std::size_t>(kSearchKeyMaxBytes));
}

// A hit of the matchers is the key, where a character begins.
void checkMatchers(
    const std::uint8_t* text, std::size_t length, const std::uint8_t* key, std::size_t keyLength)
{
    for (bool aligned : { true, false }) {
        const std::ptrdiff_t first = findFirst(text, length, key, keyLength, aligned);
        std::size_t skipped = 0;
        const std::ptrdiff_t last = findLast(text, length, key, keyLength, aligned, &skipped);
        check((first < 0) == (last < 0));
        if (first < 0)
            continue;
        check(first <= last);
        for (std::ptrdiff_t p : { first, last }) {
            check(static_cast<std::size_t>(p) + keyLength <= length);
            check(std::memcmp(text + p, key, keyLength) == 0);
            if (aligned)
                check(p == 0 || !isLeadByteAt(text, static_cast<std::size_t>(p) - 1));
        }
    }
}

bool setUp()
{
    return plainbook_harness::setUpEngineWithTecFonts("plainsearch_fuzz", { "IPAG16.TEC" });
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
    const std::size_t keyLength = 1 + (options[0] & 15);
    const std::size_t keyAt
        = textSize > keyLength ? (options[1] * textSize / 256) % (textSize - keyLength + 1) : 0;
    const int repeats = 1 + (options[2] & 3);
    if (textSize >= keyLength)
        checkMatchers(data, textSize, data + keyAt, keyLength);

    if (!plainbook_harness::writeBook(input, repeats))
        return 0;
    const std::int64_t bookBytes = static_cast<std::int64_t>(textSize) * repeats;
    const std::string& bookPath = plainbook_harness::harness().bookPath;

    plainbook_harness::beginInput();
    plainbook_harness::usePageSize((options[0] >> 5) & 1);
    ViewerSettings& s = *engine().theSettings;
    s.layoutMode = (options[2] >> 2) & 3;
    s.searchMode = (options[2] >> 4) % 3;
    s.fontSize = 16;
    s.lineSpacing = 2;
    s.scrollBarShown = 0;
    recomputeLayoutMetrics();
    addRecentBook(bookPath.c_str());
    s.recentBooks[0].jumpSlots[0].offset = static_cast<std::int32_t>(bookBytes * (options[2] >> 6) / 4);
    if (engineOpenBook(bookPath.c_str())) {
        plainbook_harness::drawGlyphs((options[0] >> 4) & 1);
        redrawPage(0);
        plainbook_harness::drawGlyphs(false);
        checkPageInBlock();
        setSearchKey(
            reinterpret_cast<const char*>(data + keyAt), textSize >= keyLength ? keyLength : textSize);
        checkKey();
        searchForward(true);
        checkPageInBlock();
        searchBackward();
        checkPageInBlock();
        dispatchCommand(cmdContents, 0);
        checkPageInBlock();
        // Drags across the page from points the input chooses, then a plain tap.
        for (std::size_t i = 0; i + 4 <= textSize && i < 16; i += 4) {
            enginePointerEvent(
                data[i] * engine().viewWidth / 255, data[i + 1] * engine().viewHeight / 255, 0);
            enginePointerEvent(
                data[i + 2] * engine().viewWidth / 255, data[i + 3] * engine().viewHeight / 255, 1);
            enginePointerEvent(
                data[i + 2] * engine().viewWidth / 255, data[i + 3] * engine().viewHeight / 255, 2);
            checkKey();
            checkPageInBlock();
        }
        searchForward(false);
        checkPageInBlock();
        const std::string longKey(300, static_cast<char>(options[0]));
        setSearchKey(longKey.data(), longKey.size());
        checkKey();
    }
    plainbook_harness::endInput();
    return 0;
}
