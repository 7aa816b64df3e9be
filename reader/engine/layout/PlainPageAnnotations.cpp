// Ruby and emphasis readings of a plain-text page: where the characters of a laid-out line's
// records stand beside their base characters (of the line, or of the line before where the base
// began there), spread or centred over the base and kept from running into each other. GUI thread
// only.
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/layout/AnnotationFont.h"
#include "reader/engine/layout/CharClasses.h"
#include "reader/engine/layout/LineCompose.h"
#include "reader/engine/layout/PlainPageLoop.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"

#include <algorithm>
#include <climits>
#include <optional>

using plain_page::charsPerLine;
using plain_page::rowStartY;

namespace {

// The places of a line's columns along it (its cells' y), as 16-bit positions.
class Columns {
public:
    explicit Columns(const plain::LaidOutLine* line)
        : line_(line)
    {
    }
    int count() const { return line_ ? static_cast<int>(line_->cells.size()) : 0; }
    int at(int index) const
    {
        return static_cast<std::int16_t>(
            std::clamp(line_->cells[static_cast<std::size_t>(index)].along, -32768, 32767));
    }

private:
    const plain::LaidOutLine* line_;
};

} // namespace

void plain_page::placeReadings(
    plain::LaidOutLine& row, const plain::LaidOutLine* before, bool startsAfterLineEnd)
{
    row.readings.clear();
    if (row.annotations.empty())
        return;
    PlainLayoutState& st = engine().plainLayout;
    const int line = row.line;
    const int s = fontPixelSize();
    const int rs = rubySizePx();
    const int a = row.advancePx;
    const int lp = engine().pageMetrics.lineStep;
    const int h = engine().pageMetrics.pageAlong;
    const int cpl = charsPerLine();
    const int reserve = st.lineEndReservePx;
    const int m = a > 0 ? (h - st.endMarginPx - 1) / a : cpl;
    const int mode = engine().theSettings ? engine().theSettings->layoutMode : 0;
    const bool vertical = isVerticalWriting();
    // A reading never reaches past the ends of the line's text: its first glyph no earlier than
    // the first cell's, its last no later than the last cell's.
    const int firstReadingY = rowStartY() - s - 1 + rs;
    const int lastReadingY = rowStartY() + engine().pageMetrics.charStep * (cpl - 1) - 1;
    const Columns columns(&row);
    const Columns previousColumns(before);

    // Where the last reading beside this row and beside the row before ends.
    int lastEndThisRow = INT_MIN;
    int lastEndPreviousRow = INT_MIN;

    // The ink of a half-width base character is measured as the readings are drawn: in the ruby
    // font.
    std::optional<AnnotationFont> rubyFont;
    const auto rubyFontAdvance = [&](std::uint8_t byte) {
        if (!rubyFont)
            rubyFont.emplace(*currentDrawContext(), rs);
        return halfWidthAdvance(byte);
    };

    for (std::size_t index = 0; index < row.annotations.size(); ++index) {
        const plain::LaidOutAnnotation& record = row.annotations[index];
        const int n = static_cast<int>(record.text.size() / 2);
        int b = record.baseLength;
        const int recordLine = record.line;
        const int c = record.column;
        const bool onThisRow = recordLine == line;
        if (!onThisRow && recordLine != line - 1)
            continue;
        const Columns& table = onThisRow ? columns : previousColumns;
        const int tableCount = table.count();
        if (tableCount <= 0 || c < 1)
            continue;
        // A column beyond the row (the row was cut shorter after the record was made) takes the
        // row's last position.
        const int u = table.at(std::min(c, tableCount) - 1);

        int x = engine().pageMetrics.pageAcross - st.sideMarginPx - (recordLine + 1) * lp + s;
        if (mode == 2)
            x += 1;
        if (rs + 1 < lp - s)
            x += 1;
        if (rs + 2 < lp - s)
            x += 1;
        // The base's extent along the line, from the top of its first cell to the end of its last
        // glyph: full-width cells one advance each and the last its glyph, half-width characters
        // their own advance. A base with half-width characters is always centred on.
        int extent = a * (b - 1) + s;
        bool fullWidthBase = true;
        const int lastIndex
            = std::min({ c - 1 + b - 1, static_cast<int>(row.cells.size()) - 1, tableCount - 1 });
        if (onThisRow && b >= 1 && c - 1 <= lastIndex) {
            const plain::LaidOutCell& lastCell = row.cells[static_cast<std::size_t>(lastIndex)];
            for (int i = c - 1; i <= lastIndex; ++i) {
                const std::uint8_t kind = row.cells[static_cast<std::size_t>(i)].kind;
                fullWidthBase
                    = fullWidthBase && (kind == kCellFullWidth || (vertical && kind != kCellHalfWidth));
            }
            int lastInk = s;
            if (lastCell.kind == kCellHalfWidth)
                lastInk = rubyFontAdvance(lastCell.bytes[0]);
            else if (lastCell.kind == kCellHalfPair && !vertical)
                lastInk = rubyFontAdvance(lastCell.bytes[0]) + rubyFontAdvance(lastCell.bytes[1]);
            extent = table.at(lastIndex) - u + lastInk;
        }
        int y = 0;
        int pitch = rs;
        bool centred = false;
        if (b >= 1) {
            if (fullWidthBase && (n == b || (n >= 2 && n <= 2 * b - 2))) {
                y = u - (s - rs) / 2;
                if (y < st.endMarginPx) {
                    if (previousColumns.count() <= 0) {
                        y += m * s + (s - rs) / 2;
                    } else {
                        int k = previousColumns.count() + c - b + 1;
                        if (k < 0) {
                            b = std::max(b + k, 1);
                            k = 0;
                        }
                        k = std::min(k, previousColumns.count() - 1);
                        y = previousColumns.at(k) - s + rs;
                    }
                    x += lp;
                }
                if (n == b) {
                    pitch = a;
                } else {
                    const int q = (b * a - (a - s) - (s - rs)) / n;
                    pitch = q + (q - rs) / (n - 1);
                }
            } else {
                centred = true;
                y = u - s - 1 + rs + (extent - rs * n) / 2;
                if (y + rs * (n - 1) > lastReadingY)
                    y = lastReadingY - rs * (n - 1);
                if (y < firstReadingY)
                    y = firstReadingY;
            }
        } else {
            const int uc = columns.at(std::clamp(c, 1, std::max(columns.count(), 1)) - 1);
            y = n == 1 ? uc - (s - rs) / 2 : uc - (n - 1) * rs;
            if (y < rs + st.endMarginPx / 2 - 1) {
                x += lp;
                const bool lineKnown
                    = engine().lineTableArea && line > 0 && line < engine().lineTableCapacity;
                if (line == 0 || !lineKnown || startsAfterLineEnd)
                    y += cpl * a;
                else
                    y += previousColumns.count() > 0
                        ? previousColumns.at(previousColumns.count() - 1) - st.endMarginPx
                        : cpl * a;
            }
        }
        // Readings beside one line do not run into each other: a centred one that would begin
        // before the last one ends begins right after it.
        int& lastEnd = onThisRow ? lastEndThisRow : lastEndPreviousRow;
        if (centred && y - rs < lastEnd)
            y = lastEnd + rs;
        lastEnd = y + pitch * (n - 1);
        if (y > h - reserve + 1) {
            y = st.endMarginPx + pitch;
            x -= lp;
        }
        for (int i = 0; i < n; ++i) {
            plain::PlacedReadingChar placed;
            placed.x = x;
            placed.y = y;
            placed.bytes[0] = static_cast<std::uint8_t>(record.text[static_cast<std::size_t>(2 * i)]);
            placed.bytes[1] = static_cast<std::uint8_t>(record.text[static_cast<std::size_t>(2 * i + 1)]);
            placed.annotation = static_cast<int>(index);
            row.readings.push_back(placed);
            y += pitch;
            if (y >= h - reserve) {
                y = st.endMarginPx + rs + (b == n ? (s - rs) / 2 : 0);
                x -= lp;
            }
        }
    }
}
