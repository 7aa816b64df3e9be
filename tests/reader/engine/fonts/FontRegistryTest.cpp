// The registered-font list over folders of fonts made by tecwriter: which display fonts are
// offered and in what order, how a font that cannot be loaded is reported, book fonts coming and
// going, and unloading on low memory.
#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/fonts/FontRegistry.h"

#include "reader/engine/fonts/FontSizes.h"
#include "reader/engine/fonts/TecFont.h"
#include "reader/engine/geometry/LowMemory.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "tests/support/engine/RecordingFrontEnd.h"
#include "tests/support/engine/GuiApplicationEnvironment.h"
#include "tests/support/engine/TecFontFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the font registry against real font files written into a temporary folder, with the engine
// pointed at a fresh work block for each test. A test writes files, scans them into the catalogue
// and then loads fonts by their number in the list; the checks read the view state, the font
// library's count of loaded fonts and the messages kept by the front end. The library's registry
// and the engine are shared by the whole process, so set-up and tear-down both reset them. Google
// Test owns the environment object registered here, which must exist before the tests start.
const auto* const qtEnvironment
    = ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment("fontregistry_test"));

// A fresh engine work block, a temporary home and font folder, and the recording front end.
class FontRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        fontDir_ = root_.path().toStdString() + "/fonts";
        bookDir_ = root_.path().toStdString() + "/home/Documents/Book_Files";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(fontDir_))
            && QDir().mkpath(QString::fromStdString(bookDir_)));
        // Both variables must be set before a test scans: the first leads to the display fonts,
        // and HOME to the book folder below it.
        qputenv("PLATFORM_FONT_DIR", QByteArray::fromStdString(fontDir_));
        qputenv("HOME", (root_.path() + "/home").toLocal8Bit());
        block_ = std::make_unique<EngineWorkBlock>();
        connectEngineLayers();
        // The engine holds plain pointers into the block, which the fixture owns.
        engine().theSettings = &block_->settings;
        engine().theViewState = &block_->view;
        // A loaded font has a handle of 0 or more, so a slot left at zero would look loaded.
        std::fill(std::begin(engine().theViewState->fontHandles),
            std::end(engine().theViewState->fontHandles), kFontSlotNotLoaded);
        tecClearRegistry();
        engine().fontFamilyName.clear();
    }
    void TearDown() override
    {
        tecClearRegistry();
        // The block is freed with the fixture, so the engine must not keep pointing into it.
        engine().theSettings = nullptr;
        engine().theViewState = nullptr;
        qunsetenv("PLATFORM_MEMAVAILABLE_KB");
    }

    // A small font (ASCII only) of `size` px named `name` in `dir`; `breakMode` "header" or
    // "truncate" makes a broken one.
    static void writeFont(
        const std::string& dir, const std::string& name, int size, int id, const std::string& breakMode = "")
    {
        std::vector<std::string> args = { "--sizes", std::to_string(size), "--set", "ascii", "--id",
            std::to_string(id), "--output", dir + "/" + name };
        // The option is passed only for a broken font; an empty mode leaves the arguments as they
        // are for a good one.
        if (!breakMode.empty()) {
            args.push_back("--break");
            args.push_back(breakMode);
        }
        fixtures::runWriter(args);
    }

    std::vector<std::uint32_t> offeredIds() const
    {
        std::vector<std::uint32_t> ids;
        // Font numbers start at 1, but the catalogue is indexed from 0. The native sizes and
        // handles use the font number itself as index, so the same font is found at n - 1 here and
        // at n there.
        for (int n = 1; n <= engine().theViewState->fontCount; ++n)
            ids.push_back(engine().theViewState->fontCatalogue[n - 1].fontId);
        return ids;
    }

    // The folder and everything in it are deleted along with this object.
    QTemporaryDir root_;
    std::string fontDir_;
    std::string bookDir_;
    std::unique_ptr<EngineWorkBlock> block_;
    RecordingFrontEnd frontEnd_;
};

