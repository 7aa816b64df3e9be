// A placed structured page as text.
#include "reader/structured/layout/PlacedPageDump.h"

#include "reader/engine/xml/DocNode.h"
#include "reader/structured/layout/PlacedPage.h"
#include "reader/structured/layout/StructuredPaging.h"

#include <QChar>
#include <QString>

#include <cstdio>
#include <sstream>

namespace {

// A mark carries one UTF-16 unit, which goes to the stream as UTF-8.
std::string unitText(std::uint16_t unit)
{
    return QString(QChar(unit)).toStdString();
}

std::string colourText(std::uint32_t colour)
{
    // Holds '#', six digits and the terminating null. The mask drops the top byte, so 0xFF808080
    // gives "#808080" and the text fits in the eight characters.
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(colour & 0xFFFFFF));
    return text;
}

// Flags and the mark are named only when they apply, so a plain text line ends after its room.
void dumpLine(std::ostringstream& out, std::size_t k, const LineSpan& line)
{
    out << "line " << k << " @" << line.begin << ".." << line.end << " next " << line.next
        << " indent=" << line.indent << " width=" << line.width << " room=" << line.room;
    if (line.justified)
        out << " justified";
    if (line.hung)
        out << " hung";
    if (line.squeezed)
        out << " squeezed";
    if (line.hyphen)
        out << " hyphen";
    if (line.mark == FlowKind::Rule)
        out << " rule";
    else if (line.mark == FlowKind::Object)
        out << " object";
    else if (line.mark == FlowKind::PageBreak)
        out << " page-break";
    out << '\n';
}

// Each kind prints just the fields that placing filled for it; `page` is needed only to find a
// Picture mark's picture.
void dumpMark(std::ostringstream& out, const PlacedMark& mark, const PlacedPage& page)
{
    const auto at = [&] { out << " @" << mark.x << ',' << mark.y; };
    switch (mark.kind) {
    case PlacedKind::Char:
        out << "char " << unitText(mark.unit);
        at();
        out << ' ' << mark.w << 'x' << mark.h << " item " << mark.item << " look " << mark.styleItem;
        if (mark.joined)
            out << " joined @" << mark.x2 << ',' << mark.y2;
        // Masking comes before the link: a character with both flags prints only as masked. With
        // neither, no colour is printed, and the look item tells which flow item's style it took.
        if (mark.masked)
            out << " masked " << colourText(mark.colour);
        else if (mark.linked)
            out << " link " << colourText(mark.colour) << (mark.linkLine ? " lined" : "");
        break;
    case PlacedKind::Glyph:
        out << "glyph " << unitText(mark.unit);
        at();
        out << ' ' << mark.w << ' ' << colourText(mark.colour) << (mark.bold ? " bold" : "");
        break;
    case PlacedKind::NarrowGlyph:
        out << "narrow " << unitText(mark.unit);
        at();
        out << ' ' << mark.w << 'x' << mark.h << ' ' << colourText(mark.colour) << (mark.bold ? " bold" : "")
            << (mark.turned ? " turned" : "");
        break;
    case PlacedKind::Box:
        out << "box";
        at();
        out << ' ' << mark.w << 'x' << mark.h << ' ' << colourText(mark.colour);
        break;
    case PlacedKind::Picture: {
        // The index counts within this page's own pictures: PlacedPageKeeper sets it to the list's
        // size just before adding the picture, so the first gets 0. Marks must therefore be dumped
        // with the page that kept them.
        const PlacedPicture& picture = page.pictures[mark.index];
        out << "picture";
        at();
        out << ' ' << picture.picture.width << 'x' << picture.picture.height
            << (picture.picture.image ? "" : " not decoded");
        if (picture.clipped)
            out << " shows @" << picture.area.x() << ',' << picture.area.y() << ' ' << picture.area.width()
                << 'x' << picture.area.height();
        break;
    }
    case PlacedKind::ObjectPlace:
        out << "object";
        at();
        out << ' ' << mark.w << 'x' << mark.h;
        break;
    case PlacedKind::Telop:
        // Here `index` is a line's index, the same number dumpLine prints, and `x` is a distance
        // across the lines, not a screen position.
        out << "telop of line " << mark.index << " across " << mark.x << " thick " << mark.w;
        break;
    }
    out << '\n';
}

// The char_id value of a node, or of the nearest element around it that has one.
std::string valueText(const DocNode* node)
{
    // A null node skips the loop and gives "-", as does a chain of parents without the attribute.
    for (; node; node = node->parent)
        if (const char* value = findAttribute(node, "char_id", "c"))
            return value;
    return "-";
}

void dumpRegions(std::ostringstream& out, const PageRegions& regions)
{
    // A page from placePage alone has no regions filled in, so its dump has no such section. The
    // test looks at spans and areas only: the pitch and the current link are left out with them.
    if (regions.spans.empty() && regions.areas.empty())
        return;
    out << "regions pitch " << regions.linePitch << '\n';
    for (const CharIdSpan& span : regions.spans)
        out << "span " << valueText(span.node) << " from " << span.startX << ',' << span.startY << " to "
            << span.endX << ',' << span.endY << '\n';
    for (const LinkArea& area : regions.areas)
        out << "area " << valueText(area.node) << " @" << area.x << ',' << area.y << ' ' << area.width << 'x'
            << area.height << (area.magnified ? " magnified" : "") << '\n';
    // "none" means there is no current link, while "-" means there is one but no value was found
    // on it or around it.
    out << "current link " << (regions.currentLink ? valueText(regions.currentLink) : "none") << '\n';
}

} // namespace

// Writes a header, the lines, the marks in their stored drawing order and last the regions. The
// lines are read from `state` and the marks from `page`, so `page` must have been placed from this
// same state, not changed since; otherwise item and line numbers in the two parts no longer match.
std::string dumpPlacedPage(const PagingState& state, const PlacedPage& page)
{
    std::ostringstream out;
    out << "page @" << state.pageStart << ".." << state.page.next << " lines " << state.page.lines.size()
        << (state.page.endsAtPageBreak ? " page-break" : "") << '\n';
    for (std::size_t k = 0; k < state.page.lines.size(); ++k)
        dumpLine(out, k, state.page.lines[k]);
    for (const PlacedMark& mark : page.marks)
        dumpMark(out, mark, page);
    dumpRegions(out, page.regions);
    return out.str();
}
