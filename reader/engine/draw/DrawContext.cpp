// The drawing context: painter lifecycle, fonts, characters, shapes, copies, images and the
// off-screen mode, all on the page image.
#include "reader/engine/draw/DrawContext.h"

#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/bridges/StructuredServices.h"
#include "reader/engine/draw/GlyphCache.h"
#include "reader/engine/draw/PortLayer.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/FreeMemory.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/CharCodeMemo.h"
#include "reader/engine/text/TextConversion.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QList>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <cstring>

namespace {

DrawContext theContext; // the engine's one drawing object

// Qt refuses smaller outline fonts with a warning and draws nothing legible below this.
constexpr int kMinimumOutlinePx = 5;
constexpr int kDefaultFontPx = 16;
// Memory beside the off-screen image's own bytes that the mode keeps in reserve.
constexpr std::int64_t kOffscreenReserveBytes = 1000000;

// Runs `draw` with a painter on `image`: the context's own painter when it already paints there
// (a QImage takes one painter at a time), else a temporary one. The painter's state is saved
// and restored around the call.
template <typename Draw> void withPainterOn(QPainter* current, QImage* image, Draw draw)
{
    if (!image || image->isNull())
        return;
    if (current && current->isActive() && current->device() == image) {
        current->save();
        // A clip left on the shared painter would cut off part of the copy or fill, so it is off
        // while `draw` runs; restore() brings it back.
        current->setClipping(false);
        draw(*current);
        current->restore();
        return;
    }
    QPainter temporary(image);
    draw(temporary);
}

// Painters and fonts must end while the application object still exists; the context itself
// is a global that outlives it.
void releaseDrawingAtExit()
{
    // The order matters: end() returns early while the off-screen mode is on, so the mode is left
    // first. When painting is suspended end() keeps the painter, and setDevice(nullptr) then
    // deletes it, still before the off-screen image it may paint on is freed.
    theContext.setOffscreen(false);
    theContext.end(true);
    theContext.setDevice(nullptr);
    theContext.releaseOffscreen();
    releaseGlyphResources(theContext.glyphState());
    dropGlyphCache();
}

void registerExitCleanup()
{
    // The routine is added once. A call made before the application object exists leaves the flag
    // clear, so a later painter creation tries again.
    static bool registered = false;
    if (!registered && QCoreApplication::instance()) {
        qAddPostRoutine(releaseDrawingAtExit);
        registered = true;
    }
}

QString decodeSjis(const char* bytes, int length)
{
    if (!bytes)
        return {};
    // A negative length means that `bytes` is NUL-terminated.
    if (length < 0)
        length = static_cast<int>(std::strlen(bytes));
    return sjisToStringN(bytes, length);
}

// Copies `text` into a fixed NUL-terminated field, cut on a character boundary of the local
// (UTF-8) encoding so that no half character is left at the end.
void copyLocal8Bit(const QString& text, char* field, std::size_t capacity)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(bytes.size()), capacity - 1);
    // Steps back while the first byte left out is a continuation byte (10xxxxxx). Three 3-byte
    // characters into a field of 8: the length starts at 7, byte 7 continues the third character,
    // so it drops to 6 and two whole characters remain. The capacity must be at least 1 for the
    // terminator.
    while (length > 0 && length < static_cast<std::size_t>(bytes.size())
        && (static_cast<unsigned char>(bytes[static_cast<int>(length)]) & 0xC0) == 0x80)
        --length;
    std::memset(field, 0, capacity);
    std::memcpy(field, bytes.constData(), length);
}

} // namespace

