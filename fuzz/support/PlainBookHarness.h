// Shared set-up of the fuzz targets that open a plain-text book through the engine: an offscreen
// application, a fresh HOME (in memory where the machine has it) with a display-font folder, page
// images of 240x320 and 120x160, the plain-text layout and a started engine, all made once per
// process. The input's last three bytes (when it has more than three) are option bytes; the rest
// is the text, written out as the book.
//
// An input changes only the settings, the view state, the book and the drawing context's device:
// beginInput() puts the settings and the view state back as they were after set-up and
// endInput() closes the book, so that every input runs from the same state whatever ran before
// it (a replayed input behaves as it did in the run). Glyphs are drawn only while the page image
// is the device (drawGlyphs); without it the layout runs all the same and nothing is rasterised,
// which is where nearly all the time of a page went.
#pragma once

#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/commands/EngineTimers.h"
#include "reader/engine/commands/InputHandlers.h"
#include "reader/engine/commands/Search.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/fonts/FontRegistry.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/layout/PlainPage.h"
#include "reader/engine/navigation/BookFile.h"
#include "reader/engine/state/EngineState.h"

#include "ScratchFolder.h"
#include "reader/engine/state/ReaderEngine.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>

namespace plainbook_harness {

// Page sizes an input chooses between: the small page lays out a quarter of the characters, and
// so pages four times as fast, through the same code.
inline constexpr int kPageWidth = 240;
inline constexpr int kPageHeight = 320;
inline constexpr int kSmallPageWidth = 120;
inline constexpr int kSmallPageHeight = 160;

struct Harness {
    std::unique_ptr<QTemporaryDir> home;
    std::string bookPath;
    QImage page;
    QImage smallPage;
    // The settings and view state after set-up, restored before every input.
    std::unique_ptr<ViewerSettings> startSettings;
    std::unique_ptr<ViewState> startView;
};

inline Harness& harness()
{
    static Harness h;
    return h;
}

// Starts the engine as described above. `fonts` are files of tests/data/fonts copied into the
// font folder before the engine starts (none leaves the folder empty). The page image is not the
// device yet: see drawGlyphs.
inline bool setUpEngine(const char* programName, std::initializer_list<const char*> fonts = {})
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static std::string name = programName;
    static char* argv[] = { name.data(), nullptr };
    static QGuiApplication app(argc, argv);
    Harness& h = harness();
    h.home = makeScratchFolder(QString::fromLatin1(programName)); // every input's book is written there
    qputenv("HOME", QFile::encodeName(h.home->path()));
    const QString fontDir = h.home->path() + "/fonts";
    QDir().mkpath(fontDir);
    std::string source = __FILE__;
    source = source.substr(0, source.rfind("/fuzz/"));
    for (const char* font : fonts)
        QFile::copy(QString::fromStdString(source) + "/tests/data/fonts/" + font, fontDir + "/" + font);
    qputenv("PLATFORM_FONT_DIR", QFile::encodeName(fontDir));
    h.bookPath = h.home->path().toStdString() + "/BOOK.TXT";
    engine().viewWidth = kPageWidth;
    engine().viewHeight = kPageHeight;
    h.page = QImage(kPageWidth, kPageHeight, QImage::Format_RGB32);
    h.page.fill(Qt::white);
    h.smallPage = QImage(kSmallPageWidth, kSmallPageHeight, QImage::Format_RGB32);
    h.smallPage.fill(Qt::white);
    installPlainTextLayout();
    return engineStart();
}

// Call once when the target's set-up is complete: the state every input starts from.
inline void keepStartState()
{
    Harness& h = harness();
    h.startSettings = std::make_unique<ViewerSettings>(*engine().theSettings);
    h.startView = std::make_unique<ViewState>(*engine().theViewState);
}

// Starts the engine with the pinned bitmap `fonts` (they draw much faster than an outline font),
// draws with their family and keeps that as the state every input starts from.
inline bool setUpEngineWithTecFonts(const char* programName, std::initializer_list<const char*> fonts)
{
    if (!setUpEngine(programName, fonts))
        return false;
    scanDisplayFonts();
    QStringList families;
    if (fontFamilyCatalog(families) >= 1)
        setFontFamily(families.at(0));
    keepStartState();
    return true;
}

// Glyphs drawn onto the page image of the view's size (on) or not drawn at all (off).
inline void drawGlyphs(bool on)
{
    Harness& h = harness();
    currentDrawContext()->setDevice(
        on ? (engine().viewWidth == kSmallPageWidth ? &h.smallPage : &h.page) : nullptr);
}

// The view size for this input; the caller recomputes the layout metrics.
inline void usePageSize(bool small)
{
    engine().viewWidth = small ? kSmallPageWidth : kPageWidth;
    engine().viewHeight = small ? kSmallPageHeight : kPageHeight;
}

// Before an input: the settings and view state of set-up. The font registry stays as it is now,
// since the fonts it lists as loaded are loaded.
inline void beginInput()
{
    Harness& h = harness();
    ViewState view = *h.startView;
    const ViewState& now = *engine().theViewState;
    view.fontTableBusy = now.fontTableBusy;
    view.fontCount = now.fontCount;
    view.displayFontCount = now.displayFontCount;
    std::copy(std::begin(now.fontHandles), std::end(now.fontHandles), std::begin(view.fontHandles));
    std::copy(
        std::begin(now.fontNativeSizes), std::end(now.fontNativeSizes), std::begin(view.fontNativeSizes));
    std::copy(std::begin(now.fontCatalogue), std::end(now.fontCatalogue), std::begin(view.fontCatalogue));
    *engine().theViewState = view;
    *engine().theSettings = *h.startSettings;
    drawGlyphs(false);
}

// After an input: no timer, no selection, no book, no drawing.
inline void endInput()
{
    stopEngineTimer(kAllTimerSlots);
    clearPlainSelection();
    engine().selectionState = selectionNone;
    if (currentDrawContext()->isOffscreen())
        currentDrawContext()->setOffscreen(false);
    drawGlyphs(false);
    closePlainTextFile();
    engine().bookLoadError = 0;
}

// The input split into text and option bytes (all 0 when the input has three bytes or fewer).
struct BookInput {
    const std::uint8_t* text = nullptr;
    std::size_t textSize = 0;
    std::uint8_t options[3] = { 0, 0, 0 };
};

inline BookInput splitInput(const std::uint8_t* data, std::size_t size)
{
    BookInput input;
    input.text = data;
    input.textSize = size;
    if (size > 3) {
        for (std::size_t i = 0; i < 3; ++i)
            input.options[i] = data[size - 3 + i];
        input.textSize = size - 3;
    }
    return input;
}

// Writes the text `repeats` times as the book (so that books span several blocks); false when
// the file cannot be made.
inline bool writeBook(const BookInput& input, int repeats)
{
    std::FILE* file = std::fopen(harness().bookPath.c_str(), "wb");
    if (!file)
        return false;
    for (int i = 0; i < repeats && input.textSize > 0; ++i)
        std::fwrite(input.text, 1, input.textSize, file);
    std::fclose(file);
    return true;
}

inline void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The page shown lies inside the buffered block, its end not before its start.
inline void checkPageInBlock()
{
    if (!engine().pageStartPtr)
        return;
    const std::uint8_t* end = engine().textBlockBuffer + engine().blockLength;
    check(engine().pageStartPtr >= engine().textBlockBuffer && engine().pageStartPtr <= end);
    if (engine().pageEndPtr)
        check(engine().pageEndPtr >= engine().pageStartPtr && engine().pageEndPtr <= end);
}

} // namespace plainbook_harness
