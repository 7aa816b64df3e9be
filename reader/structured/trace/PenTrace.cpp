// The pen trace: the page's text cells, the incremental highlight and the collected text.
#include "reader/structured/trace/PenTrace.h"

#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/TextConversion.h"

#include <vector>

namespace {

struct TraceState {
    std::vector<TraceCell> cells;
    std::string text;
};

TraceState& trace()
{
    static TraceState state;
    return state;
}

// XOR with the difference of the text and background colours turns each into the other: 0x202020
// and 0xF0F0F0 give 0xD0D0D0. Equal colours would give 0, which changes nothing, so white is used
// instead.
std::uint32_t inversionColour()
{
    const std::uint32_t text
        = engine().theSettings ? static_cast<std::uint32_t>(engine().theSettings->textColour) & 0xFFFFFFu : 0;
    const std::uint32_t swap = (text ^ engine().currentBackgroundColour) & 0xFFFFFFu;
    return swap ? swap : 0xFFFFFFu;
}

// A second XOR with the same colour restores the pixels, so the flag must follow every call.
void invert(TraceCell& cell, std::uint32_t colour)
{
    currentDrawContext()->xorFillRect(cell.imageX, cell.imageY, cell.imageW, cell.imageH, colour);
    cell.inverted = !cell.inverted;
}

} // namespace

void showTracePage(std::vector<TraceCell> cells)
{
    // The new page is drawn without a highlight, so a flag left set would make the next drag
    // invert the wrong way round.
    for (TraceCell& cell : cells)
        cell.inverted = false;
    trace().cells = std::move(cells);
}

const std::vector<TraceCell>& tracePageCells()
{
    return trace().cells;
}

bool isTraceCell(const TraceCell& cell, TracePoint from, TracePoint to)
{
    // Lines wholly before the press's line, or wholly after the end's line.
    if (cell.x0 > from.x || cell.x1 < to.x)
        return false;
    // The test above leaves cells whose line lies between the two points, so one comparison each
    // tells whether the cell is on the press's or the end's line. On lines between them y does not
    // matter.
    const bool firstLine = from.x <= cell.x1;
    const bool lastLine = to.x >= cell.x0;
    if (firstLine && lastLine && to.y < from.y)
        return false;
    if (firstLine && cell.y1 < from.y)
        return false;
    if (lastLine && cell.y0 > to.y)
        return false;
    return true;
}

void extendTrace(TracePoint from, TracePoint to)
{
    const std::uint32_t colour = inversionColour();
    for (TraceCell& cell : trace().cells) {
        // Cells whose flag already agrees with the range are left alone. Inverting them again
        // would remove their highlight.
        if (isTraceCell(cell, from, to) != cell.inverted)
            invert(cell, colour);
    }
}

bool setTraceEndPoint(TracePoint from, TracePoint to, bool collect)
{
    TraceState& state = trace();
    // Without `collect` the earlier text stays, and the result then tells whether that text is
    // empty.
    if (collect) {
        state.text.clear();
        char bytes[8];
        for (const TraceCell& cell : state.cells) {
            if (!isTraceCell(cell, from, to))
                continue;
            // The >= below keeps one byte for the terminating 0: with 1278 bytes held, a two-byte
            // character would reach 1280 and is left out.
            const int n = sjisCharToString(storedUnitFromCode(cell.unit), bytes);
            // Characters beyond the buffer are highlighted but not collected.
            if (n <= 0 || state.text.size() + static_cast<std::size_t>(n) >= kTracedTextCapacity)
                break;
            state.text.append(bytes, static_cast<std::size_t>(n));
        }
    }
    const std::uint32_t colour = inversionColour();
    for (TraceCell& cell : state.cells) {
        // Goes by the flags and not by the range, so cells highlighted for an earlier end point
        // are put back too.
        if (cell.inverted)
            invert(cell, colour);
    }
    return !state.text.empty();
}

const std::string& tracedText()
{
    return trace().text;
}

int tracedCellCount()
{
    int n = 0;
    for (const TraceCell& cell : trace().cells)
        n += cell.inverted ? 1 : 0;
    return n;
}
