// The active places of the structured page on display: the char_id spans the line drawing
// recorded and the rectangles of the objects placed on the page. Both tables are rebuilt with
// every page drawing and point into the current entry's tree, so they are valid only until the
// next layout. UI thread.
#pragma once

#include <cstdint>
#include <vector>

struct DocNode;

// More spans than this on one page are neither recorded nor coloured, so they cannot be tapped.
inline constexpr int kMaxCharIdSpans = 128;
// Only the first objects placed on a page can be tapped.
inline constexpr int kMaxLinkAreas = 8;

// A char_id span in the page's layout frame: x across the lines (decreasing from line to line),
// y along them. startY -1: the span has not drawn a character yet. endX = endY = 0: no end.
struct CharIdSpan {
    const DocNode* node = nullptr;
    std::int16_t startX = 0;
    std::int16_t startY = -1;
    std::int16_t endX = 0;
    std::int16_t endY = 0;
};

// An object's rectangle in screen pixels; `magnified` when the picture was drawn enlarged by the
// settings' image magnification factor.
struct LinkArea {
    const DocNode* node = nullptr;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    bool magnified = false;
};

struct PageLinks {
    std::vector<CharIdSpan> spans;
    std::vector<LinkArea> areas;
    bool maskActive = false; // the span being drawn is masked
    bool insideCharId = false;
    bool nestedCharId = false;
    std::uint32_t maskColour = 0; // 0xRRGGBB of the cells of a masked span
    std::uint32_t pageTextColour = 0; // the text colour at the page start
    int linePitch = 0; // across the lines; 0: the engine's line step
};

// The page's tables (one for the open book).
PageLinks& pageLinks();
// Empties both tables and the span words before a page is drawn; the page text colour is kept
// for the masks.
void clearPageLinks(std::uint32_t pageTextColour);

// After the reader left the page (a jump): the spans, rectangles and the book's current link
// point into a tree that is gone, so none of them may be used until the next page is drawn.
void forgetPageLinks();

// Records an object's rectangle; false when the page already holds kMaxLinkAreas.
bool addLinkArea(const LinkArea& area);
// The first area in the order they were added whose rectangle holds (x, y), bounds inclusive;
// null when none.
const LinkArea* findLinkAreaAt(int x, int y);

// Whether a press at (px, py) in the layout frame lies on the span, lines `pitch` pixels apart:
// its first line from its start along the line, its last line up to its end, any place of the
// lines between.
bool spanContainsPoint(const CharIdSpan& span, int px, int py, int pitch);
