// The size table and the display family: stepping sizes at the table's edges, the registered
// family's catalogue queries, outline sizes taken from the font database as they are, and which
// family applyFontFamily settles on.
#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/fonts/FontSizes.h"

#include "reader/engine/fonts/TecFont.h"
#include "reader/engine/state/EngineState.h"

#include "reader/engine/state/ReaderEngine.h"
#include "tests/support/engine/GuiApplicationEnvironment.h"

#include <gtest/gtest.h>

#include <QFontDatabase>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// These tests run the font size table, the registered-family queries and the choice of a family
// against a work block made afresh for each test. A test fills the font catalogue in the view
// state, names a family through the engine or the settings, calls the functions and reads the
// results back from the same shared engine object. Because that object outlives every test, the
// fixture attaches the block before a test and detaches it afterwards. Tests that change the
// family or the catalogue first call fontSizeTable(true) before relying on the table's contents.
const auto* const qtEnvironment
    = ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment("fontsizes_test"));

constexpr char kFamily[] = "BMG"; // the registered family of these tests (ASCII is valid Shift_JIS)

class FontSizesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The block has to exist before the engine is given raw pointers into it.
        block_ = std::make_unique<EngineWorkBlock>();
        connectEngineLayers();
        engine().theSettings = &block_->settings;
        engine().theViewState = &block_->view;
        engine().fontFamilyName.clear();
    }
    void TearDown() override
    {
        // Members of the fixture are destroyed after TearDown, so clearing the pointers here keeps
        // the global engine from pointing into a freed block.
        engine().theSettings = nullptr;
        engine().theViewState = nullptr;
        engine().fontFamilyName.clear();
        // Called last, when the view state and family name are already cleared, so the table is
        // not rebuilt from this test's fonts.
        fontSizeTable(true);
    }

    // Registers display fonts of the given native sizes, all of family kFamily unless named.
    void registerDisplayFonts(std::initializer_list<int> sizes, int bookFonts = 0)
    {
        ViewState& view = *engine().theViewState;
        // n is the one-based font number: font n has its name in fontCatalogue[n - 1] but its size
        // in fontNativeSizes[n]. With sizes 16, 20, 24 the names fill entries 0 to 2 and the sizes
        // entries 1 to 3.
        int n = 0;
        for (int size : sizes) {
            ++n;
            std::strncpy(view.fontCatalogue[n - 1].name, kFamily, sizeof view.fontCatalogue[0].name);
            view.fontCatalogue[n - 1].sizes[0] = static_cast<std::uint8_t>(size);
            view.fontNativeSizes[n] = static_cast<std::int16_t>(size);
        }
        // Set before the book fonts are added, so those raise fontCount only.
        view.displayFontCount = static_cast<std::int16_t>(n);
        for (int i = 0; i < bookFonts; ++i) {
            ++n;
            // With no display fonts, the first book font takes the family name. That yields a
            // family that is registered while displayFontCount is 0.
            std::strncpy(view.fontCatalogue[n - 1].name, i == 0 && n == 1 ? kFamily : "BOOK",
                sizeof view.fontCatalogue[0].name);
            view.fontNativeSizes[n] = 32;
        }
        view.fontCount = static_cast<std::int16_t>(n);
    }

    std::unique_ptr<EngineWorkBlock> block_;
};

