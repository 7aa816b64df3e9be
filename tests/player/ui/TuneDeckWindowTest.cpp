// The main window: caption formats, menu enabling and check marks, the close sequence and the
// hand-over of a document, on a GlobalObj over a temporary home folder.
#include "player/ui/dialogs/DlgRandomOpt.h"
#include "player/ui/window/QPEAppCustom.h"
#include "player/ui/browser/MediaListView.h"
#include "player/ui/browser/MediaSelector.h"
#include "player/ui/playing/AudioWidget.h"
#include "player/ui/playing/PanelWidget.h"
#include "player/ui/window/TuneDeck.h"

#include "player/core/DlgError.h"
#include "player/core/EventMsg.h"
#include "player/core/GlobalObj.h"
#include "player/core/KeyTable.h"
#include "player/core/LibraryLimit.h"
#include "player/core/PlayQueue.h"
#include "player/core/PluginManager.h"
#include "player/core/PlayerTypes.h"

#include "player/ui/dialogs/DlgLimLibrary.h"
#include "player/library/LibraryFile.h"

#include "platform/MessageChannel.h"

#include "tests/support/player/CoreTestSupport.h"
#include "tests/support/player/TestApplication.h"
#include "tests/support/modal/ModalWatch.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QLineEdit>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Runs the main window over a real global state in a temporary home folder and checks what it
// shows, enables, announces and writes. Googletest builds a fresh fixture for each test, so no
// window or state carries over. A test changes the state through global(), its eventMsg(), a
// window slot or a message on a platform channel, then reads the result from the title, actions,
// pages, signal spies or global fields. Order matters: the state is initialized before the window
// is built from it, and the window is destroyed before that state.
class TuneDeckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs an application object before the first widget is built, so this comes before
        // the window. The type matters as well: the Escape test casts QCoreApplication::instance()
        // to QPEAppCustom and stops if the cast gives null.
        playertest::testApplication<QPEAppCustom>();
        scope = std::make_unique<GlobalScope>();
        global().initialize();
        window = std::make_unique<TuneDeck>(global());
        QCoreApplication::processEvents(); // the delayed load
    }
    void TearDown() override
    {
        // The window was built with a reference to the global state, so it goes while that state
        // still exists. Swapping the two resets would leave its destructor with a dangling
        // reference.
        window.reset();
        scope.reset();
    }
    // Looks the state up through scope at each call, so a test that replaces scope gets the new
    // state from the next call on. It must not be called while scope is empty, as it is between
    // the two runs of the restart test.
    GlobalObj& global() { return *scope->global; }
    // A null action counts as disabled, so a lookup that finds nothing gives false and not a
    // crash. An expectation of true therefore also proves that the action exists.
    bool enabled(QAction* action) { return action && action->isEnabled(); }
    bool enabled(const char* name) { return enabled(window->action(name)); }

    TempHome home; // outlives the global state, which writes the configuration under it
    std::unique_ptr<GlobalScope> scope;
    // Declared after scope, so that even without TearDown() the reverse order of member
    // destruction would remove the window first.
    std::unique_ptr<TuneDeck> window;
};

// A playing or paused tune whose file exists puts its file name in front, in either view. In the
// other cases view 0 names the list mode and view 1 gives the bare program name. The limited mark
// is expected for the library list alone.
TEST_F(TuneDeckTest, CaptionFollowsPlayStateViewAndListMode)
{
    // The file is really created, because the caption depends on whether the tune still exists;
    // gone.mp3 below is a path that is never created. The Japanese name also shows that non-ASCII
    // text reaches the title unchanged.
    const QString tune = home.touch(QStringLiteral("Documents/Music_Files/春の歌.mp3"));
    struct Case {
        int playState;
        bool tuneThere;
        int view;
        int listMode;
        bool limited;
        const char* caption;
    };
    const Case cases[] = {
        { PlayStateStopped, true, 0, ListModeFile, false, "Tune Deck - Filelist" },
        { PlayStateStopped, true, 0, ListModePlaylist, false, "Tune Deck - Playlist" },
        { PlayStateStopped, true, 0, ListModeLibrary, false, "Tune Deck - Library" },
        { PlayStateStopped, true, 0, ListModeLibrary, true, "Tune Deck - Library - [in limited]" },
        { PlayStateStopped, true, 1, ListModeFile, false, "Tune Deck" },
        { PlayStatePlaying, true, 0, ListModeFile, false, "春の歌.mp3 - Tune Deck" },
        { PlayStatePaused, true, 1, ListModeLibrary, true, "春の歌.mp3 - Tune Deck" },
        // A tune that has gone from its card names nothing.
        { PlayStatePlaying, false, 0, ListModePlaylist, false, "Tune Deck - Playlist" },
        { PlayStatePlaying, false, 1, ListModePlaylist, false, "Tune Deck" },
    };
    for (const Case& c : cases) {
        global().playState = c.playState;
        global().currentView = c.view;
        global().listMode = c.listMode;
        global().libraryLimit.setEnabled(c.limited);
        global().playQueue()->currentPath = c.tuneThere ? tune : home.path() + QStringLiteral("/gone.mp3");
        // The loop writes the state's fields directly and sends no event through eventMsg(), so
        // the caption has to be refreshed by hand before the title is read.
        window->updateCaption();
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8(c.caption))
            << "state " << c.playState << " view " << c.view << " mode " << c.listMode;
    }
}

