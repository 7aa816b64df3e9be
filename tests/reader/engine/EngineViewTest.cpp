// The front end's setters: what each leaves in the settings and the view state, the cases where
// a value does not fit, and that none of them touches anything while the engine is stopped.
#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/EngineView.h"
#include "reader/engine/commands/InputHandlers.h"
#include "reader/engine/commands/KeyCodes.h"

#include "tests/support/engine/EngineTestHome.h"
#include "tests/support/engine/RecordingFrontEnd.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

class EngineViewTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engineStart()); }
    void TearDown() override { engineStop(); }

    static std::string bookPath() { return viewerSettings()->bookPath; }

    EngineTestHome home;
    RecordingFrontEnd frontEnd;
};

TEST_F(EngineViewTest, BookPathIsWholeOrEmptyAndCutsToItsFolder)
{
    struct Case {
        const char* name;
        QByteArray path;
        std::string stored;
        std::string folder;
    };
    const QByteArray longest(255, 'a');
    const Case cases[] = {
        { "a book in a folder", "/home/u/books/a.txt", "/home/u/books/a.txt", "/home/u/books/" },
        { "no folder at all", "a.txt", "a.txt", "" },
        { "the longest path that fits", "/" + longest.left(254), "/" + longest.left(254).toStdString(), "/" },
        { "one byte too long is not stored cut", "/" + longest, "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setBookPath("/an/older/book.txt");
        setBookPath(c.path);
        EXPECT_EQ(bookPath(), c.stored);
        keepBookFolderOnly();
        EXPECT_EQ(bookPath(), c.folder);
    }
}

TEST_F(EngineViewTest, SearchKeyIsCutToTheKeysSize)
{
    const std::string longer(kSearchKeySize + 10, 'k');
    setSearchKey(longer.data(), static_cast<int>(longer.size()));
    EXPECT_EQ(std::string(viewState()->searchKey), longer.substr(0, kSearchKeySize - 1));
    setSearchKey("abc", 3);
    EXPECT_STREQ(viewState()->searchKey, "abc");
}

TEST_F(EngineViewTest, KeyCommandsFollowTheKeyDialogsRows)
{
    // The key dialog's rows from the top, as the reader sees them, with the key each row names
    // in the upright vertical layout (the dialog's note says the horizontal layouts swap left and
    // right) and the settings field that holds its command.
    struct Row {
        const char* label;
        int key;
        std::uint16_t (*field)(const ViewerSettings&);
    };
    const Row rows[kKeyCommandCount] = {
        { "OK", kKeyReturn, [](const ViewerSettings& s) { return s.enterKeyCommand; } },
        { "上", kKeyUp, [](const ViewerSettings& s) { return s.cursorKeyCommands[0]; } },
        { "下", kKeyDown, [](const ViewerSettings& s) { return s.cursorKeyCommands[1]; } },
        { "左", kKeyLeft, [](const ViewerSettings& s) { return s.cursorKeyCommands[2]; } },
        { "右", kKeyRight, [](const ViewerSettings& s) { return s.cursorKeyCommands[3]; } },
        { "Cancel", kKeyEscape, [](const ViewerSettings& s) { return s.escapeKeyCommand; } },
        { "Space", kKeySpace, [](const ViewerSettings& s) { return s.spaceKeyCommand; } },
    };
    const std::array<std::uint16_t, kKeyCommandCount> commands = { 11, 12, 13, 14, 15, 16, 17 };
    setKeyCommands(commands);
    EXPECT_EQ(keyCommands(), commands);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(rows[i].label);
        EXPECT_EQ(rows[i].field(*viewerSettings()), commands[i]);
        EXPECT_EQ(keyMapping(rows[i].key, 0).command, commands[i]);
    }
}

TEST(EngineViewStopped, SettersChangeNothingWhileTheEngineIsStopped)
{
    ASSERT_EQ(viewerSettings(), nullptr);
    ASSERT_EQ(viewState(), nullptr);
    setBookPath("/a.txt");
    keepBookFolderOnly();
    setFullScreenSetting(true);
    setColours(1, 2, 3, true, 0x123456, 0x654321);
    setKeyCommands({});
    setTouchCommands({});
    setImageOptions(2, 2);
    setFreeBrowsing(true);
    setListFontSize(2);
    setBookListSort(1);
    forgetRecentBook("/a.txt", false);
    setDialogResult(3);
    setDialogPercent(0.5f);
    setSearchKey("k", 1);
    restartAutoPlayBar();
    EXPECT_EQ(keyCommands(), (std::array<std::uint16_t, kKeyCommandCount> {}));
    EXPECT_NE(engineView().currentTextColour, 0x123456u);
}

} // namespace
