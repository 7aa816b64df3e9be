// Drawing one character of a plain-text page at a position of the layout space (lines run along
// y and follow each other from the right), in any of the four layout modes: the position is
// mapped to the screen and the glyph turned by the mode, and in vertical writing punctuation,
// small kana and quotes are placed in their corner of the cell. GUI thread only.
#pragma once

#include <QChar>

#include <cstdint>

class DrawContext;

// Maps a layout position (x across the lines, y along the line at the glyph's base) to the page
// image of `context` (its device, else the view) for the layout mode.
void layoutToScreen(const DrawContext& context, int& x, int& y);

// How a character is drawn in vertical writing: the glyph actually drawn (quotes take their
// partner's glyph), the shift from its cell, and whether the shift is small enough for the glyph
// to stay clipped to its cell.
struct GlyphPlacement {
    QChar glyph;
    int dx = 0;
    int dy = 0;
    bool clipToCell = false;
};
GlyphPlacement placeCharInVertical(QChar character);
// The drawing context's rotation code for a character in layout mode `mode`, with the one-pixel
// adjustments of small sizes.
int glyphRotationFor(QChar character, int mode, int* dx, int* dy);

// Draws the Shift_JIS character bytes[0..1] on `context`.
void drawSjisChar(DrawContext& context, int x, int y, const std::uint8_t* bytes);
void drawCharCode(DrawContext& context, int x, int y, QChar character, QChar* replacement);
void drawGlyphAt(DrawContext& context, int x, int y, QChar character);
void drawShiftedGlyph(DrawContext& context, int cellX, int cellY, int x, int y, QChar character);
// A run of half-width bytes drawn as text across the cell (an upright digit pair); `centred`
// centres the run in the cell.
void drawByteRun(DrawContext& context, int x, int y, const std::uint8_t* bytes, int count, bool centred);
void drawCharAt(DrawContext& context, int x, int y, std::uint8_t byte);
void drawQCharAt(DrawContext& context, int x, int y, QChar character);