TEST_F(TuneDeckTest, MenusAndToolButtonsAppearInTheirOrder)
{
    const auto* menuBar = window->findChild<QMenuBar*>();
    ASSERT_NE(menuBar, nullptr);
    QStringList titles;
    for (QAction* entry : menuBar->actions())
        titles << entry->text();
    EXPECT_EQ(titles, QStringList({ "File", "View", "Mode", "Library", "Playlist", "Option" }));
    // The ids run from 0 to 5 in the order of the menu bar, so an entry placed in the middle of
    // the bar must also shift the ids. Other tests use these ids to find a menu.
    for (int id = 0; id < 6; ++id)
        EXPECT_EQ(window->menuBarEntry(id), menuBar->actions().at(id));

    const auto* buttons = window->findChild<QToolBar*>(QStringLiteral("ToolBtnBar"));
    ASSERT_NE(buttons, nullptr);
    QStringList names;
    for (QAction* action : buttons->actions())
        names << action->objectName();
    // The buttons are compared by object name and not by their visible text. Tests look up several
    // of the same names with action(), so renaming one breaks those lookups too.
    EXPECT_EQ(names,
        QStringList({ "needUpdateLibraryAction", "changeViewAction", "addAction", "removeAction", "upAction",
            "downAction" }));
    // The leading space belongs to the entry's text, and the comparison is exact.
    EXPECT_EQ(window->viewEntry(TuneDeck::ViewFileList)->text(), QStringLiteral(" Filelist"));
    EXPECT_EQ(window->modeEntry(TuneDeck::ModeRandom2)->text(), QStringLiteral(" Random2"));
    // Page 0 is the playing view above its control strip.
    EXPECT_TRUE(window->viewStack()->widget(0)->isAncestorOf(window->audioWidget()));
    EXPECT_TRUE(window->viewStack()->widget(0)->isAncestorOf(window->panelWidget()));
    EXPECT_EQ(window->viewStack()->widget(1), static_cast<QWidget*>(window->mediaSelector()));
    // Building the window is enough to register it with the global state; no test sets mainWindow.
    // The cast selects the interface part of the object, since that is the type the state holds.
    EXPECT_EQ(global().mainWindow, static_cast<MainWindowInterface*>(window.get()));
}

// An order is shown by two independent marks: one of four exclusive entries, and the repeat entry.
// PlayOrderRepeatAll, for example, checks Normal and Repeat together, while PlayOrderRandom checks
// Random with Repeat off. Smartplay checks Random2 and is the one order here that disables Repeat.
TEST_F(TuneDeckTest, ModeChecksFollowThePlayOrder)
{
    struct Case {
        int order;
        int checked; // the one checked entry of Normal, Random, one and Random2
        bool repeatChecked;
        bool repeatEnabled;
    };
    const Case cases[] = {
        { PlayOrderNormal, TuneDeck::ModeNormal, false, true },
        { PlayOrderRepeatAll, TuneDeck::ModeNormal, true, true },
        { PlayOrderRepeatOne, TuneDeck::ModeOne, true, true },
        { PlayOrderSingle, TuneDeck::ModeOne, false, true },
        { PlayOrderRandom, TuneDeck::ModeRandom, false, true },
        { PlayOrderRandomRepeat, TuneDeck::ModeRandom, true, true },
        { PlayOrderSmartplay, TuneDeck::ModeRandom2, false, false },
    };
    for (const Case& c : cases) {
        global().eventMsg()->setPlayMode(c.order, true);
        // All four entries are read for each order, so the test also fails when the entry of the
        // previous order stays checked.
        for (int id :
            { TuneDeck::ModeNormal, TuneDeck::ModeRandom, TuneDeck::ModeOne, TuneDeck::ModeRandom2 })
            EXPECT_EQ(window->modeEntry(id)->isChecked(), id == c.checked)
                << "order " << c.order << " id " << id;
        EXPECT_EQ(window->modeEntry(TuneDeck::ModeRepeat)->isChecked(), c.repeatChecked)
            << "order " << c.order;
        EXPECT_EQ(window->modeEntry(TuneDeck::ModeRepeat)->isEnabled(), c.repeatEnabled)
            << "order " << c.order;
    }
}

