// Placing a laid-out structured page on the view.
#include "reader/structured/layout/PlacedPage.h"

#include "reader/structured/layout/ObjectScroll.h"
#include "reader/structured/layout/StructuredPaging.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kPlaceholderGrey = 0x808080;

class PagePlacer {
public:
    PagePlacer(const PagingState& state, PlacedMarkSink& sink)
        : state_(state)
        , g_(state.geometry)
        , sink_(sink)
        , vertical_(placedVertically(state))
    {
    }

    void placeFloat(const SideFloat& side, bool atEnd, int across);
    void placeLine(std::size_t lineIndex, int across, int extent);

private:
    // The screen corner of a cell of `size` at `along` on the line whose outer edge is `across`
    // pixels in and whose extent is `extent`; `lift` moves it towards the ruby side.
    void place(int along, int across, int extent, int size, int lift, int* x, int* y) const
    {
        if (vertical_) {
            *x = g_.viewWidth - g_.originAcross - across - extent + lift;
            *y = g_.originAlong + along;
        } else {
            *x = g_.originAlong + along;
            *y = g_.originAcross + across + extent - size - lift;
        }
    }

    static PlacedMark start(PlacedKind kind, int x, int y)
    {
        PlacedMark mark;
        mark.kind = kind;
        mark.x = x;
        mark.y = y;
        return mark;
    }

    void box(int x, int y, int w, int h, std::uint32_t colour)
    {
        PlacedMark mark = start(PlacedKind::Box, x, y);
        mark.w = w;
        mark.h = h;
        mark.colour = colour;
        sink_.take(mark, nullptr);
    }

    void glyph(int x, int y, int size, std::uint16_t unit, std::uint32_t colour, bool bold)
    {
        PlacedMark mark = start(PlacedKind::Glyph, x, y);
        mark.w = size;
        mark.h = size;
        mark.unit = unit;
        mark.colour = colour;
        mark.bold = bold;
        sink_.take(mark, nullptr);
    }

    void narrowGlyph(
        int x, int y, int w, int h, std::uint16_t unit, std::uint32_t colour, bool bold, bool turned)
    {
        PlacedMark mark = start(PlacedKind::NarrowGlyph, x, y);
        mark.w = w;
        mark.h = h;
        mark.unit = unit;
        mark.colour = colour;
        mark.bold = bold;
        mark.turned = turned;
        sink_.take(mark, nullptr);
    }

    // A half-width character whose cell corner is (x, y): `size` across the line, `advance`
    // along it; it runs down a vertical line turned.
    void narrow(int x, int y, int size, int advance, std::uint16_t unit, const FlowStyle& style)
    {
        if (vertical_)
            narrowGlyph(x, y, size, advance, unit, style.colour, style.bold, true);
        else
            narrowGlyph(x, y, advance, size, unit, style.colour, style.bold, false);
    }

    // A line under the cell at (x, y) of `size`, `length` along the line: below it in horizontal
    // writing, on its left in vertical writing (the side that is below when the line is turned).
    void underline(int x, int y, int size, int length, std::uint32_t colour)
    {
        const int thickness = std::max(1, size / 16);
        if (vertical_)
            box(x - 1 - thickness, y, thickness, length, colour);
        else
            box(x, y + size + 1, length, thickness, colour);
    }

    void picture(int x, int y, const DocNode* node, ObjectImage&& image, const QRect* area = nullptr)
    {
        PlacedMark mark = start(PlacedKind::Picture, x, y);
        mark.node = node;
        PlacedPicture placed;
        placed.picture = std::move(image);
        if (area) {
            placed.clipped = true;
            placed.area = *area;
        }
        sink_.take(mark, &placed);
    }

    bool placeObjectLine(const LineSpan& line, int across, int extent);
    int placeInlinePicture(const FlowItem& item, int along, int across, int extent);
    void placeText(const LineSpan& line, std::size_t begin, int across, int extent);

    const PagingState& state_;
    const PagingGeometry& g_;
    PlacedMarkSink& sink_;
    bool vertical_;
};

