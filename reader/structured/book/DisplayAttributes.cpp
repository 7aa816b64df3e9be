// The display-value layers: filling the user's layer, the merge and writing a layer into the
// settings.
#include "reader/structured/book/DisplayAttributes.h"

#include "reader/engine/geometry/PageGeometry.h"
#include "reader/engine/draw/PortLayer.h"
#include "reader/engine/layout/CharClasses.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/TextConversion.h"

#include <QFontDatabase>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Layer bytes hold the setting plus 1, so that 0 can mean "not given": setting 0 is stored as 1
// and setting 3 as 4. applyDisplayAttributes takes the 1 off again. Values from 0 to 254 fit; 255
// would wrap to "not given".
std::uint8_t given(std::int32_t value)
{
    return static_cast<std::uint8_t>(value + 1);
}

void copyIfGiven(std::uint8_t& to, std::uint8_t from)
{
    if (from != 0)
        to = from;
}

// The user's font family as a font-name list: Shift_JIS, as the book's lists and the registered
// fonts' names are.
std::string userFontList(const ViewerSettings& s)
{
    // The bounded length keeps the read inside the array even if the name fills it without a
    // terminator.
    const QString family
        = QString::fromLocal8Bit(s.fontFamily, static_cast<int>(strnlen(s.fontFamily, sizeof s.fontFamily)));
    const MallocPtr<char> sjis(stringToSjis(family));
    return sjis ? std::string(sjis.get()) : std::string();
}

// The registered display fonts in registration order: Shift_JIS name and native size.
std::vector<DisplayFontChoice> registeredDisplayFonts()
{
    std::vector<DisplayFontChoice> fonts;
    if (!engine().theViewState)
        return fonts;
    // The count is clamped to the table's capacity before it is used as an index.
    const int count = std::clamp<int>(engine().theViewState->displayFontCount, 0, kRegisteredFontCapacity);
    for (int i = 0; i < count; ++i) {
        const TecCatalogEntry& entry = engine().theViewState->fontCatalogue[i];
        // Native sizes are indexed by font number, which starts at 1, while the catalogue starts
        // at 0. The position in this vector plus 1 is therefore the number selectFontFromList
        // returns. Skipping an entry here would shift the numbers after it.
        fonts.push_back({ std::string(entry.name, strnlen(entry.name, sizeof entry.name)),
            engine().theViewState->fontNativeSizes[i + 1] });
    }
    return fonts;
}

// No registered font of the list: the first listed name that is an installed family (or the
// device family) becomes the display family; an empty list the device family; else no change.
void setFontFamilyFromList(const std::string& list)
{
    if (!engine().theSettings)
        return;
    QString chosen;
    if (list.empty()) {
        chosen = QString::fromLatin1(kDefaultFontFamily);
    } else {
        const QStringList installed = QFontDatabase::families();
        const QStringList names = sjisToStringN(list.data(), static_cast<int>(list.size())).split(u',');
        for (const QString& name : names) {
            // The list's order is the order of preference: the search stops at the first usable
            // name, even if later ones are installed too.
            if (!name.isEmpty()
                && (name == QLatin1String(kDefaultFontFamily) || installed.contains(name)
                    || isRegisteredFontFamily(name))) {
                chosen = name;
                break;
            }
        }
    }
    if (chosen.isEmpty())
        return;
    const QByteArray local = chosen.toLocal8Bit();
    // A longer name is cut so that the terminator still fits in the array.
    const std::size_t length
        = std::min<std::size_t>(local.size(), sizeof engine().theSettings->fontFamily - 1);
    std::memcpy(engine().theSettings->fontFamily, local.constData(), length);
    engine().theSettings->fontFamily[length] = '\0';
}

} // namespace

int layoutModeFor(bool portrait, bool vertical)
{
    // Indexed by vertical + 2 x portrait.
    static constexpr int kModes[4] = { 1, 2, 3, 0 };
    // Portrait with horizontal writing gives index 0 + 2 and so mode 3; landscape with vertical
    // writing gives index 1 and mode 2. The tables in applyEffectiveDisplayAttributes and
    // applyBaselineValue rely on the same numbering.
    return kModes[(vertical ? 1 : 0) + (portrait ? 2 : 0)];
}

