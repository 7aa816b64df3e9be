// The main window's playlist commands over a temporary home folder: creating, filling, editing,
// renaming and removing playlists through the menus, with the name dialogs typed into and the
// numbered questions answered as a user would. After each step the playlist files on disk hold
// what the browser shows.
#include "player/ui/browser/MediaListItem.h"
#include "player/ui/browser/MediaListView.h"
#include "player/ui/browser/MediaSelector.h"
#include "player/ui/dialogs/DlgInput.h"
#include "player/ui/window/QPEAppCustom.h"
#include "player/ui/window/TuneDeck.h"

#include "player/core/DlgError.h"
#include "player/core/EventMsg.h"
#include "player/core/GlobalObj.h"
#include "player/core/LibraryServices.h"
#include "player/core/PlayQueue.h"
#include "player/core/PlayerTypes.h"
#include "player/core/PluginManager.h"
#include "player/core/SystemHelpers.h"
#include "player/library/MusicLibraryServices.h"
#include "player/library/PlaylistFiles.h"

#include "tests/player/ui/OffscreenPlayer.h"

#include "tests/support/player/AnsweringPresenter.h"
#include "tests/support/player/CoreTestSupport.h"
#include "tests/support/player/TestApplication.h"
#include "tests/support/modal/ModalWatch.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// What the name dialog offered, and what was typed into it.
struct NameDialogSeen {
    QString caption;
    QString offered;
    QString typed; // as the line shows it after typing
    int maxLength = 0;
    bool opened = false;
};

class PlaylistCommandsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { playertest::testApplication<QPEAppCustom>(); }

    void SetUp() override
    {
        openPlayerCore(global, services, presenter);
        for (const char* name : { "1", "2", "3" })
            tunes << home.touch(QStringLiteral("Documents/Music_Files/%1.mp3").arg(QLatin1String(name)));
        showPlayerWindow(*global, window);
        defaultPlaylist = global->currentPlaylist;
        ASSERT_FALSE(defaultPlaylist.isEmpty());
    }
    void TearDown() override { closePlayer(global, window); }

    MediaSelector& browser() { return *window->mediaSelector(); }

    // Types `text` into the next name dialog (after selecting what it offers) and presses OK, or
    // Cancel when `accept` is false.
    void answerNameDialog(const QString& text, bool accept = true)
    {
        seen = NameDialogSeen();
        modaltest::whenShown<DlgInput>(
            QStringLiteral("playlist name dialog"), [this, text, accept](DlgInput& dialog) {
                auto* line = dialog.findChild<QLineEdit*>();
                seen.opened = true;
                seen.caption = dialog.windowTitle();
                seen.offered = line->text();
                seen.maxLength = line->maxLength();
                line->selectAll();
                // Typed one character at a time, as a keyboard (or input method) delivers them.
                for (const QChar ch : text) {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                    QCoreApplication::sendEvent(line, &press);
                }
                seen.typed = line->text();
                auto* buttons = dialog.findChild<QDialogButtonBox*>();
                buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
            });
    }

    // What the browser shows, and what a playlist file holds (read without touching the
    // playlist-modified flag).
    QStringList shown()
    {
        QStringList files;
        browser().collectFilePaths(files);
        return files;
    }
    static QStringList onDisk(const QString& path)
    {
        QFile file(path);
        QStringList files;
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        readPlaylist(file, files);
        return files;
    }
    QStringList comboTexts()
    {
        QStringList texts;
        for (int i = 0; i < browser().comboBox()->count(); ++i)
            texts << browser().comboBox()->itemText(i);
        return texts;
    }
    void select(const QString& path)
    {
        for (int row = 0; row < browser().itemCount(); ++row) {
            MediaListItem* item = browser().list()->mediaItem(row);
            if (item->filePath() == path) {
                browser().list()->selectItem(item);
                return;
            }
        }
        ADD_FAILURE() << "no row for " << path.toStdString();
    }
    QString musicRoot() const { return home.path() + QStringLiteral("/Documents/Music_Files"); }

    TempHome home; // outlives the global state, which writes the configuration under it
    std::unique_ptr<MusicLibraryServices> services;
    AnsweringPresenter presenter; // records every box, answers the questions with `answer`
    std::unique_ptr<GlobalObj> global;
    std::unique_ptr<TuneDeck> window;
    QStringList tunes;
    QString defaultPlaylist;
    NameDialogSeen seen;
};