QColor rgbToColor(std::uint32_t rgb)
{
    // The value is 0xRRGGBB and bits above the low 24 are ignored: 0x336699 gives red 51, green
    // 102, blue 153, fully opaque.
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

int rotationForLayoutMode(int layoutMode)
{
    switch (layoutMode) {
    case 0:
        return kRotationClockwise;
    case 1:
        return kRotationCounterClockwise;
    case 2:
    case 3:
        return kRotationUpright;
    default:
        // drawString takes a negative rotation as an unknown mode and draws nothing.
        return -1;
    }
}

DrawContext* currentDrawContext()
{
    return &theContext;
}

DrawContext::DrawContext() = default;

DrawContext::~DrawContext()
{
    // The painter may be open on the off-screen image, so it has to go before that image is freed.
    deletePainter();
    releaseGlyphResources(glyph_);
    offscreen_.reset();
}

QImage* DrawContext::targetImage() const
{
    if (offscreenActive_ && offscreen_)
        return offscreen_.get();
    return device_;
}

void DrawContext::deletePainter()
{
    // A lent painter is only forgotten here; ending and deleting it stays with the code that lent
    // it.
    if (!painterAttached_)
        delete painter_;
    painter_ = nullptr;
    painterAttached_ = false;
}

void DrawContext::noteDrawingOn(const QPaintDevice* target)
{
    // Only drawing on the device counts as damage; work on the off-screen image is reported when
    // flushOffscreen copies it. The hook runs once and then not again until `damagePending_` is
    // cleared.
    if (!target || target != device_ || damagePending_)
        return;
    damagePending_ = true;
    if (damageHook_)
        damageHook_();
}

QPainter* DrawContext::ensurePainter(bool withFont)
{
    // An existing painter is reused without checking that it still paints on targetImage(), so
    // setDevice and setOffscreen must drop it whenever the target changes. The font is selected
    // only when the painter is created.
    if (!painter_) {
        QImage* target = targetImage();
        // Without a device nothing can be drawn: the operations see no painter and do nothing.
        if (!target || target->isNull())
            return nullptr;
        registerExitCleanup();
        painter_ = new QPainter(target);
        painterAttached_ = false;
        if (withFont)
            selectFont();
    }
    if (!painter_->isActive())
        return nullptr;
    // Damage is noted when the painter is handed out, before the caller has changed a pixel.
    noteDrawingOn(painter_->device());
    return painter_;
}

QPainter* DrawContext::painter()
{
    return ensurePainter(false);
}

void DrawContext::begin()
{
    if (engine().paintingSuspended)
        return;
    // Drops the old painter so that a new one opens with the current font. In off-screen mode
    // end() does nothing, and the painter on the off-screen image goes on being used with the new
    // pen.
    end(true);
    if (!ensurePainter(true))
        return;
    painter_->setPen(rgbToColor(engine().currentTextColour));
    glyph_.penColour = engine().currentTextColour;
}

void DrawContext::end(bool releasePainter)
{
    // While the off-screen mode is on, a begin and end pair inside a page drawing must not close
    // the painter of the off-screen image. setOffscreen(false) therefore clears the flag before it
    // calls this.
    if (engine().paintingSuspended || offscreenActive_)
        return;
    releaseGlyphResources(glyph_);
    if (releasePainter)
        deletePainter();
}

void DrawContext::setDevice(QImage* image)
{
    // In off-screen mode the painter belongs to the off-screen image, so a change of device leaves
    // it alone.
    if (painter_ && painter_->device() != image && !offscreenActive_)
        deletePainter();
    device_ = image;
    if (!image)
        return;
    // The last argument skips only the structured-book part of applyFont; engine().relayout()
    // still runs, so setting a device lays the text out again.
    if (engine().theSettings)
        applyFont(engine().fontFamilyName, engine().theSettings->fontSize, engine().theSettings->bold,
            glyph_.callerValue, false);
}

void DrawContext::attachPainter(QPainter* lent, QImage* image)
{
    if (painter_ && !painterAttached_)
        deletePainter();
    device_ = image;
    selectFont();
    painter_ = lent;
    painterAttached_ = lent != nullptr;
    // selectFont ran before the lent painter was in place, so an outline font is passed on here. A
    // non-zero index means a registered font, for which `font_` is not kept up to date.
    if (painter_ && fontIndex_ == 0)
        painter_->setFont(font_);
}

void DrawContext::detachPainter()
{
    // `device_` stays set, so the next drawing call opens a painter of the context's own on the
    // same image.
    deletePainter();
}

void DrawContext::applyFont(const QString& family, int size, int bold, int callerValue, bool relayout)
{
    if (!family.isEmpty())
        engine().fontFamilyName = family;
    fontSizeTable(true);
    if (size == 0)
        size = kDefaultFontPx;
    if (engine().theSettings) {
        engine().theSettings->bold = bold;
        engine().theSettings->fontSize = size;
    }
    engine().requestedPixelSize = size;
    selectFont();
    if (relayout && openBook().followsFontChange()) {
        // selectFont may have raised the size to the outline minimum (3 becomes 5), so the size
        // asked for is put back before the structured book applies its attributes. The second
        // selectFont then settles the font again after those calls.
        engine().requestedPixelSize = size;
        structured().applyFontAttributes(0);
        structured().applyBoldAttribute(0);
        selectFont();
    }
    if (engine().theSettings) {
        copyLocal8Bit(engine().fontFamilyName, engine().theSettings->fontFamily,
            sizeof engine().theSettings->fontFamily);
        // Runs whatever `relayout` says, and only after the new family, size and weight are in the
        // settings.
        engine().relayout();
        glyph_.bold = engine().theSettings->bold;
    } else {
        glyph_.bold = bold;
    }
    glyph_.callerValue = callerValue;
    glyph_.savedCallerValue = callerValue;
}

void DrawContext::selectFont()
{
    // Chooses between two kinds of font. A registered family comes in fixed sizes and is known by
    // a 1-based index; any other family is an outline font with index 0, drawn through `font_`.
    // charWidth and drawGlyph receive or read that index, so it must be settled before they run.
    if (isRegisteredFontFamily(engine().fontFamilyName)) {
        const int size = engine().theSettings ? engine().theSettings->fontSize : engine().requestedPixelSize;
        QList<int> sizes;
        registeredFontSizes(engine().fontFamilyName, sizes);
        // With sizes 12, 16 and 24, a size of 16 gives 2, while 20 is not found (-1) and gives 0,
        // the value outline fonts use.
        const int position = static_cast<int>(sizes.indexOf(size)) + 1; // 0 when absent
        if (engine().theSettings)
            engine().theSettings->fontChoice = static_cast<std::uint8_t>(position);
        fontIndex_ = position;
        engine().requestedPixelSize = engine().actualPixelSize = size;
        return;
    }
    if (engine().theSettings)
        engine().theSettings->fontChoice = 0;
    fontIndex_ = 0;
    font_.setFamily(engine().fontFamilyName);
    font_.setPixelSize(std::max(engine().requestedPixelSize, kMinimumOutlinePx));
    if (painter_ && painter_->isActive())
        painter_->setFont(font_);
    // The size really set is written back to both fields, so a request below the minimum is lost
    // here: 3 leaves 5 in each.
    engine().requestedPixelSize = engine().actualPixelSize = font_.pixelSize();
}

void DrawContext::fontInfo(
    QString* family, int* actualSize, int* requestedSize, int* bold, int* callerValue) const
{
    // Each output may be null when the caller does not need it.
    if (family)
        *family = engine().fontFamilyName;
    if (actualSize)
        *actualSize = engine().actualPixelSize;
    if (requestedSize)
        *requestedSize = engine().requestedPixelSize;
    if (bold)
        *bold = glyph_.bold;
    if (callerValue)
        *callerValue = glyph_.callerValue;
}

void DrawContext::setFontFlag(int value)
{
    glyph_.bold = value;
}

int DrawContext::charWidth(const char* bytes, int length) const
{
    if (!bytes)
        return 0;
    if (length < 0)
        length = static_cast<int>(std::strlen(bytes));
    // Registered fonts give every byte half the pixel size, so at 16 a two-byte character is 2 * 8
    // = 16 wide. The division drops the remainder: at 15 it is 2 * 7 = 14.
    if (fontIndex_ > 0)
        return length * (engine().actualPixelSize / 2);
    // Measures with a copy, built from the family and size the engine holds now, so the font used
    // for drawing is not changed.
    QFont measured(font_);
    measured.setFamily(engine().fontFamilyName);
    measured.setPixelSize(std::max(engine().requestedPixelSize, kMinimumOutlinePx));
    return QFontMetrics(measured).horizontalAdvance(decodeSjis(bytes, length));
}

void DrawContext::drawChar(int x, int y, std::uint16_t unit, const QString* text, int rotation)
{
    QPainter* active = ensurePainter(true);
    if (!text) {
        // Refilled in place: a page draws thousands of characters through here.
        engine().drawCharScratch.resize(1);
        // The scratch string was resized to one unit just above; indexing it while empty would be
        // out of range.
        engine().drawCharScratch[0] = QChar(codeFromStoredUnit(unit));
        text = &engine().drawCharScratch;
    }
    drawGlyph(glyph_, active, x, y, *text, font_, fontIndex_, rotation, true, 0);
}

void DrawContext::setTextOrigin(int x, int y)
{
    glyph_.clipX = x;
    glyph_.clipY = y;
}

void DrawContext::drawTextRun(bool vertical, int x, int y, int count, const char* bytes)
{
    if (!bytes || count <= 0)
        return;
    QPainter* active = ensurePainter(true);
    const int rotation = vertical ? kRotationCounterClockwise : kRotationUpright;
    QString character;
    // Each byte is handled as a character of its own, so a two-byte character is not joined here.
    // A vertical run climbs the image: three bytes in a registered font of size 16 starting at y =
    // 100 are drawn at 100, 92 and 84.
    for (int i = 0; i < count; ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        QChar decoded;
        if (firstCharOfSjisByte(byte, &decoded)) {
            character.resize(1);
            character[0] = decoded;
        } else {
            // A byte without a character of its own is still passed on as `code` and still moves
            // the position by its width.
            character.clear();
        }
        const auto code = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[i]));
        drawGlyph(glyph_, active, x, y, character, font_, fontIndex_, rotation, false, code);
        const int advance = charWidth(bytes + i, 1);
        if (vertical)
            y -= advance;
        else
            x += advance;
    }
}

