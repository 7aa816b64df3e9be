// Drawing a laid-out structured page.
#include "reader/structured/layout/PageDrawing.h"

#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/state/EngineState.h"
#include "reader/structured/anim/PageAnimations.h"
#include "reader/structured/image/ObjectPlacement.h"
#include "reader/structured/image/PageImageCache.h"
#include "reader/structured/image/PageObjects.h"
#include "reader/structured/layout/ExternalChars.h"
#include "reader/structured/layout/ObjectScroll.h"
#include "reader/structured/layout/StructuredPaging.h"
#include "reader/structured/links/PageLinkMarks.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>

#include <algorithm>

namespace {

constexpr std::uint32_t kPlaceholderGrey = 0x808080;
constexpr std::uint32_t kPlaceholderOutline = 0x000000;

struct LinePlacer {
    const PagingGeometry& g;
    PageCanvas& canvas;
    bool vertical = false;
    PageLinkMarks* marks = nullptr; // the page's active places

    // The screen corner of a cell of `size` at `along` on the line whose outer edge is `across`
    // pixels in and whose extent is `extent`; `lift` moves it towards the ruby side.
    void place(int along, int across, int extent, int size, int lift, int* x, int* y) const
    {
        if (vertical) {
            *x = g.viewWidth - g.originAcross - across - extent + lift;
            *y = g.originAlong + along;
        } else {
            *x = g.originAlong + along;
            *y = g.originAcross + across + extent - size - lift;
        }
    }

    // A half-width character whose cell corner is (x, y): `size` across the line, `advance`
    // along it.
    void narrow(int x, int y, int size, int advance, std::uint16_t unit, const FlowStyle& style) const
    {
        if (vertical)
            canvas.narrowGlyph(x, y, size, advance, unit, style.colour, style.bold, true);
        else
            canvas.narrowGlyph(x, y, advance, size, unit, style.colour, style.bold, false);
    }