TEST_F(PlaylistCommandsTest, FilesOnDiskFollowCreateAddMoveRenameAndRemove)
{
    const QString dir = playlistDir();
    browser().showDocument(tunes.at(0));
    ASSERT_EQ(global->listMode, ListModeFile);

    // Create from the file list: the proposed name, the length limit, then the playlist mode.
    answerNameDialog(QStringLiteral("夜の曲"));
    window->slotmenuPlaylist(TuneDeck::PlaylistCreate);
    ASSERT_TRUE(seen.opened);
    EXPECT_EQ(seen.caption, QStringLiteral("Create playlist"));
    EXPECT_EQ(seen.offered, QStringLiteral("Playlist2"));
    EXPECT_EQ(seen.maxLength, 44);
    EXPECT_FALSE(global->isDialogOpen);
    const QString night = dir + QStringLiteral("夜の曲.m3u");
    EXPECT_EQ(global->listMode, ListModePlaylist);
    EXPECT_EQ(global->currentPlaylist, night);
    EXPECT_EQ(comboTexts(), (QStringList { "Playlist", "夜の曲" }));
    EXPECT_EQ(browser().comboBox()->currentText(), QStringLiteral("夜の曲"));
    EXPECT_TRUE(browser().comboBox()->isEnabled());
    EXPECT_TRUE(QFileInfo::exists(night));
    EXPECT_TRUE(onDisk(night).isEmpty());
    EXPECT_TRUE(window->playlistEntry(TuneDeck::PlaylistRemove)->isEnabled());

    // Add three times from the file list: each Add takes the row under the cursor and moves on.
    window->slotmenuView(TuneDeck::ViewFileList);
    select(tunes.at(0));
    for (int i = 0; i < 3; ++i)
        window->action("addAction")->trigger();
    EXPECT_EQ(browser().currentFilePath(), tunes.at(2));
    EXPECT_EQ(global->currentPlaylistFiles, tunes);
    EXPECT_TRUE(libraryServices().isPlaylistModified());
    window->slotmenuView(TuneDeck::ViewPlaylist);
    EXPECT_EQ(shown(), tunes) << "the parked playlist was dropped, so the additions show";

    // Move and remove through the tool buttons.
    select(tunes.at(2));
    window->action("upAction")->trigger();
    EXPECT_EQ(shown(), (QStringList { tunes[0], tunes[2], tunes[1] }));
    select(tunes.at(0));
    window->action("downAction")->trigger();
    EXPECT_EQ(shown(), (QStringList { tunes[2], tunes[0], tunes[1] }));
    select(tunes.at(1));
    window->action("removeAction")->trigger();
    EXPECT_EQ(shown(), (QStringList { tunes[2], tunes[0] }));
    EXPECT_EQ(browser().currentFilePath(), tunes.at(0)) << "the row above the removed last one";

    // Rename offers the current name and writes the rows as shown under the new one.
    answerNameDialog(QStringLiteral("歌"));
    window->slotmenuPlaylist(TuneDeck::PlaylistRename);
    EXPECT_EQ(seen.caption, QStringLiteral("Rename playlist"));
    EXPECT_EQ(seen.offered, QStringLiteral("夜の曲"));
    EXPECT_EQ(seen.maxLength, 44);
    const QString song = dir + QStringLiteral("歌.m3u");
    EXPECT_FALSE(QFileInfo::exists(night));
    EXPECT_EQ(onDisk(song), shown());
    EXPECT_EQ(shown(), (QStringList { tunes[2], tunes[0] }));
    EXPECT_EQ(browser().comboBox()->currentText(), QStringLiteral("歌"));
    EXPECT_FALSE(libraryServices().isPlaylistModified());
    EXPECT_TRUE(presenter.shown.isEmpty());

    // Names that make no playlist file: message 9, and nothing changes.
    answerNameDialog(QStringLiteral("Playlist"));
    window->slotmenuPlaylist(TuneDeck::PlaylistRename);
    answerNameDialog(QStringLiteral("a.b"));
    window->slotmenuPlaylist(TuneDeck::PlaylistCreate);
    EXPECT_EQ(presenter.shown, (QList<int> { DlgError::PlaylistNameTaken, DlgError::PlaylistNameTaken }));
    EXPECT_EQ(comboTexts(), (QStringList { "Playlist", "歌" }));
    EXPECT_EQ(global->currentPlaylist, song);
    EXPECT_EQ(onDisk(song), shown());
    presenter.shown.clear();

    // A cancelled name dialog changes nothing either; a 45th character is not taken.
    answerNameDialog(QString(45, QLatin1Char('x')), false);
    window->slotmenuPlaylist(TuneDeck::PlaylistCreate);
    EXPECT_TRUE(seen.opened);
    EXPECT_EQ(seen.typed, QString(44, QLatin1Char('x')));
    EXPECT_EQ(comboTexts(), (QStringList { "Playlist", "歌" }));

    // Remove asks first; No keeps the playlist.
    presenter.answer = false;
    window->slotmenuPlaylist(TuneDeck::PlaylistRemove);
    EXPECT_EQ(presenter.shown, QList<int> { DlgError::RemovePlaylistQuestion });
    EXPECT_TRUE(QFileInfo::exists(song));
    presenter.shown.clear();

    // Yes removes it; the one left is shown and the combo box goes grey.
    presenter.answer = true;
    window->slotmenuPlaylist(TuneDeck::PlaylistRemove);
    EXPECT_EQ(presenter.shown, QList<int> { DlgError::RemovePlaylistQuestion });
    EXPECT_FALSE(QFileInfo::exists(song));
    EXPECT_EQ(comboTexts(), QStringList { "Playlist" });
    EXPECT_FALSE(browser().comboBox()->isEnabled());
    EXPECT_EQ(global->currentPlaylist, defaultPlaylist);
    EXPECT_EQ(shown(), onDisk(defaultPlaylist));
    EXPECT_FALSE(window->playlistEntry(TuneDeck::PlaylistRemove)->isEnabled());

    // The last playlist is never removed, and nothing is asked.
    presenter.shown.clear();
    window->slotmenuPlaylist(TuneDeck::PlaylistRemove);
    EXPECT_TRUE(presenter.shown.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(defaultPlaylist));
}

