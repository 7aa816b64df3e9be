// A laid-out plain-text page as text.
#include "reader/engine/layout/PageLayoutDump.h"

#include "reader/engine/layout/LineCompose.h"
#include "reader/engine/text/TextConversion.h"

#include <sstream>

namespace {

// Reads exactly two bytes and needs no terminator, so it serves both a cell's byte pair and a
// placed reading character.
std::string twoByteText(const std::uint8_t* bytes)
{
    return sjisToStringN(reinterpret_cast<const char*>(bytes), 2).toStdString();
}

// The prefixes keep cells with the same characters but different kinds apart: the bytes of "12"
// give "p:12" as a half pair and "u:12" as an upright pair. A kind without a case here,
// kCellParagraph included, prints as "?".
std::string cellText(const plain::LaidOutCell& cell)
{
    const char b1 = static_cast<char>(cell.bytes[0]);
    const char b2 = static_cast<char>(cell.bytes[1]);
    switch (cell.kind) {
    case kCellFullWidth:
        return twoByteText(cell.bytes);
    case kCellHalfWidth:
        return std::string("h:") + b1;
    case kCellHalfPair:
        return std::string("p:") + b1 + b2;
    case kCellUprightPair:
        return std::string("u:") + b1 + b2;
    case kCellHyphen:
        return "-";
    default:
        return "?";
    }
}

void dumpLine(std::ostringstream& out, const plain::LaidOutLine& line)
{
    out << "line " << line.line << " @" << line.startOffset << ".." << line.nextOffset << " x=" << line.x
        << " advance=" << line.advancePx << (line.halfWidthRow ? " latin:" : " japanese:");
    const std::size_t count = line.cells.size();
    // Runs one step past the last cell, because a line end after all the cells has paragraphAt
    // equal to count. With three cells and paragraphAt 3, the fourth pass prints only the mark, at
    // endAlong.
    for (std::size_t i = 0; i <= count; ++i) {
        // The cast keeps the comparison signed, so a paragraphAt of -1 matches no index and prints
        // no mark.
        if (static_cast<int>(i) == line.paragraphAt)
            out << " ¶@" << (i < count ? line.cells[i].along : line.endAlong);
        if (i < count)
            out << ' ' << cellText(line.cells[i]) << '@' << line.cells[i].along;
    }
    out << '\n';
    // The index is what ties a record to its characters: line.readings mixes those of all the
    // line's records, and each pass picks out its own in drawing order.
    for (std::size_t index = 0; index < line.annotations.size(); ++index) {
        const plain::LaidOutAnnotation& record = line.annotations[index];
        // The record's own line is printed since it can be the line before this one, when the base
        // began there.
        out << "  " << (record.kind == plain::AnnotationKind::Emphasis ? "emphasis " : "ruby ") << record.line
            << '/' << record.column << '/' << record.baseLength << ' '
            << sjisToStringN(record.text.data(), static_cast<int>(record.text.size())).toStdString() << ':';
        // A record that could not be placed beside its base has no characters placed.
        for (const plain::PlacedReadingChar& placed : line.readings)
            if (placed.annotation == static_cast<int>(index))
                out << ' ' << twoByteText(placed.bytes) << '@' << placed.x << ',' << placed.y;
        out << '\n';
    }
}

} // namespace

std::string dumpPageLayout(const plain::PageLayout& page)
{
    std::ostringstream out;
    out << "page @" << page.startOffset << ".." << page.endOffset << " lines " << page.lines.size()
        << (page.endOfText ? " end-of-text" : "") << '\n';
    for (const plain::LaidOutLine& line : page.lines)
        dumpLine(out, line);
    return out.str();
}