TEST_F(TuneDeckTest, MenuStateFollowsListModeItemsAndSorting)
{
    const QString a = home.touch(QStringLiteral("Documents/Music_Files/a.mp3"));
    const QString b = home.touch(QStringLiteral("Documents/Music_Files/b.mp3"));
    // A second playlist, so that the current one may be removed.
    home.touch(QStringLiteral("Applications/TuneDeck/.playlist/other.m3u"));
    // Together with other.m3u this makes two playlists on disk, which is why the playlist rows of
    // the table expect removal to be enabled. With a single playlist it is disabled, as the next
    // test shows.
    global().currentPlaylist = home.touch(QStringLiteral("Applications/TuneDeck/.playlist/current.m3u"));
    // Touching a file inside creates the folder, and absolutePath() drops the file name again. The
    // hidden .keep file is no row of the list: the first case expects nothing that could be added.
    const QString emptyFolder = QFileInfo(home.touch(QStringLiteral("Documents/Empty/.keep"))).absolutePath();
    // The file list's rows come from its folder: an empty one, or the storage roots (rows that
    // are not tunes); the playlist's from the current playlist files.
    struct Case {
        int listMode;
        QStringList rows;
        QString folder;
        int playlistSort;
        // Some flags stand for two actions that must agree: play also covers infoAction, and up
        // also covers downAction.
        bool play, add, addAll, up, remove, renamePlaylist, removePlaylist;
        bool library; // "Update library" and "Library limited"
    };
    // Moving needs at least two rows in an unsorted playlist. One row gives up = false and remove
    // = true; rows a and b with sort 0 give up = true; the same rows with sort 1 give up = false
    // again. Add and add-all belong to the file list, and need rows there.
    const Case cases[] = {
        { ListModeFile, {}, emptyFolder, 0, false, false, false, false, false, false, false, false },
        { ListModeFile, {}, QStringLiteral("."), 0, false, true, true, false, false, false, false, false },
        { ListModeLibrary, {}, {}, 0, false, false, false, false, false, false, false, true },
        { ListModePlaylist, {}, {}, 0, false, false, false, false, false, true, true, false },
        { ListModePlaylist, { a }, {}, 0, true, false, false, false, true, true, true, false },
        { ListModePlaylist, { a, b }, {}, 0, true, false, false, true, true, true, true, false },
        { ListModePlaylist, { a, b }, {}, 1, true, false, false, false, true, true, true, false },
    };
    for (const Case& c : cases) {
        global().playlistSort = c.playlistSort;
        // Away and back with the parked lists dropped, so that each case builds its list.
        global().eventMsg()->setListMode(c.listMode == ListModeLibrary ? ListModeFile : ListModeLibrary);
        window->mediaSelector()->clearViewCaches();
        // The rows and the folder must be in place before the switch to the tested mode below,
        // because the list is built from them at that switch. Set afterwards, they would leave the
        // list of the earlier values.
        global().currentPlaylistFiles = c.rows;
        global().currentDir = c.folder;
        global().eventMsg()->setListMode(c.listMode, true);
        window->updateMenuState();
        const std::string where = "mode " + std::to_string(c.listMode) + " rows "
            + std::to_string(c.rows.size()) + " folder " + c.folder.toStdString() + " sort "
            + std::to_string(c.playlistSort);
        EXPECT_EQ(enabled("playAction"), c.play) << where;
        EXPECT_EQ(enabled("infoAction"), c.play) << where;
        EXPECT_EQ(enabled("addAction"), c.add) << where;
        EXPECT_EQ(enabled("addAllAction"), c.addAll) << where;
        EXPECT_EQ(enabled("upAction"), c.up) << where;
        EXPECT_EQ(enabled("updateLibraryAction"), c.library) << where;
        EXPECT_EQ(enabled(window->libraryEntry(TuneDeck::LibraryLimited)), c.library) << where;
        EXPECT_EQ(enabled("downAction"), c.up) << where;
        EXPECT_EQ(enabled("removeAction"), c.remove) << where;
        EXPECT_EQ(enabled(window->playlistEntry(TuneDeck::PlaylistRename)), c.renamePlaylist) << where;
        EXPECT_EQ(enabled(window->playlistEntry(TuneDeck::PlaylistRemove)), c.removePlaylist) << where;
    }
}

// The fresh home has no second playlist, so removing the current one is disabled even in playlist
// mode. The rest checks that the list-mode marks in the View menu exclude one another.
TEST_F(TuneDeckTest, OnlyPlaylistCanBeRemovedNeverAndViewChecksFollowListMode)
{
    global().eventMsg()->setListMode(ListModePlaylist, true);
    window->updateMenuState();
    EXPECT_FALSE(window->playlistEntry(TuneDeck::PlaylistRemove)->isEnabled());
    EXPECT_TRUE(window->viewEntry(TuneDeck::ViewPlaylist)->isChecked());
    EXPECT_FALSE(window->viewEntry(TuneDeck::ViewFileList)->isChecked());
    // The slot changes the list mode and refreshes the check marks itself; no updateMenuState()
    // call follows here.
    window->slotmenuView(TuneDeck::ViewLibrary);
    EXPECT_EQ(global().listMode, ListModeLibrary);
    EXPECT_TRUE(window->viewEntry(TuneDeck::ViewLibrary)->isChecked());
    EXPECT_FALSE(window->viewEntry(TuneDeck::ViewPlaylist)->isChecked());
}

// The view number and the page index run opposite ways: view 1 is the playing view on page 0, and
// view 0 is the list on page 1. Mixing them up would show the wrong page with the right menus.
TEST_F(TuneDeckTest, ChangeViewSwitchesPagesAndMenus)
{
    global().eventMsg()->setListMode(ListModeFile, true);
    window->slotmenuChangeView();
    EXPECT_EQ(global().currentView, 1);
    EXPECT_EQ(window->viewStack()->currentIndex(), 0);
    EXPECT_FALSE(window->menuBarEntry(TuneDeck::MenuFile)->isEnabled());
    EXPECT_FALSE(window->menuBarEntry(TuneDeck::MenuLibrary)->isEnabled());
    // The Playlist menu stays usable in the playing view, while File, Library and the Filelist
    // entry are switched off there. A blanket disabling of the menu bar would fail here.
    EXPECT_TRUE(window->menuBarEntry(TuneDeck::MenuPlaylist)->isEnabled());
    EXPECT_FALSE(window->viewEntry(TuneDeck::ViewFileList)->isEnabled());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tune Deck"));
    window->slotmenuChangeView();
    EXPECT_EQ(global().currentView, 0);
    EXPECT_EQ(window->viewStack()->currentIndex(), 1);
    EXPECT_TRUE(window->menuBarEntry(TuneDeck::MenuFile)->isEnabled());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tune Deck - Filelist"));
}

TEST_F(TuneDeckTest, EscapeNeverClosesAndPlayingViewCloseReturnsToTheList)
{
    window->show();
    window->slotEscKeyPressed(true);
    // close() returns false when the close event is ignored. The Escape report set just before is
    // what makes the window refuse.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    // The report is cleared so that the next refusal can come only from the playing view and not
    // from a leftover Escape.
    window->slotEscKeyPressed(false);

    global().eventMsg()->setView(1);
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    // The refused close was not without effect: it turned the playing view back to the list, so a
    // further close request would meet the list view.
    EXPECT_EQ(global().currentView, 0);
    EXPECT_EQ(window->viewStack()->currentIndex(), 1);
}