TEST_F(PlaylistCommandsTest, AFailedRemoveKeepsTheEditsAndSaysSo)
{
    const QString dir = playlistDir();
    answerNameDialog(QStringLiteral("second"));
    window->slotmenuPlaylist(TuneDeck::PlaylistCreate);
    const QString second = dir + QStringLiteral("second.m3u");
    ASSERT_EQ(global->currentPlaylist, second);
    window->slotmenuView(TuneDeck::ViewFileList);
    browser().showDocument(tunes.at(0));
    window->slotmenuAddAll();
    window->slotmenuView(TuneDeck::ViewPlaylist);
    ASSERT_EQ(shown(), tunes);

    // The file goes missing behind the player's back: the delete fails.
    const QString away = dir + QStringLiteral("away");
    ASSERT_TRUE(QFile::rename(second, away));
    window->slotmenuPlaylist(TuneDeck::PlaylistRemove);
    EXPECT_EQ(presenter.shown, (QList<int> { DlgError::RemovePlaylistQuestion, DlgError::UnableToRemove }));
    EXPECT_EQ(global->currentPlaylist, second);
    EXPECT_TRUE(libraryServices().isPlaylistModified());
    EXPECT_EQ(shown(), tunes);

    // Closing still writes them.
    window->close();
    EXPECT_EQ(onDisk(second), tunes);
}