    // A line under the cell at (x, y) of `size`, `length` along the line: below it in horizontal
    // writing, on its left in vertical writing (the side that is below when the line is turned).
    void underline(int x, int y, int size, int length, std::uint32_t colour) const
    {
        const int thickness = std::max(1, size / 16);
        if (vertical)
            canvas.box(x - 1 - thickness, y, thickness, length, colour);
        else
            canvas.box(x, y + size + 1, length, thickness, colour);
    }
};

// A decoded picture, or for one that does not decode a grey box of its size with a black outline;
// the page's list of pictures and its link places record it. With `area` only what lies inside
// it shows (a float cut at the page's edge).
void drawPictureAt(PageCanvas& canvas, PageLinkMarks* marks, int x, int y, const DocNode* node,
    const ObjectImage& picture, const QRect* area = nullptr)
{
    const QRect box(x, y, picture.width, picture.height);
    const QRect shown = area ? box.intersected(*area) : box;
    const bool magnified = picture.image && picture.image->magnified;
    recordPageObject({ node, x, y, picture.width, picture.height, magnified });
    if (isFlipAnimation(node))
        animationObjectPlaced(node, x, y, picture.width, picture.height);
    if (marks)
        marks->object(node, x, y, picture.width, picture.height, magnified);
    if (picture.image) {
        // An animation's frame may be of another size than the box laid out for it: it shows
        // inside the box only.
        const QImage& image = picture.image->image;
        const bool sideways = currentImageContext().view.sideways;
        const int w = sideways ? image.height() : image.width();
        const int h = sideways ? image.width() : image.height();
        if (w == picture.width && h == picture.height && shown == box)
            canvas.picture(x, y, w, h, image);
        else if (!shown.isEmpty())
            canvas.clippedPicture(x, y, w, h, image, shown);
        return;
    }
    if (shown != box) {
        if (!shown.isEmpty())
            canvas.box(shown.x(), shown.y(), shown.width(), shown.height(), kPlaceholderGrey);
        return;
    }
    canvas.box(x, y, picture.width, picture.height, kPlaceholderOutline);
    if (picture.width > 2 && picture.height > 2)
        canvas.box(x + 1, y + 1, picture.width - 2, picture.height - 2, kPlaceholderGrey);
}

// A float beside the lines: at the lines' start or end along them, beside the cells of the line
// whose outer edge is at `across`;
// only its part on the page's lines shows (a float of an earlier page shows its rest).
void drawFloat(
    const PagingState& state, const SideFloat& side, bool atEnd, int across, const LinePlacer& placer)
{
    const PagingGeometry& g = state.geometry;
    if (side.item >= state.flow.items.size())
        return;
    const DocNode* node = state.flow.items[side.item].node;
    ObjectImage picture;
    if (!objectImage(node, placer.vertical, true, g.frame.across, g.frame.linePitch, &picture))
        return;
    const int along = atEnd ? g.rules.lineLength - side.pictureAlong : 0;
    int x = 0;
    int y = 0;
    placer.place(along, across + side.inset, side.pictureAcross, side.pictureAcross, 0, &x, &y);
    const QRect lines = placer.vertical
        ? QRect(g.viewWidth - g.originAcross - g.frame.across, 0, g.frame.across, g.viewHeight)
        : QRect(0, g.originAcross, g.viewWidth, g.frame.across);
    drawPictureAt(placer.canvas, placer.marks, x, y, node, picture, &lines);
}

// A picture object's line: the picture at the line's start, or at its end for "right"; a page
// holding nothing but the picture shows it in the middle of the view. A picture that does not
// decode leaves its box.
bool drawObjectLine(
    const PagingState& state, const LineSpan& line, int across, int extent, const LinePlacer& placer)
{
    const PagingGeometry& g = state.geometry;
    const FlowItem& head = state.flow.items[line.begin];
    ObjectImage picture;
    if (!objectImage(head.node, placer.vertical, true, g.frame.across, g.frame.linePitch, &picture))
        return false;
    const int along = placer.vertical ? picture.height : picture.width;
    const int start = picture.align == "right" ? line.indent + std::max(0, line.room - along) : line.indent;
    int x = 0;
    int y = 0;
    placer.place(start, across, extent, placer.vertical ? picture.width : picture.height, 0, &x, &y);
    if (placer.vertical)
        x += std::max(0, extent - g.frame.lineGap - picture.width);
    if (state.flow.items.size() == 1 && picture.width <= g.viewWidth && picture.height <= g.viewHeight) {
        x = (g.viewWidth - picture.width) / 2;
        y = (g.viewHeight - picture.height) / 2;
    } else {
        // A picture as large as the view is moved in from the page's margins to show whole; one
        // larger shows its start along the line and its outer edge across, then a view further
        // at each scroll.
        const int scroll = tallObjectScroll(state);
        if (picture.width > g.viewWidth)
            x = placer.vertical ? g.viewWidth - picture.width + scroll : 0;
        else
            x = std::max(0, std::min(x, g.viewWidth - picture.width));
        if (picture.height > g.viewHeight)
            y = placer.vertical ? 0 : -scroll;
        else
            y = std::max(0, std::min(y, g.viewHeight - picture.height));
    }
    drawPictureAt(placer.canvas, placer.marks, x, y, head.node, picture);
    return true;
}

// A picture on a line among the text, from `along` on the line: "bottom" on the characters'
// base, "middle" centred on their cells, "top" against the cells' outer edge (a picture larger
// than the cells grows outwards from the base). Its advance along the line.
int drawInlinePicture(const PagingState& state, const FlowItem& item, int along, int across, int extent,
    const LinePlacer& placer)
{
    const PagingGeometry& g = state.geometry;
    ObjectImage picture;
    if (!objectImage(item.node, placer.vertical, true, g.frame.across, g.frame.linePitch, &picture))
        return 0;
    const int cell = item.style.charSize;
    const int pictureAcross = placer.vertical ? picture.width : picture.height;
    int lift = 0;
    if (picture.align == "middle")
        lift = std::max(0, (cell - pictureAcross) / 2);
    else if (picture.align == "top")
        lift = std::max(0, cell - pictureAcross);
    int x = 0;
    int y = 0;
    placer.place(along, across, extent, pictureAcross, lift, &x, &y);
    drawPictureAt(placer.canvas, placer.marks, x, y, item.node, picture);
    return (placer.vertical ? picture.height : picture.width) + g.rules.charGap;
}

bool isJoinedDash(std::uint16_t unit)
{
    return unit == 0x2015 || unit == 0x2500 || unit == 0x2501;
}

int groupEndOf(const EntryFlow& flow, std::size_t i, std::size_t end)
{
    const FlowItem& first = flow.items[i];
    std::size_t j = i + 1;
    while (j < end
        && ((first.rubyGroup != 0 && flow.items[j].rubyGroup == first.rubyGroup)
            || (first.yokoGroup != 0 && flow.items[j].yokoGroup == first.yokoGroup)))
        ++j;
    return static_cast<int>(j);
}

void drawLine(
    const PagingState& state, const LineSpan& line, int across, int extent, const LinePlacer& placer)
{
    const EntryFlow& flow = state.flow;
    const PagingGeometry& g = state.geometry;
    // The floats a line begins are drawn beside it (drawFloat); its own items follow them.
    const std::size_t begin = line.begin + static_cast<std::size_t>(line.floats);
    if (line.floatOnly || begin >= flow.items.size())
        return;
    const FlowItem& head = flow.items[begin];
    int x = 0;
    int y = 0;
    if (line.mark == FlowKind::Rule) {
        const RulePlacement rule = placeRule(head.node, head.style.charSize, line.room);
        placer.place(line.indent + rule.offset, across, extent, head.style.charSize, 0, &x, &y);
        const int middle = (head.style.charSize - rule.thickness) / 2;
        if (placer.vertical)
            placer.canvas.box(x + middle, y, rule.thickness, rule.length, head.style.colour);
        else
            placer.canvas.box(x, y + middle, rule.length, rule.thickness, head.style.colour);
        return;
    }
    // A picture alone in its entry stands in the middle of the view, whatever its alignment.
    const bool alone = flow.items.size() == 1 && head.kind == FlowKind::Object;
    if (line.mark == FlowKind::Object || alone) {
        if (drawObjectLine(state, line, across, extent, placer))
            return;
        const int size = state.geometry.frame.objectSize;
        placer.place(line.indent, across, extent, size, 0, &x, &y);
        placer.canvas.box(x, y, size, size, kPlaceholderGrey);
        if (placer.marks)
            placer.marks->object(head.node, x, y, size, size, false);
        return;
    }
    if (line.mark == FlowKind::PageBreak)
        return;
    if (line.telop && placer.marks)
        placer.marks->telop(line, across, extent);
    // A justified line spreads its slack after its full-width characters (and ruby bases and
    // horizontal runs), all but the last; half-width characters keep their natural advance.
    const auto isWide = [&](std::size_t at) {
        const FlowItem& item = flow.items[at];
        return item.rubyGroup != 0 || item.yokoGroup != 0
            || charAdvance(item.unit, item.style.charSize) >= item.style.charSize;
    };
    int spreadPlaces = 0;
    for (std::size_t i = begin; i < line.end;) {
        const std::size_t next = static_cast<std::size_t>(groupEndOf(flow, i, line.end));
        if (next < line.end && isWide(i))
            ++spreadPlaces;
        i = next;
    }
    const int slack = std::max(0, line.room - line.width);
    int along = line.indent;
    if (!line.justified && head.style.align == 1)
        along += slack / 2;
    else if (!line.justified && head.style.align == 2)
        along += slack;
    const int spread = line.justified && !line.hung && spreadPlaces > 0 ? slack : 0;
    // A mark that hangs by squeezing: every advance on the line gives up a pixel.
    const int squeeze = line.squeezed ? 1 : 0;
    int placeIndex = 0;
    std::size_t i = begin;
    while (i < line.end) {
        const std::size_t end = static_cast<std::size_t>(groupEndOf(flow, i, line.end));
        const FlowItem& first = flow.items[i];
        const int size = first.style.charSize;
        int groupAdvance = 0;
        if (first.kind == FlowKind::Object) {
            groupAdvance = drawInlinePicture(state, first, along, across, extent, placer) - squeeze;
        } else if (first.yokoGroup != 0 && placer.vertical) {
            // A short horizontal run across a vertical line in one character cell along it, centred
            // on the line: half-width units take half a cell each, others a whole one.
            int width = 0;
            for (std::size_t k = i; k < end; ++k)
                width += charAdvance(flow.items[k].unit, size) + (k > i ? g.rules.charGap : 0);
            placer.place(along, across, extent, size, 0, &x, &y);
            int runX = x + (size - width) / 2;
            for (std::size_t k = i; k < end; ++k) {
                const std::uint16_t unit = flow.items[k].unit;
                const int advance = charAdvance(unit, size);
                if (advance < size)
                    placer.canvas.narrowGlyph(
                        runX, y, advance, size, unit, first.style.colour, first.style.bold, false);
                else
                    placer.canvas.glyph(runX, y, size, unit, first.style.colour, first.style.bold);
                runX += advance + g.rules.charGap;
            }
            groupAdvance = size + g.rules.charGap - squeeze;
        } else {
            const int extra = rubyBaseSpacing(flow, i, end, g.rules.charGap);
            const std::u16string* reading = first.rubyGroup != 0 && first.rubyGroup <= flow.rubyTexts.size()
                ? &flow.rubyTexts[first.rubyGroup - 1]
                : nullptr;
            const int rubySize = rubySizeFor(size);
            int at = along;
            for (std::size_t k = i; k < end; ++k) {
                const std::uint16_t unit = flow.items[k].unit;
                const int advance = charAdvance(unit, size);
                placer.place(at + extra / 2, across, extent, size, 0, &x, &y);
                // A link draws in its colour; a masked cell draws as a solid cell instead.
                FlowStyle look = first.style;
                if (placer.marks && !placer.marks->glyph(flow.items[k], x, y, size, size, &look.colour)) {
                    at += advance + g.rules.charGap + extra - squeeze;
                    continue;
                }
                const DocNode* node = flow.items[k].node;
                if (node && node->type == kDocExternalChar) {
                    drawExternalChar(
                        placer.canvas, node, x, y, size, placer.vertical, look.colour, findRegisteredFont);
                } else if (advance < size) {
                    placer.narrow(x, y, size, advance, unit, look);
                    if (unit == '-' && k > begin && flow.items[k - 1].unit == '-') {
                        // Hyphens in a row join into one line.
                        placer.place(at + extra / 2 - advance / 2, across, extent, size, 0, &x, &y);
                        placer.narrow(x, y, size, advance, unit, look);
                    }
                } else {
                    placer.canvas.glyph(x, y, size, unit, look.colour, look.bold);
                    if (isJoinedDash(unit) && k + 1 < line.end && flow.items[k + 1].unit == unit) {
                        // Dashes and rules in a row join: the gap between two cells is covered.
                        const int half = (advance + g.rules.charGap + extra) / 2;
                        placer.place(at + extra / 2 + half, across, extent, size, 0, &x, &y);
                        placer.canvas.glyph(x, y, size, unit, look.colour, look.bold);
                    }
                }
                at += advance + g.rules.charGap + extra - squeeze;
            }
            groupAdvance = at - along;
            if (reading) {
                const int total = static_cast<int>(reading->size()) * rubySize;
                int r = along + (groupAdvance - total) / 2;
                for (char16_t unit : *reading) {
                    placer.place(r, across, extent, rubySize, size + 1, &x, &y);
                    placer.canvas.glyph(x, y, rubySize, unit, first.style.colour, false);
                    r += rubySize;
                }
            }
        }
        int share = 0;
        if (spread > 0 && end < line.end && isWide(i)) {
            ++placeIndex;
            share = spread / spreadPlaces + (placeIndex <= spread % spreadPlaces ? 1 : 0);
        }
        if (first.style.underline) {
            placer.place(along, across, extent, size, 0, &x, &y);
            placer.underline(x, y, size, groupAdvance + share, first.style.colour);
        }
        along += groupAdvance + share;
        i = end;
    }
    if (line.hyphen) {
        // Past the line's end, like a hanging mark.
        const FlowItem& last = flow.items[line.end - 1];
        const int size = last.style.charSize;
        placer.place(along, across, extent, size, 0, &x, &y);
        placer.narrow(x, y, size, charAdvance('-', size), '-', last.style);
    }
}

bool isVerticalCornerMark(std::uint16_t unit)
{
    return unit == 0x3001 || unit == 0x3002 || unit == 0xFF0C || unit == 0xFF0E;
}

bool isVerticalTurnedMark(std::uint16_t unit)
{
    return (unit >= 0x3008 && unit <= 0x3011) || (unit >= 0x3014 && unit <= 0x301B) || unit == 0x30FC
        || unit == 0xFF08 || unit == 0xFF09 || unit == 0xFF3B || unit == 0xFF3D || unit == 0xFF5B
        || unit == 0xFF5D || unit == 0xFF5E || unit == 0x2014 || unit == 0x2015 || unit == 0x2025
        || unit == 0x2026 || unit == 0x301C || unit == 0xFF0D || unit == 0x2010;
}

// The outline font of the page: the display family when it is an installed one, else the
// default sans-serif family. Taken afresh for every glyph, so that a page looks the same whatever was drawn
// before it (the drawing context keeps the family of earlier pages, and a registered bitmap family
// or the device family names no outline font).
QFont pageFont()
{
    static QString lastFamily;
    static bool installed = false;
    if (fontFamilyName != lastFamily) {
        lastFamily = fontFamilyName;
        installed = QFontDatabase::families().contains(fontFamilyName);
    }
    QFont font = theDrawContext.font();
    // Else a sans-serif face: the device family is a gothic one.
    font.setFamily(installed ? fontFamilyName : QStringLiteral("sans-serif"));
    return font;
}

class ContextCanvas : public PageCanvas {
public:
    ContextCanvas(bool landscape, bool vertical)
        : landscape_(landscape)
        , vertical_(vertical)
    {
    }

