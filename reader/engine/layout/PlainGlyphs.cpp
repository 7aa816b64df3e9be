// Glyph drawing of plain-text pages: mapping layout positions to the page image, vertical
// placement and the rotation of each glyph by layout mode.
#include "reader/engine/layout/PlainGlyphs.h"

#include "reader/engine/draw/DrawContext.h"
#include "reader/engine/layout/CharClasses.h"
#include "reader/engine/layout/LineCompose.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/CharCodeMemo.h"
#include "reader/engine/text/TextConversion.h"

#include <QString>

#include <array>
#include <cstdlib>
#include <memory>

namespace {

// Membership of a character in the placement tables, looked up once per character instead of
// searching the tables for every glyph of a page.
enum PlacementClass : std::uint8_t {
    // Each class has its own bit, so one table byte can record membership of several lists at
    // once.
    kVerticalPunctuation = 1,
    kSmallKana = 2,
    kQuote = 4,
    kRotatedInVertical = 8,
    kTurnedInVertical = 16,
};

// The tables are constant for the run (made once from the engine's literals).
const std::array<std::uint8_t, 0x10000>& placementClasses()
{
    // Built on the first call, with an entry for each of the 65536 UTF-16 units, so indexing by a
    // QChar needs no range check.
    static const std::unique_ptr<std::array<std::uint8_t, 0x10000>> classes = [] {
        auto table = std::make_unique<std::array<std::uint8_t, 0x10000>>();
        table->fill(0);
        const LayoutTables& t = layoutTables();
        const auto mark = [&](const QString& list, std::uint8_t bit) {
            // Bits are added with OR, so a character found in two lists keeps both classes.
            for (const QChar c : list)
                (*table)[c.unicode()] |= bit;
        };
        mark(t.verticalPunctuation, kVerticalPunctuation);
        mark(t.smallKana, kSmallKana);
        mark(t.rotatedInVertical, kRotatedInVertical);
        mark(t.turnedInVertical, kTurnedInVertical);
        mark(t.quotePairs, kQuote);
        return table;
    }();
    return *classes;
}

std::uint8_t placementClass(QChar character)
{
    return placementClasses()[character.unicode()];
}

int layoutMode()
{
    // Without settings the mode is 0, which takes the default branches of the mapping and of the
    // rotation.
    return engine().theSettings ? engine().theSettings->layoutMode : 0;
}

bool registeredFontSelected()
{
    return engine().theSettings && engine().theSettings->fontChoice > 0;
}

// Page image size: the drawing context's device, else the view size.
int frameWidth(const DrawContext& context)
{
    const QImage* device = context.device();
    return device && !device->isNull() ? device->width() : engine().viewWidth;
}

int frameHeight(const DrawContext& context)
{
    const QImage* device = context.device();
    return device && !device->isNull() ? device->height() : engine().viewHeight;
}

} // namespace

void layoutToScreen(const DrawContext& context, int& x, int& y)
{
    const int g = glyphWidthPx();
    const int s = fontPixelSize();
    switch (layoutMode()) {
    case 1: {
        // Mode 1 mirrors both axes, and the glyph size moves the origin to the opposite side of
        // the cell. In a frame 600 wide with g 12, x 0 becomes 600 - 1 - 12 = 587.
        const int nx = frameWidth(context) - (x + 1) - g;
        const int ny = frameHeight(context) - (y + 1) + s;
        x = nx;
        y = ny;
        break;
    }
    case 2:
    case 3: {
        // The axes swap here, so both results are computed before x or y is overwritten. With
        // height 800 and g 12, the position (10, 30) becomes (18, 789).
        const int nx = y - g;
        const int ny = frameHeight(context) - (x + 1);
        x = nx;
        y = ny;
        break;
    }
    default:
        break;
    }
}

// Tests run in order of precedence: punctuation, small kana, quotes, then the long vowel mark.
// Shifts are in layout space, before the mode mapping, so a positive dx goes right and a negative
// dy goes up on an unturned page.
GlyphPlacement placeCharInVertical(QChar character)
{
    const LayoutTables& t = layoutTables();
    const int s = fontPixelSize();
    const int g = glyphWidthPx();
    const std::uint8_t classes = placementClass(character);
    GlyphPlacement place;
    place.glyph = character;
    if (classes & kVerticalPunctuation) {
        // With s and g both 16 this gives dx 2 + 8 = 10 and dy -(8 + 2) = -10.
        place.dx = s / 8 + s / 2 - (s == 24 ? 1 : 0);
        place.dy = -(g / 2 + g / 8 + (s == 24 ? 2 : 0));
        // The moved glyph still paints its whole cell: kept to its own cell it cannot wipe out
        // the character before it.
        place.clipToCell = true;
        return place;
    }
    if (classes & kSmallKana) {
        place.dx = s / 5 - 1;
        place.dy = -(g / 5);
        // At 20 pixels with g 20 the base shift is (3, -4). The first table entry in a registered
        // font ends at (3, -3), the others at (1, -2).
        if (s == 20) {
            if (character == t.smallKana.at(0) && registeredFontSelected()) {
                place.dy += 1;
            } else {
                place.dx -= 2;
                place.dy += 2;
            }
        } else if (g == 12 && s == 8) {
            place.dx += 1;
        }
    } else if (const int at = classes & kQuote ? static_cast<int>(t.quotePairs.indexOf(character)) : -1;
               at >= 0) {
        // Pairs open, close: a closing quote takes the opening glyph and the reverse, turned
        // into the vertical forms by their position.
        const bool isClosing = at % 2 == 1;
        const bool isSingle = at >= 2;
        place.glyph = t.quotePairs.at(isClosing ? at - 1 : at + 1);
        if (isClosing) {
            place.dx = -s / 2 + (s == 10 ? 2 : 0);
            if (isSingle)
                place.dx += -s / 4 + (s == 24 ? 1 : 0);
        } else {
            place.dx = s / 2 + (isSingle ? s / 4 : 0);
            place.dy = g / 8 + g / 2;
        }
        // Returning here leaves clipToCell false, since a quote's shift can carry it well out of
        // its cell.
        return place;
    } else if (g <= 11 && character == t.longVowelUnit.at(0)) {
        place.dx = -1;
    }
    // Shifts of one to three pixels in total are clipped, as are small kana whatever their shift.
    // An unmoved character counts 0 and is drawn without a cell origin.
    const int moved = std::abs(place.dx) + std::abs(place.dy);
    place.clipToCell = (moved >= 1 && moved <= 3) || (classes & kSmallKana);
    return place;
}