// Covers a close that goes through: the edited playlist reaches its file, in row order, and the
// raised flag drops so that the state no longer counts the program as raised.
TEST_F(TuneDeckTest, CloseInTheListWritesThePlaylistAndClearsTheRaisedFlag)
{
    const QString a = home.touch(QStringLiteral("Documents/Music_Files/a.mp3"));
    const QString b = home.touch(QStringLiteral("Documents/Music_Files/b.mp3"));
    ASSERT_FALSE(global().currentPlaylist.isEmpty());
    global().currentPlaylistFiles = { a, b };
    global().eventMsg()->setListMode(ListModePlaylist, true);
    libraryServices().setPlaylistModified(true); // as an edit in the browser leaves it
    window->show();
    window->slotAppRaised(QStringLiteral("tunedeck"));
    EXPECT_TRUE(global().isRaised);
    // Closing through the global state clears a stale Escape first.
    window->slotEscKeyPressed(true);
    global().closeMainWindow();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(global().isRaised);
    const QByteArray text = readFileBytes(global().currentPlaylist);
    EXPECT_TRUE(text.contains("a.mp3")) << text.constData();
    EXPECT_TRUE(text.contains("b.mp3")) << text.constData();
    // indexOf() gives -1 for a missing name, which would pass this comparison if a.mp3 were
    // absent. The two contains() checks above rule that out, so this line tests the order alone.
    EXPECT_LT(text.indexOf("a.mp3"), text.indexOf("b.mp3"));
}

TEST_F(TuneDeckTest, HandedOverDocumentIsShownUnlessMissingOrADialogIsOpen)
{
    // The build's MP3 decoder makes ".mp3" a tune the list shows.
    global().setPluginManager(std::make_unique<PluginManager>(
        QString::fromLocal8Bit(qgetenv("LUMEN_BINARY_DIR")) + QStringLiteral("/bin/plugins/music")));
    const QString tune = home.touch(QStringLiteral("Documents/Music_Files/夜.mp3"));
    // A path with no file behind it is refused at once and leaves nothing pending. The same holds
    // below for an existing tune while a dialog is open.
    window->setDocument(home.path() + QStringLiteral("/missing.mp3"));
    EXPECT_TRUE(window->pendingDocument().isEmpty());
    global().isDialogOpen = true;
    window->setDocument(tune);
    EXPECT_TRUE(window->pendingDocument().isEmpty());
    global().isDialogOpen = false;

    // Random order and playlist mode are chosen so that the hand-over has something to change: it
    // must end in normal order and in the file list. Starting from those values would prove
    // nothing.
    global().eventMsg()->setPlayMode(PlayOrderRandom);
    global().eventMsg()->setListMode(ListModePlaylist);
    window->setDocument(tune);
    // The document is still pending when setDocument() returns, since its list is built later from
    // the event loop. The play order, by contrast, has already changed.
    EXPECT_EQ(window->pendingDocument(), tune);
    EXPECT_EQ(global().playOrderMode, PlayOrderNormal);
    // The list is built from the event loop; the test's own timeout ends a run that never gets
    // there. (QTRY_COMPARE would not fail a test of this kind.)
    while (window->mediaSelector()->itemCount() != 1)
        QTest::qWait(10);
    // Read after the wait, when the folder's single tune has arrived as the one row. That row must
    // also be the current one, not merely present.
    EXPECT_EQ(global().listMode, ListModeFile);
    EXPECT_EQ(window->mediaSelector()->list()->currentItem()->text(0), QStringLiteral("夜.mp3"));
}

TEST_F(TuneDeckTest, MessagesOnTheProgramsChannelsReachTheWindow)
{
    const QString tune = home.touch(QStringLiteral("Documents/Music_Files/a.mp3"));
    platform::MessageChannel::send(
        QStringLiteral("QPE/Application/tunedeck"), QStringLiteral("setDocument(QString)"), { tune });
    // The result is checked with no event processing in between, so the message must reach the
    // window before send() returns.
    EXPECT_EQ(window->pendingDocument(), tune);

    // A card change before the first raise is announced at the raise, once.
    QSignalSpy events(global().eventMsg(), &EventMsg::sigEvent);
    platform::MessageChannel::send(QStringLiteral("QPE/Card"), QStringLiteral("mtabChanged()"));
    EXPECT_TRUE(global().isMediaChangePending);
    const auto mediaChanges = [&] {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise. The first signal argument is the
        // event's id, so events of other kinds are skipped.
        for (const QList<QVariant>& event : events)
            n += event.at(0).toInt() == EvMediaChanged;
        return n;
    };
    EXPECT_EQ(mediaChanges(), 0);
    window->slotAppRaised(QStringLiteral("tunedeck"));
    // Clearing the flag is what keeps the announcement single. The count goes from 0 to 1 at the
    // raise, and to 2 only when a second card message arrives; with the program raised, that one
    // is announced directly.
    EXPECT_FALSE(global().isMediaChangePending);
    EXPECT_EQ(mediaChanges(), 1);
    platform::MessageChannel::send(QStringLiteral("QPE/Card"), QStringLiteral("mtabChanged()"));
    EXPECT_EQ(mediaChanges(), 2);
}

