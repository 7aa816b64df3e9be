// The page geometry recomputed after every display change, and the tables sized from it.
// GUI thread only.
#include "reader/engine/geometry/PageGeometry.h"

#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/bridges/StructuredServices.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/fonts/FontRegistry.h"
#include "reader/engine/layout/PlainPage.h"
#include "reader/engine/navigation/BookFile.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/EngineLiterals.h"
#include "reader/engine/text/TextConversion.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace {

// Pixels the scroll bar takes off the extent across the lines.
constexpr int kScrollBarWidthPx = 26;
// Pixels kept free around the text on each axis before lines and characters are counted.
constexpr int kPageSlackPx = 8;
FontSizeApplier fontSizeApplier = nullptr;
// The line table's entries, sized from the page geometry.
std::vector<LineStart> lineTableStorage;

std::int16_t toI16(int value)
{
    return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}

int lineStepFor(int cellAcross, int spacingLevel)
{
    switch (spacingLevel) {
    case 0:
        return cellAcross + cellAcross / 5;
    case 1:
        return cellAcross + cellAcross / 3;
    case 2: {
        int step = cellAcross + cellAcross / 2;
        // Match the line distance of structured-book objects drawn at half size.
        if (cellAcross / 2 + 1 == structured().halfObjectCharSize())
            step += 1;
        return step;
    }
    case 3:
        return cellAcross + cellAcross / 4 + cellAcross / 2;
    case 4:
        return 2 * cellAcross;
    default:
        return cellAcross;
    }
}

// Redraws the page frame for the current metrics and returns its inset across the lines.
int recomputeFrame()
{
    return pageFrame().recomputePageFrame();
}

} // namespace

void setFontSizeApplier(FontSizeApplier applier)
{
    fontSizeApplier = applier;
}

void releaseLineTable()
{
    lineTableStorage = std::vector<LineStart>();
    engine().lineTableArea = nullptr;
    engine().lineTableCapacity = 0;
}

void reserveLayoutCapacity()
{
    LayoutCapacity& c = engine().layoutCapacity;
    c.lines = std::clamp<int>(engine().pageMetrics.linesPerPage, 1, kMaxLinesPerPage);
    // No cell advances by less than a pixel; two more for a hanging character and a hyphen.
    c.rowCells = std::max<int>(engine().pageMetrics.pageAlong, 0) + 2;
    c.pageTextBytes = c.lines * std::clamp<int>(engine().pageMetrics.charsPerLine, 1, kMaxCharsPerLine)
        * kWidestCellBytes;

    if (engine().theSettings) {
        const std::size_t entries = static_cast<std::size_t>(c.lines);
        if (lineTableStorage.size() != entries) {
            // Entries the page keeps are kept, so a region redraw before the next page still works.
            lineTableStorage.resize(entries, nullptr);
        }
        engine().lineTableArea = lineTableStorage.data();
        engine().lineTableCapacity = static_cast<int>(lineTableStorage.size());
    }
    reservePageLayout(c.rowCells, std::clamp<int>(engine().pageMetrics.charsPerLine, 1, kMaxCharsPerLine));
    reserveLineStartRing(c.lines);
    reserveTextBlock(blockPlanFor(c.pageTextBytes).blockBytes);
}

int recomputeLayoutMetrics()
{
    if (!engine().theSettings || !engine().theViewState)
        return 1;
    ViewerSettings& s = *engine().theSettings;
    ViewState& view = *engine().theViewState;

    if (fontSizeApplier)
        fontSizeApplier();
    else
        applyCurrentFontSize();

    const bool vertical = s.layoutMode == 0 || s.layoutMode == 2;
    // A cell below one pixel would make the steps below divide by zero.
    const int cellWidth = std::max(engine().fontCellWidth, 1);
    const int cellHeight = std::max(engine().fontCellHeight, 1);
    const int cellAcross = vertical ? cellHeight : cellWidth;
    const int cellAlong = vertical ? cellWidth : cellHeight;

    view.positionMarker = PositionMarker {};

    const int lineStep = std::max(lineStepFor(cellAcross, s.lineSpacing), 1);
    const bool swapped = s.layoutMode == 2 || s.layoutMode == 3;
    const int pageAcross = swapped ? engine().viewHeight : engine().viewWidth;
    const int pageAlong = swapped ? engine().viewWidth : engine().viewHeight;
    const int charStep = std::max(s.charSpacing + cellAlong, 1);

    const int across = pageAcross - (s.scrollBarShown ? kScrollBarWidthPx : 0);
    int lines = (across - kPageSlackPx) / lineStep;
    int chars = (pageAlong - kPageSlackPx) / charStep;
    if ((pageAlong - kPageSlackPx) % charStep >= cellAcross)
        chars += 1;

    const int margin = std::clamp(s.margin, 0, 2);
    lines -= margin;
    chars -= margin;
    if (cellAcross <= 16) {
        lines -= margin;
        chars -= margin;
    }
    // The tables follow the geometry; only a window far beyond any screen meets these bounds.
    lines = std::clamp(lines, 1, kMaxLinesPerPage);
    chars = std::clamp(chars, 1, kMaxCharsPerLine);

    engine().pageMetrics.pageAcross = toI16(pageAcross);
    engine().pageMetrics.pageAlong = toI16(pageAlong);
    engine().pageMetrics.lineStep = toI16(lineStep);
    engine().pageMetrics.charStep = toI16(charStep);
    engine().pageMetrics.linesPerPage = toI16(lines);
    engine().pageMetrics.charsPerLine = toI16(chars);

    int inset = recomputeFrame();
    if (inset < 3 && engine().pageMetrics.linesPerPage > 1) {
        --engine().pageMetrics.linesPerPage;
        inset = recomputeFrame();
    }
    if (openBook().reservesScrollBarLine() && s.scrollBarShown && engine().pageMetrics.linesPerPage > 1
        && pageAcross <= lineStep * engine().pageMetrics.linesPerPage + 2 * inset) {
        --engine().pageMetrics.linesPerPage;
        recomputeFrame();
    }

    reserveLayoutCapacity();

    if (view.fontCount < 0)
        scanDisplayFonts();

    const int choice = s.fontChoice;
    if (view.fontCount > 0 && choice >= 1 && choice <= kDisplayFontLimit && !view.fontTableBusy) {
        loadExternalCharFont(choice, 0);
        if (choice > view.fontCount || view.fontHandles[choice] < 0) {
            s.fontChoice = 0;
            frontEnd().showWarning(eucToString(kEucCannotLoadFont));
        }
    }

    frontEnd().refreshScrollBar();
    return 1;
}