// The limit of nine applies after the bad header is dropped, so A10 still gets in and A11 does
// not. Fonts of equal size keep folder order: 12 pixels gives 6 and 10, 16 gives 2, 5 and 8, 20
// gives 4 and 9, and 24 gives 1 and 7.
TEST_F(FontRegistryTest, OffersTheFirstNineFontsOfTheFolderOrderedBySize)
{
    // Name order is folder order. A03 has a bad header and is never offered; A06's ranges run
    // past its end, so it is offered but cannot be loaded; A11 to A13 come after the first nine.
    struct File {
        const char* name;
        int size;
        int id;
        const char* breakMode;
    };
    const File files[] = {
        { "A01.TEC", 24, 1, "" },
        { "A02.TEC", 16, 2, "" },
        { "A03.TEC", 16, 3, "header" },
        { "A04.TEC", 20, 4, "" },
        { "A05.TEC", 16, 5, "" },
        { "A06.TEC", 12, 6, "truncate" },
        { "A07.TEC", 24, 7, "" },
        { "A08.TEC", 16, 8, "" },
        { "A09.TEC", 20, 9, "" },
        { "A10.TEC", 12, 10, "" },
        { "A11.TEC", 12, 11, "" },
        { "A12.TEC", 12, 12, "" },
        { "A13.TEC", 12, 13, "" },
    };
    for (const File& f : files)
        writeFont(fontDir_, f.name, f.size, f.id, f.breakMode);
    // Nine is the highest valid number here, so the scan must keep it. The test after this one
    // covers a choice that is too high.
    engine().theSettings->fontChoice = 9;

    scanDisplayFonts();
    EXPECT_EQ(engine().theViewState->fontCount, 9);
    EXPECT_EQ(engine().theViewState->displayFontCount, 9);
    EXPECT_EQ(offeredIds(), (std::vector<std::uint32_t> { 6, 10, 2, 5, 8, 4, 9, 1, 7 }));
    const std::int16_t sizes[] = { 12, 12, 16, 16, 16, 20, 20, 24, 24 };
    for (int n = 1; n <= 9; ++n) {
        EXPECT_EQ(engine().theViewState->fontNativeSizes[n], sizes[n - 1]) << n;
        EXPECT_EQ(engine().theViewState->fontHandles[n], kFontSlotNotLoaded) << n;
    }
    EXPECT_EQ(engine().theSettings->fontChoice, 9) << "a selection within the list stays";
    EXPECT_TRUE(frontEnd_.warnings.empty()) << "the bad header is skipped silently";

    // Font 1 (A06) is refused on its first load, reported once with its code and path.
    EXPECT_EQ(loadExternalCharFont(1, 0), 0);
    // The failed mark differs from not loaded: it stops further attempts, so the warning is not
    // repeated on the next selection.
    EXPECT_EQ(engine().theViewState->fontHandles[1], kFontSlotFailed);
    ASSERT_EQ(frontEnd_.warnings.size(), 1u);
    EXPECT_EQ(frontEnd_.warnings[0].text,
        QString::fromUtf8("-2 エラー フォントを組み込めません。")
            + QString::fromStdString(fontDir_ + "/A06.TEC"));
    EXPECT_EQ(frontEnd_.warnings[0].mode, 0);
    EXPECT_EQ(loadExternalCharFont(1, 1), 0);
    EXPECT_EQ(frontEnd_.warnings.size(), 1u) << "selecting it again shows nothing";
    EXPECT_TRUE(frontEnd_.labelTexts.empty());

    EXPECT_EQ(loadExternalCharFont(2, 1), 1);
    EXPECT_GE(engine().theViewState->fontHandles[2], 0);
    ASSERT_EQ(frontEnd_.labelTexts.size(), 1u);
    EXPECT_EQ(frontEnd_.labelTexts[0], "\xA4\xAA\xC2\xD4\xA4\xC1\xA4\xAF\xA4\xC0\xA4\xB5\xA4\xA4...");
    EXPECT_EQ(loadExternalCharFont(2, 1), 0) << "already loaded";
    // 0 and 10 lie just outside the valid numbers 1 to 9. Numbers out of range are refused
    // quietly.
    for (int index : { 0, 10, 33, -1 })
        EXPECT_EQ(loadExternalCharFont(index, 0), 0) << index;
    // Only font 2 counts. Neither the refused font nor the second request for font 2 added a load.
    EXPECT_EQ(tecLoadedCount(), 1);

    // A rescan rebuilds the list without leaving the loaded font behind in the library.
    scanDisplayFonts();
    EXPECT_EQ(tecLoadedCount(), 0);
    EXPECT_EQ(loadExternalCharFont(2, 0), 1) << "same base name loads again";
}