// Where Add takes its tunes from.
TEST_F(PlaylistCommandsTest, AddTakesTheRowTheFolderTheCategoryOrWhatPlays)
{
    const QString sub = musicRoot() + QStringLiteral("/sub");
    const QString deep = home.touch(QStringLiteral("Documents/Music_Files/sub/deeper/z.mp3"));
    const QString x = home.touch(QStringLiteral("Documents/Music_Files/sub/x.mp3"));
    home.touch(QStringLiteral("Documents/Music_Files/sub/y.txt"));
    home.touch(QStringLiteral("Documents/Music_Files/sub/.hidden.mp3"));
    const auto libraryEntry = [](const char* artist) {
        return QStringLiteral("t\t%1\t\t\t60\t-1\t0\t").arg(QString::fromUtf8(artist));
    };
    global->libraryKeys = { tunes[0], tunes[1], tunes[2] };
    global->libraryEntries = { { tunes[0], libraryEntry("春の楽団") }, { tunes[1], libraryEntry("夏") },
        { tunes[2], libraryEntry("春の楽団") } };

    struct Case {
        const char* name;
        int listMode;
        int view;
        QString queuePath;
        QString row; // the row under the cursor: a path, or an artist in the library
        QStringList added;
        bool modified;
    };
    const Case cases[] = {
        { "a tune of the file list", ListModeFile, 0, {}, tunes[1], { tunes[1] }, true },
        { "a folder: every tune below it", ListModeFile, 0, {}, sub, { deep, x }, true },
        { "the internal storage: every tune in it", ListModeFile, 0, {}, QStringLiteral("."),
            { tunes[0], tunes[1], tunes[2], deep, x }, true },
        { "an artist: every tune of it", ListModeLibrary, 0, {}, QStringLiteral("春の楽団"),
            { tunes[0], tunes[2] }, true },
        { "the playing view: the tune that plays", ListModeFile, 1, tunes[2], tunes[0], { tunes[2] }, true },
        { "the playing view with nothing loaded", ListModeFile, 1, {}, tunes[0], { tunes[0] }, true },
        { "the playlist itself", ListModePlaylist, 0, {}, QString(), {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        global->eventMsg()->setView(0);
        if (c.listMode == ListModeFile && c.row == QLatin1String(".")) {
            global->eventMsg()->setListMode(ListModeFile);
            browser().comboSelected(0); // the storage roots
            MediaListItem* internal = nullptr;
            for (int row = 0; row < browser().itemCount(); ++row) {
                if (browser().list()->mediaItem(row)->storageId == StorageInternal)
                    internal = browser().list()->mediaItem(row);
            }
            ASSERT_NE(internal, nullptr);
            browser().list()->selectItem(internal);
        } else if (c.listMode == ListModeFile) {
            global->eventMsg()->setListMode(ListModeFile);
            browser().showDocument(c.row);
            ASSERT_EQ(browser().currentItem()->filePath(), c.row);
        } else if (c.listMode == ListModeLibrary) {
            global->libraryMode = LibraryViewArtist;
            global->currentLibrary.clear();
            global->eventMsg()->setListMode(ListModeLibrary);
            browser().list()->selectItem(nullptr);
            for (int row = 0; row < browser().itemCount(); ++row) {
                if (browser().list()->mediaItem(row)->info.title == c.row)
                    browser().list()->selectItem(browser().list()->mediaItem(row));
            }
            ASSERT_EQ(browser().currentItem()->info.title, c.row);
        } else {
            global->eventMsg()->setListMode(ListModePlaylist);
        }
        const int rowBefore = browser().list()->indexOfTopLevelItem(browser().list()->currentItem());
        global->playQueue()->currentPath = c.queuePath;
        global->eventMsg()->setView(c.view);
        global->currentPlaylistFiles.clear();
        libraryServices().setPlaylistModified(false);

        window->slotmenuAdd();
        EXPECT_EQ(global->currentPlaylistFiles, c.added);
        EXPECT_EQ(libraryServices().isPlaylistModified(), c.modified);
        if (c.modified) {
            const int rowAfter = browser().list()->indexOfTopLevelItem(browser().list()->currentItem());
            const bool bottom = rowBefore + 1 == browser().itemCount();
            EXPECT_EQ(rowAfter, bottom ? rowBefore : rowBefore + 1) << "the cursor moves one row down";
        }
    }
    global->eventMsg()->setView(0);
}

TEST_F(PlaylistCommandsTest, RemoveAllAsksAndTheRowMenuFitsTheRowAndListMode)
{
    window->slotmenuView(TuneDeck::ViewFileList);
    browser().showDocument(tunes.at(0));
    window->slotmenuAddAll();
    window->slotmenuView(TuneDeck::ViewPlaylist);
    ASSERT_EQ(shown(), tunes);

    // The menu of a right press on a row, by the names of its entries.
    // Row -1 is the empty space below the rows.
    const auto rowMenu = [this](int row) {
        QStringList names;
        const auto watch = modaltest::watchModal(
            QStringLiteral("row menu"),
            [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
            [&names](QWidget& menu) {
                for (QAction* entry : menu.actions())
                    names << (entry->isSeparator() ? QStringLiteral("-") : entry->objectName());
                menu.close();
            });
        MediaListView* list = browser().list();
        QPoint at(4, list->viewport()->height() - 2);
        if (QTreeWidgetItem* item = list->topLevelItem(row)) {
            list->selectItem(item);
            list->scrollToItem(item);
            at = list->visualItemRect(item).center();
        }
        QContextMenuEvent press(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list->viewport(), &press);
        watch->cancelled = true;
        return names;
    };
    EXPECT_EQ(rowMenu(1),
        (QStringList { "playAction", "infoAction", "-", "upAction", "downAction", "removeAction" }));
    // Below the rows: no menu, and the row under the cursor is shown selected again.
    browser().list()->clearSelection();
    EXPECT_TRUE(rowMenu(-1).isEmpty());
    EXPECT_EQ(browser().currentFilePath(), tunes.at(1));
    EXPECT_TRUE(browser().currentItem()->isSelected());
    window->slotmenuView(TuneDeck::ViewFileList);
    browser().showDocument(tunes.at(0));
    EXPECT_EQ(rowMenu(0), (QStringList { "playAction", "infoAction", "-", "addAction" }));
    browser().goUp(); // the documents folder: Music_Files is a folder row
    ASSERT_TRUE(browser().list()->mediaItem(0)->isFolder());
    EXPECT_EQ(rowMenu(0), QStringList { "addAction" });
    window->slotmenuView(TuneDeck::ViewPlaylist);

    // Remove all: No keeps the rows, Yes empties the list, and closing writes the empty playlist.
    presenter.answer = false;
    window->slotmenuRemoveAll();
    EXPECT_EQ(presenter.shown, QList<int> { DlgError::ClearPlaylistQuestion });
    EXPECT_EQ(shown(), tunes);
    presenter.answer = true;
    window->slotmenuRemoveAll();
    EXPECT_EQ(browser().itemCount(), 0);
    EXPECT_TRUE(libraryServices().isPlaylistModified());
    EXPECT_FALSE(window->action("removeAction")->isEnabled());
    presenter.shown.clear();
    window->slotmenuRemoveAll();
    EXPECT_TRUE(presenter.shown.isEmpty()) << "nothing to clear, nothing asked";
    window->close();
    EXPECT_TRUE(onDisk(defaultPlaylist).isEmpty());
}

} // namespace
