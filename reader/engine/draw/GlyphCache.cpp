// The glyph cache: bitmap glyphs in two-step tables per style (no hashing on the hot path),
// outline glyphs in a hash map per font. Everything is dropped together when the images pass a
// size limit.
#include "reader/engine/draw/GlyphCache.h"

#include "reader/engine/fonts/TecFont.h"

#include <QFontInfo>
#include <QHash>

#include <array>
#include <cassert>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// Rotation codes 0..5 of drawGlyph.
constexpr int kRotationCodes = 6;
// Some 3500 glyphs of 24 pixels: more distinct characters than most books use.
constexpr qsizetype kCacheBytesLimit = 8 * 1024 * 1024;
// Bitmap styles kept at once (text and ruby in a colour scheme or two); beyond it the oldest go.
constexpr std::size_t kMaxBitmapFaces = 8;
// Outline fonts kept at once (text and ruby fonts, a dialog font).
constexpr std::size_t kMaxOutlineFaces = 4;

// The glyphs of one lead byte at one rotation, by second byte.
using GlyphPage = std::array<CachedGlyph, 256>;

struct BitmapFace {
    BitmapGlyphStyle style;
    std::array<std::unique_ptr<GlyphPage>, kRotationCodes * 256> pages; // by rotation, lead byte
};

struct OutlineGlyphKey {
    QString text;
    std::uint32_t inkRgb = 0;
    std::uint32_t paperRgb = 0;
    int rotation = 0;
    int boldFlags = 0;
    bool operator==(const OutlineGlyphKey& o) const
    {
        return inkRgb == o.inkRgb && paperRgb == o.paperRgb && rotation == o.rotation
            && boldFlags == o.boldFlags && text == o.text;
    }
};

struct OutlineGlyphHash {
    std::size_t operator()(const OutlineGlyphKey& k) const noexcept
    {
        std::size_t h = qHash(k.text);
        const std::size_t rest = (std::size_t { k.inkRgb } << 32 | k.paperRgb)
            ^ (std::size_t(k.rotation) << 8) ^ std::size_t(k.boldFlags);
        return h ^ (rest + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
    }
};

// An outline font as the font system resolved it for the glyph cell.
struct OutlineFontIdentity {
    QFont font;
    QString family;
    QString style;
    int ascent = 0;
    int descent = 0;
    int cellPx = 0;
    bool operator==(const OutlineFontIdentity& o) const
    {
        return font == o.font && family == o.family && style == o.style && ascent == o.ascent
            && descent == o.descent && cellPx == o.cellPx;
    }
};

struct OutlineFace {
    OutlineFontIdentity font;
    std::unordered_map<OutlineGlyphKey, CachedGlyph, OutlineGlyphHash> glyphs;
    QHash<QString, ShapedText> shaped;
};

struct Cache {
    std::vector<std::unique_ptr<BitmapFace>> faces; // the most recently added last
    BitmapFace* lastFace = nullptr;
    std::uint32_t fontGeneration = 0; // of the font library when the bitmap entries were made
    std::vector<std::unique_ptr<OutlineFace>> outlineFaces; // the most recently added last
    OutlineFace* outlineFace = nullptr; // of the font in use
    qsizetype bytes = 0;

    void dropBitmapGlyphs()
    {
        lastFace = nullptr;
        faces.clear();
    }

    void makeRoomFor(qsizetype more)
    {
        if (bytes + more > kCacheBytesLimit) {
            dropBitmapGlyphs();
            // The outline font in use stays chosen: its entries go, its identity stays.
            for (std::unique_ptr<OutlineFace>& face : outlineFaces) {
                face->glyphs.clear();
                face->shaped.clear();
            }
            bytes = 0;
        }
        bytes += more;
    }

    // Drops the bitmap entries when fonts were loaded or unloaded since they were made.
    void checkFontGeneration()
    {
        const std::uint32_t generation = tecRegistryGeneration();
        if (generation != fontGeneration) {
            dropBitmapGlyphs();
            fontGeneration = generation;
        }
    }

    BitmapFace* face(const BitmapGlyphStyle& style, bool create)
    {
        if (lastFace && lastFace->style == style)
            return lastFace;
        for (const std::unique_ptr<BitmapFace>& face : faces) {
            if (face->style == style) {
                lastFace = face.get();
                return lastFace;
            }
        }
        if (!create)
            return nullptr;
        if (faces.size() >= kMaxBitmapFaces)
            faces.erase(faces.begin()); // its bytes stay counted until the next drop: a bound only
        faces.push_back(std::make_unique<BitmapFace>());
        faces.back()->style = style;
        lastFace = faces.back().get();
        return lastFace;
    }
};

Cache& cache()
{
    static Cache instance;
    return instance;
}

std::size_t pageIndex(std::uint16_t code, int rotation)
{
    assert(rotation >= 0 && rotation < kRotationCodes);
    return static_cast<std::size_t>(rotation) * 256 + (code & 0xFF);
}

// The painter draws the same pixels from either format: see the header.
QImage drawableImage(const QImage& drawn)
{
    if (!drawn.hasAlphaChannel())
        return drawn.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < drawn.height(); ++row) {
        const auto* line = reinterpret_cast<const QRgb*>(drawn.constScanLine(row));
        for (int col = 0; col < drawn.width(); ++col)
            if (qAlpha(line[col]) != 255)
                return drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return drawn.convertToFormat(QImage::Format_RGB32);
}

} // namespace

