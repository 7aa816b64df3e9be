// Ruby and emphasis readings of a plain-text page: the annotation records of the row just drawn
// (and of the row before), placed beside their base characters in the ruby font, spread or
// centred over the base and kept from running into each other. GUI thread only.
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/layout/CharClasses.h"
#include "reader/engine/layout/LineCompose.h"
#include "reader/engine/layout/PlainGlyphs.h"
#include "reader/engine/layout/PlainPageLoop.h"
#include "reader/engine/state/EngineState.h"

#include <QString>

#include <algorithm>
#include <climits>

using plain_page::charsPerLine;
using plain_page::kCr;
using plain_page::kLf;
using plain_page::rowStartY;

namespace {

// The ruby font for the readings of one row: the default family at the ruby size with the
// registered font and the font option off, the context's font and cell restored afterwards.
class AnnotationFont {
public:
    explicit AnnotationFont(int rubySize)
    {
        DrawContext& dc = theDrawContext;
        dc.fontInfo(&family_, nullptr, &size_, &bold_, &callerValue_);
        cellWidth_ = fontCellWidth;
        cellHeight_ = fontCellHeight;
        if (theSettings) {
            fontChoice_ = theSettings->fontChoice;
            fontOption_ = theSettings->fontOption;
            settingsFontSize_ = theSettings->fontSize;
            settingsBold_ = theSettings->bold;
            theSettings->fontChoice = 0;
            theSettings->fontOption = 0;
        }
        // Without the settings record the context changes its font only, with no relayout.
        ViewerSettings* settings = theSettings;
        theSettings = nullptr;
        dc.applyFont(kDefaultFontFamily, rubySize, rubySize < 12 ? 0 : bold_, callerValue_, false);
        theSettings = settings;
        fontCellWidth = fontCellHeight = rubySize;
    }
    ~AnnotationFont()
    {
        DrawContext& dc = theDrawContext;
        ViewerSettings* settings = theSettings;
        theSettings = nullptr;
        dc.applyFont(family_, size_, bold_, callerValue_, false);
        theSettings = settings;
        if (theSettings) {
            theSettings->fontChoice = fontChoice_;
            theSettings->fontOption = fontOption_;
            theSettings->fontSize = settingsFontSize_;
            theSettings->bold = settingsBold_;
        }
        // The registered font is chosen again by its size among the family's sizes.
        dc.selectFont();
        if (theSettings)
            theSettings->fontChoice = fontChoice_;
        fontCellWidth = cellWidth_;
        fontCellHeight = cellHeight_;
    }
    AnnotationFont(const AnnotationFont&) = delete;
    AnnotationFont& operator=(const AnnotationFont&) = delete;

private:
    QString family_;
    int size_ = 0;
    int bold_ = 0;
    int callerValue_ = 0;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
    int fontChoice_ = 0;
    int fontOption_ = 0;
    int settingsFontSize_ = 0;
    int settingsBold_ = 0;
};

} // namespace

