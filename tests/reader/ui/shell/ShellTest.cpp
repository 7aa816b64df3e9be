// The pieces of the program shell that decide without a running engine: the screen check, the
// automatic-play grace over window-region changes, the writing-direction tables and the checks of
// the plain-text menu bar, the storage choice, and the book list's keys, taps and rows (on a
// recording host).
#include "reader/engine/EngineLifecycle.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/ui/library/Listbook.h"
#include "reader/ui/ReaderApplication.h"
#include "reader/ui/TTVWindow.h"
#include "reader/ui/menus/ListMenuBar.h"
#include "reader/ui/menus/txtmenubar.h"

#include "reader/engine/state/EngineState.h"

#include "platform/MessageChannel.h"
#include "platform/MountWatcher.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSaveFile>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// These tests call the shell's decision code directly and compare it with tables of expected
// results. The free functions need no setup. The menu bar tests hang a settings object and a view
// state on the global engine for the length of a test, and the book list tests run a real Listbook
// against a host that only records requests. The storage, document and mount tests go through
// environment variables and message channels. Those are shared by the whole process, as is the
// application object, so a test that connects to them has to undo it.
void ensureApplication()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "ui_shell_test";
        static char* argv[] = { name, nullptr };
        new ReaderApplication(argc, argv);
    }
}

TEST(ScreenCheck, BothOrientationsOfAtLeast640By480)
{
    struct Case {
        int width;
        int height;
        bool supported;
    };
    // The rejected rows sit one pixel below a limit: 480x639 is too short upright, 639x480 too
    // narrow on its side. Checking only the smaller edge, or only the area, would not satisfy
    // every row.
    const Case cases[] = {
        { 480, 640, true },
        { 640, 480, true },
        { 1920, 1080, true },
        { 480, 639, false },
        { 639, 480, false },
        { 640, 479, false },
        { 479, 640, false },
        { 0, 0, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(screenSupported(QSize(c.width, c.height)), c.supported) << c.width << "x" << c.height;
}

// The counter is passed by reference and used up by the calls, so the order of these lines
// matters. A start value of 3 lets two region changes pass and the third one stops the play.
TEST(AutoPlayGrace, MenuStartSurvivesTwoRegionChanges)
{
    int grace = 3; // started from the menu
    EXPECT_FALSE(regionChangeStopsAutoPlay(true, grace));
    EXPECT_FALSE(regionChangeStopsAutoPlay(true, grace));
    EXPECT_TRUE(regionChangeStopsAutoPlay(true, grace));
    grace = 0; // started by key or tap
    EXPECT_TRUE(regionChangeStopsAutoPlay(true, grace));
    grace = 2; // not running: the grace is dropped
    EXPECT_FALSE(regionChangeStopsAutoPlay(false, grace));
    EXPECT_EQ(grace, 0);
}

TEST(WritingDirection, TablesForEveryModeAndRotation)
{
    struct Case {
        int layoutMode;
        bool rotated;
        int checkedEntry; // 0 縦持ち縦書き, 1 横持ち縦書き, 2 縦持ち横書き, 3 横持ち横書き
        int crossSlot;
    };
    // Mode 7 is out of range: it gets entry 0 and slot 1 whatever the rotation. Slot 1 otherwise
    // goes with entry 2, so the slot cannot be derived from the checked entry alone.
    const Case cases[] = {
        { 0, false, 0, 3 },
        { 0, true, 1, 4 },
        { 1, false, 3, 2 },
        { 1, true, 2, 1 },
        { 2, false, 1, 4 },
        { 2, true, 0, 3 },
        { 3, false, 2, 1 },
        { 3, true, 3, 2 },
        { 7, false, 0, 1 },
        { 7, true, 0, 1 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkedTateYokoEntry(c.layoutMode, c.rotated), c.checkedEntry) << c.layoutMode << c.rotated;
        EXPECT_EQ(changeCrossSlot(c.layoutMode, c.rotated), c.crossSlot) << c.layoutMode << c.rotated;
    }
    // Indexed by slot minus one, then by rotation. Together with the slots above, a mode keeps one
    // command when the screen turns: mode 0 upright is slot 3, giving 43, and mode 0 rotated is
    // slot 4, again giving 43. A change to one table must be matched in the other.
    const int commands[4][2] = { { 28, 30 }, { 30, 28 }, { 43, 29 }, { 29, 43 } };
    for (int slot = 1; slot <= 4; ++slot) {
        EXPECT_EQ(tateYokoCommand(slot, false), commands[slot - 1][0]);
        EXPECT_EQ(tateYokoCommand(slot, true), commands[slot - 1][1]);
    }
}

class WithSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        connectEngineLayers();
        // The engine only borrows these two members of the fixture. They die with it after each
        // test, so TearDown has to take the pointers back before the next test runs.
        engine().theSettings = &settings;
        engine().theViewState = &view;
    }
    void TearDown() override
    {
        engine().theSettings = nullptr;
        engine().theViewState = nullptr;
    }
    ViewerSettings settings;
    ViewState view;
};