// A float beside the lines: at the lines' start or end along them, beside the cells of the line
// whose outer edge is at `across`; only its part on the page's lines shows (a float of an earlier
// page shows its rest).
void PagePlacer::placeFloat(const SideFloat& side, bool atEnd, int across)
{
    if (side.item >= state_.flow.items.size())
        return;
    const DocNode* node = state_.flow.items[side.item].node;
    ObjectImage image;
    if (!objectImage(node, vertical_, true, g_.frame.across, g_.frame.linePitch, &image))
        return;
    const int along = atEnd ? g_.rules.lineLength - side.pictureAlong : 0;
    int x = 0;
    int y = 0;
    place(along, across + side.inset, side.pictureAcross, side.pictureAcross, 0, &x, &y);
    const QRect lines = vertical_
        ? QRect(g_.viewWidth - g_.originAcross - g_.frame.across, 0, g_.frame.across, g_.viewHeight)
        : QRect(0, g_.originAcross, g_.viewWidth, g_.frame.across);
    picture(x, y, node, std::move(image), &lines);
}

// A picture object's line: the picture at the line's start, or at its end for "right"; a page
// holding nothing but the picture shows it in the middle of the view. False when the object is
// not a picture.
bool PagePlacer::placeObjectLine(const LineSpan& line, int across, int extent)
{
    const FlowItem& head = state_.flow.items[line.begin];
    ObjectImage image;
    if (!objectImage(head.node, vertical_, true, g_.frame.across, g_.frame.linePitch, &image))
        return false;
    const int along = vertical_ ? image.height : image.width;
    const int start = image.align == "right" ? line.indent + std::max(0, line.room - along) : line.indent;
    int x = 0;
    int y = 0;
    place(start, across, extent, vertical_ ? image.width : image.height, 0, &x, &y);
    if (vertical_)
        x += std::max(0, extent - g_.frame.lineGap - image.width);
    if (state_.flow.items.size() == 1 && image.width <= g_.viewWidth && image.height <= g_.viewHeight) {
        x = (g_.viewWidth - image.width) / 2;
        y = (g_.viewHeight - image.height) / 2;
    } else {
        // A picture as large as the view is moved in from the page's margins to show whole; one
        // larger shows its start along the line and its outer edge across, then a view further
        // at each scroll.
        const int scroll = tallObjectScroll(state_);
        if (image.width > g_.viewWidth)
            x = vertical_ ? g_.viewWidth - image.width + scroll : 0;
        else
            x = std::max(0, std::min(x, g_.viewWidth - image.width));
        if (image.height > g_.viewHeight)
            y = vertical_ ? 0 : -scroll;
        else
            y = std::max(0, std::min(y, g_.viewHeight - image.height));
    }
    picture(x, y, head.node, std::move(image));
    return true;
}

// A picture on a line among the text, from `along` on the line: "bottom" on the characters'
// base, "middle" centred on their cells, "top" against the cells' outer edge (a picture larger
// than the cells grows outwards from the base). Its advance along the line.
int PagePlacer::placeInlinePicture(const FlowItem& item, int along, int across, int extent)
{
    ObjectImage image;
    if (!objectImage(item.node, vertical_, true, g_.frame.across, g_.frame.linePitch, &image))
        return 0;
    const int cell = item.style.charSize;
    const int pictureAcross = vertical_ ? image.width : image.height;
    int lift = 0;
    if (image.align == "middle")
        lift = std::max(0, (cell - pictureAcross) / 2);
    else if (image.align == "top")
        lift = std::max(0, cell - pictureAcross);
    int x = 0;
    int y = 0;
    place(along, across, extent, pictureAcross, lift, &x, &y);
    const int advance = (vertical_ ? image.height : image.width) + g_.rules.charGap;
    picture(x, y, item.node, std::move(image));
    return advance;
}

bool isJoinedDash(std::uint16_t unit)
{
    return unit == 0x2015 || unit == 0x2500 || unit == 0x2501;
}

std::size_t groupEndOf(const EntryFlow& flow, std::size_t i, std::size_t end)
{
    const FlowItem& first = flow.items[i];
    std::size_t j = i + 1;
    while (j < end
        && ((first.rubyGroup != 0 && flow.items[j].rubyGroup == first.rubyGroup)
            || (first.yokoGroup != 0 && flow.items[j].yokoGroup == first.yokoGroup)))
        ++j;
    return j;
}