TEST_F(FontSizesTest, StepAndAtMostOverTheRegisteredSizes)
{
    registerDisplayFonts({ 16, 20, 24 });
    engine().fontFamilyName = QString::fromLatin1(kFamily);
    const std::uint16_t* table = fontSizeTable(true);
    ASSERT_EQ(table[0], 16);
    ASSERT_EQ(table[1], 20);
    ASSERT_EQ(table[2], 24);
    ASSERT_EQ(table[3], 0);

    struct Case {
        int size;
        int direction;
        int expected;
    };
    // A size missing from the table is stepped too: from 18, direction 0 goes to 20, while
    // directions 1 and 2 both land on the first entry, 16. Only direction 0 wraps, from 24 to 16;
    // the others stop at the ends.
    const Case steps[] = {
        { 24, 0, 16 }, { 16, 0, 20 }, { 18, 0, 20 }, { 30, 0, 16 }, // cycle
        { 18, 1, 16 }, { 16, 1, 16 }, { 20, 1, 16 }, { 24, 1, 20 }, // smaller
        { 18, 2, 16 }, { 24, 2, 24 }, { 16, 2, 20 }, { 20, 2, 24 }, // larger
        { 18, 3, 18 }, { 20, -1, 20 }, // no such direction
    };
    for (const Case& c : steps) {
        engine().theSettings->fontSize = c.size;
        stepFontSize(c.direction);
        EXPECT_EQ(engine().theSettings->fontSize, c.expected)
            << "size " << c.size << " direction " << c.direction;
    }
    // The largest entry not above the request is wanted, so 22 gives 20. Below the smallest entry
    // there is none, and 10 gives 16.
    const int atMost[][2] = { { 22, 20 }, { 10, 16 }, { 16, 16 }, { 24, 24 }, { 100, 24 } };
    for (const auto& c : atMost)
        EXPECT_EQ(fontSizeAtMost(c[0]), c[1]) << c[0];
}

TEST_F(FontSizesTest, EmptyTableChangesNothing)
{
    registerDisplayFonts({}, 1); // a book font only: the family is registered but has no sizes
    engine().fontFamilyName = QString::fromLatin1(kFamily);
    ASSERT_EQ(fontSizeTable(true)[0], 0);
    EXPECT_EQ(fontSizeAtMost(22), 0);
    for (int direction : { 0, 1, 2 }) {
        engine().theSettings->fontSize = 18;
        stepFontSize(direction);
        EXPECT_EQ(engine().theSettings->fontSize, 18) << direction;
    }
}

TEST_F(FontSizesTest, CatalogueQueries)
{
    QStringList families;
    EXPECT_EQ(fontFamilyCatalog(families), 0);
    EXPECT_FALSE(isRegisteredFontFamily(QString::fromLatin1(kFamily)));

    registerDisplayFonts({ 12, 16, 24 }, 1);
    // Renames font 2, the 16 pixel one, which is why the family's sizes below are 12 and 24
    // without 16.
    std::strncpy(engine().theViewState->fontCatalogue[1].name, "OTHER", 36);
    EXPECT_EQ(fontFamilyCatalog(families), 1);
    EXPECT_EQ(families, QStringList { kFamily });
    EXPECT_TRUE(isRegisteredFontFamily(QString::fromLatin1(kFamily)));
    EXPECT_FALSE(isRegisteredFontFamily(QStringLiteral("OTHER")));
    QList<int> sizes;
    EXPECT_EQ(registeredFontSizes(QString::fromLatin1(kFamily), sizes), 2);
    EXPECT_EQ(sizes, (QList<int> { 12, 24 }));
    // The result is the one-based font number, which leaves 0 free to mean that no font has the
    // size.
    EXPECT_EQ(registeredFontIndexOfSize(24), 3);
    EXPECT_EQ(registeredFontIndexOfSize(32), 4) << "book fonts count as registered";
    EXPECT_EQ(registeredFontIndexOfSize(20), 0);

    // A full 36-byte name without a NUL is read whole and no further.
    std::memset(engine().theViewState->fontCatalogue[0].name, 'N', 36);
    families.clear();
    fontFamilyCatalog(families);
    EXPECT_EQ(families.value(0), QString(36, QLatin1Char('N')));
}

