// A plain-text book of arbitrary bytes, written to a file and opened by the engine: the page is
// drawn, paged forward and back, stepped by lines, jumped to percentages, to the end and to the
// top, on a page image (and the drawing context's off-screen image for some inputs). The last
// three bytes (when the input has more than three) choose the options: layout mode, ruby mode,
// line joining, font size, line spacing, the saved offset to reopen at and how often the bytes
// are repeated (so that books span several blocks).
#include "reader/engine/BookFile.h"
#include "reader/engine/DrawContext.h"
#include "reader/engine/EngineState.h"
#include "reader/engine/FontRegistry.h"
#include "reader/engine/FontSizes.h"
#include "reader/engine/Navigation.h"
#include "reader/engine/PlainPage.h"
#include "reader/engine/ViewerSettings.h"

#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<QTemporaryDir> home;
std::string bookPath;
QImage page;

bool setUp()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "plainbook_fuzz";
    static char* argv[] = { name, nullptr };
    static QGuiApplication app(argc, argv);
    home = std::make_unique<QTemporaryDir>();
    qputenv("HOME", QFile::encodeName(home->path()));
    // The pinned bitmap fonts draw much faster than an outline font.
    const QString fonts = home->path() + "/fonts";
    QDir().mkpath(fonts);
    std::string source = __FILE__;
    source = source.substr(0, source.rfind("/fuzz/"));
    for (const char* font : { "IPAG16.TEC", "IPAG24.TEC" })
        QFile::copy(QString::fromStdString(source) + "/tests/data/fonts/" + font, fonts + "/" + font);
    qputenv("PLATFORM_FONT_DIR", QFile::encodeName(fonts));
    bookPath = home->path().toStdString() + "/BOOK.TXT";
    viewWidth = 240;
    viewHeight = 320;
    page = QImage(viewWidth, viewHeight, QImage::Format_RGB32);
    theDrawContext.setDevice(&page);
    installPlainTextLayout();
    if (!engineStart())
        return false;
    scanDisplayFonts();
    QStringList families;
    if (fontFamilyCatalog(families) >= 1)
        setFontFamily(families.at(0));
    return true;
}

constexpr int kFontSizes[] = { 16, 24, 16, 24 };

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The page shown lies inside the buffered block, its end not before its start.
void checkPage()
{
    if (!pageStartPtr)
        return;
    const std::uint8_t* end = textBlockBuffer + blockLength;
    check(pageStartPtr >= textBlockBuffer && pageStartPtr <= end);
    if (pageEndPtr)
        check(pageEndPtr >= pageStartPtr && pageEndPtr <= end);
    check(blockStart >= 0 && blockStart + blockLength <= theSettings->bookSize);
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
    const int repeats = 1 + (options[2] & 3);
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
    const bool offscreen = (options[0] >> 6) & 1;
    if (offscreen)
        theDrawContext.setOffscreen(true);

    addRecentBook(bookPath.c_str());
    // A saved offset anywhere in (or past) the book.
    s.recentBooks[0].jumpSlots[0].offset = static_cast<std::int32_t>(bookBytes * (options[1] >> 4) / 12);
    if (engineOpenBook(bookPath.c_str())) {
        check(textSize > 0);
        redrawPage(0);
        checkPage();
        const int lines = pageMetrics.linesPerPage;
        for (int i = 0; i < 12 && pageForward(lines) == 1; ++i)
            checkPage();
        for (int i = 0; i < 12 && pageBack(lines) == 1; ++i)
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
            if (pageStartPtr)
                check(measurePage(pageStartPtr) == pageEndPtr);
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
    if (offscreen) {
        theDrawContext.flushOffscreen();
        theDrawContext.setOffscreen(false);
    }
    closePlainTextFile();
    bookLoadError = 0;
    return 0;
}
