// The media browser over a temporary home folder: switching list modes parks and restores items,
// activating rows opens storages, folders and library views or plays a tune, going up returns
// to the row that was left, and switching playlists keeps the edits of the one left.
#include "MediaListFixture.h"

#include "player/core/KeyTable.h"
#include "player/core/LibraryServices.h"
#include "player/core/MainWindowInterface.h"
#include "player/core/PlayControl.h"
#include "player/core/SystemHelpers.h"
#include "player/ui/browser/MediaListItem.h"
#include "player/ui/browser/MediaListView.h"
#include "player/ui/browser/MediaSelector.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>

#include <utility>
#include <vector>

namespace {

// A main window that records what the browser asks of it.
struct RecordingWindow : MainWindowInterface {
    void setEscKeyPressed(bool) override { }
    void closeWindow() override { ++closes; }
    void updateMenuState() override { }
    void updateLibraryIcon() override { }
    void renamePlaylist() override { ++renames; }
    void setFocusToCurrentView() override { }
    int closes = 0;
    int renames = 0;
};

class MediaSelectorTest : public MediaListFixture {
protected:
    void SetUp() override
    {
        MediaListFixture::SetUp();
        browser = std::make_unique<MediaSelector>(global_);
        global_.mediaSelector = browser.get();
        browser->setPlayCommand(
            [this](int command, int argument) { played.emplace_back(command, argument); });
    }
    void TearDown() override
    {
        browser.reset();
        MediaListFixture::TearDown();
    }
    // The event bus records the list mode before the browser hears of it.
    void show(int mode)
    {
        global_.listMode = mode;
        browser->setListMode(mode);
    }
    // The file list of `folder` built afresh (no parked rows), the cursor on `focus`.
    void showFreshFileList(const QString& folder, const QString& focus)
    {
        global_.currentDir = folder;
        global_.lastFocus = focus;
        show(ListModeLibrary);
        browser->clearViewCaches();
        show(ListModeFile);
    }
    QStringList rowNames() const
    {
        QStringList names;
        for (int row = 0; row < browser->list()->topLevelItemCount(); ++row)
            names << browser->list()->mediaItem(row)->columnText(ColumnName);
        return names;
    }
    MediaListItem* row(const QString& name) const
    {
        for (int i = 0; i < browser->list()->topLevelItemCount(); ++i) {
            MediaListItem* item = browser->list()->mediaItem(i);
            if (item->columnText(ColumnName) == name || item->info.title == name)
                return item;
        }
        ADD_FAILURE() << "no row " << name.toStdString();
        return nullptr;
    }
    QString currentPath() const
    {
        auto* item = static_cast<MediaListItem*>(browser->list()->currentItem());
        return item ? item->filePath() : QString();
    }
    QStringList comboTexts() const
    {
        QStringList texts;
        for (int i = 0; i < browser->comboBox()->count(); ++i)
            texts << browser->comboBox()->itemText(i);
        return texts;
    }
    QString internalRootRow() const
    {
        // The storage roots list the internal storage right after "My Tavrin".
        return browser->list()->mediaItem(0)->columnText(ColumnName);
    }

