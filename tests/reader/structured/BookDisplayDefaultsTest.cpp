// The book's display record translated into the book's layer, its fixed holding and direction,
// and the settings: the code and keyword tables, the layout mode of each holding and direction,
// and the user's values that unrecognised keywords keep.
#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/TextConversion.h"
#include "reader/structured/book/BookDisplayDefaults.h"
#include "tests/support/engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using BookDisplayDefaultsTest = engine_test::EngineTest;

// The values expected in the viewer's settings, where 0 is an ordinary value.
struct Settings {
    int layoutMode, charSpacing, lineSpacing, margin, fontSize, bold;
};

// The values expected in the book's layer, where 0 means that the book says nothing. Spacings,
// margin, font size and bold are therefore stored one higher than in the settings: "maximum" line
// spacing is 4 there and 5 here.
struct Layer {
    int holding, direction, charSpacing, lineSpacing, margin, fontSize, bold;
};

// The spacings and the margin differ from what the keyword rows expect, so a keyword that had no
// effect would be noticed.
const Settings kUser { 3, 1, 2, 1, 24, 0 }; // portrait holding, horizontal writing

// Has to run before each case, because applying a record overwrites the engine's settings and the
// next case would start from the previous book's values.
void putUserSettings()
{
    ViewerSettings& s = *engine().theSettings;
    s.layoutMode = kUser.layoutMode;
    s.charSpacing = kUser.charSpacing;
    s.lineSpacing = kUser.lineSpacing;
    s.margin = kUser.margin;
    s.fontSize = kUser.fontSize;
    s.bold = kUser.bold;
}

// Keeps null apart from the empty string: null means that the record has no such text, while "" is
// a text that matches no keyword.
std::optional<std::string> word(const char* text)
{
    return text ? std::optional<std::string>(text) : std::nullopt;
}

// Builds a record from its codes and keywords. The direction comes before the holding here, the
// other way round from Layer. Arguments left out stay absent, so a row names just what it tests.
DisplayRecord record(int direction, int holding, const char* charSpacing = nullptr,
    const char* lineSpacing = nullptr, const char* margin = nullptr, const char* fontSize = nullptr,
    int bold = 0)
{
    DisplayRecord r;
    r.writingDirection = static_cast<std::uint8_t>(direction);
    r.holding = static_cast<std::uint8_t>(holding);
    r.charSpacing = word(charSpacing);
    r.lineSpacing = word(lineSpacing);
    r.margin = word(margin);
    r.fontSize = word(fontSize);
    r.bold = static_cast<std::uint8_t>(bold);
    return r;
}