bool layerMeansSecondChoice(std::uint8_t byte)
{
    // The mask drops the "fixed" bit 0x80 and bit 0, so 1 and 0x81 mean landscape or horizontal,
    // and 2 and 0x82 mean portrait or vertical.
    return (byte & 0x7E) != 0;
}

// Must run before the book's values reach the settings, as the open does it: this copy is what
// restoreUserDisplayAttributes puts back when the book closes. Without settings the layer stays
// empty and is not marked as taken.
void initDisplayAttributes(DisplayAttributeLayers& layers)
{
    BookDisplayLayer& layer = layers.settingsLayer;
    layer = BookDisplayLayer {};
    if (!engine().theSettings)
        return;
    const ViewerSettings& s = *engine().theSettings;
    layer.portraitHolding = isPortraitHold() ? 2 : 1;
    layer.verticalWriting = isVerticalWriting() ? 2 : 1;
    layer.margin = given(s.margin);
    layer.lineSpacing = given(s.lineSpacing);
    layer.charSpacing = given(s.charSpacing);
    layer.bold = given(s.bold);
    layer.fontSize = given(s.fontSize);
    // Stored as it is, without the added 1, so this field has no "not given" value.
    layer.fontFlag = static_cast<std::uint8_t>(s.fontOption);
    layer.fontName = userFontList(s);
    layers.userLayerTaken = true;
}

void restoreUserDisplayAttributes(const DisplayAttributeLayers& layers, bool skipRecompute)
{
    // An untaken layer must not be applied: its zeros would leave most settings alone but still
    // overwrite the font option and font choice.
    if (layers.userLayerTaken)
        applyDisplayAttributes(layers.settingsLayer, skipRecompute);
}

void applyDisplayAttributes(const BookDisplayLayer& layer, bool skipRecompute)
{
    if (!engine().theSettings)
        return;
    ViewerSettings& s = *engine().theSettings;
    // The layout mode holds holding and direction together, so the current values fill in for
    // whichever of the two the layer leaves open.
    bool portrait = isPortraitHold();
    bool vertical = isVerticalWriting();
    if (layer.portraitHolding != 0)
        portrait = layerMeansSecondChoice(layer.portraitHolding);
    if (layer.verticalWriting != 0)
        vertical = layerMeansSecondChoice(layer.verticalWriting);
    s.layoutMode = layoutModeFor(portrait, vertical);
    if (layer.margin != 0)
        s.margin = layer.margin - 1;
    if (layer.lineSpacing != 0)
        s.lineSpacing = layer.lineSpacing - 1;
    if (layer.charSpacing != 0)
        s.charSpacing = layer.charSpacing - 1;
    if (layer.bold != 0)
        s.bold = layer.bold - 1;
    s.fontOption = layer.fontFlag;
    if (layer.fontSize != 0)
        s.fontSize = layer.fontSize - 1;
    // The font: a registered display font of the size whose name the list gives, else a family
    // the list names ("*": any, so none is chosen from it).
    s.fontChoice = 0;
    // The size has to be stored before this search, because a registered font matches only at
    // exactly that size. An empty list leaves the font choice at 0 and the family as it was.
    if (!layer.fontName.empty()) {
        const int chosen = selectFontFromList(layer.fontName, s.fontSize, registeredDisplayFonts());
        if (chosen > 0) {
            s.fontChoice = static_cast<std::uint8_t>(chosen);
            // A registered font replaces the option the layer has just set.
            s.fontOption = 0;
        } else if (layer.fontName != "*") {
            setFontFamilyFromList(layer.fontName);
        }
    }
    applyFontFamily();
    if (layer.fontSize != 0 || !layer.fontName.empty())
        applyFontSize(s.fontSize);
    if (!skipRecompute)
        recomputeLayoutMetrics();
}

