// What the page drawing does for the active places of a page: it records the char_id spans and
// object rectangles where the reader can tap them, colours link text and draws its link line,
// paints masked text as solid cells, and hands the telops too long for their line to the
// scrolling slots (marked stale before the page, purged after it). Positions come in the upright page's
// coordinates; spans are kept in the frame the engine gives a press (the page image's point turned into the
// layout frame), rectangles in the page image's pixels. One per page drawing. UI thread.
#pragma once

#include <cstdint>

class PageCanvas;
struct DocNode;
struct FlowItem;
struct LineSpan;
struct PagingGeometry;

class PageLinkMarks {
public:
    // Clears the page's spans, rectangles and current link; marks the telop slots stale.
    PageLinkMarks(const PagingGeometry& geometry, PageCanvas& canvas);
    // Ends the span still open; frees the slots of telops no longer on the page.
    ~PageLinkMarks();
    PageLinkMarks(const PageLinkMarks&) = delete;
    PageLinkMarks& operator=(const PageLinkMarks&) = delete;

    // The lines of the page are `pitch` pixels apart.
    void setLinePitch(int pitch);
    // A character cell of `item` at upright (x, y), w by h, is about to be drawn: false when it
    // was painted as a masked cell; otherwise `*colour` is what to draw the glyph in.
    bool glyph(const FlowItem& item, int x, int y, int w, int h, std::uint32_t* colour);
    // An object drawn at the upright rectangle; `magnified` when the settings enlarged it.
    void object(const DocNode* node, int x, int y, int w, int h, bool magnified);
    // A telop's line `across` pixels in from the page's first line edge, `extent` pixels thick.
    void telop(const LineSpan& line, int across, int extent);

private:
    void endSpan();

    const PagingGeometry& geometry_;
    PageCanvas& canvas_;
    bool vertical_ = false;
    const DocNode* open_ = nullptr;
    bool linkColour_ = false;
};