void DrawContext::drawCharAt(int layoutMode, int x, int y, QChar character)
{
    drawString(layoutMode, x, y, QString(character));
}

void DrawContext::drawString(int layoutMode, int x, int y, const QString& text)
{
    const int rotation = rotationForLayoutMode(layoutMode);
    if (rotation < 0)
        return;
    QPainter* active = ensurePainter(true); // may select the font, and so the font index
    drawGlyph(glyph_, active, x, y, text, font_, fontIndex_, rotation, false, 0);
}

void DrawContext::eraseAll()
{
    const QColor background = rgbToColor(engine().currentBackgroundColour);
    // Erasing goes to the device even in off-screen mode, and it bypasses ensurePainter, so the
    // damage has to be noted here. Without a device both calls return before `device_` is used.
    noteDrawingOn(device_);
    withPainterOn(painter_, device_, [&](QPainter& p) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(device_->rect(), background);
    });
}

void DrawContext::fillRect(int x, int y, int w, int h, std::uint32_t colour)
{
    if (QPainter* active = ensurePainter(true))
        active->fillRect(x, y, w, h, rgbToColor(colour));
}

void DrawContext::xorFillRect(int x, int y, int w, int h, std::uint32_t colour)
{
    QPainter* active = ensurePainter(true);
    if (!active)
        return;
    // The painter is shared by later drawing calls, which would go on combining by XOR if the mode
    // were not put back.
    const QPainter::CompositionMode previous = active->compositionMode();
    active->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    active->fillRect(x, y, w, h, rgbToColor(colour));
    active->setCompositionMode(previous);
}

