// Drawing a laid-out structured page.
#include "reader/structured/layout/PageDrawing.h"

#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/state/EngineState.h"
#include "reader/structured/anim/PageAnimations.h"
#include "reader/structured/image/ObjectPlacement.h"
#include "reader/structured/image/PageObjects.h"
#include "reader/structured/layout/ObjectScroll.h"
#include "reader/structured/layout/StructuredPaging.h"
#include "reader/structured/links/PageLinkMarks.h"

#include <QFont>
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
};

// A decoded picture, or for one that does not decode a grey box of its size with a black outline;
// the page's list of pictures and its link places record it.
void drawPictureAt(
    PageCanvas& canvas, PageLinkMarks* marks, int x, int y, const DocNode* node, const ObjectImage& picture)
{
    const bool magnified = picture.image && picture.image->magnified;
    recordPageObject({ node, x, y, picture.width, picture.height, magnified });
    if (isFlipAnimation(node))
        animationObjectPlaced(node, x, y);
    if (marks)
        marks->object(node, x, y, picture.width, picture.height, magnified);
    if (picture.image) {
        canvas.picture(x, y, picture.width, picture.height, picture.image->image);
        return;
    }
    canvas.box(x, y, picture.width, picture.height, kPlaceholderOutline);
    if (picture.width > 2 && picture.height > 2)
        canvas.box(x + 1, y + 1, picture.width - 2, picture.height - 2, kPlaceholderGrey);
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
    if (line.begin >= flow.items.size())
        return;
    const FlowItem& head = flow.items[line.begin];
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
    int groups = 0;
    for (std::size_t i = line.begin; i < line.end;
         i = static_cast<std::size_t>(groupEndOf(flow, i, line.end)))
        ++groups;
    const int slack = std::max(0, line.room - line.width);
    int along = line.indent;
    if (!line.justified && head.style.align == 1)
        along += slack / 2;
    else if (!line.justified && head.style.align == 2)
        along += slack;
    const int spread = line.justified && !line.hung && groups > 1 ? slack : 0;
    int groupIndex = 0;
    std::size_t i = line.begin;
    while (i < line.end) {
        const std::size_t end = static_cast<std::size_t>(groupEndOf(flow, i, line.end));
        const FlowItem& first = flow.items[i];
        const int size = first.style.charSize;
        int groupAdvance = 0;
        if (first.kind == FlowKind::Object) {
            groupAdvance = drawInlinePicture(state, first, along, across, extent, placer);
        } else if (first.yokoGroup != 0) {
            // A short horizontal run set in one character cell, each unit narrowed to share it.
            const int n = static_cast<int>(end - i);
            const int step = std::max(1, size / std::max(n, 1));
            for (std::size_t k = i; k < end; ++k) {
                placer.place(along + static_cast<int>(k - i) * step, across, extent, size, 0, &x, &y);
                placer.canvas.glyph(x, y, step, flow.items[k].unit, first.style.colour, first.style.bold);
            }
            groupAdvance = size + g.rules.charGap;
        } else {
            int baseAdvance = 0;
            for (std::size_t k = i; k < end; ++k)
                baseAdvance += charAdvance(flow.items[k].unit, size) + g.rules.charGap;
            int extra = 0;
            const std::u16string* reading = first.rubyGroup != 0 && first.rubyGroup <= flow.rubyTexts.size()
                ? &flow.rubyTexts[first.rubyGroup - 1]
                : nullptr;
            const int rubySize = rubySizeFor(size);
            if (reading) {
                const int rubyLength = static_cast<int>(reading->size()) * rubySize;
                if (rubyLength > baseAdvance)
                    extra = (rubyLength - baseAdvance) / static_cast<int>(end - i);
            }
            int at = along;
            for (std::size_t k = i; k < end; ++k) {
                placer.place(at + extra / 2, across, extent, size, 0, &x, &y);
                std::uint32_t colour = first.style.colour;
                if (!placer.marks || placer.marks->glyph(flow.items[k], x, y, size, size, &colour))
                    placer.canvas.glyph(x, y, size, flow.items[k].unit, colour, first.style.bold);
                at += charAdvance(flow.items[k].unit, size) + g.rules.charGap + extra;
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
        along += groupAdvance;
        ++groupIndex;
        if (spread > 0 && groupIndex < groups)
            along += spread / (groups - 1) + (groupIndex <= spread % (groups - 1) ? 1 : 0);
        i = end;
    }
    if (line.hyphen) {
        const FlowItem& last = flow.items[line.end - 1];
        placer.place(along, across, extent, last.style.charSize, 0, &x, &y);
        placer.canvas.glyph(x, y, last.style.charSize, '-', last.style.colour, last.style.bold);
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
        QFont font = theDrawContext.font();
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
    int across = 0;
    for (std::size_t k = 0; k < state.page.lines.size(); ++k) {
        drawLine(state, state.page.lines[k], across, state.page.extents[k], placer);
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
