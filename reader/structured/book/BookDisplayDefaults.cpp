// The keyword and code tables of the book's display record.
#include "reader/structured/book/BookDisplayDefaults.h"

#include "reader/engine/geometry/PageGeometry.h"
#include "reader/engine/draw/PortLayer.h"
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/layout/CharClasses.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/TextConversion.h"

#include <cstring>
#include <optional>
#include <string>

namespace {

// One word of a table and the value it stands for. No word in a table is the beginning of another,
// which prefix matching needs to stay independent of the order.
struct Keyword {
    const char* word;
    int value;
};

constexpr Keyword kSpacingWords[]
    = { { "maximum", 4 }, { "big", 3 }, { "medium", 2 }, { "small", 1 }, { "minimum", 0 } };
constexpr Keyword kMarginWords[] = { { "big", 2 }, { "medium", 1 }, { "small", 0 } };
// Unlike the spacing values, these are not stored as they stand: they pass through
// fontSizeAtMost() first.
constexpr Keyword kFontSizeWords[]
    = { { "maximum", 48 }, { "big", 36 }, { "medium", 24 }, { "small", 20 }, { "minimum", 16 } };
constexpr std::size_t kFontListLimit = 256;

// A keyword matches over its own length, so "bigger" reads as "big".
template <std::size_t N> std::optional<int> lookUp(const std::string& text, const Keyword (&words)[N])
{
    // The first match wins and case counts, so "Big" matches nothing; neither does an empty text.
    for (const Keyword& k : words) {
        if (std::strncmp(text.c_str(), k.word, std::strlen(k.word)) == 0)
            return k.value;
    }
    return std::nullopt;
}

// A spacing or margin keyword: a recognised one sets the book's default, the settings value and
// the layer byte; otherwise the book's default is the settings value.
template <std::size_t N>
void applyKeyword(std::optional<std::string>& keyword, const Keyword (&words)[N], std::int32_t& setting,
    std::uint8_t& bookDefault, std::uint8_t& layerByte)
{
    // The layer byte holds the value plus one, so that even "minimum" (0) leaves a non-zero byte.
    // "small" spacing gives setting 1 and layer byte 2. An unknown word such as "tiny" changes
    // neither, and the default below takes the setting as it was.
    if (keyword) {
        if (const std::optional<int> value = lookUp(*keyword, words)) {
            setting = *value;
            layerByte = static_cast<std::uint8_t>(*value + 1);
        }
        keyword.reset();
    }
    bookDefault = static_cast<std::uint8_t>(setting);
}

// Gives a set only when the book's code selects its own and the text is there. The buffer has one
// unit per UTF-8 byte plus one, which is enough because no character takes more 16-bit units than
// bytes. It starts zeroed and is not trimmed, so the set can end in several zeros.
LineBreakSet lineBreakSet(bool own, const std::optional<std::string>& text)
{
    if (!own || !text)
        return std::nullopt;
    std::vector<std::uint16_t> units(text->size() + 1, 0);
    utf8ToString(text->c_str(), units.data(), units.size());
    return units;
}

} // namespace