TEST_F(TuneDeckTest, SecondStartRestoresTheListModeAndPlaylist)
{
    window->slotmenuView(TuneDeck::ViewPlaylist);
    // Kept as a copy, because the state that owns the path is destroyed before the comparison.
    const QString playlist = global().currentPlaylist;
    ASSERT_FALSE(playlist.isEmpty());
    window->show();
    // The window must really close before it is destroyed, so that the restart follows an ordinary
    // end of the program. In the playing view this close would be refused.
    ASSERT_TRUE(window->close());
    window.reset();
    scope.reset(); // writes the configuration

    // The second state uses the same home folder, which is a member of the fixture and survives
    // both resets. That is how it finds the configuration just written.
    scope = std::make_unique<GlobalScope>();
    global().initialize();
    window = std::make_unique<TuneDeck>(global());
    // As in SetUp(), part of the loading waits for the event loop; the mode, title and check mark
    // are read after it has run.
    QCoreApplication::processEvents();
    EXPECT_EQ(global().listMode, ListModePlaylist);
    EXPECT_EQ(global().currentPlaylist, playlist);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tune Deck - Playlist"));
    EXPECT_TRUE(window->viewEntry(TuneDeck::ViewPlaylist)->isChecked());
}

TEST_F(TuneDeckTest, EscapeFromTheWindowSystemKeepsTheWindowOpen)
{
    auto* app = qobject_cast<QPEAppCustom*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // Passes the application's Escape reports on to the window. Qt drops the connection when the
    // window is destroyed, so the application object, which is shared between tests, keeps no link
    // to it.
    QObject::connect(app, &QPEAppCustom::escKeyPressed, window.get(), &TuneDeck::slotEscKeyPressed);
    // The browser's own Escape (stop, or close when stopped) is set to move the focus, so that
    // only the window system's close request is left to judge.
    setCancelKeyMode(2);
    window->show();
    // The QWindow behind a widget is created no later than its first show, so the handle is read
    // after show(). The key goes to this handle because the application watches window-system
    // events there, not at the widget.
    ASSERT_NE(window->windowHandle(), nullptr);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(window->windowHandle(), &escape);
    // The close request as it reaches the main window right after the key.
    QCloseEvent afterEscape;
    QCoreApplication::sendEvent(window.get(), &afterEscape);
    // A QCloseEvent starts out accepted, so a refusal shows that the window's handler ignored it.
    // Sending the event alone does not hide a widget, as QWidget::close() would; the accepted flag
    // is the real result here.
    EXPECT_FALSE(afterEscape.isAccepted());
    EXPECT_TRUE(window->isVisible());
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(window->windowHandle(), &other);
    QCloseEvent afterOther;
    QCoreApplication::sendEvent(window.get(), &afterOther);
    EXPECT_TRUE(afterOther.isAccepted());
    // The cancel-key mode is set through a free function and not through the fixture's state, so
    // it is put back here before other tests run.
    resetKeyTable();
}

} // namespace

