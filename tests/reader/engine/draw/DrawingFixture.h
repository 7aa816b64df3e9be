// Shared setup of the drawing tests: an offscreen GUI application, a private engine work block
// with known colours and view size, a white RGB32 page image as the drawing context's device,
// and a tiny TEC font written by the test with glyphs of known bitmaps.
#pragma once

#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/fonts/TecFont.h"
#include "reader/engine/state/EngineState.h"

#include "platform/Fonts.h"

#include "reader/engine/state/ReaderEngine.h"
#include "tests/support/engine/EngineTestHome.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace drawing_test {

inline constexpr std::uint32_t kInk = 0x000000;
inline constexpr std::uint32_t kPaper = 0xFFFFFF;
inline constexpr int kPageWidth = 120;
inline constexpr int kPageHeight = 96;
inline constexpr int kTecSize = 16;
inline constexpr std::uint32_t kTecFontId = 0x51A7;
inline constexpr std::uint16_t kFullWidthCode = 0x9F88; // Shift-JIS 0x889F, lead byte low
inline constexpr std::uint16_t kHalfWidthCode = 0x0041; // "A"

// The engine tests' application object, with the outline family resolved as the reader resolves it.
inline void ensureApplication()
{
    ensureTestApplication();
    platform::installFontSubstitutions();
}

// The full-width test glyph: an asymmetric mark, so that every turn and mirror is told apart.
inline bool fullWidthInk(int col, int row)
{
    return col == 0 || (row == 15 && col < 10) || (col == 12 && row == 2) || (col == 5 && row == 4);
}

// The half-width test glyph (8 columns): a vertical bar and a dot.
inline bool halfWidthInk(int col, int row)
{
    return col == 1 || (col == 6 && row == 3);
}

// Packs a glyph as the font library stores it: `width` strips (columns) of `height` bits, MSB
// first, with nothing between strips.
inline QByteArray packGlyph(int width, int height, const std::function<bool(int, int)>& ink)
{
    QByteArray bytes((width * height + 7) / 8, '\0');
    int bit = 0;
    for (int col = 0; col < width; ++col)
        for (int row = 0; row < height; ++row, ++bit)
            if (ink(col, row))
                bytes[bit / 8] = static_cast<char>(bytes[bit / 8] | (0x80 >> (bit % 8)));
    return bytes;
}

inline void putLe16(QByteArray& out, int offset, std::uint16_t value)
{
    out[offset] = static_cast<char>(value & 0xFF);
    out[offset + 1] = static_cast<char>(value >> 8);
}

inline void putLe32(QByteArray& out, int offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A 16-pixel TEC font with "A" (half width) and Shift-JIS 0x889F (full width).
inline QByteArray makeTestFont()
{
    const QByteArray half = packGlyph(kTecSize / 2, kTecSize, halfWidthInk);
    const QByteArray full = packGlyph(kTecSize, kTecSize, fullWidthInk);
    QByteArray file(64 + 3 * 8, '\xFF');
    file[1] = 0;
    file[2] = 0x1E;
    file[3] = 1;
    file[4] = 1;
    file[16] = 3;
    file[17] = static_cast<char>(kTecSize);
    putLe32(file, 20, kTecFontId);
    putLe32(file, 24, 0);
    for (int i = 28; i < 64; ++i)
        file[i] = 0;
    const char name[] = "DrawTest";
    for (int i = 0; name[i]; ++i)
        file[28 + i] = name[i];
    const int tableBytes = 3 * 8;
    putLe16(file, 64, 0x0041);
    putLe16(file, 66, 0x0041);
    putLe32(file, 68, tableBytes);
    putLe16(file, 72, 0x889F);
    putLe16(file, 74, 0x889F);
    putLe32(file, 76, static_cast<std::uint32_t>(tableBytes + half.size()));
    putLe16(file, 80, 0xFFFF);
    putLe16(file, 82, 0xFFFF);
    putLe32(file, 84, 0);
    return file + half + full;
}

// Engine globals and the drawing context's device for one test; restores them afterwards.
class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        block = std::make_unique<EngineWorkBlock>();
        connectEngineLayers();
        engine().theSettings = &block->settings;
        engine().theViewState = &block->view;
        engine().theSettings->fontSize = 16;
        engine().theViewState->fontCount = 0;
        engine().viewWidth = kPageWidth;
        engine().viewHeight = kPageHeight;
        engine().currentTextColour = kInk;
        engine().currentBackgroundColour = kPaper;
        page = QImage(kPageWidth, kPageHeight, QImage::Format_RGB32);
        page.fill(Qt::white);
        currentDrawContext()->setDevice(&page);
    }

    void TearDown() override
    {
        currentDrawContext()->releaseOffscreen();
        currentDrawContext()->end(true);
        currentDrawContext()->setFontFlag(0);
        currentDrawContext()->setDevice(nullptr);
        releaseGlyphResources(currentDrawContext()->glyphState());
        for (int slot : loadedSlots)
            tecUnloadFont(slot);
        engine().theSettings = nullptr;
        engine().theViewState = nullptr;
        chooseBook(BookKind::PlainText);
    }

    // Loads the test font as registered font 1 of the engine's registry.
    int registerTestFont()
    {
        const QString path = fontDir.path() + "/DRAWTEST.TEC";
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(makeTestFont()) < 0)
            return -1;
        file.close();
        const int slot = tecLoadFont(path.toLocal8Bit().constData());
        if (slot < 0)
            return slot;
        loadedSlots.push_back(slot);
        engine().theViewState->fontCount = 1;
        engine().theViewState->displayFontCount = 1;
        engine().theViewState->fontHandles[1] = slot;
        engine().theViewState->fontNativeSizes[1] = kTecSize;
        TecCatalogEntry& entry = engine().theViewState->fontCatalogue[0];
        entry.flags = 1;
        entry.fontId = kTecFontId;
        std::snprintf(entry.name, sizeof entry.name, "DrawTest");
        entry.sizes[0] = kTecSize;
        return slot;
    }

    QRgb pixel(int x, int y) const { return page.pixel(x, y) & 0xFFFFFF; }

    int inkCount(const QRect& area) const
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (page.rect().contains(x, y) && pixel(x, y) != kPaper)
                    ++count;
        return count;
    }

    std::unique_ptr<EngineWorkBlock> block;
    QImage page;
    QTemporaryDir fontDir;
    std::vector<int> loadedSlots;
};

} // namespace drawing_test