    std::unique_ptr<MediaSelector> browser;
    std::vector<std::pair<int, int>> played;
};

TEST_F(MediaSelectorTest, ListModesParkAndRestoreTheirItems)
{
    const QString a = putFile(QStringLiteral("Documents/Music_Files/a.mp3"));
    putFile(QStringLiteral("Documents/Music_Files/b.mp3"));
    global_.currentDir = musicRoot();
    global_.lastFocus = a;
    show(ListModeFile);
    EXPECT_EQ(browser->shownMode(), ListModeFile);
    EXPECT_EQ(rowNames(), (QStringList { "a.mp3", "b.mp3" }));
    EXPECT_EQ(comboTexts().last(), QStringLiteral("     Music_Files"));
    EXPECT_TRUE(browser->folderUpButton()->isEnabled());
    EXPECT_EQ(currentPath(), a);

    // Leaving and coming back brings the parked rows, not a new reading of the folder.
    show(ListModeLibrary);
    EXPECT_EQ(browser->shownMode(), ListModeLibrary);
    EXPECT_EQ(rowNames().size(), 4) << "the view list";
    putFile(QStringLiteral("Documents/Music_Files/c.mp3"));
    show(ListModeFile);
    EXPECT_EQ(rowNames(), (QStringList { "a.mp3", "b.mp3" }));
    EXPECT_EQ(currentPath(), a);

    // The mode already shown is not built again.
    show(ListModeFile);
    EXPECT_EQ(rowNames().size(), 2);

    // A changed medium drops the caches and lists the folder anew.
    browser->slotEventMsg(EvMediaChanged, 0, 0);
    EXPECT_EQ(rowNames(), (QStringList { "a.mp3", "b.mp3", "c.mp3" }));
}

TEST_F(MediaSelectorTest, ShowingADocumentLeavesTheBrowserNotLoading)
{
    // With no library file the library stays empty, so every show loads it again; a show that
    // fills nothing (the folder is listed already) must not leave the flag that holds back the
    // delayed start of playback.
    const QString a = putFile(QStringLiteral("Documents/Music_Files/a.mp3"));
    const QString b = putFile(QStringLiteral("Documents/Music_Files/b.mp3"));
    global_.currentDir = musicRoot();
    show(ListModeFile);
    for (const QString& tune : { a, b, a }) {
        browser->showDocument(tune);
        EXPECT_EQ(currentPath(), tune);
        EXPECT_FALSE(browser->isLoading()) << tune.toStdString();
    }
}

TEST_F(MediaSelectorTest, ActivatingOpensStoragesFoldersAndPlaysTunes)
{
    const QString tune = putFile(QStringLiteral("Documents/Music_Files/sub/t.mp3"));
    show(ListModeFile);
    ASSERT_EQ(browser->comboBox()->currentIndex(), 0);
    EXPECT_FALSE(browser->folderUpButton()->isEnabled());

    // The internal storage's row opens the documents folder.
    browser->slotFileClicked(row(internalRootRow()));
    EXPECT_EQ(global_.currentDir, QDir::cleanPath(documentsDir()));
    browser->slotFileClicked(row(QStringLiteral("Music_Files")));
    browser->slotFileClicked(row(QStringLiteral("sub")));
    EXPECT_EQ(global_.currentDir, musicRoot() + QStringLiteral("/sub"));
    EXPECT_EQ(comboTexts().mid(2), (QStringList { "     Music_Files", "      sub" }));
    EXPECT_TRUE(played.empty());

    // A tune plays the selection and leaves the list as it is.
    browser->slotFileClicked(row(QStringLiteral("t.mp3")));
    EXPECT_EQ(played, (std::vector<std::pair<int, int>> { { CmdPlaySelection, -1 } }));
    EXPECT_EQ(rowNames(), QStringList { "t.mp3" });

    // No current row: nothing plays.
    browser->list()->clear();
    browser->slotFileClicked();
    EXPECT_EQ(played.size(), 1u);
    (void)tune;
}

// On a busy machine the keys typed after an open key wait in the queue together with it: the open
// is of the row the key was pressed on, and the keys after it act in the list it opened.
TEST_F(MediaSelectorTest, KeysTypedAheadOfAnOpenActInTheOpenedList)
{
    const QString a = QFileInfo(putFile(QStringLiteral("Documents/Music_Files/a/1.mp3"))).path();
    putFile(QStringLiteral("Documents/Music_Files/a/2.mp3"));
    putFile(QStringLiteral("Documents/Music_Files/b/3.mp3"));
    struct Case {
        const char* name;
        std::vector<int> keys; // pressed one after another before the event loop runs
        bool rowGoesFirst; // the list is rebuilt before the open runs
        QString folderAfter;
        QString currentAfter;
        std::vector<std::pair<int, int>> commands;
    };
    const Case cases[] = {
        { "Return, Down", { Qt::Key_Return, Qt::Key_Down }, false, a, a + QStringLiteral("/2.mp3"), {} },
        { "Return, Return", { Qt::Key_Return, Qt::Key_Return }, false, a, a + QStringLiteral("/1.mp3"),
            { { CmdPlaySelection, -1 } } },
        { "Return, the row goes", { Qt::Key_Return }, true, musicRoot(), QString(), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showFreshFileList(musicRoot(), a);
        ASSERT_EQ(currentPath(), a);
        played.clear();
        for (int key : c.keys) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(browser->list(), &press);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            QApplication::sendEvent(browser->list(), &release);
        }
        if (c.rowGoesFirst)
            browser->list()->clear();
        QApplication::processEvents();
        EXPECT_EQ(global_.currentDir, c.folderAfter);
        EXPECT_EQ(currentPath(), c.currentAfter);
        EXPECT_EQ(played, c.commands);
    }
}

TEST_F(MediaSelectorTest, GoingUpSelectsTheLevelThatWasLeft)
{
    putFile(QStringLiteral("Documents/Music_Files/sub/t.mp3"));
    global_.currentDir = musicRoot() + QStringLiteral("/sub");
    show(ListModeFile);
    browser->goUp();
    EXPECT_EQ(global_.currentDir, musicRoot());
    EXPECT_EQ(currentPath(), musicRoot() + QStringLiteral("/sub"));
    browser->goUp();
    EXPECT_EQ(global_.currentDir, QDir::cleanPath(documentsDir()));
    EXPECT_EQ(currentPath(), musicRoot());
    browser->goUp();
    EXPECT_EQ(global_.currentDir, QStringLiteral("."));
    EXPECT_EQ(browser->comboBox()->currentIndex(), 0);
    const QStringList roots = rowNames();
    browser->goUp();
    EXPECT_EQ(rowNames(), roots) << "nothing above the storage roots";

    // In the library: an artist's tunes, its artists, then the view list at "Artist".
    addLibraryTune(QStringLiteral("/m/x.mp3"), entry(QStringLiteral("X"), QStringLiteral("夜の楽団")));
    addLibraryTune(QStringLiteral("/m/y.mp3"), entry(QStringLiteral("Y"), QString()));
    show(ListModeLibrary);
    browser->slotFileClicked(row(QStringLiteral("Artist")));
    EXPECT_EQ(global_.libraryMode, LibraryViewArtist);
    EXPECT_EQ(rowNames().size(), 2);
    browser->slotFileClicked(row(QStringLiteral("夜の楽団")));
    EXPECT_EQ(global_.currentLibrary, QStringLiteral("夜の楽団"));
    EXPECT_EQ(comboTexts().value(3), QStringLiteral("  夜の楽団"));
    browser->slotFileClicked(browser->list()->mediaItem(0));
    EXPECT_EQ(played.size(), 1u) << "a library tune plays";
    browser->goUp();
    EXPECT_TRUE(global_.currentLibrary.isEmpty());
    EXPECT_EQ(currentPath(), QStringLiteral("夜の楽団"));
    browser->goUp();
    EXPECT_EQ(global_.libraryMode, LibraryViewLibrary);
    EXPECT_EQ(currentPath(), QStringLiteral("Artist"));
    EXPECT_FALSE(browser->folderUpButton()->isEnabled());

    // Choosing "Library" in the combo box while an album is open shows the view list at "Album".
    browser->slotFileClicked(row(QStringLiteral("Album")));
    browser->slotFileClicked(browser->list()->mediaItem(0));
    ASSERT_FALSE(global_.currentLibrary.isEmpty());
    const int valueEntry = browser->comboBox()->currentIndex();
    browser->comboSelected(valueEntry);
    EXPECT_FALSE(global_.currentLibrary.isEmpty()) << "the open value's entry changes nothing";
    browser->comboSelected(0);
    EXPECT_EQ(global_.libraryMode, LibraryViewLibrary);
    EXPECT_EQ(currentPath(), QStringLiteral("Album"));
}

TEST_F(MediaSelectorTest, SwitchingPlaylistsSavesTheEditedOneFirst)
{
    const QString dir = playlistDir();
    QDir().mkpath(dir);
    const QString t1 = putFile(QStringLiteral("Documents/Music_Files/1.mp3"));
    const QString t2 = putFile(QStringLiteral("Documents/Music_Files/2.mp3"));
    const QString first = dir + QStringLiteral("first.m3u");
    const QString second = dir + QStringLiteral("second.m3u");
    libraryServices().setPlaylistModified(true);
    ASSERT_TRUE(libraryServices().writePlaylistFile(first, { t1, t2 }));
    ASSERT_TRUE(libraryServices().writePlaylistFile(second, { t2 }));
    libraryServices().setPlaylistModified(false);
    global_.currentPlaylist = first;
    global_.currentPlaylistFiles = { t1, t2 };
    global_.isDelayedLoadPending = false;
    show(ListModePlaylist);
    EXPECT_EQ(comboTexts(), (QStringList { "first", "second" }));
    EXPECT_EQ(rowNames(), (QStringList { "1.mp3", "2.mp3" }));

    // Remove the first row as the playlist editing does, then switch.
    delete browser->list()->takeTopLevelItem(0);
    libraryServices().setPlaylistModified(true);
    browser->comboSelected(1);
    EXPECT_EQ(global_.currentPlaylist, second);
    EXPECT_EQ(rowNames(), QStringList { "2.mp3" });
    QStringList onDisk;
    ASSERT_TRUE(libraryServices().readPlaylistFile(first, onDisk));
    EXPECT_EQ(onDisk, QStringList { t2 });
    EXPECT_FALSE(libraryServices().isPlaylistModified());

    // When the edited playlist cannot be saved the browser stays on it, edits and all.
    delete browser->list()->takeTopLevelItem(0);
    libraryServices().setPlaylistModified(true);
    QFile::remove(second);
    QDir().mkpath(second); // a folder where the file should be: it cannot be written
    browser->comboSelected(0);
    EXPECT_EQ(global_.currentPlaylist, second);
    EXPECT_TRUE(libraryServices().isPlaylistModified());
    ASSERT_FALSE(DlgError::shownLog().isEmpty());
    EXPECT_EQ(DlgError::shownLog().last().number, int(DlgError::UnableToSave));
}

// Create, fill, move, rename and remove playlists: after each step the playlist files on disk
// hold what the browser shows.
TEST_F(MediaSelectorTest, PlaylistFilesOnDiskFollowTheBrowser)
{
    const QString dir = playlistDir();
    QDir().mkpath(dir);
    const QString t1 = putFile(QStringLiteral("Documents/Music_Files/1.mp3"));
    const QString t2 = putFile(QStringLiteral("Documents/Music_Files/2.mp3"));
    const QString first = dir + QStringLiteral("first.m3u");
    libraryServices().setPlaylistModified(true);
    ASSERT_TRUE(libraryServices().writePlaylistFile(first, { t1 }));
    libraryServices().setPlaylistModified(false);
    global_.currentPlaylist = first;
    global_.currentPlaylistFiles = { t1 };
    global_.isDelayedLoadPending = false;
    show(ListModePlaylist);
    EXPECT_FALSE(browser->comboBox()->isEnabled()) << "one playlist";
    const auto onDisk = [](const QString& path) {
        QStringList files;
        EXPECT_TRUE(libraryServices().readPlaylistFile(path, files)) << path.toStdString();
        return files;
    };
    const auto shownPaths = [this] {
        QStringList files;
        browser->collectFilePaths(files);
        return files;
    };

    ASSERT_TRUE(browser->createPlaylist(QStringLiteral("夜の曲"), { t1, t2 }));
    EXPECT_EQ(comboTexts(), (QStringList { "first", "夜の曲" }));
    EXPECT_EQ(browser->comboBox()->currentText(), QStringLiteral("夜の曲"));
    EXPECT_TRUE(browser->comboBox()->isEnabled());
    EXPECT_EQ(shownPaths(), (QStringList { t1, t2 }));
    EXPECT_TRUE(libraryServices().isPlaylistModified());

    // Moving the second entry up, as the playlist editing does, then renaming writes the order
    // shown under the new name.
    QTreeWidgetItem* moved = browser->list()->takeTopLevelItem(1);
    browser->list()->insertTopLevelItem(0, moved);
    ASSERT_TRUE(browser->renamePlaylist(QStringLiteral("歌")));
    const QString renamed = dir + QStringLiteral("歌.m3u");
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("夜の曲.m3u")));
    EXPECT_EQ(onDisk(renamed), (QStringList { t2, t1 }));
    EXPECT_EQ(shownPaths(), (QStringList { t2, t1 }));
    EXPECT_EQ(browser->comboBox()->currentText(), QStringLiteral("歌"));
    EXPECT_EQ(global_.currentPlaylist, renamed);

    // Names that make no playlist file change nothing.
    EXPECT_FALSE(browser->createPlaylist(QStringLiteral("a.b"), {}));
    EXPECT_FALSE(browser->createPlaylist(QStringLiteral("歌"), {}));
    EXPECT_FALSE(browser->renamePlaylist(QStringLiteral("first")));
    EXPECT_EQ(comboTexts(), (QStringList { "first", "歌" }));
    EXPECT_EQ(global_.currentPlaylist, renamed);

    // A delete that fails keeps the unsaved edits.
    delete browser->list()->takeTopLevelItem(0);
    libraryServices().setPlaylistModified(true);
    const QString elsewhere = dir + QStringLiteral("moved-away");
    ASSERT_TRUE(QFile::rename(renamed, elsewhere));
    EXPECT_FALSE(browser->removePlaylist());
    EXPECT_TRUE(libraryServices().isPlaylistModified());
    EXPECT_EQ(shownPaths(), QStringList { t1 });
    ASSERT_TRUE(QFile::rename(elsewhere, renamed));

    // Removing leaves one playlist: it is shown and the combo box is disabled.
    ASSERT_TRUE(browser->removePlaylist());
    EXPECT_FALSE(QFileInfo::exists(renamed));
    EXPECT_FALSE(libraryServices().isPlaylistModified());
    EXPECT_EQ(comboTexts(), QStringList { "first" });
    EXPECT_FALSE(browser->comboBox()->isEnabled());
    EXPECT_EQ(global_.currentPlaylist, first);
    EXPECT_EQ(shownPaths(), onDisk(first));
    EXPECT_EQ(shownPaths(), QStringList { t1 });
}

