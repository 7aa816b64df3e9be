// A plain-text book of arbitrary bytes searched by the engine: a key cut from the book itself
// (so that it occurs) or from its tail is searched forward from the page and from the contents
// start, and backward; the byte matchers run on the raw input with and without a known first
// character; pointer presses, drags and releases select text on the page. The last three bytes
// (when the input has more than three) choose the options: key place and length, how often the
// bytes are repeated (so that books span several blocks), where the book is opened, the layout
// mode and the search mode.
#include "reader/engine/BookFile.h"
#include "reader/engine/CharClasses.h"
#include "reader/engine/Dispatcher.h"
#include "reader/engine/DrawContext.h"
#include "reader/engine/EngineState.h"
#include "reader/engine/EngineTimers.h"
#include "reader/engine/InputHandlers.h"
#include "reader/engine/Navigation.h"
#include "reader/engine/PlainPage.h"
#include "reader/engine/Search.h"
#include "reader/engine/ViewerSettings.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

std::unique_ptr<QTemporaryDir> home;
std::string bookPath;
QImage page;

bool setUp()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "plainsearch_fuzz";
    static char* argv[] = { name, nullptr };
    static QGuiApplication app(argc, argv);
    home = std::make_unique<QTemporaryDir>();
    qputenv("HOME", QFile::encodeName(home->path()));
    qputenv("PLATFORM_FONT_DIR", QFile::encodeName(home->path() + "/fonts"));
    QDir().mkpath(home->path() + "/fonts");
    bookPath = home->path().toStdString() + "/BOOK.TXT";
    viewWidth = 240;
    viewHeight = 320;
    page = QImage(viewWidth, viewHeight, QImage::Format_RGB32);
    theDrawContext.setDevice(&page);
    installPlainTextLayout();
    return engineStart();
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkPage()
{
    if (!pageStartPtr)
        return;
    const std::uint8_t* end = textBlockBuffer + blockLength;
    check(pageStartPtr >= textBlockBuffer && pageStartPtr <= end);
    if (pageEndPtr)
        check(pageEndPtr >= pageStartPtr && pageEndPtr <= end);
}

void checkKey()
{
    check(std::strlen(theViewState->searchKey) <= static_cast<std::size_t>(kSearchKeyMaxBytes));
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = setUp();
    if (!ready)
        return 0;

    std::uint8_t options[3] = { 0, 0, 0 };
    std::size_t textSize = size;
    if (size > 3) {
        for (int i = 0; i < 3; ++i)
            options[i] = data[size - 3 + static_cast<std::size_t>(i)];
        textSize = size - 3;
    }
    const std::size_t keyLength = 1 + (options[0] & 15);
    const std::size_t keyAt
        = textSize > keyLength ? (options[1] * textSize / 256) % (textSize - keyLength + 1) : 0;
    const int repeats = 1 + (options[2] & 3);
    if (textSize >= keyLength)
        checkMatchers(data, textSize, data + keyAt, keyLength);

    {
        std::FILE* file = std::fopen(bookPath.c_str(), "wb");
        if (!file)
            return 0;
        for (int i = 0; i < repeats && textSize > 0; ++i)
            std::fwrite(data, 1, textSize, file);
        std::fclose(file);
    }
    const std::int64_t bookBytes = static_cast<std::int64_t>(textSize) * repeats;

    ViewerSettings& s = *theSettings;
    s.layoutMode = (options[2] >> 2) & 3;
    s.searchMode = (options[2] >> 4) % 3;
    s.fontSize = 16;
    s.lineSpacing = 2;
    s.scrollBarShown = 0;
    recomputeLayoutMetrics();
    addRecentBook(bookPath.c_str());
    s.recentBooks[0].jumpSlots[0].offset = static_cast<std::int32_t>(bookBytes * (options[2] >> 6) / 4);
    if (engineOpenBook(bookPath.c_str())) {
        redrawPage(0);
        checkPage();
        setSearchKey(
            reinterpret_cast<const char*>(data + keyAt), textSize >= keyLength ? keyLength : textSize);
        checkKey();
        searchForward(true);
        checkPage();
        searchBackward();
        checkPage();
        dispatchCommand(cmdContents, 0);
        checkPage();
        // Drags across the page from points the input chooses, then a plain tap.
        for (std::size_t i = 0; i + 4 <= textSize && i < 16; i += 4) {
            enginePointerEvent(data[i] * viewWidth / 255, data[i + 1] * viewHeight / 255, 0);
            enginePointerEvent(data[i + 2] * viewWidth / 255, data[i + 3] * viewHeight / 255, 1);
            enginePointerEvent(data[i + 2] * viewWidth / 255, data[i + 3] * viewHeight / 255, 2);
            checkKey();
            checkPage();
        }
        searchForward(false);
        checkPage();
        const std::string longKey(300, static_cast<char>(options[0]));
        setSearchKey(longKey.data(), longKey.size());
        checkKey();
    }
    stopEngineTimer(kAllTimerSlots);
    theViewState->savedSearchMode = 0;
    theViewState->contentsSearchStart = nullptr;
    closePlainTextFile();
    bookLoadError = 0;
    return 0;
}
