// Deriving a structured page's active places from its placed marks: the char_id spans and object
// rectangles a tap is tested against, the pen trace's text cells, the pictures, the telops that
// scroll and the current link and object. The marks go through in drawing order, as the
// placement hands them out, and each is passed on with what the active places make of it: a
// character of a link takes the link colour and its link line, a masked one becomes a solid
// cell. Positions come in the upright page's coordinates; spans are kept in the frame the engine
// gives a press (the page image's point turned into the layout frame), rectangles in the page
// image's pixels. UI thread.
#pragma once

#include "reader/structured/layout/PlacedPage.h"
#include "reader/structured/links/PageRegions.h"

#include <cstdint>

class CharIdRoles;
struct PagingState;

// How the text of the page's links looks.
struct LinkLooks {
    bool colourLinks = true; // false: link text keeps its own colour
    std::uint32_t linkColour = 0;
    bool linkLines = true;
};

class PageRegionBuilder : public PlacedMarkSink {
public:
    // `regions` starts empty and is filled as the marks come; each mark then goes to `next`.
    PageRegionBuilder(const PagingState& state, const CharIdRoles& roles, const LinkLooks& looks,
        PageRegions& regions, PlacedMarkSink* next = nullptr);
    PageRegionBuilder(const PageRegionBuilder&) = delete;
    PageRegionBuilder& operator=(const PageRegionBuilder&) = delete;

    void take(const PlacedMark& mark, const PlacedPicture* picture) override;

private:
    struct Rect {
        int x0, y0, x1, y1; // inclusive corners
    };
    Rect toImage(int x, int y, int w, int h) const;
    Rect toPressFrame(const Rect& image) const;
    void character(PlacedMark& mark);
    void object(const DocNode* node, int x, int y, int w, int h, bool magnified);
    void telop(const PlacedMark& mark);

    const PagingState& state_;
    const CharIdRoles& roles_;
    LinkLooks looks_;
    PageRegions& regions_;
    PlacedMarkSink* next_;
    int imageWidth_ = 0;
    int imageHeight_ = 0;
    // The char_id element of the characters last seen and what it made of them.
    const DocNode* open_ = nullptr;
    bool inside_ = false; // its span was recorded: a link within the page's limit
    bool masked_ = false;
    std::uint32_t maskColour_ = 0;
};

// The page of `state` placed and its regions derived, kept (for dumps and checks).
PlacedPage placePageWithRegions(const PagingState& state, const CharIdRoles& roles, const LinkLooks& looks);