TEST_F(WithSettings, PlainMenuChecks)
{
    txtmenubar bar;
    // The spacing level is charSpacing divided by this factor, so 6 with a factor of 2 checks
    // entry 3. Set to 1 further down, the same 6 becomes level 6 and falls back to the first
    // entry.
    settings.imageEnlarge = 2;
    settings.charSpacing = 6;
    settings.searchMode = 2;
    settings.layoutMode = 0;
    // Layout mode 0 alone would check entry 0; the rotation moves the check to entry 1, as in the
    // direction table.
    view.rotated = 1;
    RecentBookEntry entry;
    // A jump entry is enabled by the offset stored in its own slot. Slot 0 keeps its default and
    // stays greyed, which shows that the slots are judged one by one.
    entry.jumpSlots[2].offset = 100;
    view.currentBookEntry = &entry;
    bar.menucheck();
    EXPECT_TRUE(bar.charSpacing[3]->isChecked()); // 6 / 2: 文字間・大
    EXPECT_TRUE(bar.dictSearch->isChecked());
    EXPECT_FALSE(bar.dictCopy->isChecked());
    EXPECT_TRUE(bar.tateYoko[1]->isChecked()); // 横持ち縦書き
    EXPECT_FALSE(bar.goBack->isEnabled()); // empty history
    EXPECT_FALSE(bar.jumps[0]->isEnabled());
    EXPECT_TRUE(bar.jumps[2]->isEnabled());

    settings.imageEnlarge = 1; // level 6: out of range, 文字間・最小
    // An unknown ruby mode checks the first entry, so the group is not left without a mark.
    settings.rubyMode = 9;
    view.positionHistory[0].offset = 10;
    bar.menucheck();
    EXPECT_TRUE(bar.charSpacing[0]->isChecked());
    EXPECT_TRUE(bar.ruby[0]->isChecked());
    EXPECT_TRUE(bar.goBack->isEnabled());
    // The contents of a plain-text book need no dialog: the entry is offered.
    const QList<QAction*> moves = bar.moveMenu->actions();
    // The entry is looked up by its text, leading space included, so rewording the menu makes the
    // next assertion fail. That assertion must be fatal, because the iterator is dereferenced
    // right after it.
    const auto contents = std::find_if(moves.begin(), moves.end(),
        [](const QAction* action) { return action->text() == QString::fromUtf8(" 目次"); });
    ASSERT_NE(contents, moves.end());
    EXPECT_TRUE((*contents)->isEnabled());
}

// A host with a fixed listing; records what the list asks for.
struct RecordingListHost : BookListHost {
    BookLibrary lib;
    QStringList opened;
    int refreshes = 0;
    int closes = 0;
    int ups = 0;
    QString caption;
    BookLibrary& library() override { return lib; }
    void refreshList() override { ++refreshes; }
    bool openInViewer(const QString& path) override
    {
        // The path is recorded before the result is decided, so a failed open also appears in the
        // list. A name ending in BAD.TXT is how a test asks for a failure.
        opened << path;
        return !path.endsWith("BAD.TXT");
    }
    void switchMenuBar(bool) override { }
    void setCaption(const QString& text) override { caption = text; }
    void restorePendingFullScreen() override { }
    void openStorageChoice() override { }
    void goUpFolder() override { ++ups; }
    void closeProgram() override { ++closes; }
};

class BookListRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureApplication();
        host.lib.currentFolder = "/books";
        // The library must hold its entries before the list is filled from it; the widget's rows
        // are made by fill and not by populate.
        populate();
        list = std::make_unique<Listbook>(&host);
        list->fill(0);
    }

    // Rows: "..", the folder "sub", books B2..B9.
    void populate()
    {
        // Clearing first lets a test call this again after changing the folder. Row index and book
        // number agree: row 4 is B4.TXT, ten rows in all.
        host.lib.clearEntries();
        BookListEntry parent;
        parent.displayName = "..";
        parent.flags = kEntryIsFolder;
        host.lib.entries().push_back(parent);
        BookListEntry folder;
        folder.displayName = "sub";
        folder.path = "/books/sub";
        folder.flags = kEntryIsFolder;
        host.lib.entries().push_back(folder);
        for (int i = 2; i < 10; ++i) {
            BookListEntry book;
            book.displayName = QString("B%1.TXT").arg(i);
            book.path = "/books/" + book.displayName;
            book.title = QString("T%1").arg(i);
            book.author = "A";
            host.lib.entries().push_back(book);
        }
    }

    void key(int qtKey)
    {
        // sendEvent delivers at once, so the event may live on the stack and the result can be
        // checked as soon as the helper returns.
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
        QCoreApplication::sendEvent(list.get(), &press);
    }

    // Declared before the list so that it is destroyed after it: the list holds a pointer to this
    // host.
    RecordingListHost host;
    std::unique_ptr<Listbook> list;
};

TEST_F(BookListRows, KeysMoveTheCurrentRow)
{
    struct Step {
        int from;
        int key;
        int to;
    };
    // Right and Left move six rows, 2 to 8 and back. The page keys would overshoot here and stop
    // at the ends, 7 to 9 and 3 to 0. There is no wrapping from the first row to the last.
    const Step steps[] = {
        { 0, Qt::Key_Up, 0 },
        { 9, Qt::Key_Down, 9 },
        { 4, Qt::Key_Down, 5 },
        { 7, Qt::Key_PageDown, 9 },
        { 2, Qt::Key_Right, 8 },
        { 3, Qt::Key_PageUp, 0 },
        { 8, Qt::Key_Left, 2 },
        { 4, Qt::Key_End, 9 },
        { 9, Qt::Key_End, 9 },
        { 6, Qt::Key_Home, 0 },
    };
    for (const Step& s : steps) {
        // The list has a currentRow field of its own that hides the QListWidget method of that
        // name. Both are set before the key and both are compared after it, since code that moves
        // only one would let them drift apart.
        list->currentRow = s.from;
        list->setCurrentRow(s.from);
        key(s.key);
        EXPECT_EQ(list->currentRow, s.to) << s.from << " " << s.key;
        EXPECT_EQ(list->QListWidget::currentRow(), s.to);
    }
    key(Qt::Key_Backspace);
    EXPECT_EQ(host.ups, 1);
    key(Qt::Key_Escape);
    EXPECT_EQ(host.closes, 1);
}

TEST_F(BookListRows, FirstTapSelectsSecondOpens)
{
    list->setCurrentRow(3);
    list->itemClicked(list->item(3));
    EXPECT_TRUE(host.opened.isEmpty());
    EXPECT_EQ(list->selectedBookPath, QString("/books/B3.TXT"));
    // Moving to another row starts the count again: row 3 was already selected by a tap, yet the
    // first tap on row 4 only selects.
    list->setCurrentRow(4);
    list->itemClicked(list->item(4));
    EXPECT_TRUE(host.opened.isEmpty());
    list->itemClicked(list->item(4));
    EXPECT_EQ(host.opened, QStringList { "/books/B4.TXT" });
    // Opening empties the listing and the folder; the caption names the book.
    EXPECT_EQ(host.lib.rowCount(), 0);
    EXPECT_TRUE(host.lib.currentFolder.isEmpty());
    EXPECT_EQ(host.caption, QString("T4 - A"));
}

