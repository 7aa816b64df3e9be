// The display-value layers: the merge of the user's, the book's and the entry's values into the
// settings, the user's changes against a book's given and fixed values, the `baseline` of an
// entry's text and the choice of a display font from a font-name list.
#include "reader/engine/fonts/TecFont.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/TextConversion.h"
#include "reader/structured/book/DisplayAttributes.h"
#include "tests/support/engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using DisplayAttributesTest = engine_test::EngineTest;

void putUserSettings()
{
    ViewerSettings& s = *engine().theSettings;
    s.layoutMode = 3; // portrait holding, horizontal writing
    s.lineSpacing = 2;
    s.margin = 1;
    s.fontSize = 24;
    s.charSpacing = 1;
    s.bold = 0;
}

BookDisplayLayer bookLayer(int holding, int vertical, int margin = 0, int lineSpacing = 0, int fontSize = 0)
{
    BookDisplayLayer layer;
    layer.portraitHolding = static_cast<std::uint8_t>(holding);
    layer.verticalWriting = static_cast<std::uint8_t>(vertical);
    layer.margin = static_cast<std::uint8_t>(margin);
    layer.lineSpacing = static_cast<std::uint8_t>(lineSpacing);
    layer.fontSize = static_cast<std::uint8_t>(fontSize);
    return layer;
}

TEST_F(DisplayAttributesTest, MergeOfTheLayersTable)
{
    const struct {
        const char* name;
        BookDisplayLayer book;
        std::uint8_t entryDirection;
        int layoutMode, lineSpacing, margin, fontSize;
    } cases[] = {
        { "the user's values", bookLayer(0, 0), 0, 3, 2, 1, 24 },
        { "a book's vertical writing", bookLayer(0, 2), 0, 0, 2, 1, 24 },
        { "fixed vertical in landscape", bookLayer(1, 130), 0, 2, 2, 1, 24 },
        { "the book's spacing, margin and size", bookLayer(0, 0, 3, 5, 33), 0, 3, 4, 1, 32 },
        { "the entry's horizontal over the book's vertical", bookLayer(0, 2), 1, 3, 2, 1, 24 },
        { "the entry's fixed vertical", bookLayer(0, 0), 130, 0, 2, 1, 24 },
    };
    for (const auto& c : cases) {
        putUserSettings();
        DisplayAttributeLayers layers;
        initDisplayAttributes(layers);
        layers.bookLayer = c.book;
        applyEffectiveDisplayAttributes(layers, true, c.entryDirection);
        const ViewerSettings& s = *engine().theSettings;
        EXPECT_EQ(s.layoutMode, c.layoutMode) << c.name;
        EXPECT_EQ(s.lineSpacing, c.lineSpacing) << c.name;
        EXPECT_EQ(s.margin, c.margin + (c.book.margin ? 1 : 0)) << c.name;
        EXPECT_EQ(s.fontSize, c.fontSize) << c.name;
        // Closing puts the user's own values back.
        restoreUserDisplayAttributes(layers, true);
        EXPECT_EQ(s.layoutMode, 3) << c.name;
        EXPECT_EQ(s.lineSpacing, 2) << c.name;
        EXPECT_EQ(s.fontSize, 24) << c.name;
    }
}

TEST_F(DisplayAttributesTest, UserChangesFollowGivenButNeverFixedValues)
{
    putUserSettings();
    DisplayAttributeLayers layers;
    initDisplayAttributes(layers);
    layers.bookLayer.lineSpacing = 5;
    layers.bookLayer.verticalWriting = 130; // fixed vertical
    std::uint8_t entryDirection = 0;
    applyEffectiveDisplayAttributes(layers, true, entryDirection);
    EXPECT_EQ(engine().theSettings->layoutMode, 0);
    EXPECT_EQ(engine().theSettings->lineSpacing, 4);

    // The user picks landscape horizontal writing and line spacing 0.
    engine().theSettings->layoutMode = 1;
    takeUserDisplayValue(layers, DisplayValue::Direction, &entryDirection);
    engine().theSettings->lineSpacing = 0;
    takeUserDisplayValue(layers, DisplayValue::LineSpacing, &entryDirection);
    applyEffectiveDisplayAttributes(layers, true, entryDirection);
    EXPECT_EQ(layers.bookLayer.verticalWriting, 130); // fixed: not followed
    EXPECT_EQ(layers.bookLayer.lineSpacing, 1); // given: followed
    EXPECT_EQ(engine().theSettings->layoutMode, 2); // the user's holding, the book's vertical writing
    EXPECT_EQ(engine().theSettings->lineSpacing, 0);

    // What goes into the saved settings is the user's choice, not the book's.
    restoreUserDisplayAttributes(layers, true);
    EXPECT_EQ(engine().theSettings->layoutMode, 1);
    EXPECT_EQ(engine().theSettings->lineSpacing, 0);
}