void plain_page::drawAnnotations(const CellRow& row, int line, int advance)
{
    PlainLayoutState& st = plainLayout;
    if (st.annotationFill <= 0)
        return;
    const int s = fontPixelSize();
    const int g = glyphWidthPx();
    const int rs = rubySizePx();
    const int a = advance;
    const int lp = pageMetrics.lineStep;
    const int h = pageMetrics.pageAlong;
    const int cpl = charsPerLine();
    const int reserve = st.lineEndReservePx;
    const int m = a > 0 ? (h - st.endMarginPx - 1) / a : cpl;
    const int mode = theSettings ? theSettings->layoutMode : 0;
    const bool vertical = isVerticalWriting();
    (void)g;
    // A reading never reaches past the ends of the line's text: its first glyph no earlier than
    // the first cell's, its last no later than the last cell's.
    const int firstReadingY = rowStartY() - s - 1 + rs;
    const int lastReadingY = rowStartY() + pageMetrics.charStep * (cpl - 1) - 1;

    // Where the last reading drawn beside this row and beside the row before ends.
    int lastEndThisRow = INT_MIN;
    int lastEndPreviousRow = INT_MIN;

    AnnotationFont rubyFont(rs);
    int offset = 0;
    while (offset < st.annotationFill) {
        AnnotationRecord record;
        if (!readAnnotation(st.annotations.data() + offset, st.annotationFill - offset, &record))
            break;
        offset += record.length;
        const int n = record.textChars;
        int b = record.baseLength;
        const int recordLine = record.line;
        const int c = record.column;
        const bool onThisRow = recordLine == line;
        if (!onThisRow && recordLine != line - 1)
            continue;
        const std::int16_t* table = onThisRow ? st.columns.data() : st.previousColumns.data();
        const int tableCount = onThisRow ? st.columnCount : st.previousColumnCount;
        if (tableCount <= 0 || c < 1)
            continue;
        // A column beyond the row (the row was cut shorter after the record was made) takes the
        // row's last position.
        const int u = table[std::min(c, tableCount) - 1];

        int x = pageMetrics.pageAcross - st.sideMarginPx - (recordLine + 1) * lp + s;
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
        const int lastIndex = std::min({ c - 1 + b - 1, row.cellCount - 1, tableCount - 1 });
        if (onThisRow && b >= 1 && c - 1 <= lastIndex) {
            const std::uint8_t* lastCell = row.cell(lastIndex);
            for (int i = c - 1; i <= lastIndex; ++i) {
                const std::uint8_t kind = row.cell(i)[0];
                fullWidthBase
                    = fullWidthBase && (kind == kCellFullWidth || (vertical && kind != kCellHalfWidth));
            }
            int lastInk = s;
            if (lastCell[0] == kCellHalfWidth)
                lastInk = halfWidthAdvance(lastCell[1]);
            else if (lastCell[0] == kCellHalfPair && !vertical)
                lastInk = halfWidthAdvance(lastCell[1]) + halfWidthAdvance(lastCell[2]);
            extent = table[lastIndex] - u + lastInk;
        }
        int y = 0;
        int pitch = rs;
        bool centred = false;
        if (b >= 1) {
            if (fullWidthBase && (n == b || (n >= 2 && n <= 2 * b - 2))) {
                y = u - (s - rs) / 2;
                if (y < st.endMarginPx) {
                    if (st.previousColumnCount <= 0) {
                        y += m * s + (s - rs) / 2;
                    } else {
                        int k = st.previousColumnCount + c - b + 1;
                        if (k < 0) {
                            b = std::max(b + k, 1);
                            k = 0;
                        }
                        k = std::min(k, st.previousColumnCount - 1);
                        y = st.previousColumns[k] - s + rs;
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
            const int uc
                = st.columns[static_cast<std::size_t>(std::clamp(c, 1, std::max(st.columnCount, 1)) - 1)];
            y = n == 1 ? uc - (s - rs) / 2 : uc - (n - 1) * rs;
            if (y < rs + st.endMarginPx / 2 - 1) {
                x += lp;
                const bool lineKnown
                    = lineTableArea && line > 0 && line < lineTableCapacity && lineTableArea[line];
                const bool afterBreak = lineKnown && lineTableArea[line] > plainTextBlock()
                    && plainTextBlock() && (lineTableArea[line][-1] == kCr || lineTableArea[line][-1] == kLf);
                if (line == 0 || !lineKnown || afterBreak)
                    y += cpl * a;
                else
                    y += st.previousColumnCount > 0
                        ? st.previousColumns[st.previousColumnCount - 1] - st.endMarginPx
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
            drawSjisChar(x, y, record.text + 2 * i);
            y += pitch;
            if (y >= h - reserve) {
                y = st.endMarginPx + rs + (b == n ? (s - rs) / 2 : 0);
                x -= lp;
            }
        }
    }
}
