// Drawing a laid-out plain-text page: each line's cells by kind at the places the layout gave
// them, then the characters of the readings that go with the line in the ruby font. Nothing is
// decided here that the layout has not decided. GUI thread only.
#include "reader/engine/layout/PlainPage.h"

#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/layout/AnnotationFont.h"
#include "reader/engine/layout/CharClasses.h"
#include "reader/engine/layout/LineCompose.h"
#include "reader/engine/layout/PlainGlyphs.h"

#include <algorithm>

namespace {

bool isDash(const plain::LaidOutCell& cell)
{
    if (cell.kind != kCellFullWidth)
        return false;
    const std::uint8_t text[3] = { cell.bytes[0], cell.bytes[1], 0 };
    return sjisListOffset(text, layoutTables().dashes) >= 0;
}

void drawCells(DrawContext& context, const plain::LaidOutLine& line)
{
    const bool vertical = isVerticalWriting();
    const int x = line.x;
    const int a = line.advancePx;
    const std::vector<plain::LaidOutCell>& cells = line.cells;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const plain::LaidOutCell& cell = cells[i];
        const int y = cell.along;
        switch (cell.kind) {
        case kCellFullWidth:
            drawSjisChar(context, x, y, cell.bytes);
            // A dash followed by the same dash is drawn again half an advance on, closing the gap.
            if (i + 1 < cells.size() && isDash(cell) && cells[i + 1].bytes[0] == cell.bytes[0]
                && cells[i + 1].bytes[1] == cell.bytes[1])
                drawSjisChar(context, x, y + a / 2, cell.bytes);
            break;
        case kCellHalfPair:
        case kCellUprightPair:
            if (vertical) {
                drawByteRun(context, x, y, cell.bytes, 2, true);
            } else {
                drawCharAt(context, x, y, cell.bytes[0]);
                drawCharAt(context, x, y + halfWidthAdvance(cell.bytes[0]), cell.bytes[1]);
            }
            break;
        case kCellHalfWidth:
            drawCharAt(context, x, y, cell.bytes[0]);
            break;
        case kCellHyphen:
            drawCharAt(context, x, y, '-');
            break;
        default:
            break;
        }
    }
}

void drawReadings(DrawContext& context, const plain::LaidOutLine& line)
{
    if (line.annotations.empty())
        return;
    const AnnotationFont rubyFont(context, rubySizePx());
    for (const plain::PlacedReadingChar& placed : line.readings)
        drawSjisChar(context, placed.x, placed.y, placed.bytes);
}

} // namespace

void drawPageLayout(const plain::PageLayout& page, DrawContext& context, int firstLine, int lastLine)
{
    const int count = static_cast<int>(page.lines.size());
    const int first = std::max(firstLine, 0);
    const int last = std::min(lastLine, count - 1);
    for (int index = first; index <= last; ++index) {
        const plain::LaidOutLine& line = page.lines[static_cast<std::size_t>(index)];
        drawCells(context, line);
        drawReadings(context, line);
    }
}