    void clear(int width, int height) override
    {
        const QRect image = toImage(QRect(0, 0, width, height));
        theDrawContext.fillRect(image.x(), image.y(), image.width(), image.height(), currentBackgroundColour);
    }

    void glyph(int x, int y, int size, std::uint16_t unit, std::uint32_t colour, bool bold) override
    {
        QPainter* painter = theDrawContext.painter();
        if (!painter)
            return;
        QFont font = pageFont();
        font.setPixelSize(std::max(size, 1));
        font.setBold(bold);
        painter->save();
        painter->setFont(font);
        painter->setPen(rgbToColor(colour));
        const QRect cell = toImage(QRect(x, y, size, size));
        painter->translate(QRectF(cell).center());
        if (landscape_) {
            // Drawn turned a quarter anticlockwise, so that it stands upright once the page is.
            painter->rotate(-90);
        }
        if (vertical_) {
            // Vertical writing: small marks move to the cell's upper right, brackets and long
            // marks turn a quarter to run along the column.
            if (isVerticalCornerMark(unit))
                painter->translate(size * 0.55, -size * 0.55);
            else if (isVerticalTurnedMark(unit))
                painter->rotate(90);
        }
        painter->drawText(
            QRectF(-size / 2.0, -size / 2.0, size, size), Qt::AlignCenter, QString(QChar(unit)));
        painter->restore();
    }

