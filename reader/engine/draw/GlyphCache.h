// Glyph images ready to draw, kept across pages for drawGlyph. A page repeats a few hundred
// distinct characters, and rasterising and turning a glyph costs many times more than drawing
// it. An entry holds the glyph exactly as the uncached path would hand it to the painter, stored
// in the format the painter copies fastest: RGB32 when every pixel is opaque, else premultiplied
// ARGB32. Its pixels are wholly opaque or wholly transparent (bitmap glyphs) or all opaque
// (outline glyphs drawn on the cell's background), so the painter draws the same pixels from
// either format. GUI thread only.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QString>

#include <cstdint>

struct CachedGlyph {
    QImage image;
    int advancePx = 0; // outline glyphs: the text's advance, at most the image height
};

// Everything a registered bitmap font's glyph image depends on beside its code and rotation.
// Entries are dropped whenever the font library loads or unloads a font (the bits behind a font
// id may then differ).
struct BitmapGlyphStyle {
    std::uint32_t fontId = 0;
    std::uint32_t inkRgb = 0;
    std::uint32_t paperRgb = 0;
    int widthPx = 0;
    int heightPx = 0;
    int boldFlags = 0; // the bold smear and its direction; 0 without bold
    bool operator==(const BitmapGlyphStyle& other) const;
};

// The glyph of `code` (Shift-JIS, lead byte low) at rotation 0..5, or null when not kept.
const CachedGlyph* findBitmapGlyph(const BitmapGlyphStyle& style, std::uint16_t code, int rotation);
// Keeps the image drawn for that glyph (converted as above) and returns the entry.
const CachedGlyph& keepBitmapGlyph(
    const BitmapGlyphStyle& style, std::uint16_t code, int rotation, const QImage& drawn);

// The outline font the next outline glyphs and shaped texts belong to, as prepared for the glyph
// cell. Entries are kept per font (compared as the font system resolves it, so that a family that
// becomes available later is noticed); a page alternates between its text font and its ruby font.
void useOutlineGlyphFont(const QFont& font, int ascent, int descent, int cellPx);

// Everything an outline glyph image depends on beside the font, the text and the rotation.
struct OutlineGlyphStyle {
    std::uint32_t inkRgb = 0;
    std::uint32_t paperRgb = 0;
    int boldFlags = 0; // the doubled stroke and its direction; 0 without bold
};

const CachedGlyph* findOutlineGlyph(const OutlineGlyphStyle& style, const QString& text, int rotation);
const CachedGlyph& keepOutlineGlyph(
    const OutlineGlyphStyle& style, const QString& text, int rotation, const QImage& drawn, int advancePx);

// Upright outline text as Qt shapes it, so that drawing it again needs no shaping: when the text
// shapes to one glyph of one font at the text's origin, that glyph as a run to draw at the
// baseline point; otherwise no run, and the text is drawn as text.
struct ShapedText {
    bool isSingleGlyph = false;
    QGlyphRun run;
};
const ShapedText* findShapedText(const QString& text);
const ShapedText& keepShapedText(const QString& text, const ShapedText& shaped);

// Frees every entry and forgets the outline fonts; glyphs drawn until the next
// useOutlineGlyphFont are not kept. Called before the application object ends, as the kept runs
// hold font engines.
void dropGlyphCache();