void DrawContext::drawRect(int x, int y, int w, int h, std::uint32_t colour)
{
    QPainter* active = ensurePainter(true);
    if (!active || w <= 0 || h <= 0)
        return;
    // The outline covers exactly the w x h pixels from (x, y), like the fills; four one-pixel
    // fills keep that exact whatever the pen's end-point rules.
    const QColor pen = rgbToColor(colour);
    active->save();
    active->fillRect(x, y, w, 1, pen);
    active->fillRect(x, y + h - 1, w, 1, pen);
    active->fillRect(x, y, 1, h, pen);
    // The last column is x + w - 1: with x = 10 and w = 5 it is 14. When w or h is 1, opposite
    // sides fall on the same pixels, which does no harm with an opaque colour.
    active->fillRect(x + w - 1, y, 1, h, pen);
    active->restore();
}

void DrawContext::drawLine(int x1, int y1, int x2, int y2, std::uint32_t colour)
{
    QPainter* active = ensurePainter(true);
    if (!active)
        return;
    active->save();
    active->setRenderHint(QPainter::Antialiasing, false);
    // A pen of width 0 is cosmetic: it stays one pixel wide under any painter transform.
    active->setPen(QPen(rgbToColor(colour), 0));
    active->drawLine(x1, y1, x2, y2);
    active->restore();
}

void DrawContext::bitBlt(int x, int y, int w, int h, int dx, int dy, std::uint32_t colour, bool fill)
{
    QImage* target = targetImage();
    if (!target || target->isNull() || w <= 0 || h <= 0)
        return;
    // The block is copied out first because source and destination usually overlap; drawing
    // straight from the target would read pixels already overwritten.
    const QImage moved = target->copy(x, y, w, h);
    noteDrawingOn(target);
    withPainterOn(painter_, target, [&](QPainter& p) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(x + dx, y + dy, moved);
        if (!fill)
            return;
        const QColor strip = rgbToColor(colour);
        // At most one strip is filled, and `dx` decides before `dy`. With x = 0, w = 100 and dx =
        // 10 the block moves to 10..109 and columns 0..9 are filled; with dx = -10 the strip is
        // columns 90..99.
        if (dx > 0)
            p.fillRect(x, y, dx, h, strip);
        else if (dx < 0)
            p.fillRect(x + w + dx, y - std::abs(dy), -dx, h, strip);
        else if (dy > 0)
            p.fillRect(x, y, w, dy, strip);
        else if (dy < 0)
            p.fillRect(x, y + h - std::abs(dy), w, -dy, strip);
    });
}