namespace {

// Normal, Random and One change the kind of order and keep the repeat: RandomRepeat with Normal
// gives RepeatAll, and RepeatOne with Random gives RandomRepeat. Repeat flips the repeat and keeps
// the kind, as Single becomes RepeatOne. Coming from Smartplay, the saved repeat decides. An item
// outside the menu, such as 9, changes nothing.
TEST_F(TuneDeckTest, ModeMenuTurnsTheOrderAndAnnouncesOnlyAChange)
{
    struct Case {
        int item;
        int order;
        bool smartplayRepeat; // the saved repeat of order 6
        int next;
        // True exactly in the rows where next differs from order, so choosing the entry already in
        // force must stay silent.
        bool announced;
    };
    const Case cases[] = {
        { TuneDeck::ModeNormal, PlayOrderNormal, false, PlayOrderNormal, false },
        { TuneDeck::ModeNormal, PlayOrderRandomRepeat, false, PlayOrderRepeatAll, true },
        { TuneDeck::ModeNormal, PlayOrderSingle, false, PlayOrderNormal, true },
        { TuneDeck::ModeNormal, PlayOrderSmartplay, true, PlayOrderRepeatAll, true },
        { TuneDeck::ModeRandom, PlayOrderNormal, false, PlayOrderRandom, true },
        { TuneDeck::ModeRandom, PlayOrderRepeatOne, false, PlayOrderRandomRepeat, true },
        { TuneDeck::ModeRandom, PlayOrderRandom, false, PlayOrderRandom, false },
        { TuneDeck::ModeOne, PlayOrderRepeatAll, false, PlayOrderRepeatOne, true },
        { TuneDeck::ModeOne, PlayOrderRandom, false, PlayOrderSingle, true },
        { TuneDeck::ModeOne, PlayOrderSmartplay, false, PlayOrderSingle, true },
        { TuneDeck::ModeRepeat, PlayOrderNormal, false, PlayOrderRepeatAll, true },
        { TuneDeck::ModeRepeat, PlayOrderRepeatAll, false, PlayOrderNormal, true },
        { TuneDeck::ModeRepeat, PlayOrderRepeatOne, false, PlayOrderSingle, true },
        { TuneDeck::ModeRepeat, PlayOrderSingle, false, PlayOrderRepeatOne, true },
        { TuneDeck::ModeRepeat, PlayOrderRandom, false, PlayOrderRandomRepeat, true },
        { TuneDeck::ModeRepeat, PlayOrderRandomRepeat, false, PlayOrderRandom, true },
        { TuneDeck::ModeRandom2, PlayOrderRepeatOne, false, PlayOrderSmartplay, true },
        { TuneDeck::ModeRandom2, PlayOrderNormal, true, PlayOrderSmartplay, true },
        { TuneDeck::ModeRandom2, PlayOrderSmartplay, true, PlayOrderSmartplay, false },
        { 9, PlayOrderRandom, false, PlayOrderRandom, false },
    };
    for (const Case& c : cases) {
        global().repeat = c.smartplayRepeat;
        global().eventMsg()->setPlayMode(c.order, true);
        // Taken before the slot runs, because the slot replaces the order from which the repeat is
        // worked out.
        const bool repeatBefore = global().repeatKind() != 0;
        // Created after the starting order is set, so the event of that setup is not counted as an
        // announcement of the menu choice.
        QSignalSpy events(global().eventMsg(), &EventMsg::sigEvent);
        window->slotmenuRepeat(c.item);
        const std::string where = "item " + std::to_string(c.item) + " order " + std::to_string(c.order)
            + " saved repeat " + std::to_string(c.smartplayRepeat);
        EXPECT_EQ(global().playOrderMode, c.next) << where;
        int announced = 0;
        for (const QList<QVariant>& event : events) {
            if (event.at(0).toInt() == EvPlayMode) {
                ++announced;
                EXPECT_EQ(event.at(1).toInt(), c.next) << where;
            }
        }
        EXPECT_EQ(announced, c.announced ? 1 : 0) << where;
        // Choosing Random2 keeps whether a repeat was on, for its repeat-all.
        if (c.item == TuneDeck::ModeRandom2) {
            // The expected value is the repeat in force before the choice, not the one the case
            // wrote. From RepeatOne with a saved false, the flag must therefore turn true.
            EXPECT_EQ(global().repeat, repeatBefore) << where;
        }
    }
}

TEST_F(TuneDeckTest, SystemMessagesAnnounceForegroundAndDisplayChangesOnce)
{
    const QString system = QStringLiteral("QPE/System");
    // A second listener on the system channel records what goes out on it, including the requests
    // sent by the window. It also hears the messages this test sends, which is why blankRequests()
    // filters by name.
    platform::MessageChannel systemListener(system);
    QSignalSpy sent(&systemListener, &platform::MessageChannel::receivedArgs);
    QSignalSpy events(global().eventMsg(), &EventMsg::sigEvent);
    // Counts from the start of the test and not since the last call, so later checks compare with
    // a running total.
    const auto count = [&](int id) {
        int n = 0;
        for (const QList<QVariant>& event : events)
            n += event.at(0).toInt() == id;
        return n;
    };
    const auto blankRequests = [&] {
        QList<int> values;
        for (const QList<QVariant>& message : sent) {
            if (message.at(0).toString() == QLatin1String("setBlankLCD(int)"))
                values << message.at(1).toList().value(0).toInt();
        }
        // Holds the argument of each request in order. value(0) gives an empty variant when a
        // message has no arguments, which reads as 0 and does not fail on an index.
        return values;
    };

    platform::MessageChannel::send(
        system, QStringLiteral("appForeground(QString)"), { QStringLiteral("tunedeck") });
    EXPECT_TRUE(global().isForeground);
    EXPECT_EQ(count(EvForeground), 1);
    platform::MessageChannel::send(system, QStringLiteral("blankChanged(int)"), { 1 });
    platform::MessageChannel::send(system, QStringLiteral("blankChanged(int)"), { 1 });
    EXPECT_EQ(global().displayOffFlag, 1);
    // Two equal blank messages give one event, because the second changes nothing. A mere report
    // of the display state must not send a request back either.
    EXPECT_EQ(count(EvDisplayOff), 1);
    EXPECT_TRUE(blankRequests().isEmpty());

    // Another program comes to the front while the display is off: the display is lit again.
    global().fullscreenFlag = 1;
    platform::MessageChannel::send(
        system, QStringLiteral("appForeground(QString)"), { QStringLiteral("reader") });
    EXPECT_FALSE(global().isForeground);
    // A single request with the value 0 goes out when another program takes the front, and full
    // screen ends with it. Were the display left off, the program now in front would be dark.
    EXPECT_EQ(blankRequests(), QList<int>({ 0 }));
    EXPECT_EQ(global().fullscreenFlag, 0);

    // A changed link reaches only the file list.
    global().eventMsg()->setListMode(ListModePlaylist);
    // Switching the list mode may already have caused media events, so the link messages are
    // measured against this count and not against zero.
    const int before = count(EvMediaChanged);
    platform::MessageChannel::send(system, QStringLiteral("linkChanged(QString)"), { QStringLiteral("x") });
    EXPECT_EQ(count(EvMediaChanged), before);
    global().eventMsg()->setListMode(ListModeFile);
    platform::MessageChannel::send(system, QStringLiteral("linkChanged(QString)"), { QStringLiteral("x") });
    EXPECT_EQ(count(EvMediaChanged), before + 1);

    // The resume leaves full screen.
    global().fullscreenFlag = 1;
    QSignalSpy powerOn(window.get(), &TuneDeck::powerOn);
    platform::MessageChannel::send(system, QStringLiteral("resumed()"));
    EXPECT_EQ(powerOn.count(), 1);
    EXPECT_EQ(global().fullscreenFlag, 0);
}

TEST_F(TuneDeckTest, RemoteControlIsDroppedWhileADialogIsOpen)
{
    const QString channel = QStringLiteral("QPE/Application/tunedeck");
    const QString remote = QStringLiteral("remoteControl(int,int,int)");
    global().isDialogOpen = true;
    // The three numbers are the button, pressed and held, in the order that
    // RemoteControl::handle() takes them. isRemoteHeld() serves as the probe: it stays false when
    // the message was dropped and turns true when the same message gets through below.
    platform::MessageChannel::send(channel, remote, { 2, 1, 1 });
    EXPECT_FALSE(window->isRemoteHeld());
    global().isDialogOpen = false;
    platform::MessageChannel::send(channel, remote, { 2, 1, 1 });
    EXPECT_TRUE(window->isRemoteHeld());
    platform::MessageChannel::send(channel, remote, { 2, 0, 0 });
    EXPECT_FALSE(window->isRemoteHeld());
    // A message without its three numbers is not a button.
    platform::MessageChannel::send(channel, QStringLiteral("remoteControl(int,int)"), { 2, 1 });
    EXPECT_FALSE(window->isRemoteHeld());
}

// A button held before a dialog opened: its release under the dialog still ends the seek, while
// the buttons pressed under it do nothing.
TEST_F(TuneDeckTest, AReleaseUnderADialogEndsTheSeekOfItsPress)
{
    const QString channel = QStringLiteral("QPE/Application/tunedeck");
    const QString remote = QStringLiteral("remoteControl(int,int,int)");
    // The hold begins before the dialog, and that makes its release count. Dropping this release
    // as well would leave the seek running after the button was let go.
    platform::MessageChannel::send(channel, remote, { 3, 1, 1 });
    ASSERT_TRUE(window->isRemoteHeld());
    global().isDialogOpen = true;
    platform::MessageChannel::send(channel, remote, { 3, 0, 0 });
    EXPECT_FALSE(window->isRemoteHeld());
    // A new press under the dialog is dropped even though the release just before it was let
    // through, so the exception covers the end of an earlier hold and nothing more.
    platform::MessageChannel::send(channel, remote, { 2, 1, 1 });
    EXPECT_FALSE(window->isRemoteHeld());
    global().isDialogOpen = false;
}

} // namespace