bool BitmapGlyphStyle::operator==(const BitmapGlyphStyle& o) const
{
    return fontId == o.fontId && inkRgb == o.inkRgb && paperRgb == o.paperRgb && widthPx == o.widthPx
        && heightPx == o.heightPx && boldFlags == o.boldFlags;
}

const CachedGlyph* findBitmapGlyph(const BitmapGlyphStyle& style, std::uint16_t code, int rotation)
{
    Cache& c = cache();
    c.checkFontGeneration();
    BitmapFace* face = c.face(style, false);
    if (!face)
        return nullptr;
    const GlyphPage* page = face->pages[pageIndex(code, rotation)].get();
    if (!page)
        return nullptr;
    const CachedGlyph& glyph = (*page)[code >> 8];
    return glyph.image.isNull() ? nullptr : &glyph;
}

const CachedGlyph& keepBitmapGlyph(
    const BitmapGlyphStyle& style, std::uint16_t code, int rotation, const QImage& drawn)
{
    Cache& c = cache();
    c.checkFontGeneration();
    QImage image = drawableImage(drawn);
    c.makeRoomFor(image.sizeInBytes());
    std::unique_ptr<GlyphPage>& page = c.face(style, true)->pages[pageIndex(code, rotation)];
    if (!page)
        page = std::make_unique<GlyphPage>();
    CachedGlyph& glyph = (*page)[code >> 8];
    glyph.image = std::move(image);
    return glyph;
}

void useOutlineGlyphFont(const QFont& font, int ascent, int descent, int cellPx)
{
    Cache& c = cache();
    const QFontInfo resolved(font);
    OutlineFontIdentity identity;
    identity.font = font;
    identity.family = resolved.family();
    identity.style = resolved.styleName();
    identity.ascent = ascent;
    identity.descent = descent;
    identity.cellPx = cellPx;
    for (const std::unique_ptr<OutlineFace>& face : c.outlineFaces) {
        if (face->font == identity) {
            c.outlineFace = face.get();
            return;
        }
    }
    if (c.outlineFaces.size() >= kMaxOutlineFaces)
        c.outlineFaces.erase(c.outlineFaces.begin()); // its bytes stay counted until the next drop
    c.outlineFaces.push_back(std::make_unique<OutlineFace>());
    c.outlineFace = c.outlineFaces.back().get();
    c.outlineFace->font = identity;
}

const CachedGlyph* findOutlineGlyph(const OutlineGlyphStyle& style, const QString& text, int rotation)
{
    const OutlineFace* face = cache().outlineFace;
    if (!face)
        return nullptr;
    const auto found = face->glyphs.find(
        OutlineGlyphKey { text, style.inkRgb, style.paperRgb, rotation, style.boldFlags });
    return found == face->glyphs.end() ? nullptr : &found->second;
}

const CachedGlyph& keepOutlineGlyph(
    const OutlineGlyphStyle& style, const QString& text, int rotation, const QImage& drawn, int advancePx)
{
    Cache& c = cache();
    CachedGlyph glyph;
    glyph.image = drawableImage(drawn);
    glyph.advancePx = advancePx;
    if (!c.outlineFace) { // no font chosen since the cache was dropped: drawn, not kept
        static CachedGlyph unkept;
        unkept = std::move(glyph);
        return unkept;
    }
    c.makeRoomFor(glyph.image.sizeInBytes());
    OutlineGlyphKey key { text, style.inkRgb, style.paperRgb, rotation, style.boldFlags };
    return c.outlineFace->glyphs.insert_or_assign(std::move(key), std::move(glyph)).first->second;
}

const ShapedText* findShapedText(const QString& text)
{
    const OutlineFace* face = cache().outlineFace;
    if (!face)
        return nullptr;
    const auto found = face->shaped.constFind(text);
    return found == face->shaped.constEnd() ? nullptr : &found.value();
}

const ShapedText& keepShapedText(const QString& text, const ShapedText& shaped)
{
    Cache& c = cache();
    if (!c.outlineFace) { // no font chosen since the cache was dropped: used, not kept
        static ShapedText unkept;
        unkept = shaped;
        return unkept;
    }
    // Counted roughly: the run's few bytes and the text.
    c.makeRoomFor(64);
    return c.outlineFace->shaped.insert(text, shaped).value();
}

void dropGlyphCache()
{
    Cache& c = cache();
    c.dropBitmapGlyphs();
    c.outlineFace = nullptr;
    c.outlineFaces.clear();
    c.bytes = 0;
}