// The rows of the file list over Music_Files: two folders, then the tunes c, d, e and f.
class MediaSelectorRowsTest : public MediaSelectorTest {
protected:
    void SetUp() override
    {
        MediaSelectorTest::SetUp();
        putFolder(QStringLiteral("Documents/Music_Files/a"));
        putFolder(QStringLiteral("Documents/Music_Files/b"));
        for (const char* name : { "c", "d", "e", "f" })
            tunes << putFile(QStringLiteral("Documents/Music_Files/%1.mp3").arg(QLatin1String(name)));
        global_.isDelayedLoadPending = false;
    }
    void showFolder()
    {
        global_.currentDir = musicRoot();
        global_.lastFocus.clear();
        browser->clearViewCaches();
        show(ListModeLibrary);
        show(ListModeFile);
    }
    // The playlist "p" holding the tunes c, d and e, shown in playlist mode.
    void showPlaylist(const QStringList& files)
    {
        const QString path = playlistDir() + QStringLiteral("p.m3u");
        QDir().mkpath(playlistDir());
        libraryServices().setPlaylistModified(true);
        ASSERT_TRUE(libraryServices().writePlaylistFile(path, files));
        libraryServices().setPlaylistModified(false);
        // Leaving a shown playlist takes its rows back into the current playlist: leave first.
        show(ListModeFile);
        global_.currentPlaylist = path;
        global_.currentPlaylistFiles = files;
        global_.lastPlaylistFocus.clear();
        browser->clearViewCaches();
        show(ListModePlaylist);
    }
    void makeCurrent(const QString& name)
    {
        if (!name.isEmpty())
            browser->list()->selectItem(row(name));
    }
    QString currentName() const
    {
        const MediaListItem* item = browser->currentItem();
        return item ? item->columnText(ColumnName) : QString();
    }
    QStringList tunes;
};