namespace {

// Answers every question Yes and counts them.
class YesPresenter : public DlgErrorPresenter {
public:
    bool present(const DlgError::Shown& box) override
    {
        // Records which question was asked, so that a test can check both its kind and that it
        // came exactly once.
        shown << box.number;
        return true;
    }
    QList<int> shown;
};

TEST_F(TuneDeckTest, LibraryLimitIsChosenInItsDialogAndCancelled)
{
    global().eventMsg()->setListMode(ListModeLibrary, true);
    // Outside the library the commands do nothing.
    global().eventMsg()->setListMode(ListModeFile, true);
    // Called with no limit set and then with one. The second call is the telling one: the limit
    // must still be enabled afterwards, because the file list is showing.
    window->slotmenuLibrary(TuneDeck::LibraryCancelLimited);
    global().libraryLimit.setEnabled(true);
    window->slotmenuLibrary(TuneDeck::LibraryCancelLimited);
    EXPECT_TRUE(global().libraryLimit.isEnabled());
    global().libraryLimit.setEnabled(false);
    global().eventMsg()->setListMode(ListModeLibrary, true);

    // The dialog shows the stored conditions; what it holds when accepted becomes the limit.
    global().libraryLimit.setCondition(0, LimitItemArtist, QStringLiteral("桜木"), 0);
    // True corresponds to the dialog's OrId and false to AndId. The test stores true, expects OrId
    // in the dialog, accepts with AndId and expects false back.
    global().libraryLimit.setAndOr(true);
    bool sawDialog = false;
    bool dialogOpenMeanwhile = false;
    // The watch is set up before the slot is called, because the slot does not return until the
    // dialog is closed. The callback runs during that call and has to end the dialog itself.
    auto watch = modaltest::whenShown<DlgLimLibrary>(
        QStringLiteral("library limit dialog"), [&](DlgLimLibrary& dialog) {
            sawDialog = true;
            dialogOpenMeanwhile = global().isDialogOpen;
            int item = 0;
            int match = 0;
            QString value;
            dialog.getRow(0, item, value, match);
            EXPECT_EQ(item, int(LimitItemArtist));
            EXPECT_EQ(value, QStringLiteral("桜木"));
            EXPECT_EQ(dialog.selectedId(), int(DlgLimLibrary::OrId));
            dialog.setRow(1, LimitItemGenre, QStringLiteral("Pop"), 0);
            dialog.setSelectedId(DlgLimLibrary::AndId);
            dialog.accept();
        });
    window->slotmenuLibrary(TuneDeck::LibraryLimited);
    watch->cancelled = true;
    // The checks inside the callback count for nothing if the dialog never appears, so this stops
    // the test in that case.
    ASSERT_TRUE(sawDialog);
    EXPECT_TRUE(dialogOpenMeanwhile);
    EXPECT_FALSE(global().isDialogOpen);
    EXPECT_TRUE(global().libraryLimit.isEnabled());
    EXPECT_FALSE(global().libraryLimit.andOr());
    EXPECT_EQ(global().libraryLimit.condition(1).item, int(LimitItemGenre));
    EXPECT_EQ(global().libraryLimit.condition(1).value, QStringLiteral("Pop"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tune Deck - Library - [in limited]"));
    EXPECT_TRUE(window->libraryEntry(TuneDeck::LibraryCancelLimited)->isEnabled());

    // A cancelled dialog changes nothing.
    watch = modaltest::whenShown<DlgLimLibrary>(
        QStringLiteral("library limit dialog"), [](DlgLimLibrary& dialog) { dialog.reject(); });
    window->slotmenuLibrary(TuneDeck::LibraryLimited);
    watch->cancelled = true;
    // The second row set in the first dialog must survive a cancelled one.
    EXPECT_EQ(global().libraryLimit.condition(1).value, QStringLiteral("Pop"));

    window->slotmenuLibrary(TuneDeck::LibraryCancelLimited);
    EXPECT_FALSE(global().libraryLimit.isEnabled());
    // Cancelling the limit refreshes the caption and the menu at once, and the cancel entry
    // disables itself since there is no limit left to remove.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tune Deck - Library"));
    EXPECT_FALSE(window->libraryEntry(TuneDeck::LibraryCancelLimited)->isEnabled());
}

TEST_F(TuneDeckTest, UpdateLibraryAsksThenScansTheSourcesIntoTheLibraryFile)
{
    const QString tune = home.touch(QStringLiteral("Documents/Music_Files/a.mp3"));
    global().eventMsg()->setListMode(ListModeLibrary, true);
    YesPresenter presenter;
    DlgError::setPresenter(&presenter, &global());
    window->slotmenuUpdateLibrary();
    // The presenter is a local object, so it is taken out before the test ends and its address
    // becomes invalid. It also sets up the second half, which needs no presenter.
    DlgError::setPresenter(nullptr);
    EXPECT_EQ(presenter.shown, QList<int>({ int(DlgError::UpdateLibraryQuestion) }));
    EXPECT_FALSE(global().isDialogOpen);
    EXPECT_TRUE(QFileInfo::exists(libraryFilePath()));
    EXPECT_FALSE(global().libraryNeedsUpdate);
    // Without a presenter the question counts as No: nothing is scanned.
    global().libraryKeys.clear();
    // Keys and entries left by the first scan are emptied, so the check below fails if the second
    // call scans again.
    global().libraryEntries.clear();
    window->slotmenuUpdateLibrary();
    EXPECT_TRUE(global().libraryKeys.isEmpty());
    // The tune is touched for its effect on disk, as a source for the scan; its path is not read.
    Q_UNUSED(tune);
}

} // namespace

namespace {

TEST_F(TuneDeckTest, RandomPreferencesSetTheSmartplayLimitAndLastFile)
{
    // The build's MP3 decoder makes ".mp3" a tune the list shows.
    global().setPluginManager(std::make_unique<PluginManager>(
        QString::fromLocal8Bit(qgetenv("LUMEN_BINARY_DIR")) + QStringLiteral("/bin/plugins/music")));
    const QString tune = home.touch(QStringLiteral("Documents/Music_Files/夜.mp3"));
    global().eventMsg()->setListMode(ListModeFile, true);
    window->mediaSelector()->showDocument(tune);
    // The dialog's last-file choice 2 takes the selected tune, so without this selection the later
    // comparison would have nothing to match.
    ASSERT_EQ(window->mediaSelector()->currentFilePath(), tune);
    global().eventMsg()->setPlayMode(PlayOrderSmartplay, true);

    // Opens the preferences once and answers them: picks the limit and last-file buttons by id,
    // types the time, then accepts or rejects. The watch is created first because the slot runs
    // the dialog to its end before it returns.
    const auto answer = [this](int limit, const char* hour, const char* minutes, int lastFile, bool accept) {
        const auto watch = modaltest::whenShown<DlgRandomOpt>(
            QStringLiteral("random preferences dialog"), [=](DlgRandomOpt& dialog) {
                EXPECT_TRUE(global().isDialogOpen);
                dialog.limitGroup()->button(limit)->click();
                dialog.lastFileGroup()->button(lastFile)->click();
                dialog.hourEdit()->setText(QLatin1String(hour));
                dialog.hourMinutesEdit()->setText(QLatin1String(minutes));
                if (accept)
                    dialog.accept();
                else
                    dialog.reject();
            });
        window->slotmenuPrefRandom();
        watch->cancelled = true;
    };
    // A time of day with the selected tune as the last file.
    answer(3, "23", "59", 2, true);
    EXPECT_FALSE(global().isDialogOpen);
    EXPECT_EQ(global().smartPlay.limitType(), 3);
    // The time of day is stored in seconds since midnight: 23 * 3600 + 59 * 60 = 82800 + 3540 =
    // 86340.
    EXPECT_EQ(global().smartPlay.limitNum(), 23 * 3600 + 59 * 60);
    EXPECT_EQ(global().smartPlay.lastFile(), tune);
    // Cancelled: nothing changes.
    answer(3, "7", "30", 0, false);
    EXPECT_EQ(global().smartPlay.limitNum(), 23 * 3600 + 59 * 60);
    EXPECT_EQ(global().smartPlay.lastFile(), tune);
    // No last file any more.
    answer(3, "7", "30", 0, true);
    // Now 7 * 3600 + 30 * 60 = 27000. The cancelled round typed the same time and left 86340 in
    // place, so the difference comes from accepting. Last-file choice 0 clears the path.
    EXPECT_EQ(global().smartPlay.limitNum(), 7 * 3600 + 30 * 60);
    EXPECT_TRUE(global().smartPlay.lastFile().isEmpty());
}

} // namespace

namespace {

// The display request goes out on the system channel and comes back from the platform as the
// display's new state, which the window announces once; leaving the front lights it again.
TEST_F(TuneDeckTest, DisplayOffRequestComesBackAsTheDisplayState)
{
    QSignalSpy events(global().eventMsg(), &EventMsg::sigEvent);
    const auto displayEvents = [&] {
        QList<int> values;
        for (const QList<QVariant>& event : events) {
            if (event.at(0).toInt() == EvDisplayOff)
                values << event.at(1).toInt();
        }
        return values;
    };
    window->slotmenuView(TuneDeck::ViewDisplayOff);
    // The display's answer has arrived by the time the slot returns, so no event processing is
    // needed before the check.
    EXPECT_EQ(global().displayOffFlag, 1);
    window->slotmenuView(TuneDeck::ViewDisplayOff);
    // The second request finds the display already off and adds no event, so the list still holds
    // a single 1.
    EXPECT_EQ(displayEvents(), QList<int>({ 1 }));
    // The program is first brought to the front, so that the next call is a real change from front
    // to back; that change is what lights the display and adds the 0.
    global().eventMsg()->setForeground(true);
    global().eventMsg()->setForeground(false);
    EXPECT_EQ(global().displayOffFlag, 0);
    EXPECT_EQ(displayEvents(), QList<int>({ 1, 0 }));
}

} // namespace