void applyEffectiveDisplayAttributes(DisplayAttributeLayers& layers, bool skipRecompute,
    std::uint8_t entryDirection, const std::string& entryFontList)
{
    BookDisplayLayer& out = layers.effective;
    out = BookDisplayLayer {};
    // The order decides: the book's layer comes second and wins wherever it gives a value. A user
    // margin byte of 3 with a book byte of 1 merges to 1, which is margin 0; with a book byte of 0
    // it stays 3, which is margin 2.
    for (const BookDisplayLayer* layer : { &layers.settingsLayer, &layers.bookLayer }) {
        copyIfGiven(out.verticalWriting, layer->verticalWriting);
        copyIfGiven(out.portraitHolding, layer->portraitHolding);
        copyIfGiven(out.margin, layer->margin);
        copyIfGiven(out.lineSpacing, layer->lineSpacing);
        copyIfGiven(out.charSpacing, layer->charSpacing);
        copyIfGiven(out.bold, layer->bold);
        // Copied without a test, so the book layer's flag is the one that remains, even when it is
        // 0.
        out.fontFlag = layer->fontFlag;
        copyIfGiven(out.fontSize, layer->fontSize);
        if (!layer->fontName.empty())
            out.fontName = layer->fontName;
    }
    // The entry's own direction and font list come last and override both layers.
    copyIfGiven(out.verticalWriting, entryDirection);
    if (!entryFontList.empty())
        out.fontName = entryFontList;
    applyDisplayAttributes(out, skipRecompute);
    // A rotated view keeps the writing direction of a book that fixes the holding and turns the
    // holding over instead.
    if (engine().theSettings && engine().theViewState && engine().theViewState->rotated
        && layers.bookLayer.portraitHolding >= 0x80) {
        // Modes 0 and 2 are the vertical ones and 1 and 3 the horizontal ones, so each exchange
        // changes only the holding: portrait vertical 0 becomes landscape vertical 2.
        static constexpr int kExchanged[4] = { 2, 3, 0, 1 };
        if (engine().theSettings->layoutMode >= 0 && engine().theSettings->layoutMode < 4)
            engine().theSettings->layoutMode = kExchanged[engine().theSettings->layoutMode];
    }
}

// Call it after the user's change is in the settings. The value goes into the user's layer and
// also replaces the book's value where it has one; otherwise the next merge would bring the book's
// value back. With a book margin byte of 3 and a new user margin of 0, both bytes become 1.
void takeUserDisplayValue(DisplayAttributeLayers& layers, DisplayValue value, std::uint8_t* entryDirection)
{
    if (!engine().theSettings)
        return;
    const ViewerSettings& s = *engine().theSettings;
    BookDisplayLayer& user = layers.settingsLayer;
    BookDisplayLayer& book = layers.bookLayer;
    // A book byte of 0 stays 0, since the user's layer already shows through there.
    const auto follow = [](std::uint8_t& bookByte, std::uint8_t userByte) {
        if (bookByte != 0)
            bookByte = userByte;
    };
    // A byte of 0x80 or more is the book's fixed choice and survives: 0x82 stays, while 1 or 2
    // takes the user's value.
    const auto followUnlessFixed = [](std::uint8_t& byte, std::uint8_t userByte) {
        if (byte != 0 && byte < 0x80)
            byte = userByte;
    };
    switch (value) {
    case DisplayValue::LineSpacing:
        user.lineSpacing = given(s.lineSpacing);
        follow(book.lineSpacing, user.lineSpacing);
        break;
    case DisplayValue::CharSpacing:
        user.charSpacing = given(s.charSpacing);
        follow(book.charSpacing, user.charSpacing);
        break;
    case DisplayValue::Bold:
        user.bold = given(s.bold);
        follow(book.bold, user.bold);
        break;
    case DisplayValue::Margin:
        user.margin = given(s.margin);
        follow(book.margin, user.margin);
        break;
    case DisplayValue::Font:
        user.fontSize = given(s.fontSize);
        user.fontFlag = static_cast<std::uint8_t>(s.fontOption);
        user.fontName = userFontList(s);
        follow(book.fontSize, user.fontSize);
        // The merge takes the book's flag without a test, so it must follow the user's even when
        // the book names no font.
        book.fontFlag = user.fontFlag;
        if (!book.fontName.empty())
            book.fontName = user.fontName;
        break;
    case DisplayValue::Direction:
        user.portraitHolding = isPortraitHold() ? 2 : 1;
        user.verticalWriting = isVerticalWriting() ? 2 : 1;
        followUnlessFixed(book.portraitHolding, user.portraitHolding);
        followUnlessFixed(book.verticalWriting, user.verticalWriting);
        if (entryDirection)
            followUnlessFixed(*entryDirection, user.verticalWriting);
        break;
    }
}