TEST_F(MediaSelectorRowsTest, PlayableIndexCountsTheTunesAboveTheSelectedRow)
{
    struct Case {
        const char* selected; // empty: nothing selected
        int index;
        const char* path; // the current file path, relative to the music folder
    };
    const Case cases[] = {
        { "a", -1, "" }, // a folder, with tunes below it
        { "b", -1, "" },
        { "c.mp3", 0, "c.mp3" },
        { "e.mp3", 2, "e.mp3" },
        { "f.mp3", 3, "f.mp3" }, // below two folders and three tunes
        { "", -1, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        showFolder();
        ASSERT_EQ(rowNames(), (QStringList { "a", "b", "c.mp3", "d.mp3", "e.mp3", "f.mp3" }));
        browser->list()->clearSelection();
        makeCurrent(QLatin1String(c.selected));
        EXPECT_EQ(browser->currentPlayableIndex(), c.index);
        if (*c.selected) {
            EXPECT_EQ(browser->currentFilePath(),
                *c.path ? musicRoot() + QLatin1Char('/') + QLatin1String(c.path) : QString());
        }
        // The index addresses the list the play control collects.
        QStringList collected;
        EXPECT_TRUE(browser->collectFilePaths(collected));
        EXPECT_EQ(collected, tunes);
        if (c.index >= 0) {
            EXPECT_EQ(collected.value(c.index), browser->currentFilePath());
        }
    }

    // An empty list: nothing current, nothing collected, and nothing moves.
    browser->list()->clear();
    EXPECT_EQ(browser->currentItem(), nullptr);
    EXPECT_TRUE(browser->currentFilePath().isEmpty());
    EXPECT_EQ(browser->currentPlayableIndex(), -1);
    QStringList collected { QStringLiteral("stale") };
    EXPECT_FALSE(browser->collectFilePaths(collected));
    EXPECT_TRUE(collected.isEmpty());
    browser->selectNextItem();
    EXPECT_EQ(browser->itemCount(), 0);
}

// Removing, moving and clearing rows: in playlist mode only, and at the ends nothing happens.
TEST_F(MediaSelectorRowsTest, PlaylistEditsActInPlaylistModeOnly)
{
    enum Op { Remove, Up, Down, Clear, Next };
    struct Case {
        const char* name;
        int mode;
        int playlistSize; // the first n of c, d, e
        const char* current; // empty: none
        Op op;
        QStringList rowsAfter;
        const char* currentAfter;
    };
    const QStringList cde { "c.mp3", "d.mp3", "e.mp3" };
    const QStringList folderRows { "a", "b", "c.mp3", "d.mp3", "e.mp3", "f.mp3" };
    const Case cases[] = {
        { "up in the middle", ListModePlaylist, 3, "d.mp3", Up, { "d.mp3", "c.mp3", "e.mp3" }, "d.mp3" },
        { "up at the top", ListModePlaylist, 3, "c.mp3", Up, cde, "c.mp3" },
        { "down in the middle", ListModePlaylist, 3, "d.mp3", Down, { "c.mp3", "e.mp3", "d.mp3" }, "d.mp3" },
        { "down at the bottom", ListModePlaylist, 3, "e.mp3", Down, cde, "e.mp3" },
        { "remove the first", ListModePlaylist, 3, "c.mp3", Remove, { "d.mp3", "e.mp3" }, "d.mp3" },
        { "remove the last", ListModePlaylist, 3, "e.mp3", Remove, { "c.mp3", "d.mp3" }, "d.mp3" },
        { "remove the only", ListModePlaylist, 1, "c.mp3", Remove, {}, "" },
        { "clear", ListModePlaylist, 3, "d.mp3", Clear, {}, "" },
        { "next", ListModePlaylist, 3, "c.mp3", Next, cde, "d.mp3" },
        { "next at the bottom", ListModePlaylist, 3, "e.mp3", Next, cde, "e.mp3" },
        { "empty playlist: remove", ListModePlaylist, 0, "", Remove, {}, "" },
        { "empty playlist: up", ListModePlaylist, 0, "", Up, {}, "" },
        { "empty playlist: down", ListModePlaylist, 0, "", Down, {}, "" },
        { "file list: remove", ListModeFile, 0, "d.mp3", Remove, folderRows, "d.mp3" },
        { "file list: up", ListModeFile, 0, "d.mp3", Up, folderRows, "d.mp3" },
        { "file list: down", ListModeFile, 0, "d.mp3", Down, folderRows, "d.mp3" },
        { "file list: clear", ListModeFile, 0, "d.mp3", Clear, folderRows, "d.mp3" },
        { "file list: next", ListModeFile, 0, "d.mp3", Next, folderRows, "e.mp3" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.mode == ListModePlaylist)
            showPlaylist(tunes.mid(0, c.playlistSize));
        else
            showFolder();
        browser->list()->clearSelection();
        makeCurrent(QLatin1String(c.current));
        switch (c.op) {
        case Remove:
            browser->removeCurrentItem();
            break;
        case Up:
            browser->moveItemUp();
            break;
        case Down:
            browser->moveItemDown();
            break;
        case Clear:
            browser->clearPlaylistView();
            break;
        case Next:
            browser->selectNextItem();
            break;
        }
        EXPECT_EQ(rowNames(), c.rowsAfter);
        EXPECT_EQ(currentName(), QLatin1String(c.currentAfter));
        if (const MediaListItem* item = browser->currentItem()) {
            EXPECT_TRUE(item->isSelected()) << "the cursor's row is the selected one";
        }
        // No edit marks the playlist modified: the main window does.
        EXPECT_FALSE(libraryServices().isPlaylistModified());
    }
}

TEST_F(MediaSelectorRowsTest, EachViewCacheIsDroppedOnItsOwn)
{
    showFolder();
    showPlaylist(tunes.mid(0, 2));
    show(ListModeLibrary); // both lists are parked now
    // A tune arrives in the folder and is added to the playlist from elsewhere.
    const QString late = putFile(QStringLiteral("Documents/Music_Files/g.mp3"));
    global_.currentPlaylistFiles << late;

    // The library has no cache: both parked lists come back as they were.
    browser->clearViewCache(ListModeLibrary);
    show(ListModeFile);
    EXPECT_FALSE(rowNames().contains(QStringLiteral("g.mp3")));
    show(ListModePlaylist);
    EXPECT_EQ(rowNames(), (QStringList { "c.mp3", "d.mp3" }));

    // Dropping the playlist's cache rebuilds it from the playlist and leaves the file list parked.
    show(ListModeLibrary);
    global_.currentPlaylistFiles << late;
    browser->clearViewCache(ListModePlaylist);
    show(ListModePlaylist);
    EXPECT_EQ(rowNames(), (QStringList { "c.mp3", "d.mp3", "g.mp3" }));
    show(ListModeFile);
    EXPECT_FALSE(rowNames().contains(QStringLiteral("g.mp3")));
    show(ListModeLibrary);
    browser->clearViewCache(ListModeFile);
    show(ListModeFile);
    EXPECT_TRUE(rowNames().contains(QStringLiteral("g.mp3")));
}

TEST_F(MediaSelectorRowsTest, FocusCyclePassesOverDisabledWidgets)
{
    showFolder();
    browser->resetFocus();
    EXPECT_EQ(browser->focusIndex(), 0);
    browser->comboBox()->setEnabled(true);
    browser->folderUpButton()->setEnabled(true);
    browser->columnButton()->setEnabled(true);
    browser->focusCycle(false);
    EXPECT_EQ(browser->focusIndex(), 3) << "backward from the list wraps to the column button";
    browser->focusCycle(true);
    EXPECT_EQ(browser->focusIndex(), 0);

    browser->folderUpButton()->setEnabled(false);
    browser->focusCycle(true);
    browser->focusCycle(true);
    EXPECT_EQ(browser->focusIndex(), 3) << "the folder-up button is passed over";

    // With all three disabled a step from the list comes back to the list after a full turn.
    browser->resetFocus();
    browser->comboBox()->setEnabled(false);
    browser->columnButton()->setEnabled(false);
    browser->focusCycle(true);
    EXPECT_EQ(browser->focusIndex(), 0);
    browser->focusCycle(false);
    EXPECT_EQ(browser->focusIndex(), 0);
}

// The width update (which makes the last column resizable again) runs only on a change.
TEST_F(MediaSelectorRowsTest, HeaderWidthsAreRecomputedOnlyWhenTheHeaderChanges)
{
    showFolder();
    QHeaderView* header = browser->list()->header();
    const int last = browser->list()->columnCount() - 1;
    const auto widthUpdated = [&](bool visible) {
        header->setSectionResizeMode(last, QHeaderView::Stretch);
        browser->setColumnButtonsVisible(visible);
        QApplication::processEvents();
        return header->sectionResizeMode(last) == QHeaderView::Interactive;
    };
    browser->setColumnButtonsVisible(true);
    QApplication::processEvents();
    EXPECT_TRUE(widthUpdated(false));
    EXPECT_TRUE(browser->list()->isHeaderHidden());
    EXPECT_FALSE(widthUpdated(false)) << "already hidden";
    EXPECT_TRUE(widthUpdated(true));
    EXPECT_FALSE(browser->list()->isHeaderHidden());
    EXPECT_FALSE(widthUpdated(true)) << "already shown";
}

TEST_F(MediaSelectorRowsTest, RefreshAnswersOnlyForAShownRowWithAnAttributeColumn)
{
    struct Case {
        const char* name;
        std::vector<int> layout;
        int view;
        bool shown;
        bool refreshed;
    };
    const Case cases[] = {
        { "play count shown", { ColumnTitle, ColumnPlayCount }, 0, true, true },
        { "rating shown", { ColumnUserRating }, 0, true, true },
        { "comment shown", { ColumnName, ColumnComment }, 0, true, true },
        { "last play date shown", { ColumnLastPlayDate }, 0, true, true },
        { "no attribute column", { ColumnTitle, ColumnArtist, ColumnPlayTime, ColumnTrack }, 0, true, false },
        { "path not in the list", { ColumnPlayCount }, 0, false, false },
        { "playing view", { ColumnPlayCount }, 1, true, false },
    };
    showFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < GlobalObj::ColumnSlots; ++i)
            global_.columnLayout[i] = i < int(c.layout.size()) ? c.layout[size_t(i)] : int(ColumnNone);
        global_.currentView = c.view;
        const QString path = c.shown ? tunes.at(1) : musicRoot() + QStringLiteral("/elsewhere.mp3");
        EXPECT_EQ(browser->refreshItem(path), c.refreshed);
    }
    global_.currentView = 0;
}