TEST_F(BookListRows, FolderRowsAndTheParentRow)
{
    list->setCurrentRow(1);
    list->activateCurrent();
    EXPECT_EQ(host.lib.currentFolder, QString("/books/sub"));
    EXPECT_EQ(host.refreshes, 1);

    // The folder is changed without going through the list, so the entries and the rows are built
    // again before the row is asked for its path.
    host.lib.currentFolder = "/mnt/cf/Documents/Book_Files";
    populate();
    list->fill(0);
    list->currentRow = 0;
    EXPECT_EQ(list->folderPathOfRow(), QString("/mnt/cf/Documents"));
    // folderPathOfRow also sets this static flag: true for the ".." row, false for a named folder.
    // A call made only to read the path therefore changes it.
    EXPECT_TRUE(Listbook::parentRowChosen);
    host.lib.currentFolder = "/mnt";
    // One level below the root the parent is "/" and not an empty path.
    EXPECT_EQ(list->folderPathOfRow(), QString("/"));
    host.lib.currentFolder = "/";
    list->currentRow = 1;
    // The path is put together from the current folder and the row's name: the entry itself still
    // says /books/sub. Joining at the root must not give "//sub".
    EXPECT_EQ(list->folderPathOfRow(), QString("/sub"));
    EXPECT_FALSE(Listbook::parentRowChosen);

    // Going up keeps the folder left as the one to select.
    host.lib.currentFolder = "/mnt/cf/Documents/Book_Files";
    list->setCurrentRow(0);
    list->activateCurrent();
    EXPECT_EQ(host.lib.currentFolder, QString("/mnt/cf/Documents"));
    EXPECT_EQ(list->selectedFolderPath, QString("/mnt/cf/Documents/Book_Files"));
}

TEST_F(BookListRows, FailedOpenKeepsTheListAndTakesTheBooksFolder)
{
    // Only the path changes, so row 5 still shows B5.TXT. The host refuses this path by its
    // ending.
    host.lib.entries()[5].path = "/elsewhere/BAD.TXT";
    list->setCurrentRow(5);
    list->activateCurrent();
    EXPECT_EQ(host.opened, QStringList { "/elsewhere/BAD.TXT" });
    EXPECT_EQ(host.lib.rowCount(), 10);
    EXPECT_EQ(host.lib.currentFolder, QString("/elsewhere"));
}

