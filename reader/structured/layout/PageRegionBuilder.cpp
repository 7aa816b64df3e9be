// A structured page's active places from its placed marks.
#include "reader/structured/layout/PageRegionBuilder.h"

#include "reader/engine/draw/PortLayer.h"
#include "reader/engine/xml/DocNode.h"
#include "reader/structured/layout/StructuredPaging.h"
#include "reader/structured/links/CharIdActions.h"
#include "reader/structured/links/CharIdRoles.h"

#include <algorithm>
#include <limits>

namespace {

std::uint16_t toU16(int value)
{
    return static_cast<std::uint16_t>(std::clamp(value, 0, int(std::numeric_limits<std::uint16_t>::max())));
}

std::int16_t toI16(int value)
{
    return static_cast<std::int16_t>(std::clamp(
        value, int(std::numeric_limits<std::int16_t>::min()), int(std::numeric_limits<std::int16_t>::max())));
}

} // namespace

PageRegionBuilder::PageRegionBuilder(const PagingState& state, const CharIdRoles& roles,
    const LinkLooks& looks, PageRegions& regions, PlacedMarkSink* next)
    : state_(state)
    , roles_(roles)
    , looks_(looks)
    , regions_(regions)
    , next_(next)
{
    const PagingGeometry& g = state.geometry;
    // The page image holds the upright page turned in the landscape holdings.
    imageWidth_ = g.landscape ? g.viewHeight : g.viewWidth;
    imageHeight_ = g.landscape ? g.viewWidth : g.viewHeight;
    regions_ = PageRegions {};
    if (!state.page.extents.empty())
        regions_.linePitch = state.page.extents.front();
}

// The page image's rectangle of an upright one: turned a quarter anticlockwise in the landscape
// holdings, as the page drawing puts it there.
PageRegionBuilder::Rect PageRegionBuilder::toImage(int x, int y, int w, int h) const
{
    if (!state_.geometry.landscape)
        return { x, y, x + w - 1, y + h - 1 };
    const int top = imageHeight_ - x - w;
    return { y, top, y + h - 1, top + w - 1 };
}

// The rectangle in the frame a press is given in: both corners turned as the engine turns a
// press point for the layout mode, then ordered.
PageRegionBuilder::Rect PageRegionBuilder::toPressFrame(const Rect& image) const
{
    const auto turn = [&](int x, int y, int* px, int* py) {
        // The engine keeps press points in 16 bits.
        const PagePoint point
            = pressPointInLayout({ static_cast<std::int16_t>(x), static_cast<std::int16_t>(y) },
                state_.geometry.layoutMode, imageWidth_, imageHeight_);
        *px = point.x;
        *py = point.y;
    };
    int ax = 0, ay = 0, bx = 0, by = 0;
    turn(image.x0, image.y0, &ax, &ay);
    turn(image.x1, image.y1, &bx, &by);
    return { std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by) };
}

void PageRegionBuilder::take(const PlacedMark& placed, const PlacedPicture* picture)
{
    PlacedMark mark = placed;
    switch (mark.kind) {
    case PlacedKind::Char:
        character(mark);
        break;
    case PlacedKind::Picture:
        if (picture) {
            const ObjectImage& image = picture->picture;
            const bool magnified = image.image && image.image->magnified;
            if (regions_.pictures.size() < kPageObjectLimit)
                regions_.pictures.push_back(
                    { mark.node, mark.x, mark.y, image.width, image.height, magnified });
            object(mark.node, mark.x, mark.y, image.width, image.height, magnified);
        }
        break;
    case PlacedKind::ObjectPlace:
        object(mark.node, mark.x, mark.y, mark.w, mark.h, false);
        break;
    case PlacedKind::Telop:
        telop(mark);
        break;
    default:
        break;
    }
    if (next_)
        next_->take(mark, picture);
}

void PageRegionBuilder::character(PlacedMark& mark)
{
    const FlowItem& item = state_.flow.items[mark.item];
    const Rect image = toImage(mark.x, mark.y, mark.h, mark.h);
    const Rect cell = toPressFrame(image);
    regions_.cells.push_back({ cell.x0, cell.y0, cell.x1, cell.y1, image.x0, image.y0,
        image.x1 - image.x0 + 1, image.y1 - image.y0 + 1, item.unit, false });
    const DocNode* charId = item.style.charId;
    if (charId != open_) {
        open_ = charId;
        inside_ = false;
        masked_ = false;
        // A span past the page's limit is neither recorded nor coloured nor masked.
        if (charId && regions_.spans.size() < static_cast<std::size_t>(kMaxCharIdSpans)) {
            const CharIdRole role = roles_.roleOf(charId);
            masked_ = role.masked;
            maskColour_ = role.maskColour;
            if (role.link) {
                // The span starts at the outer edge of its first line.
                CharIdSpan span;
                span.node = charId;
                span.startX = toI16(cell.x1);
                regions_.spans.push_back(span);
                inside_ = true;
                if (!regions_.currentLink && !role.webAddress)
                    regions_.currentLink = charId;
            }
        }
    }
    if (inside_) {
        // The span reaches the inner edge of the line of its last character, and that
        // character's end along it.
        CharIdSpan& span = regions_.spans.back();
        if (span.startY == -1)
            span.startY = toI16(cell.y0);
        span.endX = toI16(cell.x0);
        span.endY = toI16(cell.y1);
    }
    if (masked_) {
        mark.masked = true;
        mark.colour = maskColour_;
        return;
    }
    if (!inside_)
        return;
    mark.linked = true;
    if (looks_.colourLinks)
        mark.colour = looks_.linkColour;
    mark.linkLine = looks_.linkLines;
}

void PageRegionBuilder::object(const DocNode* node, int x, int y, int w, int h, bool magnified)
{
    // The page's first picture is what the object command opens enlarged.
    if (!regions_.currentObject && imageTypeOf(node) != 0)
        regions_.currentObject = node;
    const Rect image = toImage(x, y, w, h);
    LinkArea area;
    area.node = node;
    area.x = toI16(image.x0);
    area.y = toI16(image.y0);
    area.width = toU16(image.x1 - image.x0);
    area.height = toU16(image.y1 - image.y0);
    area.magnified = magnified;
    addLinkArea(regions_, area);
}

void PageRegionBuilder::telop(const PlacedMark& mark)
{
    const LineSpan& line = state_.page.lines[mark.index];
    TelopRegion region;
    region.telop = line.telop;
    region.place.linePosition = mark.x;
    region.place.charSize = mark.w;
    region.place.lineStart = line.indent;
    region.place.pageLength = line.indent + line.room;
    regions_.telops.push_back(region);
}

PlacedPage placePageWithRegions(const PagingState& state, const CharIdRoles& roles, const LinkLooks& looks)
{
    PlacedPage page;
    PlacedPageKeeper keeper(page);
    PageRegionBuilder builder(state, roles, looks, page.regions, &keeper);
    placePage(state, builder);
    return page;
}