TEST_F(MediaSelectorTest, ColumnsAreAddedAtTheEndAndTheLastOneIsKept)
{
    const auto layout = [this] {
        std::vector<int> ids;
        for (int id : global_.columnLayout)
            ids.push_back(id);
        return ids;
    };
    const auto with = [](std::vector<int> ids) {
        ids.resize(GlobalObj::ColumnSlots, ColumnNone);
        return ids;
    };
    browser->list()->setColumns();
    ASSERT_EQ(browser->list()->columnCount(), 3);

    EXPECT_TRUE(browser->toggleColumn(ColumnAlbum));
    EXPECT_EQ(layout(), with({ ColumnTitle, ColumnArtist, ColumnPlayTime, ColumnAlbum }));
    EXPECT_EQ(browser->list()->columnCount(), 4);
    EXPECT_EQ(browser->list()->headerItem()->text(3), QStringLiteral("Album"));

    EXPECT_TRUE(browser->toggleColumn(ColumnArtist));
    EXPECT_EQ(layout(), with({ ColumnTitle, ColumnPlayTime, ColumnAlbum }));
    EXPECT_TRUE(browser->toggleColumn(ColumnTitle));
    EXPECT_TRUE(browser->toggleColumn(ColumnAlbum));
    EXPECT_EQ(layout(), with({ ColumnPlayTime }));
    EXPECT_EQ(browser->list()->columnCount(), 1);

    EXPECT_FALSE(browser->toggleColumn(ColumnPlayTime));
    EXPECT_EQ(layout(), with({ ColumnPlayTime }));
    ASSERT_FALSE(DlgError::shownLog().isEmpty());
    EXPECT_EQ(DlgError::shownLog().last().number, 2);
}