TEST_F(BookDisplayDefaultsTest, CodesAndKeywordsTable)
{
    // The size the keyword "small" is expected to select; "maximum" is checked against
    // fontSizeAtMost(48) in the same way.
    const int small = fontSizeAtMost(20);
    // Direction codes 1 and 2 are horizontal, 3 and 4 vertical; holding codes 1 and 2 are
    // portrait, 3 and 4 landscape; the even code of each pair also fixes the choice. In the layer
    // landscape and horizontal are 1, portrait and vertical are 2, and a fixed choice adds 128. So
    // record(4, 2) gives 2 + 128 = 130 for both. A code of 0 leaves the choice to the user, whose
    // half of the layout mode is kept: record(3, 0) turns the user's portrait horizontal 3 into
    // portrait vertical 0.
    const struct {
        const char* name;
        // Empty for a book that has no display record at all; nothing may change then.
        std::optional<DisplayRecord> record;
        Settings settings;
        Layer layer;
        // Set just for the codes 2 and 4, independently for direction and holding.
        bool directionFixed, holdingFixed;
    } cases[] = {
        // The layout mode follows the holding and the direction: portrait vertical 0, landscape
        // horizontal 1, landscape vertical 2, portrait horizontal 3.
        { "vertical fixed, portrait fixed", record(4, 2), { 0, 1, 2, 1, 24, 0 }, { 130, 130, 0, 0, 0, 0, 0 },
            true, true },
        { "horizontal, landscape", record(1, 3), { 1, 1, 2, 1, 24, 0 }, { 1, 1, 0, 0, 0, 0, 0 }, false,
            false },
        { "vertical, portrait", record(3, 1), { 0, 1, 2, 1, 24, 0 }, { 2, 2, 0, 0, 0, 0, 0 }, false, false },
        { "horizontal fixed, landscape fixed", record(2, 4), { 1, 1, 2, 1, 24, 0 },
            { 129, 129, 0, 0, 0, 0, 0 }, true, true },
        { "vertical, the user's holding", record(3, 0), { 0, 1, 2, 1, 24, 0 }, { 0, 2, 0, 0, 0, 0, 0 }, false,
            false },
        { "landscape, the user's direction", record(0, 3), { 1, 1, 2, 1, 24, 0 }, { 1, 0, 0, 0, 0, 0, 0 },
            false, false },
        { "no record", std::nullopt, kUser, { 0, 0, 0, 0, 0, 0, 0 }, false, false },
        // "minimum" is the value 0, not the absence of one.
        { "keywords", record(0, 0, "minimum", "maximum", "big", "small", 2), { 3, 0, 4, 2, small, 1 },
            { 0, 0, 1, 5, 3, small + 1, 2 }, false, false },
        { "other keywords", record(0, 0, "medium", "small", "small", "maximum", 1),
            { 3, 2, 1, 0, fontSizeAtMost(48), 0 }, { 0, 0, 3, 2, 1, fontSizeAtMost(48) + 1, 1 }, false,
            false },
        { "unrecognised keywords keep the user's", record(0, 0, "huge", "", "maximum", "enormous", 7), kUser,
            { 0, 0, 0, 0, 0, 0, 0 }, false, false },
    };
    for (const auto& c : cases) {
        putUserSettings();
        // A new state for each case, so the layer starts out empty.
        StructuredBookState state;
        state.displayRecord = c.record;
        applyBookDisplayDefaults(state);
        const ViewerSettings& s = *engine().theSettings;
        const Settings got { s.layoutMode, s.charSpacing, s.lineSpacing, s.margin, s.fontSize, s.bold };
        EXPECT_EQ(got.layoutMode, c.settings.layoutMode) << c.name;
        EXPECT_EQ(got.charSpacing, c.settings.charSpacing) << c.name;
        EXPECT_EQ(got.lineSpacing, c.settings.lineSpacing) << c.name;
        EXPECT_EQ(got.margin, c.settings.margin) << c.name;
        EXPECT_EQ(got.fontSize, c.settings.fontSize) << c.name;
        EXPECT_EQ(got.bold, c.settings.bold) << c.name;
        const BookDisplayLayer& l = state.layers.bookLayer;
        EXPECT_EQ(l.portraitHolding, c.layer.holding) << c.name;
        EXPECT_EQ(l.verticalWriting, c.layer.direction) << c.name;
        EXPECT_EQ(l.charSpacing, c.layer.charSpacing) << c.name;
        EXPECT_EQ(l.lineSpacing, c.layer.lineSpacing) << c.name;
        EXPECT_EQ(l.margin, c.layer.margin) << c.name;
        EXPECT_EQ(l.fontSize, c.layer.fontSize) << c.name;
        EXPECT_EQ(l.bold, c.layer.bold) << c.name;
        // Right after the record is applied, what the book fixes and what is fixed at the moment
        // are the same.
        EXPECT_EQ(state.directionFixedByBook, c.directionFixed) << c.name;
        EXPECT_EQ(state.directionFixedNow, c.directionFixed) << c.name;
        EXPECT_EQ(state.holdingFixed, c.holdingFixed) << c.name;
        // The state's defaults receive the same values as the live settings, including those the
        // user's choice supplied.
        EXPECT_EQ(state.defaults.layoutMode, c.settings.layoutMode) << c.name;
        EXPECT_EQ(state.defaults.charSpacing, c.settings.charSpacing) << c.name;
        EXPECT_EQ(state.defaults.fontSize, c.settings.fontSize) << c.name;
        // The record's texts are dropped once translated.
        if (state.displayRecord) {
            EXPECT_FALSE(state.displayRecord->charSpacing) << c.name;
            EXPECT_FALSE(state.displayRecord->fontSize) << c.name;
        }
    }
}