void DrawContext::drawImage(int x, int y, const QImage& image)
{
    QPainter* active = ensurePainter(false);
    if (!active || image.isNull())
        return;
    // Low-depth and palette images are widened to 32 bits (8-bit and 16-bit targets would lose
    // colour); an image with alpha is composed over the page background first.
    QImage source = image.depth() < 8
        ? image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32)
        : image;
    if (source.hasAlphaChannel()) {
        QImage composed(source.size(), QImage::Format_RGB32);
        composed.fill(rgbToColor(engine().currentBackgroundColour));
        {
            // The inner block ends this painter before `composed` is drawn from.
            QPainter over(&composed);
            over.drawImage(0, 0, source);
        }
        active->drawImage(x, y, composed);
        return;
    }
    active->drawImage(x, y, source);
}

// Switching on returns whether the mode is now active; switching off returns whether it had been.
// The image outlives the mode, so the next switch on at the same view size needs no new
// allocation.
bool DrawContext::setOffscreen(bool on)
{
    if (!on) {
        if (!offscreenActive_)
            return false;
        // Cleared before end(), which would otherwise return early and leave the painter open on
        // the off-screen image.
        offscreenActive_ = false;
        end(true);
        return true;
    }
    if (offscreenActive_)
        return true;
    end(true);
    if (engine().viewWidth <= 0 || engine().viewHeight <= 0) {
        offscreen_.reset();
        return false;
    }
    if (!offscreen_ || offscreen_->width() != engine().viewWidth
        || offscreen_->height() != engine().viewHeight) {
        offscreen_.reset();
        // Four bytes per pixel plus the reserve: a 600 x 800 view asks for 1,920,000 + 1,000,000 =
        // 2,920,000 bytes. The first factor is widened so that the product is computed in 64 bits.
        const std::int64_t request
            = std::int64_t { engine().viewWidth } * engine().viewHeight * 4 + kOffscreenReserveBytes;
        if (!ensureFreeMemory(request, 0)) {
            offscreenActive_ = false;
            return false;
        }
        offscreen_ = std::make_unique<QImage>(engine().viewWidth, engine().viewHeight, QImage::Format_RGB32);
        // QImage reports a failed allocation as a null image, not by an exception, so it is
        // checked before a painter is opened on it.
        if (offscreen_->isNull()) {
            offscreen_.reset();
            return false;
        }
    }
    // end(true) above keeps the painter when painting is suspended; this drops it in that case
    // too.
    deletePainter();
    painter_ = new QPainter(offscreen_.get());
    painterAttached_ = false;
    // A reused image still holds the page drawn last, so it is cleared to the background each time
    // the mode starts.
    painter_->fillRect(offscreen_->rect(), rgbToColor(engine().currentBackgroundColour));
    offscreenActive_ = true;
    // This painter was not made by ensurePainter, so it gets its font here.
    selectFont();
    return true;
}

void DrawContext::flushOffscreen()
{
    if (!offscreenActive_ || !offscreen_ || !device_)
        return;
    noteDrawingOn(device_);
    // The context's painter is on the off-screen image now, so the copy runs through a temporary
    // painter on the device. This must happen before the mode is switched off, as the check above
    // requires it to be active.
    withPainterOn(painter_, device_, [&](QPainter& p) {
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, *offscreen_);
    });
}

void DrawContext::releaseOffscreen()
{
    // Leaving the mode first ends the painter that draws into the image.
    setOffscreen(false);
    offscreen_.reset();
}

void DrawContext::redrawPageOffscreen()
{
    const QRect page(0, 0, engine().viewWidth, engine().viewHeight);
    PageRedrawHook redraw = pageRedrawHook();
    // The page is built out of sight and reaches the device in one copy. If the off-screen image
    // cannot be had, the page is drawn straight to the device below. The mode is off afterwards
    // even if it was on before the call.
    if (setOffscreen(true)) {
        if (redraw)
            redraw(page);
        flushOffscreen();
        setOffscreen(false);
        return;
    }
    if (redraw)
        redraw(page);
}

void applyCurrentFontSize()
{
    if (!engine().theSettings)
        return;
    DrawContext& context = theContext;
    // Must be set before selectFont, whose outline branch reads it. The cell size is taken
    // afterwards from the size that resulted: a setting of 3 with an outline font gives cells of 5
    // x 5. Unlike applyFont, this does not run engine().relayout().
    engine().requestedPixelSize = engine().theSettings->fontSize;
    context.setFontFlag(engine().theSettings->bold);
    context.selectFont();
    engine().fontCellWidth = engine().actualPixelSize;
    engine().fontCellHeight = engine().actualPixelSize;
}