TEST_F(MediaSelectorTest, ClosingStoresTheColumnsInTheirDraggedOrder)
{
    browser->list()->setColumns();
    browser->list()->setColumnWidth(1, 77);
    browser->list()->header()->moveSection(1, 0); // Artist dragged before Title
    browser.reset();
    EXPECT_EQ(global_.columnLayout[0], int(ColumnArtist));
    EXPECT_EQ(global_.columnLayout[1], int(ColumnTitle));
    EXPECT_EQ(global_.columnLayout[2], int(ColumnPlayTime));
    EXPECT_EQ(global_.columnLayout[3], int(ColumnNone));
    EXPECT_EQ(global_.columnWidths[0], 77);
}

TEST_F(MediaSelectorTest, EscapeWhileStoppedClosesAndTheEditButtonRenamesInPlaylistMode)
{
    RecordingWindow window;
    global_.mainWindow = &window;
    global_.playState = PlayStateStopped;
    show(ListModeFile);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(browser.get(), &escape);
    EXPECT_EQ(window.closes, 1);
    EXPECT_TRUE(played.empty());

    global_.isDelayedLoadPending = false;
    show(ListModePlaylist);
    browser->folderUpButton()->click();
    EXPECT_EQ(window.renames, 1);
    global_.mainWindow = nullptr;
}