void applyBookDisplayDefaults(StructuredBookState& state)
{
    // The layer and the line-break sets are cleared before anything else, so nothing of an earlier
    // book remains even when there are no settings and the function returns early.
    BookDisplayLayer& layer = state.layers.bookLayer;
    layer = BookDisplayLayer {};
    state.directionFixedByBook = false;
    state.holdingFixed = false;
    state.lineStartForbidden.reset();
    state.lineEndForbidden.reset();
    state.thirdLineBreakSet.reset();
    if (!engine().theSettings)
        return;
    ViewerSettings& s = *engine().theSettings;
    // Without a record a default one is used, so the code below needs no second path. hasRecord
    // keeps the difference for the one test where it matters, the third line-break set.
    DisplayRecord record = state.displayRecord.value_or(DisplayRecord {});
    const bool hasRecord = state.displayRecord.has_value();

    // Codes 2 and 4 give the same low value as 1 and 3 with 128 added (129 is 1 + 128, 130 is 2 +
    // 128), and they are the ones counted as fixed by the book below. An unlisted code leaves the
    // byte 0.
    switch (record.writingDirection) {
    case 1:
        layer.verticalWriting = 1;
        break;
    case 2:
        layer.verticalWriting = 129;
        break;
    case 3:
        layer.verticalWriting = 2;
        break;
    case 4:
        layer.verticalWriting = 130;
        break;
    default:
        break;
    }
    state.directionFixedByBook = record.writingDirection == 2 || record.writingDirection == 4;
    state.directionFixedNow = state.directionFixedByBook;
    // The same scheme as for the direction, but the low values run the other way: codes 1 and 2
    // give 2, codes 3 and 4 give 1.
    switch (record.holding) {
    case 1:
        layer.portraitHolding = 2;
        break;
    case 2:
        layer.portraitHolding = 130;
        break;
    case 3:
        layer.portraitHolding = 1;
        break;
    case 4:
        layer.portraitHolding = 129;
        break;
    default:
        break;
    }
    state.holdingFixed = record.holding == 2 || record.holding == 4;

    // The layout mode follows from the holding and the direction the book leaves in force.
    const bool portrait
        = layer.portraitHolding != 0 ? layerMeansSecondChoice(layer.portraitHolding) : isPortraitHold();
    // A layer byte of 0 means the book leaves the direction open, so the current one counts.
    const bool vertical
        = layer.verticalWriting != 0 ? layerMeansSecondChoice(layer.verticalWriting) : isVerticalWriting();
    state.defaults.layoutMode = static_cast<std::uint8_t>(layoutModeFor(portrait, vertical));
    s.layoutMode = state.defaults.layoutMode;

    applyKeyword(
        record.charSpacing, kSpacingWords, s.charSpacing, state.defaults.charSpacing, layer.charSpacing);
    applyKeyword(
        record.lineSpacing, kSpacingWords, s.lineSpacing, state.defaults.lineSpacing, layer.lineSpacing);
    applyKeyword(record.margin, kMarginWords, s.margin, state.defaults.margin, layer.margin);

    state.defaults.fontList.clear();
    // The limit counts UTF-8 bytes, and a list of 256 or more is ignored whole rather than cut.
    // Shift_JIS never needs more bytes than UTF-8 for the same text, so 255 bytes and the
    // terminator fit the buffer.
    if (record.fontNames && record.fontNames->size() < kFontListLimit) {
        char sjis[kFontListLimit];
        utf8ToSjis(record.fontNames->c_str(), sjis, sizeof sjis);
        state.defaults.fontList = sjis;
        layer.fontName = state.defaults.fontList;
    }

    if (record.fontSize) {
        if (const std::optional<int> points = lookUp(*record.fontSize, kFontSizeWords)) {
            // For "big" the table gives 36, but what fontSizeAtMost(36) returns is what the
            // settings keep, and the layer holds that plus one.
            s.fontSize = fontSizeAtMost(*points);
            layer.fontSize = static_cast<std::uint8_t>(s.fontSize + 1);
        }
    }
    state.defaults.fontSize = s.fontSize;

    // The codes already follow the plus-one rule: 1 sets the setting to 0, 2 sets it to 1, and the
    // layer keeps the code itself. Other values leave both alone.
    if (record.bold == 1 || record.bold == 2) {
        layer.bold = record.bold;
        s.bold = record.bold - 1;
    }
    state.defaults.bold = static_cast<std::uint8_t>(s.bold);

    // The first code (2: the book's own) covers the line-start and line-end sets; the second
    // counts the other way (0: the book's own).
    state.lineStartForbidden = lineBreakSet(record.lineBreakCode1 == 2, record.lineStartForbidden);
    state.lineEndForbidden = lineBreakSet(record.lineBreakCode1 == 2, record.lineEndForbidden);
    // Here 0 is a choice of the book, so a missing record must be ruled out by hasRecord.
    state.thirdLineBreakSet = lineBreakSet(hasRecord && record.lineBreakCode2 == 0, record.thirdLineBreakSet);
    // The record's texts are no longer needed once translated.
    if (state.displayRecord)
        state.displayRecord = DisplayRecord { record.writingDirection, record.holding, {}, {}, {}, {}, {},
            record.bold, record.lineBreakCode1, record.lineBreakCode2, {}, {}, {} };
    // Comes last, once the settings and the layer have their final values.
    recomputeLayoutMetrics();
}
