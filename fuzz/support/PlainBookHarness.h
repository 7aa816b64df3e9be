// Shared set-up of the fuzz targets that open a plain-text book through the engine: an offscreen
// application, a fresh HOME with a display-font folder, a 240x320 page image as the drawing
// device, the plain-text layout and a started engine. The input's last three bytes (when it has
// more than three) are option bytes; the rest is the text, written out as the book. Everything
// set up here lives for the whole run.
#pragma once

#include "reader/engine/BookFile.h"
#include "reader/engine/DrawContext.h"
#include "reader/engine/EngineState.h"
#include "reader/engine/PlainPage.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

namespace plainbook_harness {

struct Harness {
    std::unique_ptr<QTemporaryDir> home;
    std::string bookPath;
    QImage page;
};

inline Harness& harness()
{
    static Harness h;
    return h;
}

// Starts the engine as described above. `fonts` are files of tests/data/fonts copied into the
// font folder before the engine starts (none leaves the folder empty).
inline bool startEngine(const char* programName, std::initializer_list<const char*> fonts = {})
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static std::string name = programName;
    static char* argv[] = { name.data(), nullptr };
    static QGuiApplication app(argc, argv);
    Harness& h = harness();
    h.home = std::make_unique<QTemporaryDir>();
    qputenv("HOME", QFile::encodeName(h.home->path()));
    const QString fontDir = h.home->path() + "/fonts";
    QDir().mkpath(fontDir);
    std::string source = __FILE__;
    source = source.substr(0, source.rfind("/fuzz/"));
    for (const char* font : fonts)
        QFile::copy(QString::fromStdString(source) + "/tests/data/fonts/" + font, fontDir + "/" + font);
    qputenv("PLATFORM_FONT_DIR", QFile::encodeName(fontDir));
    h.bookPath = h.home->path().toStdString() + "/BOOK.TXT";
    viewWidth = 240;
    viewHeight = 320;
    h.page = QImage(viewWidth, viewHeight, QImage::Format_RGB32);
    theDrawContext.setDevice(&h.page);
    installPlainTextLayout();
    return engineStart();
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
    if (!pageStartPtr)
        return;
    const std::uint8_t* end = textBlockBuffer + blockLength;
    check(pageStartPtr >= textBlockBuffer && pageStartPtr <= end);
    if (pageEndPtr)
        check(pageEndPtr >= pageStartPtr && pageEndPtr <= end);
}

} // namespace plainbook_harness