// The list view's column of the key table, through a recording play control: each preference
// of "List-LR" and "List-Cancel", short presses and held keys.
TEST_F(MediaSelectorTest, KeysBecomeActionsByThePreferences)
{
    const QString tune = putFile(QStringLiteral("Documents/Music_Files/sub/t.mp3"));
    struct Step {
        int key;
        bool pressed;
        bool autoRepeat;
    };
    struct Case {
        const char* name;
        int cursorMode; // "List-LR"
        int cancelMode; // "List-Cancel"
        int playState;
        std::vector<Step> steps;
        std::vector<std::pair<int, int>> commands;
        QString folderAfter; // empty: the folder stays
        int listModeAfter;
    };
    const QString sub = musicRoot() + QStringLiteral("/sub");
    const Case cases[] = {
        { "Right opens", 0, 0, PlayStateStopped,
            { { Qt::Key_Right, true, false }, { Qt::Key_Right, false, false } }, { { CmdPlaySelection, -1 } },
            {}, ListModeFile },
        { "Return and Space open", 0, 0, PlayStateStopped,
            { { Qt::Key_Return, true, false }, { Qt::Key_Space, true, false } },
            { { CmdPlaySelection, -1 }, { CmdPlaySelection, -1 } }, {}, ListModeFile },
        { "Left goes up", 0, 0, PlayStateStopped, { { Qt::Key_Left, true, false } }, {}, musicRoot(),
            ListModeFile },
        { "Backspace goes up", 2, 0, PlayStateStopped, { { Qt::Key_Backspace, true, false } }, {},
            musicRoot(), ListModeFile },
        { "short Left is previous on release", 1, 0, PlayStateStopped,
            { { Qt::Key_Left, true, false }, { Qt::Key_Left, false, false } }, { { CmdPrevious, -1 } }, {},
            ListModeFile },
        { "held Left rewinds, then ends the seek", 1, 0, PlayStateStopped,
            { { Qt::Key_Left, true, false }, { Qt::Key_Left, true, true }, { Qt::Key_Left, false, false } },
            { { CmdRewind, -1 }, { CmdEndSeek, -1 } }, {}, ListModeFile },
        { "short Right is next", 1, 0, PlayStateStopped,
            { { Qt::Key_Right, true, false }, { Qt::Key_Right, false, false } }, { { CmdNext, -1 } }, {},
            ListModeFile },
        { "held Right fast-forwards", 1, 0, PlayStateStopped,
            { { Qt::Key_Right, true, false }, { Qt::Key_Right, true, true },
                { Qt::Key_Right, false, false } },
            { { CmdFastForward, -1 }, { CmdEndSeek, -1 } }, {}, ListModeFile },
        { "Left switches to the library", 2, 0, PlayStateStopped, { { Qt::Key_Left, true, false } }, {}, {},
            ListModeLibrary },
        { "Right twice reaches the playlist", 2, 0, PlayStateStopped,
            { { Qt::Key_Right, true, false }, { Qt::Key_Right, true, false } }, {}, {}, ListModePlaylist },
        { "Escape stops what plays", 0, 0, PlayStatePlaying, { { Qt::Key_Escape, true, false } },
            { { CmdStop, -1 } }, {}, ListModeFile },
        { "Escape stops what is paused", 0, 0, PlayStatePaused, { { Qt::Key_Escape, true, false } },
            { { CmdStop, -1 } }, {}, ListModeFile },
        { "Escape goes up", 0, 1, PlayStatePlaying, { { Qt::Key_Escape, true, false } }, {}, musicRoot(),
            ListModeFile },
        { "Delete blanks the display on press only", 0, 0, PlayStateStopped,
            { { Qt::Key_Delete, true, false }, { Qt::Key_Delete, false, false } }, { { CmdDisplayOff, -1 } },
            {}, ListModeFile },
        { "Up and Down are not mapped", 1, 2, PlayStatePlaying,
            { { Qt::Key_Up, true, false }, { Qt::Key_Down, true, false }, { Qt::Key_Down, false, false } },
            {}, {}, ListModeFile },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetKeyTable();
        setCursorKeyMode(c.cursorMode);
        setCancelKeyMode(c.cancelMode);
        global_.playState = c.playState;
        showFreshFileList(sub, tune);
        ASSERT_EQ(currentPath(), tune);
        played.clear();
        for (const Step& step : c.steps) {
            QKeyEvent event(step.pressed ? QEvent::KeyPress : QEvent::KeyRelease, step.key, Qt::NoModifier,
                QString(), step.autoRepeat);
            QApplication::sendEvent(browser.get(), &event);
        }
        QApplication::processEvents(); // opening runs from a zero-time timer
        EXPECT_EQ(played, c.commands);
        EXPECT_EQ(global_.currentDir, c.folderAfter.isEmpty() ? sub : c.folderAfter);
        EXPECT_EQ(global_.listMode, c.listModeAfter);
    }
    resetKeyTable();
}

} // namespace