// The three fonts found are numbered 1 to 3, so choice 5 names nothing and is set to 0, meaning no
// registered font.
TEST_F(FontRegistryTest, SelectionBeyondTheFoundFontsIsCleared)
{
    for (int i = 1; i <= 3; ++i)
        writeFont(fontDir_, "F" + std::to_string(i) + ".TEC", 12 + 4 * i, i);
    engine().theSettings->fontChoice = 5;
    scanDisplayFonts();
    EXPECT_EQ(engine().theViewState->fontCount, 3);
    EXPECT_EQ(engine().theSettings->fontChoice, 0);
}

TEST_F(FontRegistryTest, TooLittleMemoryLoadsNothingAndShowsNothing)
{
    writeFont(fontDir_, "F1.TEC", 16, 1);
    // The scan runs while memory is still sufficient, so the font is in the list and only its
    // loading can be refused.
    scanDisplayFonts();
    // The system reports 1 KB available.
    qputenv("PLATFORM_MEMAVAILABLE_KB", "1");
    EXPECT_EQ(loadExternalCharFont(1, 1), 0);
    // A shortage may pass, so the slot is not marked as failed the way a damaged font's is.
    EXPECT_EQ(engine().theViewState->fontHandles[1], kFontSlotNotLoaded) << "tried again later";
    EXPECT_TRUE(frontEnd_.warnings.empty());
    EXPECT_TRUE(frontEnd_.labelTexts.empty());
    EXPECT_FALSE(tecAnyLoaded());
}

TEST_F(FontRegistryTest, BookFontsComeAfterTheDisplayFontsAndGoWithTheBook)
{
    writeFont(fontDir_, "D1.TEC", 16, 1);
    writeFont(fontDir_, "D2.TEC", 24, 1);
    writeFont(bookDir_, "MPCT01.TEC", 24, 100);
    writeFont(bookDir_, "mpct02.tec", 24, 101); // lower case still a book font
    // A name outside the MPCT pattern is neither registered nor deleted with the book's fonts.
    writeFont(bookDir_, "OTHER.TEC", 24, 102);
    scanDisplayFonts();
    // One font is loaded beforehand so that the unloading done by the registration can be seen.
    ASSERT_EQ(loadExternalCharFont(1, 0), 1);

    // The result is the total in the list, two display fonts plus two book fonts, and not the
    // number added.
    EXPECT_EQ(registerBookFonts(), 4);
    EXPECT_EQ(engine().theViewState->displayFontCount, 2);
    EXPECT_EQ(offeredIds(), (std::vector<std::uint32_t> { 1, 1, 100, 101 }));
    EXPECT_EQ(engine().theViewState->fontHandles[1], kFontSlotNotLoaded) << "everything unloaded once";
    EXPECT_EQ(tecLoadedCount(), 0);
    EXPECT_EQ(registerBookFonts(), 4) << "registering twice adds nothing";

    // Font 4 is a book font and font 1 a display font. With both loaded, the deletion has to tell
    // them apart: the count drops from 2 to 1 and font 1 keeps its handle.
    ASSERT_EQ(loadExternalCharFont(4, 0), 1);
    ASSERT_EQ(loadExternalCharFont(1, 0), 1);
    deleteBookFontFiles();
    EXPECT_EQ(engine().theViewState->fontCount, 2);
    EXPECT_EQ(tecLoadedCount(), 1) << "the book font was unloaded, the display font stays";
    EXPECT_GE(engine().theViewState->fontHandles[1], 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(bookDir_ + "/MPCT01.TEC")));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(bookDir_ + "/mpct02.tec")));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(bookDir_ + "/OTHER.TEC")));
}

// Nine display fonts and 36 book files, MPCT00 to MPCT35, make 45 candidates. Registration stops
// at the capacity, and the last slot must still be usable.
TEST_F(FontRegistryTest, BookFontsStopWhenTheCatalogueIsFull)
{
    for (int i = 1; i <= 9; ++i)
        writeFont(fontDir_, "D" + std::to_string(i) + ".TEC", 16, 1);
    writeFont(bookDir_, "MPCT00.TEC", 24, 100);
    for (int i = 1; i <= 35; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "MPCT%02d.TEC", i);
        // The copies all share one font id, which does no harm because only counts are checked
        // here.
        ASSERT_TRUE(QFile::copy(
            QString::fromStdString(bookDir_ + "/MPCT00.TEC"), QString::fromStdString(bookDir_ + "/" + name)));
    }
    scanDisplayFonts();
    EXPECT_EQ(registerBookFonts(), kRegisteredFontCapacity);
    EXPECT_EQ(engine().theViewState->fontCount, kRegisteredFontCapacity);
    EXPECT_EQ(loadExternalCharFont(kRegisteredFontCapacity, 0), 1);
    deleteBookFontFiles();
    EXPECT_EQ(engine().theViewState->fontCount, 9);
}