// Only the first letter and the length of the value count. A null value returns `fixedByBook`
// unchanged; any other value, even an unknown or empty one, returns its own answer instead.
bool applyBaselineValue(const char* value, bool fixedByBook, std::uint8_t* entryDirection)
{
    if (!value)
        return fixedByBook;
    const std::size_t length = std::strlen(value);
    bool fixed = false;
    int toVertical = -1; // -1: no change
    switch (value[0]) {
    case 'd':
        // Four characters ask for vertical writing without fixing it; five or more also fix it.
        // For 'r' the limit is five characters.
        fixed = length > 4;
        toVertical = 1;
        break;
    case 'w':
        fixed = true;
        toVertical = 1;
        break;
    case 'r':
        fixed = length > 5;
        toVertical = 0;
        break;
    case 't':
        fixed = true;
        toVertical = 0;
        break;
    default:
        break;
    }
    if (engine().theSettings && toVertical >= 0) {
        std::int32_t& mode = engine().theSettings->layoutMode;
        // The holding is kept: landscape goes from 1 to 2 and portrait from 3 to 0, while modes
        // that are already vertical stay. The other branch is the exact reverse.
        if (toVertical == 1)
            mode = mode == 1 ? 2 : mode == 3 ? 0 : mode;
        else
            mode = mode == 2 ? 1 : mode == 0 ? 3 : mode;
        // The first direction recorded for an entry stays, as later values find the byte nonzero.
        // It is read after the mode has changed, so a fixed vertical value gives 2 + 0x80 = 0x82.
        if (entryDirection && *entryDirection == 0)
            *entryDirection = static_cast<std::uint8_t>((isVerticalWriting() ? 2 : 1) + (fixed ? 0x80 : 0));
    }
    if (engine().theSettings)
        recomputeLayoutMetrics();
    return fixed;
}

// Returns the font's number counted from 1, or 0 when none fits. For the list "B,A" at size 24
// with fonts A of size 24 and B of size 16, B fails on its size and A gives 1.
int selectFontFromList(const std::string& list, int charSize, const std::vector<DisplayFontChoice>& fonts)
{
    std::size_t from = 0;
    // Each pass moves past the comma, and after the last name `from` becomes size + 1, which ends
    // the loop. An empty list makes one pass with an empty name and returns 0.
    while (from <= list.size()) {
        std::size_t to = list.find(',', from);
        if (to == std::string::npos)
            to = list.size();
        const std::string name = list.substr(from, to - from);
        // An empty name (",," or a list that ends in a comma) names no font.
        if (!name.empty()) {
            for (std::size_t i = 0; i < fonts.size(); ++i) {
                // A listed name needs to match only the beginning of a font's name; among several
                // matches the one registered first wins.
                if (fonts[i].charSize == charSize && fonts[i].name.compare(0, name.size(), name) == 0)
                    return static_cast<int>(i) + 1;
            }
        }
        from = to + 1;
    }
    return 0;
}

void takeEntryFontList(std::string* entryFontList, const char* utf8)
{
    // The first list taken for an entry stays; later ones are ignored.
    if (!entryFontList || !entryFontList->empty() || !utf8)
        return;
    char sjis[256];
    // A conversion that yields nothing leaves the list empty, so a later call can still fill it.
    if (utf8ToSjis(utf8, sjis, sizeof sjis) > 0)
        entryFontList->assign(sjis);
}
