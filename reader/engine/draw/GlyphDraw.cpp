// Glyph drawing for outline fonts (Qt text) and registered TEC fonts (bitmaps from the font
// library, rasterised into 32-bit images), upright and turned.
#include "reader/engine/draw/GlyphDraw.h"

#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/draw/GlyphCache.h"
#include "reader/engine/fonts/FontRegistry.h"
#include "reader/engine/fonts/TecFont.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/CharCodeMemo.h"
#include "reader/engine/text/TextConversion.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// The font library renders at most 48-pixel glyphs: 48 strips of 48 bits, as 16-bit units.
constexpr int kMaxGlyphPx = 48;
constexpr int kGlyphUnits = kMaxGlyphPx * kMaxGlyphPx / 16;
// Outline cells larger than this are refused, so a broken size cannot ask for a huge image.
constexpr int kMaxCellPx = 1024;

// Pixel size of an outline font: the size it was given, else what the font system reports.
int outlinePixelSize(const QFont& font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

int registeredNativeSize(int registeredFont)
{
    if (!engine().theViewState || registeredFont < 1 || registeredFont > kRegisteredFontCapacity)
        return 0;
    return engine().theViewState->fontNativeSizes[registeredFont];
}

QRgb opaque(std::uint32_t rgb)
{
    return 0xFF000000u | (rgb & 0xFFFFFFu);
}

// The glyph is culled only while the structured-book engine asks for it (it lays out far more
// than the screen and relies on this to stay fast).
bool outsideDrawingArea(int x, int y, int sizePx)
{
    if (!openBook().drawingSuppressed())
        return false;
    const int margin = 3 * sizePx;
    return x < -margin || x > engine().viewWidth + margin || y < -margin || y > engine().viewHeight + margin;
}

void ensureImage(QImage& image, int width, int height, QImage::Format format)
{
    if (image.width() != width || image.height() != height || image.format() != format)
        image = QImage(width, height, format);
}

// Bold flags of a cached glyph's style: whether the strokes are doubled, and which way.
constexpr int kBoldDoubled = 1;
constexpr int kBoldUpwards = 2; // boldStyle != 0
constexpr int kBoldSingle = 4; // a lone character: an outline glyph turned clockwise doubles downwards

int boldFlags(bool doubled, bool single)
{
    if (!doubled)
        return 0;
    return kBoldDoubled | (engine().boldStyle != 0 ? kBoldUpwards : 0) | (single ? kBoldSingle : 0);
}

// The image of a registered bitmap font's glyph as drawn: rasterised, then turned.
const QImage& renderBitmapGlyph(GlyphDrawState& state, std::uint16_t code, int registeredFont, int rotation)
{
    rasteriseGlyph(code, registeredFont, state.scratchImage, state.imageWidth, state.imageHeight, rotation,
        state.bold, engine().currentTextColour, engine().currentBackgroundColour);
    if (rotation == kRotationUpright)
        return state.scratchImage;
    turnGlyphImage(state.scratchImage, state.turnedImage, rotation);
    return state.turnedImage;
}

const CachedGlyph& bitmapGlyph(
    GlyphDrawState& state, const QString& text, int registeredFont, int rotation, std::uint16_t code)
{
    const std::uint16_t sjis = code ? code : sjisCodeOfFirstChar(text);
    // Without a font catalogue nothing names the font: such a glyph is drawn without the cache.
    if (!engine().theViewState || registeredFont > kRegisteredFontCapacity) {
        static CachedGlyph uncached;
        uncached.image = renderBitmapGlyph(state, sjis, registeredFont, rotation);
        return uncached;
    }
    BitmapGlyphStyle style;
    style.fontId = engine().theViewState->fontCatalogue[registeredFont - 1].fontId;
    style.inkRgb = engine().currentTextColour;
    style.paperRgb = engine().currentBackgroundColour;
    style.widthPx = state.imageWidth;
    style.heightPx = state.imageHeight;
    // Bold smears a bitmap glyph whatever its size; `single` does not change it.
    style.boldFlags = boldFlags(state.bold != 0, false);
    if (const CachedGlyph* kept = findBitmapGlyph(style, sjis, rotation))
        return *kept;
    return keepBitmapGlyph(style, sjis, rotation, renderBitmapGlyph(state, sjis, registeredFont, rotation));
}

// The em square's part above the baseline, as a fraction of the em, from the font's typographic
// metrics (the OS/2 table, read field by field); negative when the font has none that can be used.
double emSquareAscentShare(const QFont& font)
{
    // The same for every size of a face; a page asks for it whenever a row of ruby switches fonts.
    static QHash<QString, double> shares;
    const QString key = font.key();
    if (const auto kept = shares.constFind(key); kept != shares.constEnd())
        return kept.value();
    double share = -1.0;
    const QByteArray os2 = QRawFont::fromFont(font).fontTable("OS/2");
    constexpr int kTypoAscenderOffset = 68;
    constexpr int kTypoDescenderOffset = 70;
    if (os2.size() >= kTypoDescenderOffset + 2) {
        const auto field = [&os2](int offset) {
            return static_cast<std::int16_t>(
                (static_cast<std::uint8_t>(os2[offset]) << 8) | static_cast<std::uint8_t>(os2[offset + 1]));
        };
        const int ascender = field(kTypoAscenderOffset);
        const int descender = field(kTypoDescenderOffset);
        if (ascender > 0 && descender <= 0)
            share = static_cast<double>(ascender) / (ascender - descender);
    }
    shares.insert(key, share);
    return share;
}

// Where the baseline goes in a square cell of the font's pixel size, so that the glyph's em square
// fills the cell: turned, a glyph keeps its place in its cell only when the whole em square is in
// it. Japanese fonts give their em square in the typographic metrics; their line metrics (ascent
// and descent) may add up to more than the em (a Mincho face's line descent can be near twice the
// em square's), and a baseline put at the cell's height less that descent would push the top of
// 「 and ［ out of the cell and move ー off the middle of a vertical line. A font without usable
// typographic metrics keeps its descent under the baseline.
int emSquareBaseline(const QFont& font, int sizePx, int descent)
{
    const double share = emSquareAscentShare(font);
    if (share < 0.0)
        return sizePx - descent;
    return std::clamp(static_cast<int>(std::lround(sizePx * share)), 0, sizePx);
}

// The images of the glyph cell and the painter on the cell, for the prepared font.
void makeCellResources(GlyphDrawState& state)
{
    if (state.glyphPainter)
        return;
    const int sizePx = state.imageWidth;
    state.cellImage = QImage(sizePx, sizePx, QImage::Format_RGB32);
    state.scratchImage = QImage(sizePx, sizePx, QImage::Format_ARGB32);
    state.turnedImage = QImage(sizePx, sizePx, QImage::Format_ARGB32);
    state.glyphPainter = std::make_unique<QPainter>(&state.cellImage);
    if (state.registeredFont == -1)
        state.glyphPainter->setFont(state.cellFont);
    state.glyphPainter->setBackground(rgbToColor(engine().currentBackgroundColour));
    state.backgroundColour = engine().currentBackgroundColour;
}

// Tells the glyph cache which outline font the prepared resources are for, once per preparation.
void matchGlyphCache(GlyphDrawState& state)
{
    if (state.isGlyphCacheMatched)
        return;
    useOutlineGlyphFont(state.cellFont, state.ascent, state.descent, state.cellHeight);
    state.isGlyphCacheMatched = true;
}

// Glyphs up to this size are drawn from the painter's glyph cache whether drawn as text or as a
// glyph run (larger ones are filled as outlines, which the two do differently).
constexpr int kMaxShapedPx = 48;

// Upright outline text as the one glyph it shapes to, for drawGlyphRun at the text's baseline
// point: the glyph, its position and the painter's glyph cache are the same as drawText's, only
// the shaping is skipped. Null when the text must be drawn as text (several glyphs or fonts, a
// glyph moved by the shaper, decorations, a transformed or right-to-left painter, a font sized in
// points).
const QGlyphRun* shapedGlyph(GlyphDrawState& state, QPainter* painter, const QString& text)
{
    const QFont& font = painter->font();
    if (text.isEmpty() || text.size() > 2 || font.pixelSize() <= 0 || font.pixelSize() > kMaxShapedPx
        || font.underline() || font.overline() || font.strikeOut()
        || painter->worldTransform().type() != QTransform::TxNone
        || painter->layoutDirection() == Qt::RightToLeft)
        return nullptr;
    matchGlyphCache(state);
    if (const ShapedText* kept = findShapedText(text))
        return kept->isSingleGlyph ? &kept->run : nullptr;
    ShapedText shaped;
    QTextLayout layout(text, font, painter->device());
    // Shaped in the painter's direction, as drawText shapes. Left-to-right and automatic give a
    // lone character the same level and so the same glyph (only a right-to-left paragraph
    // mirrors a lone bracket), so their runs are kept together.
    QTextOption option;
    option.setTextDirection(painter->layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (line.isValid() && runs.size() == 1 && runs.front().glyphIndexes().size() == 1
        && runs.front().positions().size() == 1
        && runs.front().positions().front() == QPointF(line.x(), line.y() + line.ascent())) {
        shaped.isSingleGlyph = true;
        shaped.run.setRawFont(runs.front().rawFont());
        shaped.run.setGlyphIndexes(runs.front().glyphIndexes());
        shaped.run.setPositions({ QPointF(0, 0) });
    }
    const ShapedText& kept = keepShapedText(text, shaped);
    return kept.isSingleGlyph ? &kept.run : nullptr;
}

// An outline font's glyph drawn into the cell (prepared for `font`), then turned.
const CachedGlyph& outlineGlyph(
    GlyphDrawState& state, const QString& text, const QFont& font, int rotation, bool single)
{
    matchGlyphCache(state);
    const bool doubled = state.bold && state.imageWidth >= kBoldMinimumCellPx;
    OutlineGlyphStyle style;
    style.inkRgb = engine().currentTextColour;
    style.paperRgb = engine().currentBackgroundColour;
    style.boldFlags = boldFlags(doubled, single);
    if (const CachedGlyph* kept = findOutlineGlyph(style, text, rotation))
        return *kept;

    makeCellResources(state);
    QPainter& cell = *state.glyphPainter;
    state.cellImage.fill(rgbToColor(engine().currentBackgroundColour));
    cell.setPen(rgbToColor(engine().currentTextColour));
    const int baseline = state.baseline;
    cell.drawText(0, baseline, text);
    if (doubled) {
        if ((rotation == kRotationClockwise && single) || rotation == kRotationMirrored)
            cell.drawText(0, baseline + 1, text);
        else
            cell.drawText(1, baseline, text);
    }
    state.scratchImage = state.cellImage.convertToFormat(QImage::Format_ARGB32);
    const QImage* drawn = &state.scratchImage;
    if (rotation != kRotationUpright) {
        turnGlyphImage(state.scratchImage, state.turnedImage, rotation);
        drawn = &state.turnedImage;
    }
    const int advancePx = std::min(QFontMetrics(font).horizontalAdvance(text), drawn->height());
    return keepOutlineGlyph(style, text, rotation, *drawn, advancePx);
}

} // namespace

std::uint8_t glyphSizeCode(int sizePx)
{
    for (int index = 0; index < 16; ++index) {
        const auto code = static_cast<std::uint8_t>(index * 16);
        if (tecSizeForCode(code) == sizePx)
            return code;
    }
    return 0x60;
}

void releaseGlyphResources(GlyphDrawState& state)
{
    state.glyphPainter.reset();
    state.cellImage = QImage();
    state.scratchImage = QImage();
    state.turnedImage = QImage();
    state.cellFont = QFont();
    state.savedCellFont = QFont();
    state.penColour = -1;
    state.backgroundColour = -1;
    state.imageBackgroundColour = -1;
    state.isPrepared = false;
    state.isGlyphCacheMatched = false;
    state.registeredFont = -1;
}

void prepareGlyphResources(GlyphDrawState& state, const QFont& font, int registeredFont)
{
    const bool isRegistered = registeredFont >= 1;
    if (state.isPrepared) {
        if (isRegistered && state.registeredFont == registeredFont)
            return;
        if (!isRegistered && state.registeredFont == -1 && state.cellFont == font)
            return;
    }
    releaseGlyphResources(state);
    state.preparationWord = 0;
    state.isGlyphCacheMatched = false;
    int sizePx = 0;
    if (isRegistered) {
        // Registered fonts are loaded into the font library when first drawn.
        if (engine().theViewState && registeredFont <= kRegisteredFontCapacity
            && engine().theViewState->fontHandles[registeredFont] == kFontSlotNotLoaded)
            loadExternalCharFont(registeredFont, 0);
        sizePx = registeredNativeSize(registeredFont);
        state.registeredFont = registeredFont;
        state.ascent = sizePx;
        state.descent = 0;
        state.baseline = sizePx;
        state.callerValue = 0;
    } else {
        state.cellFont = font;
        state.savedCellFont = font;
        const QFontMetrics metrics(font);
        state.ascent = metrics.ascent();
        state.descent = metrics.descent();
        sizePx = outlinePixelSize(font);
        state.baseline = emSquareBaseline(font, sizePx, state.descent);
        state.registeredFont = -1;
    }
    if (sizePx < 1 || sizePx > kMaxCellPx)
        sizePx = 0;
    state.cellWidth = state.cellHeight = state.imageWidth = state.imageHeight = sizePx;
    state.isPrepared = true;
    // The images and the cell painter are made when a glyph is first rendered (most glyphs come
    // from the glyph cache, and a page switches fonts for every row of ruby).
}

int rasteriseGlyph(std::uint16_t code, int registeredFont, QImage& image, int width, int height, int rotation,
    int bold, std::uint32_t foreground, std::uint32_t background)
{
    static int lastSizePx = -1;
    static std::uint8_t lastSizeCode = 0x60;
    if (height != lastSizePx) {
        lastSizeCode = glyphSizeCode(height);
        lastSizePx = height;
    }
    if (width < 1 || height < 1)
        return kTecNoGlyph;
    ensureImage(image, width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);

    if (!engine().theViewState || registeredFont < 1 || registeredFont > kRegisteredFontCapacity)
        return kTecNoGlyph;
    TecFontSelector selector;
    selector.sizeCode = lastSizeCode;
    selector.fontId = engine().theViewState->fontCatalogue[registeredFont - 1].fontId;
    std::array<std::uint16_t, kGlyphUnits> bands {};
    TecGlyphRequest request;
    request.code = code;
    request.font = &selector;
    request.output = bands.data();
    const int status = tecRenderGlyph(&request);
    if (status != kTecOk)
        return status;

    const int glyphWidth = std::min<int>(request.outWidth, kMaxGlyphPx);
    const int glyphHeight = std::min<int>(request.outHeight, kMaxGlyphPx);
    // A glyph narrower than its cell (half-width) leaves the rest of the cell transparent and
    // paints only its ink, so it does not wipe the neighbouring half cell; a full cell paints its
    // background too.
    const bool inkOnly = glyphWidth < width;
    const QRgb ink = opaque(foreground);
    const QRgb paper = inkOnly ? qRgba(0, 0, 0, 0) : opaque(background);
    const bool smearRight = code < 256
        || (engine().boldStyle == 0 && rotation != kRotationClockwise && rotation != kRotationMirrored);
    auto isSet = [&](int col, int row) {
        const std::uint16_t unit = bands[static_cast<std::size_t>((row / 16) * glyphWidth + col)];
        return (unit >> (15 - row % 16)) & 1;
    };
    for (int row = 0; row < height; ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int col = 0; col < std::min(width, glyphWidth); ++col)
            line[col] = row < glyphHeight && isSet(col, row) ? ink : paper;
    }
    if (bold) {
        for (int row = 0; row < std::min(height, glyphHeight); ++row) {
            for (int col = 0; col < std::min(width, glyphWidth); ++col) {
                if (!isSet(col, row))
                    continue;
                if (smearRight && col + 1 < std::min(width, glyphWidth))
                    reinterpret_cast<QRgb*>(image.scanLine(row))[col + 1] = ink;
                else if (!smearRight && row > 0)
                    reinterpret_cast<QRgb*>(image.scanLine(row - 1))[col] = ink;
            }
        }
    }
    return kTecOk;
}