// The files have sizes 16, 20, 24 and 28. F2 and F3 are both deleted, but F2 is loaded and keeps
// its place, so only F3 leaves the list.
TEST_F(FontRegistryTest, VanishedDisplayFontsAreDroppedUnlessLoaded)
{
    for (int i = 1; i <= 4; ++i)
        writeFont(fontDir_, "F" + std::to_string(i) + ".TEC", 12 + 4 * i, i);
    scanDisplayFonts();
    ASSERT_EQ(loadExternalCharFont(2, 0), 1);
    ASSERT_TRUE(QFile::remove(QString::fromStdString(fontDir_ + "/F2.TEC")));
    ASSERT_TRUE(QFile::remove(QString::fromStdString(fontDir_ + "/F3.TEC")));
    EXPECT_EQ(reloadExternalCharFonts(), 1);
    EXPECT_EQ(offeredIds(), (std::vector<std::uint32_t> { 1, 2, 4 }));
    EXPECT_EQ(engine().theViewState->displayFontCount, 3);
    // F4 moved from place 4 to place 3, and its native size has to move along with it.
    EXPECT_EQ(engine().theViewState->fontNativeSizes[3], 28);

    // An empty list is scanned again.
    unloadFontsOnLowMemory();
    EXPECT_EQ(engine().theViewState->fontCount, 0);
    // The rescan sees only files that still exist. F2 is no longer loaded, so nothing keeps it in
    // the list now.
    reloadExternalCharFonts();
    EXPECT_EQ(offeredIds(), (std::vector<std::uint32_t> { 1, 4 }));
}

TEST_F(FontRegistryTest, RemovingBookFontFilesMatchesAnyCase)
{
    writeFont(bookDir_, "MPCT01.TEC", 16, 1);
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(bookDir_ + "/MPCT01.TEC"), QString::fromStdString(bookDir_ + "/mpct02.tec")));
    ASSERT_TRUE(QFile::copy(
        QString::fromStdString(bookDir_ + "/MPCT01.TEC"), QString::fromStdString(bookDir_ + "/KEEP.TEC")));
    // Nothing was scanned or registered before this call, so the files are found by their names in
    // the book folder and not through the catalogue.
    EXPECT_TRUE(removeExternalCharFontFiles());
    EXPECT_EQ(QDir(QString::fromStdString(bookDir_)).entryList(QDir::Files), QStringList { "KEEP.TEC" });
}

TEST_F(FontRegistryTest, LowMemoryUnloadsAndFallsBackToTheDeviceFamily)
{
    writeFont(fontDir_, "F1.TEC", 16, 1);
    writeFont(fontDir_, "F2.TEC", 24, 1);
    scanDisplayFonts();
    engine().theSettings->fontChoice = 2;
    engine().theSettings->fontSize = 24;
    // The call takes its input from the settings, so choice and size must be set first. Size 24
    // matches F2, which is font 2 in size order.
    applyFontFamily();
    ASSERT_TRUE(isRegisteredFontFamily(engine().fontFamilyName));
    ASSERT_EQ(loadExternalCharFont(2, 0), 1);

    EXPECT_EQ(unloadFontsOnLowMemory(), 1);
    EXPECT_FALSE(tecAnyLoaded());
    EXPECT_EQ(engine().theViewState->fontCount, 0);
    EXPECT_EQ(engine().theViewState->displayFontCount, 0);
    EXPECT_EQ(engine().theSettings->fontChoice, 0);
    // The family name is kept twice, as a string in the engine and as characters in the settings.
    // Both must fall back together, or they would name different fonts.
    EXPECT_EQ(engine().fontFamilyName, QString::fromLatin1("lcfont"));
    EXPECT_STREQ(engine().theSettings->fontFamily, "lcfont");
    EXPECT_TRUE(
        frontEnd_.sawWarning(QString::fromUtf8("メモリが不足しています。\nフォントをアンロードしました。")));
    // The page was drawn with a font that is now gone, so at least one repaint has to be
    // requested.
    EXPECT_GE(frontEnd_.repaints, 1);
}

} // namespace