TEST_F(FontSizesTest, OutlineSizesAreTheDatabasePointSizesAsTheyAre)
{
    const QString family = QStringLiteral("IPAGothic");
    QList<int> expected = QFontDatabase::pointSizes(family);
    ASSERT_FALSE(expected.isEmpty());
    std::uint16_t table[kFontSizeTableEntries];
    // The filler shows that the closing 0 is really written by the call and was not there before.
    std::fill(std::begin(table), std::end(table), std::uint16_t { 0xEEEE });
    const int count = collectFontSizes(family, table);
    ASSERT_EQ(count, std::min<int>(static_cast<int>(expected.size()), 31));
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(table[i], expected[i]) << i;
    EXPECT_EQ(table[count], 0);
    EXPECT_GE(table[count - 1], 24) << "not divided by 10";

    EXPECT_GT(collectFontSizes(QStringLiteral("lcfont"), table), 0) << "a substituted family has sizes";

    EXPECT_EQ(selectFamilyWithSize(family, 13), expected.contains(13) ? 1 : 0);
    // The call above may already have switched the family if 13 is an available size. Starting
    // again from another name proves that the next call does the switching.
    engine().fontFamilyName = QStringLiteral("lcfont");
    EXPECT_EQ(selectFamilyWithSize(family, 12), 1);
    EXPECT_EQ(engine().fontFamilyName, family);
    EXPECT_EQ(fontSizeTable()[0], expected[0]);
}

TEST_F(FontSizesTest, ApplyFontFamilySettlesOnOneFamily)
{
    registerDisplayFonts({ 16, 20, 24 });
    struct Case {
        const char* what;
        int choice;
        const char* settingsFamily;
        const char* family;
        int choiceAfter;
    };
    // A choice counts fonts from one. Choice 2 overrides the family in the settings with the
    // catalogue's; choice 5 exceeds the three fonts, so it is reset to 0 and the settings' family
    // stays.
    const Case cases[] = {
        { "registered font 2", 2, "IPAMincho", kFamily, 2 },
        { "beyond the list", 5, "IPAMincho", "IPAMincho", 0 },
        { "no family named", 0, "", "lcfont", 0 },
        { "outline family kept", 0, "IPAGothic", "IPAGothic", 0 },
    };
    for (const Case& c : cases) {
        engine().theSettings->fontChoice = static_cast<std::uint8_t>(c.choice);
        // memcpy below copies no NUL, so the zeros end the string and also wipe a longer name left
        // by the previous case.
        std::memset(engine().theSettings->fontFamily, 0, sizeof engine().theSettings->fontFamily);
        std::memcpy(engine().theSettings->fontFamily, c.settingsFamily, std::strlen(c.settingsFamily));
        applyFontFamily();
        EXPECT_EQ(engine().fontFamilyName, QString::fromLatin1(c.family)) << c.what;
        EXPECT_STREQ(engine().theSettings->fontFamily, c.family) << c.what;
        EXPECT_EQ(engine().theSettings->fontChoice, c.choiceAfter) << c.what;
    }

    // The registered family, once its fonts are gone, falls back to the device family.
    engine().theSettings->fontChoice = 1;
    // This first call makes the registered family current and stores it in the settings; the
    // second then meets a name that no font backs any more.
    applyFontFamily();
    engine().theViewState->fontCount = 0;
    engine().theViewState->displayFontCount = 0;
    applyFontFamily();
    EXPECT_EQ(engine().fontFamilyName, QStringLiteral("lcfont"));

    setFontFamily(QStringLiteral("IPAMincho"));
    EXPECT_EQ(engine().fontFamilyName, QStringLiteral("IPAMincho"));
    EXPECT_STREQ(engine().theSettings->fontFamily, "IPAMincho");
    char* sjis = fontFamilySjis();
    ASSERT_NE(sjis, nullptr);
    EXPECT_STREQ(sjis, "IPAMincho");
    // The string belongs to the caller and is released with free, not delete.
    std::free(sjis);

    char small[5];
    fontFamilyLocal(small, sizeof small);
    EXPECT_STREQ(small, "IPAM");
    setFontFamily(QString::fromUtf8("明朝"));
    // Each of the two characters takes three bytes in UTF-8. Five bytes less the NUL leave four,
    // so the second character is dropped whole.
    fontFamilyLocal(small, sizeof small);
    EXPECT_STREQ(small, "\xE6\x98\x8E") << "cut on a character boundary";
}

} // namespace