    void narrowGlyph(
        int x, int y, int w, int h, std::uint16_t unit, std::uint32_t colour, bool bold, bool turned) override
    {
        QPainter* painter = theDrawContext.painter();
        if (!painter)
            return;
        const int size = std::max(std::max(w, h), 1);
        QFont font = pageFont();
        font.setPixelSize(size);
        font.setBold(bold);
        painter->save();
        painter->setFont(font);
        painter->setPen(rgbToColor(colour));
        painter->translate(QRectF(toImage(QRect(x, y, w, h))).center());
        if (landscape_)
            painter->rotate(-90);
        if (turned)
            painter->rotate(90);
        painter->drawText(
            QRectF(-size / 2.0, -size / 2.0, size, size), Qt::AlignCenter, QString(QChar(unit)));
        painter->restore();
    }

    void box(int x, int y, int w, int h, std::uint32_t colour) override
    {
        const QRect image = toImage(QRect(x, y, w, h));
        theDrawContext.fillRect(image.x(), image.y(), image.width(), image.height(), colour);
    }

    void picture(int x, int y, int w, int h, const QImage& image) override
    {
        QPainter* painter = theDrawContext.painter();
        if (!painter)
            return;
        const QRect target = toImage(QRect(x, y, w, h));
        painter->drawImage(target.topLeft(), image);
    }

