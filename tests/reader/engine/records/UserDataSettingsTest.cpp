// The user-data file with the engine running: the settings' last-close position against the
// stored automatic bookmark, the jump slots it fills, and the settings save that writes and
// reports the per-book files.
#include "reader/engine/bridges/OpenBook.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/records/UserDataFile.h"
#include "reader/engine/settings/ViewerSettings.h"

#include "reader/engine/state/ReaderEngine.h"
#include "tests/support/engine/EngineFixture.h"
#include "tests/support/reader/FakeStructuredBook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <string>
#include <utility>

namespace {

class UserDataSettingsTest : public engine_test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        engine().theViewState->currentBookEntry = &engine().theSettings->recentBooks[0];
        book = std::make_unique<FakeStructuredBook>();
        book->addEntry("ENT001");
        book->addEntry("ENT002");
        book->addEntry("ENT003");
        BookmarkTable& table = book->bookmarkTable;
        table.count = 3;
        table.records[0].position = JumpSlot { 1, 5, 0 };
        std::strcpy(table.records[0].dateStamp, "2026-05-01T08:00:00");
        table.records[1].position = JumpSlot { 0, 2, 0 };
        std::strcpy(table.records[1].dateStamp, "2026-04-01T08:00:00");
        table.records[2].position = JumpSlot { 2, 9, 0 };
        std::strcpy(table.records[2].dateStamp, "2026-04-02T08:00:00");
        ASSERT_EQ(writeUserData(bookPath.c_str()), 1);
        book->bookmarkTable = BookmarkTable {};
    }
    void TearDown() override
    {
        book.reset();
        EngineTest::TearDown();
    }

    QTemporaryDir dir;
    std::string bookPath = (dir.path() + "/story.bvf").toStdString();
    std::unique_ptr<FakeStructuredBook> book;
};

TEST_F(UserDataSettingsTest, StoredBookmarksFillTheJumpSlots)
{
    JumpSlot* slotsOfBook = engine().theViewState->currentBookEntry->jumpSlots;
    slotsOfBook[3] = JumpSlot { 2, 2, 2 };
    std::strcpy(engine().theSettings->savedAt, "2027-01-01T00:00:00");
    ASSERT_EQ(readUserData(bookPath.c_str(), false), 1);
    EXPECT_EQ(book->bookmarkTable.count, 3);
    EXPECT_EQ(book->bookmarkTable.records[0].position.node, 5);
    EXPECT_EQ(slotsOfBook[0].entry, 1);
    EXPECT_EQ(slotsOfBook[0].node, 5);
    EXPECT_EQ(slotsOfBook[1].node, 2);
    EXPECT_EQ(slotsOfBook[2].node, 9);
    EXPECT_EQ(slotsOfBook[3].node, 2); // no fourth bookmark: the slot keeps its position
}

TEST_F(UserDataSettingsTest, NewerSettingsTakeJumpSlotZero)
{
    JumpSlot* slotsOfBook = engine().theViewState->currentBookEntry->jumpSlots;
    struct Case {
        const char* savedAt;
        int expectedNode;
    };
    // Automatic bookmark 1 was stamped "2026-05-01T08:00:00".
    for (const Case& c : { Case { "2026-05-01T08:00:01", 77 }, Case { "2026-05-01T08:00:00", 5 },
             Case { "2025-12-31T23:59:59", 5 }, Case { "", 5 } }) {
        slotsOfBook[0] = JumpSlot { 2, 77, 0 };
        std::memset(engine().theSettings->savedAt, 0, sizeof engine().theSettings->savedAt);
        std::strcpy(engine().theSettings->savedAt, c.savedAt);
        ASSERT_EQ(readUserData(bookPath.c_str(), true), 1) << c.savedAt;
        EXPECT_EQ(book->bookmarkTable.records[0].position.node, c.expectedNode) << c.savedAt;
        EXPECT_EQ(book->bookmarkTable.count, 3);
    }
    // Without the restore flag the file wins whatever the time.
    slotsOfBook[0] = JumpSlot { 2, 77, 0 };
    std::strcpy(engine().theSettings->savedAt, "2099-01-01T00:00:00");
    ASSERT_EQ(readUserData(bookPath.c_str(), false), 1);
    EXPECT_EQ(book->bookmarkTable.records[0].position.node, 5);
}