TEST(BookListRow, DetailLineAndHeights)
{
    struct Case {
        std::uint32_t size;
        const char* expected;
    };
    // Sizes are rounded up to whole KB: 1024 bytes give 1, 1025 give 2. The century is cut from
    // the date. A short size is padded to seven characters and the name follows a space; 10240KB
    // needs eight with its blank and the space before the name goes, so the name starts at column
    // 22 in both.
    const Case cases[] = {
        { 1, "1KB    26/12/12 08:52 X.TXT" },
        { 1024, "1KB    26/12/12 08:52 X.TXT" },
        { 1025, "2KB    26/12/12 08:52 X.TXT" },
        { 10 * 1024 * 1024, "10240KB 26/12/12 08:52X.TXT" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(bookRowDetailLine(c.size, "2026/12/12 08:52", "X.TXT"), QString(c.expected)) << c.size;
    EXPECT_EQ(bookRowHeight(0, true), 42);
    EXPECT_EQ(bookRowHeight(0, false), 45);
    EXPECT_EQ(bookRowHeight(2, false), 54);
    // An index out of range goes to 0 from either side, not to the nearest valid one.
    EXPECT_EQ(clampListFontSize(7), 0);
    EXPECT_EQ(clampListFontSize(-1), 0);
    EXPECT_EQ(clampListFontSize(2), 2);
}

TEST(StorageChoice, InternalFirstThenCardsAndMediaByName)
{
    QTemporaryDir root;
    const QString sd = root.filePath("sd");
    // Only the SD folder is created and mounted. The CF variable names a folder that is neither,
    // and no choice for it is expected.
    QDir().mkpath(sd);
    qputenv("HOME", root.filePath("home").toLocal8Bit());
    qputenv("PLATFORM_SD_CARD", sd.toLocal8Bit());
    qputenv("PLATFORM_CF_CARD", root.filePath("cf").toLocal8Bit());
    // A medium whose name sorts before "." and "..": it must neither replace nor hide 本体.
    const QStringList mounts = { "/", "/mnt/-x", sd, "/mnt/usb", "/media/u/ALPHA" };
    const QList<StorageChoice> choices = storageChoices(mounts);
    QStringList labels;
    for (const StorageChoice& c : choices)
        labels << c.label;
    // The root mount adds no row of its own beside the internal storage, which stays first even
    // though "-x" would sort early. Upper case comes before lower case, so ALPHA precedes usb.
    EXPECT_EQ(labels,
        (QStringList { QString::fromUtf8("本体"), "-x", "ALPHA", QString::fromUtf8("SDカード"), "usb" }));
    EXPECT_EQ(choices[3].folder, sd + "/Documents/Book_Files");
    EXPECT_EQ(storageIndexOf(choices, sd + "/Documents"), 3);
    EXPECT_EQ(storageIndexOf(choices, "/mnt/usb/x"), 4);
    // A shared prefix is not enough: /mnt/usbx is not inside /mnt/usb, and a path on no listed
    // medium falls back to index 0.
    EXPECT_EQ(storageIndexOf(choices, "/mnt/usbx"), 0);
    EXPECT_EQ(storageChoices({}).size(), 1);
    qunsetenv("PLATFORM_SD_CARD");
    qunsetenv("PLATFORM_CF_CARD");
}

TEST(ApplicationChannels, DocumentsArriveOnTheReaderChannel)
{
    ensureApplication();
    // The cast relies on ensureApplication having created a ReaderApplication and not a plain
    // QApplication.
    auto* app = static_cast<ReaderApplication*>(QCoreApplication::instance());
    QStringList handed;
    // The application outlives this test and the lambda refers to a local list, so the connection
    // is kept in order to be cut before the list goes away.
    const QMetaObject::Connection connection = QObject::connect(
        app, &ReaderApplication::documentHandedOver, [&](const QString& path) { handed << path; });
    platform::MessageChannel::send(
        "QPE/Application/lumenReader", "setDocument(QString)", { QString("/b/a.TXT") });
    // This message shares the channel but must hand over no document. Nothing pumps events before
    // the check, so delivery has to happen inside send.
    platform::MessageChannel::send("QPE/Application/lumenReader", "raise()");
    QObject::disconnect(connection);
    EXPECT_EQ(handed, QStringList { "/b/a.TXT" });
}

TEST(ApplicationChannels, RewritingTheMountTableAnnouncesACardChange)
{
    ensureApplication();
    QTemporaryDir root;
    const QString table = root.filePath("mounts");
    {
        QFile file(table);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("proc /proc proc rw 0 0\n");
    }
    // Set before the watcher is built, so that it looks at the temporary table and not at the
    // system's.
    qputenv("PLATFORM_MOUNT_TABLE", table.toLocal8Bit());
    platform::MountWatcher watcher;
    EXPECT_TRUE(watcher.isWatching());
    platform::MessageChannel listener("QPE/Card");
    int announced = 0;
    QObject::connect(&listener, &platform::MessageChannel::received,
        [&](const QString& message, const QByteArray&) { announced += message == "mtabChanged()" ? 1 : 0; });
    // Replaced whole, as a test or a tool rewrites it.
    QSaveFile file(table);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("proc /proc proc rw 0 0\n/dev/sdb1 /media/u/CARD vfat rw 0 0\n");
    // Commit renames a new file over the old one. A watch tied to the old file would miss this,
    // and later changes too.
    ASSERT_TRUE(file.commit());
    // Ten seconds is only an upper limit; the loop ends with the first announcement. One rewrite
    // may be noticed more than once, hence the check for at least one.
    QDeadlineTimer deadline(10000);
    while (announced == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GE(announced, 1);
    qunsetenv("PLATFORM_MOUNT_TABLE");
}

} // namespace