    void clippedPicture(int x, int y, int w, int h, const QImage& image, const QRect& clip) override
    {
        QPainter* painter = theDrawContext.painter();
        if (!painter)
            return;
        painter->save();
        painter->setClipRect(toImage(clip), Qt::IntersectClip);
        painter->drawImage(toImage(QRect(x, y, w, h)).topLeft(), image);
        painter->restore();
    }

private:
    // The upright page's rectangle in the page image: a quarter turn anticlockwise in the
    // landscape holdings.
    QRect toImage(const QRect& r) const
    {
        if (!landscape_)
            return r;
        return QRect(r.y(), viewHeight - r.x() - r.width(), r.height(), r.width());
    }

    bool landscape_;
    bool vertical_;
};

// Where the first line stands across the page: a middle-aligned entry whose content (measured
// from its start, at most 32 lines) is shorter than the page is centred.
int firstLineAcross(const PagingState& state)
{
    if (!state.middle)
        return 0;
    constexpr int kMeasuredLines = 32;
    const PagingGeometry& g = state.geometry;
    int content = 0;
    std::size_t at = 0;
    FloatContext floats;
    for (int lines = 0; lines < kMeasuredLines && at < state.flow.items.size(); ++lines) {
        const LineSpan line = breakLine(state.flow, at, g.rules, floats);
        const int extent = lineExtent(line, state.flow, g.frame);
        content += extent;
        floats = nextFloatContext(floats, line, extent);
        at = line.next;
        if (line.mark == FlowKind::PageBreak)
            break;
    }
    return content < g.frame.across ? (g.frame.across - content) / 2 : 0;
}

} // namespace

