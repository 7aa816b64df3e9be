// Drawing a laid-out structured page: the marks its placement hands out (characters at their
// places along the line, ruby beside its base, rules, pictures and the grey placeholder of
// objects, underlines and the hyphen of a split word) painted on a canvas, through the page's
// active places, which colour links and mask text. Full-width characters stand upright in every
// layout mode; half-width characters are turned to run down a vertical line.
// UI thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

class QImage;
class QRect;
struct PagingGeometry;
struct PagingState;

// What the page drawing hands out, in the upright page's coordinates (the cell's top-left
// corner).
class PageCanvas {
public:
    virtual ~PageCanvas() = default;
    virtual void clear(int width, int height) = 0;
    virtual void glyph(int x, int y, int size, std::uint16_t unit, std::uint32_t colour, bool bold) = 0;
    virtual void box(int x, int y, int w, int h, std::uint32_t colour) = 0;
    // A picture of `w` by `h` with its top-left corner at (x, y). In the landscape holdings the
    // picture is held turned a quarter anticlockwise, as the page image holds the page.
    virtual void picture(int /*x*/, int /*y*/, int /*w*/, int /*h*/, const QImage& /*image*/) { }
    // The same, of which only the part inside `clip` shows: an animation's frame larger than the
    // box laid out for it, a side picture cut at the page's edge.
    virtual void clippedPicture(int x, int y, int w, int h, const QImage& image, const QRect& /*clip*/)
    {
        picture(x, y, w, h, image);
    }
    // A half-width character in its own cell of w by h; `turned` turns it a quarter clockwise, as
    // Latin letters run down a vertical line (upright, the narrow letters would overlap).
    virtual void narrowGlyph(
        int x, int y, int w, int h, std::uint16_t unit, std::uint32_t colour, bool bold, bool turned)
    {
        (void)turned;
        glyph(x, y, std::max(w, h), unit, colour, bold);
    }
};

// A canvas on the engine's drawing context for a page of this geometry; used between the
// context's begin and end.
std::unique_ptr<PageCanvas> contextCanvasFor(const PagingGeometry& geometry);
// Draws the page of `state` on `canvas`.
void drawPageOn(const PagingState& state, PageCanvas& canvas);
// Draws it through the engine's drawing context. In the landscape holdings the page image holds
// the page turned a quarter anticlockwise (the viewer frame turns it upright on output).
void drawStructuredPage(const PagingState& state);
