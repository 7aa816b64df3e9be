// Glyph drawing: every character of a page goes through drawGlyph, either as outline text drawn
// by Qt or as a registered bitmap (TEC) glyph rasterised into a 32-bit image; upright, or turned
// for vertical writing and the landscape holdings. GUI thread only.
//
// Rotation codes: 0 upright, 1 turned 90 degrees clockwise, 3 turned 90 degrees counter-clockwise,
// 4 mirrored across the main diagonal (rows become columns), 5 flipped top to bottom; 2 (and any
// other code) draws nothing.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

class QPainter;

inline constexpr int kRotationUpright = 0;
inline constexpr int kRotationClockwise = 1;
inline constexpr int kRotationNone = 2;
inline constexpr int kRotationCounterClockwise = 3;
inline constexpr int kRotationMirrored = 4;
inline constexpr int kRotationFlipped = 5;

// Bold glyphs are doubled one pixel apart only from this image width on; thinner strokes would
// merge into a blot.
inline constexpr int kBoldMinimumCellPx = 12;

// Chooses the direction of the doubled stroke of bold glyphs: 0 doubles to the right (upright
// text), any other value doubles upwards. Set by the structured-book engine for its own layouts.

// The resources one font needs for drawing glyphs, kept between characters and made again only
// when the font or the registered font changes; the images and the cell painter are made when a
// glyph is first rendered (glyphs already rendered come from the glyph cache, GlyphCache.h).
// Images are declared before the painter that draws on them so that the painter always ends first.
struct GlyphDrawState {
    QImage cellImage; // one character cell of an outline glyph (cellWidth x cellHeight), RGB32
    QImage scratchImage; // the glyph as drawn upright (imageWidth x imageHeight), ARGB32
    QImage turnedImage; // the glyph turned for rotation codes 1, 3, 4 and 5, same size
    QFont cellFont; // the outline font the resources were made for
    QFont savedCellFont;
    std::unique_ptr<QPainter> glyphPainter; // on cellImage, outline fonts only

    int callerValue = 0; // handed in by DrawContext::applyFont, returned by fontInfo
    int savedCallerValue = 0;
    int bold = 0; // non-zero: glyphs at least kBoldMinimumCellPx wide are drawn twice

    int clipX = -1; // the clip cell of the next glyph; -1 = none; reset after every glyph
    int clipY = -1;

    std::int64_t penColour = -1; // cached 0xRRGGBB; -1 = not yet set
    std::int64_t backgroundColour = -1;
    std::int64_t imageBackgroundColour = -1;

    bool isPrepared = false;
    bool isGlyphCacheMatched = false; // the glyph cache was told of this preparation's outline font
    int registeredFont = -1; // the registered font number prepared for; -1 = an outline font
    int ascent = 0;
    int descent = 0;
    // The row of the cell image the glyph's baseline is drawn on: the em square of the font fills
    // the cell from there (outline fonts), or the glyph's height does (registered fonts).
    int baseline = 0;
    int cellHeight = 0;
    int cellWidth = 0;
    int preparationWord = 0; // cleared on every preparation
    int imageHeight = 0;
    int imageWidth = 0;
};

// Makes the resources for an outline font (registeredFont < 1) or for registered font n (the
// 1-based number of the engine's font registry). Nothing happens when they already match.
void prepareGlyphResources(GlyphDrawState& state, const QFont& font, int registeredFont);
void releaseGlyphResources(GlyphDrawState& state);

// Draws `text` (its first character for a registered font) with its baseline at y. `code` is the
// character's Shift-JIS code (lead byte low, second byte high); 0 takes it from `text`.
// `single` marks a lone character (as opposed to a piece of a run), which changes where turned
// half-width glyphs land.
void drawGlyph(GlyphDrawState& state, QPainter* painter, int x, int y, const QString& text, const QFont& font,
    int registeredFont, int rotation, bool single, std::uint16_t code);

// Renders one character of registered font n into `image` (ARGB32, at least width x height):
// set bits take the foreground, clear bits the background, columns beyond a half-width glyph's
// width stay transparent, so a half-width glyph paints only its ink. Colours are 0xRRGGBB.
// Returns 0 or the font library's negative status; on failure the image is all transparent.
int rasteriseGlyph(std::uint16_t code, int registeredFont, QImage& image, int width, int height, int rotation,
    int bold, std::uint32_t foreground, std::uint32_t background);

// The font library's size code for a glyph size in pixels (12 -> 0x40, 16 -> 0x60, 20 -> 0x80,
// 24 -> 0x90, and every other size of the library's table); 0x60 for a size not in the table.
std::uint8_t glyphSizeCode(int sizePx);

// Builds the turned image of `source` (square, size x size) for rotation 1, 3, 4 or 5.
void turnGlyphImage(const QImage& source, QImage& turned, int rotation);

// Text of popups and dialogs: upright at (x, y + ascent), or character by character downwards,
// each turned 90 degrees counter-clockwise on a square of the font's pixel size filled with
// `background` (0xRRGGBB).
void drawRotatedText(QPainter* painter, int x, int y, const QString& text, std::uint32_t background,
    const QFont& font, bool upright);

// The font dialog's preview of the registered font: each character rasterised into a size x size
// cell drawn at (x, y); x advances by the full size, half of it below 0x7F. Returns false (and
// draws nothing) when no registered font of that size can be used.
bool drawOutlineText(QPainter* painter, int x, int y, const QString& text, int size);

// The registered outline font the font dialog previews ("ＤＦパブリW5D" in the catalogue).
inline constexpr char kPreviewFontNameUtf8[] = "ＤＦパブリW5D";