// Modes 1 and 3 use one code for all characters. The others test the class lists, in opposite
// order, which matters just for a character in both.
int glyphRotationFor(QChar character, int mode, int* dx, int* dy)
{
    const int s = fontPixelSize();
    *dx = 0;
    *dy = 0;
    switch (mode) {
    case 1:
        return 3;
    case 3:
        return 0;
    case 2:
        if (placementClass(character) & kTurnedInVertical)
            return 5;
        if (placementClass(character) & kRotatedInVertical)
            return 0;
        if (s < 12)
            *dy = 1;
        return 3;
    default:
        if (placementClass(character) & kRotatedInVertical)
            return 1;
        if (placementClass(character) & kTurnedInVertical)
            return 4;
        if (s <= 11)
            *dx = 1;
        return 0;
    }
}

void drawGlyphAt(DrawContext& context, int x, int y, QChar character)
{
    const int mode = layoutMode();
    int dx = 0;
    int dy = 0;
    const int rotation = glyphRotationFor(character, mode, &dx, &dy);
    x += dx;
    y += dy;
    layoutToScreen(context, x, y);
    // Code 3 is the ordinary turn of mode 2; any other code there raises the flag, which is
    // cleared again right after the draw so that it cannot affect the next glyph.
    const bool upright = mode == 2 && rotation != 3;
    if (upright)
        engine().plainLayout.uprightInLandscape = 1;
    context.drawChar(x, y, storedUnitFromCode(character.unicode()), nullptr, rotation);
    engine().plainLayout.uprightInLandscape = 0;
}

void drawShiftedGlyph(DrawContext& context, int cellX, int cellY, int x, int y, QChar character)
{
    // Just the cell corner is mapped here. The glyph position stays in layout space because
    // drawGlyphAt maps it itself, and mapping it twice would misplace it.
    layoutToScreen(context, cellX, cellY);
    context.setTextOrigin(cellX, cellY);
    drawGlyphAt(context, x, y, character);
}

void drawCharCode(DrawContext& context, int x, int y, QChar character, QChar* replacement)
{
    // Set before the writing direction is tested, so horizontal callers get the character itself;
    // vertical writing then overwrites it with the glyph drawn, which differs for quotes.
    if (replacement)
        *replacement = character;
    if (!isVerticalWriting()) {
        drawGlyphAt(context, x, y, character);
        return;
    }
    const GlyphPlacement place = placeCharInVertical(character);
    if (replacement)
        *replacement = place.glyph;
    if (place.clipToCell)
        drawShiftedGlyph(context, x, y, x + place.dx, y + place.dy, place.glyph);
    else
        drawGlyphAt(context, x + place.dx, y + place.dy, place.glyph);
}

void drawSjisChar(DrawContext& context, int x, int y, const std::uint8_t* bytes)
{
    QChar character;
    // When the conversion fails nothing is drawn and the cell stays as it was.
    if (firstCharOfSjisPair(bytes, &character))
        drawCharCode(context, x, y, character, nullptr);
}

void drawByteRun(DrawContext& context, int x, int y, const std::uint8_t* bytes, int count, bool centred)
{
    const char* text = reinterpret_cast<const char*>(bytes);
    // Centring is done in layout space, before the mapping. A run 12 wide in a 16 pixel cell moves
    // by 2, and one 20 wide by -2, overhanging both sides equally.
    if (centred)
        x += (fontPixelSize() - context.charWidth(text, count)) / 2;
    const int mode = layoutMode();
    layoutToScreen(context, x, y);
    context.drawTextRun(mode == 2, x, y, count, text);
}

void drawQCharAt(DrawContext& context, int x, int y, QChar character)
{
    layoutToScreen(context, x, y);
    // The mode goes to the context directly, so the vertical placement and the rotation by
    // character class do not apply on this path.
    context.drawCharAt(layoutMode(), x, y, character);
}

void drawCharAt(DrawContext& context, int x, int y, std::uint8_t byte)
{
    QChar character;
    if (firstCharOfSjisByte(byte, &character))
        drawQCharAt(context, x, y, character);
}
