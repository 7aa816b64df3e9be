// A plain-text page as the layout leaves it: each line's cells where they stand along the line,
// its ruby and emphasis records and the places of their characters, and where the page and each
// line begin and end in the text block. The page drawing paints it; traced text, selection and
// dumps read it, so none of them lays the page out again. Positions are in layout space: x across
// the lines (falling from line to line), y along them; the layout modes map it onto the page
// image when it is drawn. GUI thread only.
#pragma once

#include "reader/engine/state/EngineTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plain {

// One cell as composition and kinsoku left it (kind and character bytes as the composed row
// holds them, see LineCompose.h) and where it stands: `along` is the y the glyph is drawn at (its
// base), `advancePx` the pixels along the line it takes before the next cell begins (0 for a
// hyphen past the line end).
struct LaidOutCell {
    std::uint8_t kind = 0;
    std::uint8_t bytes[2] = { 0, 0 };
    int along = 0;
    int advancePx = 0;
};

// A ruby reading or emphasis marks as composition records them: beside the base that begins at
// `column` (1-based) of line `line` (the line before the one composed when the base began there),
// `baseLength` cells long; `text` holds the reading's two-byte characters.
struct LaidOutAnnotation {
    AnnotationKind kind = AnnotationKind::Ruby;
    int line = 0;
    int column = 0;
    int baseLength = 0;
    std::string text;
};

// One two-byte character of a reading where it is drawn in the ruby font (layout space), and the
// index of its record among the line's annotations.
struct PlacedReadingChar {
    int x = 0;
    int y = 0;
    std::uint8_t bytes[2] = { 0, 0 };
    int annotation = 0;
};

struct LaidOutLine {
    int line = 0; // its index on the page
    // Byte offsets in the text block: where the line's text begins and where the next line's
    // does (line ends, joined breaks and the rest of a ruled line skipped).
    std::ptrdiff_t startOffset = 0;
    std::ptrdiff_t nextOffset = 0;
    int x = 0; // across: the x its glyphs are drawn at
    int advancePx = 0; // the full-width advance the row is spread with
    bool halfWidthRow = false; // a row of Latin text, laid out with proportional advances
    // The source's line end among the cells: traced text takes it as an LF before cell
    // `paragraphAt` (at the end when it equals the cell count); -1 when the row did not end at
    // one.
    int paragraphAt = -1;
    int endAlong = 0; // the y after the last cell
    std::vector<LaidOutCell> cells;
    std::vector<LaidOutAnnotation> annotations;
    // The characters of the readings drawn with this line, in drawing order; a reading whose
    // base began on the line before stands beside that line.
    std::vector<PlacedReadingChar> readings;
};

struct PageLayout {
    // Byte offsets in the text block of the page's first character and of the one after the page.
    std::ptrdiff_t startOffset = 0;
    std::ptrdiff_t endOffset = 0;
    bool endOfText = false; // the text ended on this page
    std::vector<LaidOutLine> lines; // lines[i].line == i
};

} // namespace plain