// The place stored is where the structured engine's page starts (entry, node, character in the
// node), whatever the plain-text words of the settings hold; the list's resume takes it too.
TEST_F(UserDataSettingsTest, StoringJumpSlotZeroMovesTheAutomaticBookmarks)
{
    book->bookmarkTable.count = 2;
    book->bookmarkTable.records[0].position = JumpSlot { 1, 5, 0 };
    JumpSlot* slotsOfBook = engine().theViewState->currentBookEntry->jumpSlots;
    slotsOfBook[0] = JumpSlot { 1, 5, 0 };
    book->here = JumpSlot { 2, 31, 4 };
    engine().theSettings->bookPosition[0] = 0;
    engine().theSettings->bookPosition[1] = 0;
    chooseBook(BookKind::Structured);
    storeJumpPosition(0);
    chooseBook(BookKind::PlainText);
    EXPECT_EQ(book->bookmarkTable.records[0].position.entry, 2);
    EXPECT_EQ(book->bookmarkTable.records[0].position.node, 31);
    EXPECT_EQ(book->bookmarkTable.records[1].position.node, 5);
    EXPECT_EQ(slotsOfBook[0].entry, 2);
    EXPECT_EQ(slotsOfBook[0].node, 31);
    EXPECT_EQ(slotsOfBook[0].offset, 4);
    EXPECT_EQ(slotsOfBook[1].node, 5);
    EXPECT_EQ(engine().theSettings->bookPosition[0], 2);
    EXPECT_EQ(engine().theSettings->bookPosition[1], 31);
    EXPECT_EQ(engine().theSettings->bookPosition[2], 4);
}

// The file keeps a place to its node: read back over a jump slot at the same node, the slot keeps
// the character inside it; at another node the file's place wins whole.
TEST_F(UserDataSettingsTest, FileReadKeepsTheCharacterOfAJumpSlotAtTheSameNode)
{
    JumpSlot* slotsOfBook = engine().theViewState->currentBookEntry->jumpSlots;
    for (const auto& [before, offset] :
        { std::pair { JumpSlot { 1, 5, 12 }, 12 }, std::pair { JumpSlot { 1, 6, 12 }, 0 } }) {
        slotsOfBook[0] = before;
        ASSERT_EQ(readUserData(bookPath.c_str(), false), 1);
        EXPECT_EQ(slotsOfBook[0].node, 5);
        EXPECT_EQ(slotsOfBook[0].offset, offset);
        EXPECT_EQ(book->bookmarkTable.records[0].position.offset, offset);
    }
}

// The settings save writes the book's files after its own; when they cannot be written the old
// files stay and the user hears of it.
TEST_F(UserDataSettingsTest, SettingsSaveReportsBookFilesThatCannotBeWritten)
{
    struct SavingBook : FakeStructuredBook {
        bool writeBookFiles() override { return writePerBookFiles(engine().theSettings->bookPath) == 1; }
    } saving;
    saving.addEntry("ENT001");
    std::strcpy(engine().theSettings->bookPath, bookPath.c_str());
    const QString userFile = dir.path() + "/story.udt";
    QFile::remove(userFile);
    // A folder where the user-data file belongs cannot be replaced.
    ASSERT_TRUE(QDir().mkpath(userFile));
    chooseBook(BookKind::Structured);
    EXPECT_FALSE(saveSettings(false, false));
    EXPECT_TRUE(frontEndFake->sawWarning(QString::fromUtf8("設定ファイルの書きこみに失敗しました。")));
    EXPECT_FALSE(QFile::exists(dir.path() + "/story.cop"));

    ASSERT_TRUE(QDir(userFile).removeRecursively());
    frontEndFake->warnings.clear();
    EXPECT_TRUE(saveSettings(false, false));
    chooseBook(BookKind::PlainText);
    EXPECT_TRUE(frontEndFake->warnings.empty());
    EXPECT_TRUE(QFile::exists(userFile));
    EXPECT_TRUE(QFile::exists(dir.path() + "/story.cop"));
}

} // namespace
