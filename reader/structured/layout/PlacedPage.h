// A laid-out structured page placed on the view: every character, ruby character, rule, picture,
// placeholder, underline and split word's hyphen at its place in the upright page, in the order
// the page is drawn (later marks over earlier ones). Lines justified or aligned in their
// paragraph have their characters moved along them; vertical writing puts lines from right to
// left. The page's active places (links, objects, text cells) are derived from these marks
// (PageRegionBuilder); the drawing paints them and nothing else. Placing decodes the page's
// pictures, whose sizes set the places: the marks are handed out one by one as they are placed,
// so that a picture is drawn (and its animation started) before the next one is looked up in the
// picture cache, and a decoded picture is held no longer than its drawing. UI thread.
#pragma once

#include "reader/structured/image/ObjectPlacement.h"
#include "reader/structured/links/PageRegions.h"

#include <QRect>

#include <cstddef>
#include <cstdint>
#include <vector>

struct DocNode;
struct PagingState;

enum class PlacedKind : std::uint8_t {
    // A character of the flow (item `item`) in its cell at (x, y), `h` across the line, `w` along
    // it; in the look of item `styleItem` (its group's first): `colour` and `bold`, unless the
    // page's active places make it part of a link (`linked`, in the colour given, with a link line
    // when `linkLine`) or mask it (`masked`: a solid cell in `colour`). `joined`: drawn a second
    // time at (x2, y2), so that hyphens, dashes and rules in a row join.
    Char,
    // A glyph in the square cell at (x, y) of side `w`: ruby, or a character of a horizontal run.
    Glyph,
    // A half-width glyph in its own cell of w by h, `turned` a quarter clockwise.
    NarrowGlyph,
    // A filled rectangle: a rule, an underline, a placeholder.
    Box,
    // Picture `index` of the page at (x, y); `clipped`: only its part inside its area shows.
    Picture,
    // An object that is not shown as a picture but can be tapped at the rectangle.
    ObjectPlace,
    // The telop of line `index`, `x` across from the first line's edge and `w` thick.
    Telop,
};

struct PlacedMark {
    PlacedKind kind = PlacedKind::Box;
    bool bold = false;
    bool turned = false;
    bool joined = false;
    bool linked = false;
    bool linkLine = false;
    bool masked = false;
    std::uint16_t unit = 0;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    int x2 = 0;
    int y2 = 0;
    std::uint32_t colour = 0;
    std::size_t item = 0;
    std::size_t styleItem = 0;
    std::size_t index = 0;
    const DocNode* node = nullptr;
};

struct PlacedPicture {
    ObjectImage picture;
    bool clipped = false;
    QRect area; // what shows of a clipped picture
};

// Takes the marks of a page as they are placed; `picture` is given with a Picture mark.
class PlacedMarkSink {
public:
    virtual ~PlacedMarkSink() = default;
    virtual void take(const PlacedMark& mark, const PlacedPicture* picture) = 0;
};

struct PlacedPage {
    std::vector<PlacedMark> marks;
    std::vector<PlacedPicture> pictures; // by the Picture marks' `index`
    PageRegions regions; // filled when the page's active places were derived
};

// Keeps the marks handed to it, and their pictures, in a page.
class PlacedPageKeeper : public PlacedMarkSink {
public:
    explicit PlacedPageKeeper(PlacedPage& page)
        : page_(page)
    {
    }
    void take(const PlacedMark& mark, const PlacedPicture* picture) override;

private:
    PlacedPage& page_;
};

// True for vertical writing, where a page's lines run from right to left.
bool placedVertically(const PagingState& state);
// Places the page of `state` (its lines and the floats beside them), handing every mark to
// `sink` in drawing order.
void placePage(const PagingState& state, PlacedMarkSink& sink);
// The same, kept (for dumps and checks), without the page's active places.
PlacedPage placePage(const PagingState& state);