void turnGlyphImage(const QImage& source, QImage& turned, int rotation)
{
    const int size = std::min(source.width(), source.height());
    ensureImage(turned, size, size, source.format());
    for (int row = 0; row < size; ++row) {
        auto* out = reinterpret_cast<QRgb*>(turned.scanLine(row));
        for (int col = 0; col < size; ++col) {
            int sourceRow = row;
            int sourceCol = col;
            switch (rotation) {
            case kRotationClockwise:
                sourceRow = size - 1 - col;
                sourceCol = row;
                break;
            case kRotationCounterClockwise:
                sourceRow = col;
                sourceCol = size - 1 - row;
                break;
            case kRotationMirrored:
                sourceRow = col;
                sourceCol = row;
                break;
            case kRotationFlipped:
                sourceRow = size - 1 - row;
                break;
            default:
                break;
            }
            out[col] = reinterpret_cast<const QRgb*>(source.constScanLine(sourceRow))[sourceCol];
        }
    }
}

void drawGlyph(GlyphDrawState& state, QPainter* painter, int x, int y, const QString& text, const QFont& font,
    int registeredFont, int rotation, bool single, std::uint16_t code)
{
    struct ClipReset {
        GlyphDrawState& state;
        ~ClipReset() { state.clipX = state.clipY = -1; }
    } clipReset { state };

    if (!painter || !painter->isActive())
        return;
    if (rotation != kRotationUpright && rotation != kRotationClockwise
        && rotation != kRotationCounterClockwise && rotation != kRotationMirrored
        && rotation != kRotationFlipped)
        return;
    const bool isRegistered = registeredFont >= 1;
    const int sizePx = isRegistered ? registeredNativeSize(registeredFont) : outlinePixelSize(font);
    if (outsideDrawingArea(x, y, sizePx))
        return;

    // A glyph drawn upright on a landscape page (the marks that stand across a vertical line)
    // takes the square its turned neighbours take, the cell's full height above y, instead of
    // standing on y as a baseline: else it sits lower across the line than the characters beside it.
    const bool inLandscapeCell = engine().plainLayout.uprightInLandscape != 0
        && (rotation == kRotationUpright || rotation == kRotationFlipped);

    if (rotation == kRotationUpright && !isRegistered) {
        const QColor textColour = rgbToColor(engine().currentTextColour);
        prepareGlyphResources(state, font, registeredFont);
        if (inLandscapeCell)
            y -= state.imageHeight - state.baseline;
        if (painter->font() != font)
            painter->setFont(font);
        if (painter->pen().color() != textColour || painter->pen().style() != Qt::SolidLine)
            painter->setPen(textColour);
        state.penColour = engine().currentTextColour;
        const QGlyphRun* glyph = shapedGlyph(state, painter, text);
        const auto drawAt = [&](int atX, int atY) {
            if (glyph)
                painter->drawGlyphRun(QPointF(atX, atY), *glyph);
            else
                painter->drawText(atX, atY, text);
        };
        drawAt(x, y);
        if (state.bold && state.imageWidth >= kBoldMinimumCellPx) {
            if (engine().boldStyle == 0)
                drawAt(x + 1, y);
            else
                drawAt(x, y - 1);
        }
        return;
    }

    prepareGlyphResources(state, font, registeredFont);
    if (state.imageWidth < 1)
        return;
    const CachedGlyph& glyph = isRegistered ? bitmapGlyph(state, text, registeredFont, rotation, code)
                                            : outlineGlyph(state, text, font, rotation, single);
    const QImage& image = glyph.image;
    const int width = image.width();
    const int height = image.height();
    // Turned a quarter (codes 1 and 4) the glyph's advance runs down the image: its start goes
    // where an upright glyph's top is, the ascent above the baseline, so that a turned glyph begins
    // with its cell like its upright neighbours and ends one advance later. Otherwise the image's
    // baseline row lands on y. (A registered glyph fills its height, where both places are the
    // same.)
    const bool advanceDown = rotation == kRotationClockwise || rotation == kRotationMirrored;
    int top = advanceDown ? state.ascent : state.baseline;
    if (inLandscapeCell)
        top = state.imageHeight;
    // A lone glyph turned back a quarter (landscape vertical writing) is drawn with its bottom on
    // y, and so is the cell a moved glyph is kept to: the descent plays no part there.
    if (rotation == kRotationCounterClockwise && single)
        top = state.imageHeight;
    // Where the image lands and which part of it is drawn: a turned glyph of a run (rotation 3
    // without `single`) shows only its lower part, the half cell or the text's advance.
    QPoint at(x, y - top);
    QRect source = image.rect();
    if (rotation == kRotationCounterClockwise && !single) {
        if (isRegistered) {
            const int half = height / 2;
            at = QPoint(x, y - half);
            source = QRect(0, half, width, height - half);
        } else {
            at = QPoint(x, y - glyph.advancePx);
            source = QRect(0, height - glyph.advancePx, width, glyph.advancePx);
        }
    }
    const auto drawPart = [&] {
        if (source == image.rect())
            painter->drawImage(at, image);
        else
            painter->drawImage(at, image, source);
    };
    if (state.clipX != -1) {
        const QRect cellRect(state.clipX, state.clipY - top, state.imageWidth, state.imageHeight);
        if (painter->worldTransform().type() != QTransform::TxNone) {
            painter->save();
            painter->setClipRect(cellRect, painter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
            drawPart();
            painter->restore();
            return;
        }
        // Without a transform, drawing only the part of the image inside the cell paints what
        // clipping the painter to the cell would, without saving and restoring its state.
        const QRect inside = QRect(at, source.size()) & cellRect;
        if (inside.isEmpty())
            return;
        source = QRect(source.topLeft() + (inside.topLeft() - at), inside.size());
        at = inside.topLeft();
    }
    drawPart();
}

void drawRotatedText(QPainter* painter, int x, int y, const QString& text, std::uint32_t background,
    const QFont& font, bool upright)
{
    if (!painter || !painter->isActive())
        return;
    const QFontMetrics metrics(font);
    if (upright) {
        const QFont previous = painter->font();
        painter->setFont(font);
        painter->drawText(x, y + metrics.ascent(), text);
        painter->setFont(previous);
        return;
    }
    const int size = outlinePixelSize(font);
    if (size < 1 || size > kMaxCellPx)
        return;
    QImage square(size, size, QImage::Format_ARGB32);
    QImage turned;
    const QColor ink = painter->pen().color();
    for (const QChar character : text) {
        square.fill(rgbToColor(background));
        {
            QPainter cell(&square);
            cell.setFont(font);
            cell.setPen(ink);
            cell.drawText(0, metrics.ascent(), QString(character));
        }
        turnGlyphImage(square, turned, kRotationCounterClockwise);
        painter->drawImage(x, y - size, turned);
        y -= metrics.horizontalAdvance(character);
    }
}

bool drawOutlineText(QPainter* painter, int x, int y, const QString& text, int size)
{
    if (!painter || !painter->isActive() || !engine().theViewState || !engine().theSettings || size < 1
        || size > kMaxGlyphPx)
        return false;
    const MallocPtr<char> wantedSjis(stringToSjis(QString::fromUtf8(kPreviewFontNameUtf8)));
    if (!wantedSjis)
        return false;
    const QByteArray wanted(wantedSjis.get());
    int found = 0;
    for (int n = 1; n <= std::min<int>(engine().theViewState->fontCount, kRegisteredFontCapacity); ++n) {
        const TecCatalogEntry& entry = engine().theViewState->fontCatalogue[n - 1];
        const QByteArray name(entry.name, static_cast<int>(strnlen(entry.name, sizeof entry.name)));
        if (name == wanted && engine().theViewState->fontNativeSizes[n] == size) {
            found = n;
            break;
        }
    }
    if (!found)
        return false;
    const std::uint8_t savedChoice = engine().theSettings->fontChoice;
    QImage cell;
    for (const QChar character : text) {
        const std::uint16_t code = stringSjisCode(QString(character));
        if (rasteriseGlyph(code, found, cell, size, size, kRotationUpright, 0, engine().currentTextColour,
                engine().currentBackgroundColour)
            == kTecOk)
            painter->drawImage(x, y, cell);
        x += character.unicode() < 0x7F ? size / 2 : size;
    }
    engine().theSettings->fontChoice = savedChoice;
    return true;
}
