// The active places of a placed structured page, as data: the char_id spans and object
// rectangles a tap is tested against, the text cells the pen trace selects from, the pictures a
// look-up by position finds, the telops too long for their line, and the page's current link and
// object. Derived from the page's placed marks (PageRegionBuilder); the drawing only paints
// them. Nodes point into the current entry's tree, so a page's regions are valid only until the
// next layout. UI thread.
#pragma once

#include "reader/structured/image/PageObjects.h"
#include "reader/structured/telop/OverlaySlots.h"
#include "reader/structured/trace/PenTrace.h"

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

struct TelopRegion {
    const DocNode* telop = nullptr;
    TelopPlace place;
};

struct PageRegions {
    std::vector<CharIdSpan> spans; // in the frame the engine gives a press
    std::vector<LinkArea> areas; // in the page image's pixels
    std::vector<TraceCell> cells; // every text cell, in drawing order
    std::vector<PageObjectRecord> pictures; // on the upright page, the first kPageObjectLimit
    std::vector<TelopRegion> telops;
    const DocNode* currentLink = nullptr; // the first span that is no web link ("リンクへ")
    const DocNode* currentObject = nullptr; // the first picture the image view can open
    int linePitch = 0; // across the lines; 0: the engine's line step
};

// Adds an object's rectangle; false when the page already holds kMaxLinkAreas.
bool addLinkArea(PageRegions& regions, const LinkArea& area);
// The first area in the order they were added whose rectangle holds (x, y), bounds inclusive;
// null when none.
const LinkArea* findLinkAreaAt(const PageRegions& regions, int x, int y);

// Whether a press at (px, py) in the layout frame lies on the span, lines `pitch` pixels apart:
// its first line from its start along the line, its last line up to its end, any place of the
// lines between.
bool spanContainsPoint(const CharIdSpan& span, int px, int py, int pitch);