void PagePlacer::placeLine(std::size_t lineIndex, int across, int extent)
{
    const LineSpan& line = state_.page.lines[lineIndex];
    const EntryFlow& flow = state_.flow;
    // The floats a line begins are placed beside it (placeFloat); its own items follow them.
    const std::size_t begin = line.begin + static_cast<std::size_t>(line.floats);
    if (line.floatOnly || begin >= flow.items.size())
        return;
    const FlowItem& head = flow.items[begin];
    int x = 0;
    int y = 0;
    if (line.mark == FlowKind::Rule) {
        const RulePlacement rule = placeRule(head.node, head.style.charSize, line.room);
        place(line.indent + rule.offset, across, extent, head.style.charSize, 0, &x, &y);
        const int middle = (head.style.charSize - rule.thickness) / 2;
        if (vertical_)
            box(x + middle, y, rule.thickness, rule.length, head.style.colour);
        else
            box(x, y + middle, rule.length, rule.thickness, head.style.colour);
        return;
    }
    // A picture alone in its entry stands in the middle of the view, whatever its alignment.
    const bool alone = flow.items.size() == 1 && head.kind == FlowKind::Object;
    if (line.mark == FlowKind::Object || alone) {
        if (placeObjectLine(line, across, extent))
            return;
        const int size = g_.frame.objectSize;
        place(line.indent, across, extent, size, 0, &x, &y);
        box(x, y, size, size, kPlaceholderGrey);
        PlacedMark object = start(PlacedKind::ObjectPlace, x, y);
        object.w = size;
        object.h = size;
        object.node = head.node;
        sink_.take(object, nullptr);
        return;
    }
    if (line.mark == FlowKind::PageBreak)
        return;
    if (line.telop) {
        PlacedMark telop = start(PlacedKind::Telop, across, 0);
        telop.w = extent;
        telop.index = lineIndex;
        sink_.take(telop, nullptr);
    }
    placeText(line, begin, across, extent);
}

