// A plain-text block as the book reader buffers it: any bytes, ended by a 0, laid out from the
// block start and from an offset inside it. The last two bytes (when the input has more than
// two) choose the options: layout mode, ruby mode, line joining, font size, line spacing and the
// start offset and the traced points, so that every path of composition, kinsoku and page drawing
// is reached; a selection between two located characters is collected.
#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/geometry/PageGeometry.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/layout/CharClasses.h"
#include "reader/engine/layout/Kinsoku.h"
#include "reader/engine/layout/LineCompose.h"
#include "reader/engine/layout/PlainPage.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"

#include <QGuiApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The engine state the layout reads, without engine start (no settings file, no font scan).
std::unique_ptr<EngineWorkBlock> block;
QImage page;

bool setUp()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "plainlayout_fuzz";
    static char* argv[] = { name, nullptr };
    static QGuiApplication app(argc, argv);
    block = std::make_unique<EngineWorkBlock>();
    connectEngineLayers();
    engine().theSettings = &block->settings;
    engine().theViewState = &block->view;
    engine().theViewState->fontCount = 0;
    engine().plainBookOpen = 1;
    installPlainTextLayout();
    engine().viewWidth = 240;
    engine().viewHeight = 320;
    page = QImage(engine().viewWidth, engine().viewHeight, QImage::Format_RGB32);
    return true;
}

// A selection between two characters the options point at: the cells located are where they were
// asked for, and the collected text and the extents of the highlight describe the same cells.
void checkSelection(std::uint8_t a, std::uint8_t b)
{
    const int lines = lineTableCount();
    if (lines == 0)
        return;
    TracedCell first;
    TracedCell last;
    const int firstLine = a % lines;
    const int lastLine = firstLine + b % (lines - firstLine);
    const bool hasFirst = locateTracedCell(firstLine, a * 2, true, &first);
    const bool hasLast = locateTracedCell(lastLine, b * 3, false, &last);
    if (hasFirst && (first.line != firstLine || first.toAlong < a * 2 || first.fromAlong > first.toAlong))
        std::abort();
    if (hasLast && (last.line != lastLine || last.fromAlong > b * 3 || last.fromAlong > last.toAlong))
        std::abort();
    if (!hasFirst || !hasLast)
        return;
    std::vector<TracedSpan> spans(static_cast<std::size_t>(lastLine - firstLine + 1));
    char text[64];
    const int collected
        = collectTracedCells(first, last, text, sizeof text, spans.data(), static_cast<int>(spans.size()));
    const bool ordered = last.line > first.line || last.y >= first.y;
    if (collected != (ordered ? 1 : 0) || std::strlen(text) >= sizeof text)
        std::abort();
    if (collected && (spans.front().fromAlong != first.fromAlong || spans.back().toAlong != last.toAlong))
        std::abort();
}

// Font sizes and line-spacing levels the options pick from: with and without room for ruby.
constexpr int kFontSizes[] = { 11, 12, 16, 24 };

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = setUp();
    (void)ready;

    std::uint8_t options[2] = { 0, 0 };
    std::size_t textSize = size;
    if (size > 2) {
        options[0] = data[size - 2];
        options[1] = data[size - 1];
        textSize = size - 2;
    }
    // A block of the reader at its smallest: 6144 bytes and the terminator.
    if (textSize > 6144)
        textSize = 6144;
    std::vector<std::uint8_t> text(data, data + textSize);
    text.push_back(0);

    ViewerSettings& s = *engine().theSettings;
    s.layoutMode = options[0] & 3;
    s.rubyMode = (options[0] >> 2) % 3;
    s.lineFeedMode = (options[0] >> 4) & 1;
    s.scrollBarShown = (options[0] >> 5) & 1;
    s.bold = (options[0] >> 6) & 1;
    s.fontSize = kFontSizes[options[1] & 3];
    s.lineSpacing = (options[1] >> 2) % 5;
    s.charSpacing = 0;
    s.margin = 0;
    recomputeLayoutMetrics();

    setPlainTextBlock(text.data());
    const std::size_t offset = textSize == 0 ? 0 : (options[1] >> 4) * textSize / 16;
    const std::uint8_t* start = text.data() + offset;

    CellRow row;
    int cells = 0;
    int ended = 0;
    resetCharRing();
    const std::uint8_t* next = composeLine(row, start, 0, &cells, &ended);
    if (next < start || next > text.data() + textSize || row.cellCount > row.capacity()
        || engine().plainLayout.annotationFill > static_cast<int>(engine().plainLayout.annotations.size()))
        std::abort();
    // Kinsoku never empties a row nor breaks outside the text.
    const int composed = row.cellCount;
    const KinsokuResult broken = applyKinsoku(row, next);
    if ((composed > 0 && row.cellCount == 0) || row.cellCount > row.capacity() || broken.next < start
        || broken.next > text.data() + textSize)
        std::abort();

    int measuredEnd = 0;
    int drawnEnd = 0;
    const std::uint8_t* measured = measurePage(start, &measuredEnd);
    // Glyphs are drawn on the first drawing pass only: the passes after it lay the page out the
    // same way, and rasterising the glyphs again would take most of the time.
    page.fill(Qt::white);
    currentDrawContext()->setDevice(&page);
    const std::uint8_t* drawn = drawPage(start, 1, &drawnEnd);
    currentDrawContext()->setDevice(nullptr);
    if (measured != drawn || measuredEnd != drawnEnd || lineTableCount() > engine().pageMetrics.linesPerPage)
        std::abort();
    if (drawn < start || drawn > text.data() + textSize)
        std::abort();
    if (!drawnEnd)
        drawOneLine(drawn, 0);
    redrawRegion(-1000, 1000);
    char traced[kTraceBufferSize];
    drawPage(start, 1);
    if (collectTracedText(options[0] * 2, options[1] * 3, options[1], options[0] * 4, traced, sizeof traced)
        && std::strlen(traced) >= sizeof traced)
        std::abort();
    checkSelection(options[0], options[1]);
    setPlainTextBlock(nullptr);
    return 0;
}