TEST_F(BookDisplayDefaultsTest, FontListAndLineBreakSets)
{
    // Gives the text as UTF-16 units with a closing zero. One unit for each UTF-8 byte plus the
    // zero is room enough, since no character takes more units than bytes: "ー" has 3 bytes, gets
    // room for 4 units and is trimmed to 2.
    const auto units = [](const char* utf8) {
        std::vector<std::uint16_t> out(std::strlen(utf8) + 1, 0);
        const int n = utf8ToString(utf8, out.data(), out.size());
        out.resize(static_cast<std::size_t>(n) + 1);
        return out;
    };
    // Copies a set up to and including its closing zero, so it compares equal to what units
    // returns. A set that is not there gives an empty vector, which differs from an empty text
    // holding just the zero.
    const auto setOf = [](const LineBreakSet& set) {
        std::vector<std::uint16_t> out;
        if (set)
            for (std::uint16_t u : *set) {
                out.push_back(u);
                if (u == 0)
                    break;
            }
        return out;
    };
    // The two codes work separately. The line-start and line-end sets are taken when the first
    // code is 2, the third set when the second code is 0; in the other rows the sets stay unset
    // although the record contains their texts.
    const struct {
        const char* name;
        int code1, code2;
        bool startAndEnd, third;
    } cases[] = {
        { "the book's own three", 2, 0, true, true },
        { "none of the book's", 1, 1, false, false },
        { "first code only", 2, 3, true, false },
        { "second code only", 0, 0, false, true },
    };
    for (const auto& c : cases) {
        DisplayRecord r;
        // The record holds the names in UTF-8, whereas the defaults and the layer are expected to
        // hold them in Shift_JIS.
        r.fontNames = "ゴシック,明朝";
        r.lineBreakCode1 = static_cast<std::uint8_t>(c.code1);
        r.lineBreakCode2 = static_cast<std::uint8_t>(c.code2);
        r.lineStartForbidden = "、。」";
        r.lineEndForbidden = "「（";
        r.thirdLineBreakSet = "ー";
        StructuredBookState state;
        state.displayRecord = r;
        applyBookDisplayDefaults(state);
        char sjis[64];
        // The expected bytes come from the same conversion: six two-byte characters and a comma,
        // 13 bytes, well within the buffer.
        utf8ToSjis("ゴシック,明朝", sjis, sizeof sjis);
        EXPECT_EQ(state.defaults.fontList, sjis) << c.name;
        EXPECT_EQ(state.layers.bookLayer.fontName, sjis) << c.name;
        EXPECT_EQ(
            setOf(state.lineStartForbidden), c.startAndEnd ? units("、。」") : std::vector<std::uint16_t> {})
            << c.name;
        EXPECT_EQ(
            setOf(state.lineEndForbidden), c.startAndEnd ? units("「（") : std::vector<std::uint16_t> {})
            << c.name;
        EXPECT_EQ(setOf(state.thirdLineBreakSet), c.third ? units("ー") : std::vector<std::uint16_t> {})
            << c.name;
    }
    // A font list of 256 bytes or more is not taken.
    DisplayRecord r;
    // The shortest length that is refused. The list is dropped as a whole, not cut, in the
    // defaults and in the layer.
    r.fontNames = std::string(256, 'a');
    StructuredBookState state;
    state.displayRecord = r;
    applyBookDisplayDefaults(state);
    EXPECT_TRUE(state.defaults.fontList.empty());
    EXPECT_TRUE(state.layers.bookLayer.fontName.empty());
}

} // namespace