// The characters of a line of text, its pictures among them, its ruby and underlines.
void PagePlacer::placeText(const LineSpan& line, std::size_t begin, int across, int extent)
{
    const EntryFlow& flow = state_.flow;
    const FlowItem& head = flow.items[begin];
    int x = 0;
    int y = 0;
    // A justified line spreads its slack after its full-width characters (and ruby bases and
    // horizontal runs), all but the last; half-width characters keep their natural advance.
    const auto isWide = [&](std::size_t at) {
        const FlowItem& item = flow.items[at];
        return item.rubyGroup != 0 || item.yokoGroup != 0
            || charAdvance(item.unit, item.style.charSize) >= item.style.charSize;
    };
    int spreadPlaces = 0;
    for (std::size_t i = begin; i < line.end;) {
        const std::size_t next = groupEndOf(flow, i, line.end);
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
    const int charGap = g_.rules.charGap;
    int placeIndex = 0;
    std::size_t i = begin;
    while (i < line.end) {
        const std::size_t end = groupEndOf(flow, i, line.end);
        const FlowItem& first = flow.items[i];
        const int size = first.style.charSize;
        int groupAdvance = 0;
        if (first.kind == FlowKind::Object) {
            groupAdvance = placeInlinePicture(first, along, across, extent) - squeeze;
        } else if (first.yokoGroup != 0 && vertical_) {
            // A short horizontal run across a vertical line in one character cell along it, centred
            // on the line: half-width units take half a cell each, others a whole one.
            int width = 0;
            for (std::size_t k = i; k < end; ++k)
                width += charAdvance(flow.items[k].unit, size) + (k > i ? charGap : 0);
            place(along, across, extent, size, 0, &x, &y);
            int runX = x + (size - width) / 2;
            for (std::size_t k = i; k < end; ++k) {
                const std::uint16_t unit = flow.items[k].unit;
                const int advance = charAdvance(unit, size);
                if (advance < size)
                    narrowGlyph(runX, y, advance, size, unit, first.style.colour, first.style.bold, false);
                else
                    glyph(runX, y, size, unit, first.style.colour, first.style.bold);
                runX += advance + charGap;
            }
            groupAdvance = size + charGap - squeeze;
        } else {
            const int extra = rubyBaseSpacing(flow, i, end, charGap);
            const std::u16string* reading = first.rubyGroup != 0 && first.rubyGroup <= flow.rubyTexts.size()
                ? &flow.rubyTexts[first.rubyGroup - 1]
                : nullptr;
            int at = along;
            for (std::size_t k = i; k < end; ++k) {
                const std::uint16_t unit = flow.items[k].unit;
                const int advance = charAdvance(unit, size);
                place(at + extra / 2, across, extent, size, 0, &x, &y);
                PlacedMark cell = start(PlacedKind::Char, x, y);
                cell.w = advance;
                cell.h = size;
                cell.unit = unit;
                cell.item = k;
                cell.styleItem = i;
                cell.node = flow.items[k].node;
                cell.colour = first.style.colour;
                cell.bold = first.style.bold;
                if (advance < size && unit == '-' && k > begin && flow.items[k - 1].unit == '-') {
                    // Hyphens in a row join into one line.
                    cell.joined = true;
                    place(at + extra / 2 - advance / 2, across, extent, size, 0, &cell.x2, &cell.y2);
                } else if (advance >= size && isJoinedDash(unit) && k + 1 < line.end
                    && flow.items[k + 1].unit == unit) {
                    // Dashes and rules in a row join: the gap between two cells is covered.
                    cell.joined = true;
                    const int half = (advance + charGap + extra) / 2;
                    place(at + extra / 2 + half, across, extent, size, 0, &cell.x2, &cell.y2);
                }
                sink_.take(cell, nullptr);
                at += advance + charGap + extra - squeeze;
            }
            groupAdvance = at - along;
            if (reading) {
                const int rubySize = rubySizeFor(size);
                const int total = static_cast<int>(reading->size()) * rubySize;
                int r = along + (groupAdvance - total) / 2;
                for (char16_t unit : *reading) {
                    place(r, across, extent, rubySize, size + 1, &x, &y);
                    glyph(x, y, rubySize, unit, first.style.colour, false);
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
            place(along, across, extent, size, 0, &x, &y);
            underline(x, y, size, groupAdvance + share, first.style.colour);
        }
        along += groupAdvance + share;
        i = end;
    }
    if (line.hyphen) {
        // Past the line's end, like a hanging mark.
        const FlowItem& last = flow.items[line.end - 1];
        const int size = last.style.charSize;
        place(along, across, extent, size, 0, &x, &y);
        narrow(x, y, size, charAdvance('-', size), '-', last.style);
    }
}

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

bool placedVertically(const PagingState& state)
{
    return state.geometry.layoutMode == 0 || state.geometry.layoutMode == 2;
}

void placePage(const PagingState& state, PlacedMarkSink& sink)
{
    const PagingGeometry& g = state.geometry;
    PagePlacer placer(state, sink);
    int across = firstLineAcross(state);
    // Floats of earlier pages that reach this one show their rest at its top.
    for (int side = 0; side < 2; ++side) {
        const SideFloat& carried = state.page.startFloats.sides[side];
        if (carried.across > 0)
            placer.placeFloat(carried, side == 1, across - carried.covered);
    }
    for (std::size_t k = 0; k < state.page.lines.size(); ++k) {
        const LineSpan& line = state.page.lines[k];
        const int lineAcross = across + line.before;
        for (int side = 0; side < 2; ++side) {
            if (line.placed[side].across > 0)
                placer.placeFloat(line.placed[side], side == 1, lineAcross);
        }
        placer.placeLine(k, lineAcross, lineOwnExtent(line, state.flow, g.frame));
        across += state.page.extents[k];
    }
}

void PlacedPageKeeper::take(const PlacedMark& mark, const PlacedPicture* picture)
{
    page_.marks.push_back(mark);
    if (picture) {
        page_.marks.back().index = page_.pictures.size();
        page_.pictures.push_back(*picture);
    }
}

PlacedPage placePage(const PagingState& state)
{
    PlacedPage page;
    PlacedPageKeeper keeper(page);
    placePage(state, keeper);
    return page;
}