TEST_F(DisplayAttributesTest, BaselineTable)
{
    const struct {
        const char* value;
        int modeBefore;
        int modeAfter;
        bool fixed;
        std::uint8_t entryDirection;
    } cases[] = {
        { nullptr, 1, 1, true, 0 }, // absent: the book's flag (set here)
        { "d", 1, 2, false, 2 },
        { "down", 3, 0, false, 2 },
        { "downs", 3, 0, true, 130 },
        { "w", 3, 0, true, 130 },
        { "r", 2, 1, false, 1 },
        { "right", 0, 3, false, 1 },
        { "rights", 0, 3, true, 129 },
        { "t", 0, 3, true, 129 },
        { "x", 0, 0, false, 0 },
    };
    for (const auto& c : cases) {
        putUserSettings();
        engine().theSettings->layoutMode = c.modeBefore;
        std::uint8_t entryDirection = 0;
        EXPECT_EQ(applyBaselineValue(c.value, true, &entryDirection), c.fixed)
            << (c.value ? c.value : "absent");
        EXPECT_EQ(engine().theSettings->layoutMode, c.modeAfter) << (c.value ? c.value : "absent");
        EXPECT_EQ(entryDirection, c.entryDirection) << (c.value ? c.value : "absent");
    }
    // An entry that already has a direction keeps it.
    std::uint8_t entryDirection = 1;
    applyBaselineValue("w", false, &entryDirection);
    EXPECT_EQ(entryDirection, 1);
}

TEST_F(DisplayAttributesTest, AFontNameListChoosesARegisteredFontElseAnInstalledFamily)
{
    // One registered family in two sizes.
    const int sizes[] = { 16, 24 };
    for (int i = 0; i < 2; ++i) {
        TecCatalogEntry& entry = engine().theViewState->fontCatalogue[i];
        entry = TecCatalogEntry {};
        entry.flags = kTecEntryValid;
        std::strncpy(entry.name, "gothic-b", sizeof entry.name);
        engine().theViewState->fontNativeSizes[i + 1] = static_cast<std::int16_t>(sizes[i]);
    }
    engine().theViewState->fontCount = 2;
    engine().theViewState->displayFontCount = 2;
    const struct {
        const char* list;
        int size;
        int choice;
        int platformFlag;
        const char* family;
    } cases[] = {
        { "gothic", 24, 2, 0, "gothic-b" }, { "gothic", 16, 1, 0, "gothic-b" },
        { "maru,goth", 24, 2, 0, "gothic-b" }, // the first name has no font
        { "maru,lcfont", 24, 0, 1, "lcfont" }, // no registered font: the family the list names
        { "gothic", 20, 0, 1, "startfamily" }, // no font of the size, no such family
        { "*", 24, 0, 1, "startfamily" }, // any font: nothing is chosen from the list
        { "nosuch,other", 24, 0, 1, "startfamily" },
        { ",,", 24, 0, 1, "startfamily" }, // empty names match nothing
    };
    for (const auto& c : cases) {
        putUserSettings();
        ViewerSettings& s = *engine().theSettings;
        s.fontSize = c.size;
        std::strncpy(s.fontFamily, "startfamily", sizeof s.fontFamily);
        s.fontOption = 1;
        s.fontChoice = 5;
        BookDisplayLayer layer;
        layer.fontFlag = 1;
        layer.fontName = c.list;
        applyDisplayAttributes(layer, true);
        EXPECT_EQ(s.fontChoice, c.choice) << c.list;
        EXPECT_EQ(s.fontOption, c.platformFlag) << c.list;
        EXPECT_STREQ(s.fontFamily, c.family) << c.list;
        EXPECT_EQ(s.fontSize, c.size) << c.list;
    }
}

TEST_F(DisplayAttributesTest, TheUsersOwnFontComesBackAfterABooksFontList)
{
    // A registered family with a Japanese name, in Shift_JIS as the font files give it.
    TecCatalogEntry& entry = engine().theViewState->fontCatalogue[0];
    entry = TecCatalogEntry {};
    entry.flags = kTecEntryValid;
    utf8ToSjis("ビットマップ明朝", entry.name, sizeof entry.name);
    engine().theViewState->fontNativeSizes[1] = 24;
    engine().theViewState->fontCount = 1;
    engine().theViewState->displayFontCount = 1;
    putUserSettings();
    ViewerSettings& s = *engine().theSettings;
    std::strncpy(s.fontFamily, "ビットマップ明朝", sizeof s.fontFamily - 1);
    DisplayAttributeLayers layers;
    initDisplayAttributes(layers);
    layers.bookLayer.fontName = "lcfont";
    applyEffectiveDisplayAttributes(layers, true);
    EXPECT_STREQ(s.fontFamily, "lcfont");
    EXPECT_EQ(s.fontChoice, 0);
    restoreUserDisplayAttributes(layers, true);
    EXPECT_STREQ(s.fontFamily, "ビットマップ明朝");
    EXPECT_EQ(s.fontChoice, 1);
}

TEST(DisplayFontChoice, FontNameListTable)
{
    const std::vector<DisplayFontChoice> fonts { { "mincho-a", 24 }, { "gothic-b", 24 }, { "gothic-b", 16 } };
    const struct {
        const char* list;
        int size;
        int chosen;
    } cases[] = {
        { "gothic", 24, 2 },
        { "gothic", 16, 3 },
        { "mincho,gothic", 16, 3 }, // the first name has no font of the size
        { "maru,goth", 24, 2 },
        { "mincho-a", 24, 1 },
        { "mincho-ab", 24, 0 }, // longer than the font's name
        { ",gothic", 24, 2 }, // an empty name matches nothing
        { "gothic,", 12, 0 },
        { ",,", 24, 0 },
        { "", 24, 0 },
        { "*", 24, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(selectFontFromList(c.list, c.size, fonts), c.chosen) << c.list << " " << c.size;
}

} // namespace