void drawPageOn(const PagingState& state, PageCanvas& canvas)
{
    const PagingGeometry& g = state.geometry;
    canvas.clear(g.viewWidth, g.viewHeight);
    clearPageObjects();
    PageLinkMarks marks(g, canvas);
    if (!state.page.extents.empty())
        marks.setLinePitch(state.page.extents.front());
    const LinePlacer placer { g, canvas, g.layoutMode == 0 || g.layoutMode == 2, &marks };
    int across = firstLineAcross(state);
    // Floats of earlier pages that reach this one show their rest at its top.
    for (int side = 0; side < 2; ++side) {
        const SideFloat& carried = state.page.startFloats.sides[side];
        if (carried.across > 0)
            drawFloat(state, carried, side == 1, across - carried.covered, placer);
    }
    for (std::size_t k = 0; k < state.page.lines.size(); ++k) {
        const LineSpan& line = state.page.lines[k];
        const int lineAcross = across + line.before;
        for (int side = 0; side < 2; ++side) {
            if (line.placed[side].across > 0)
                drawFloat(state, line.placed[side], side == 1, lineAcross, placer);
        }
        drawLine(state, line, lineAcross, lineOwnExtent(line, state.flow, g.frame), placer);
        across += state.page.extents[k];
    }
}

std::unique_ptr<PageCanvas> contextCanvasFor(const PagingGeometry& geometry)
{
    return std::make_unique<ContextCanvas>(
        geometry.landscape, geometry.layoutMode == 0 || geometry.layoutMode == 2);
}

void drawStructuredPage(const PagingState& state)
{
    theDrawContext.begin();
    ContextCanvas canvas(
        state.geometry.landscape, state.geometry.layoutMode == 0 || state.geometry.layoutMode == 2);
    drawPageOn(state, canvas);
    theDrawContext.end(true);
}
