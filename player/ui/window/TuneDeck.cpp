// The main window's construction, caption, view switch, menu rules and close sequence.
#include "player/ui/window/TuneDeck.h"
#include "player/ui/dialogs/DlgInput.h"
#include "player/ui/dialogs/DlgLimLibrary.h"
#include "player/ui/dialogs/DlgRandomOpt.h"
#include "player/ui/dialogs/VxDlgVersion.h"
#include "player/ui/dialogs/info/DlgInfo.h"
#include "player/ui/dialogs/websearch/DlgWebSearch.h"
#include "player/ui/dialogs/preferences/PreferencesCommand.h"

#include "player/ui/browser/MediaListItem.h"
#include "player/ui/browser/MediaSelector.h"
#include "player/ui/playing/AudioWidget.h"
#include "player/ui/playing/BlankWidget.h"
#include "player/ui/playing/FullscreenWidget.h"
#include "player/ui/playing/PanelWidget.h"
#include "player/ui/window/PlayerPixmaps.h"
#include "player/ui/window/QPEAppCustom.h"

#include "player/core/DamagedFileNotice.h"
#include "player/core/DlgError.h"
#include "player/core/EventMsg.h"
#include "player/core/FileReader.h"
#include "player/core/DialogOpenScope.h"
#include "player/core/GlobalObj.h"
#include "player/core/KeyTable.h"
#include "player/core/LibraryServices.h"
#include "player/core/PlayControl.h"
#include "player/core/PlayQueue.h"
#include "player/core/PlayerTypes.h"
#include "player/core/RemoteControl.h"
#include "player/core/SystemHelpers.h"
#include "player/library/LibraryFile.h"
#include "player/library/LibraryScan.h"
#include "player/library/MediaLookup.h"
#include "player/library/PlaylistFiles.h"
#include "player/library/TuneAttributes.h"
#include "player/core/PlayerLog.h"
#include "plugins/api/MediaInfo.h"

#include "platform/LocalFiles.h"
#include "platform/MessageChannel.h"
#include "platform/PlatformPaths.h"
#include "platform/Storage.h"
#include "platform/widgets/BusyDialog.h"
#include "platform/widgets/HelpWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>
#include <optional>

#include <unistd.h>

// The window's record: made at the start of the constructor, deleted at the end of the destructor.
// The widgets and actions it points to belong to their Qt parents, except fullscreen and blank,
// which have no parent and are deleted by the window itself.
struct TuneDeckPrivate {
    QToolBar* toolBar = nullptr;
    QToolBar* buttonBar = nullptr;
    QMenuBar* menuBar = nullptr;
    QMenu* fileMenu = nullptr;
    QMenu* viewMenu = nullptr;
    QMenu* optionMenu = nullptr;
    QMenu* modeMenu = nullptr;
    QMenu* playlistMenu = nullptr;
    QMenu* libraryMenu = nullptr;
    QPointer<QWidget> focusBeforeMenu; // the widget that had the keys when a menu of the bar opened
    QWidget* central = nullptr;
    QAction* playAction = nullptr;
    QAction* addAction = nullptr;
    QAction* upAction = nullptr;
    QAction* downAction = nullptr;
    QAction* removeAction = nullptr;
    QAction* infoAction = nullptr;
    QAction* updateLibraryAction = nullptr;
    QAction* needUpdateLibraryAction = nullptr;
    QAction* webSearchAction = nullptr;
    QAction* preferencesAction = nullptr;
    QAction* helpAction = nullptr;
    QAction* aboutAction = nullptr;
    QAction* addAllAction = nullptr;
    QAction* randomPreferencesAction = nullptr;
    QAction* changeViewAction = nullptr;
    platform::MessageChannel* appChannel = nullptr;
    platform::MessageChannel* systemChannel = nullptr;
    platform::MessageChannel* cardChannel = nullptr;
    // While set, closeEvent refuses to close the window. Written through setEscKeyPressed.
    bool escKeyPressed = false;
    // Set once by closeForTermination and not taken back: closeEvent then skips both of its
    // refusals.
    bool terminating = false;
    bool closed = false; // the close was carried out: what the window keeps is written
    // The path of the latest tune accepted by setDocument, already moved to this machine's
    // documents folder. It stays set after slotDelaySetDocument has shown the tune.
    QString pendingDocument;
    bool isDocumentPosted = false; // the delayed showing of pendingDocument is posted
    QPointer<QTimer> waitAndPlay; // plays the tune handed over once the start has finished
    // Media changes: one handled now, another come meanwhile, a card's among them.
    bool isHandlingMediaChange = false;
    bool isMediaChangedAgain = false;
    bool isCardChangedAgain = false;
    // Noted by slotPowerOff for slotPowerOn. The position counts only when the state beside it is
    // playing or paused.
    int resumePosition = 0;
    int resumePlayState = 0;
    // Null until connectChannels has run. Its callbacks use the window, so it must not outlive it;
    // it goes with this record.
    std::unique_ptr<RemoteControl> remote;

    // The numbered entries: menu-bar entries by index, and the entries of each popup by id.
    QMap<int, QAction*> menuBarEntries;
    QMap<int, QAction*> viewEntries;
    QMap<int, QAction*> modeEntries;
    QMap<int, QAction*> playlistEntries;
    QMap<int, QAction*> libraryEntries;
    QStackedWidget* stack = nullptr;
    QWidget* playingPage = nullptr; // the playing view above its control strip
    AudioWidget* audioWidget = nullptr;
    PanelWidget* panelWidget = nullptr;
    // Null while the player is not full screen: showFullscreen creates and drops it.
    FullscreenWidget* fullscreen = nullptr;
    BlankWidget* blank = nullptr;
    MediaSelector* mediaSelector = nullptr;
};

namespace {

// A file that can be looked at, by its bytes: QFileInfo cannot reach a name that is not UTF-8.
bool isThere(const QString& path)
{
    // Every other kind passes, so a caller that needs a particular kind of file has to test for it
    // separately.
    const platform::FileKind kind = platform::fileStatus(path).kind;
    return kind != platform::FileKind::Missing && kind != platform::FileKind::Inaccessible;
}

// The last part is the value of QPEAppCustom::AppName written out, so a change to that name has to
// be made here too.
const char kAppChannel[] = "QPE/Application/tunedeck";
const char kSetDocument[] = "setDocument(QString)";
const char kRemoteControl[] = "remoteControl(int,int,int)";
// The help pages of the two views, installed with the program.
const char kListViewHelpPage[] = "tunedeck-list";
const char kPlayingViewHelpPage[] = "tunedeck-playing";
// After power-on a card may take a moment to come back: its tune is looked for this many times,
// this far apart, before the resume is given up.
constexpr int kResumeTries = 10;
// Ten tries of 0.2 seconds make 2 seconds, the longest that slotPowerOn waits for the file.
constexpr useconds_t kResumeWaitMicroseconds = 200000;
// The longest playlist name the name dialogs take.
constexpr int kPlaylistNameLength = 44;

// A menu entry with an id: the popup's `activated(int)` becomes `handler(id)`.
QAction* addNumbered(QMenu* menu, QMap<int, QAction*>& entries, int id, const QString& text,
    QObject* receiver, void (TuneDeck::*handler)(int))
{
    QAction* entry = menu->addAction(text);
    // Each popup has a map of its own: an id inserted twice into one map would replace the earlier
    // entry, which could then no longer be enabled or marked by its id.
    entries.insert(id, entry);
    // The receiver is also the context of the connection, so the handler is not called once the
    // window is gone. The cast checks nothing: the receiver has to be a TuneDeck.
    QObject::connect(entry, &QAction::triggered, receiver,
        [receiver, handler, id] { (static_cast<TuneDeck*>(receiver)->*handler)(id); });
    return entry;
}

// An id that was never added gives null from value() and is passed over.
void enableEntry(const QMap<int, QAction*>& entries, int id, bool on)
{
    if (QAction* entry = entries.value(id))
        entry->setEnabled(on);
}

// The first call makes the entry checkable, so buildMenus need not say which entries carry a mark.
// setChecked() emits toggled and not triggered, so setting a mark from code does not run the
// entry's handler.
void checkEntry(const QMap<int, QAction*>& entries, int id, bool on)
{
    if (QAction* entry = entries.value(id)) {
        entry->setCheckable(true);
        entry->setChecked(on);
    }
}

} // namespace

// The steps build on each other: the menus come first, because the view switch and the state
// updates work on their actions; then the views, which also connect this window to the event bus;
// then the message channels. Only after that are the first events sent, so that the window and its
// views already listen.
TuneDeck::TuneDeck(GlobalObj& global, QWidget* parent)
    : QMainWindow(parent)
    , global_(&global)
{
    setObjectName(QStringLiteral("TuneDeck"));
    // Needed before buildMenus, which fills it.
    d = new TuneDeckPrivate;
    updateCaption();
    global_->mainWindow = this;
    buildMenus();
    // No test for null: buildMenus has just added this entry.
    d->libraryEntries.value(LibraryCancelLimited)->setEnabled(global_->libraryLimit.isEnabled());
    buildViews();
    connectChannels();

    if (global_->eventMsg()) {
        EventMsg* bus = global_->eventMsg();
        // Both events announce values that the global state already holds; slotEventMsg turns them
        // into the page, the enabled entries and the mode marks. The list mode follows from
        // slotDelayLoad.
        bus->sendEvent(EvView, global_->currentView, 0);
        bus->sendEvent(EvPlayMode, global_->playOrderMode, 0);
    }
    // The mark and the buttons are set together from one value, as slotmenuView does when the user
    // switches them.
    const bool columns = global_->displayColumn != 0;
    checkEntry(d->viewEntries, ViewColumnButtons, columns);
    d->mediaSelector->setColumnButtonsVisible(columns);
    // Zero delay means the first pass of the event loop, after this constructor has returned.
    QTimer::singleShot(0, this, &TuneDeck::slotDelayLoad);
    setCancelKeyMode(global_->cancelKeyMode);
    setCursorKeyMode(global_->cursorKeyMode);
    setShuttleKeyMode(global_->shuttleKeyMode);
}

// Takes the window apart so that nothing still at work reaches a part already gone: first the
// application's signals, then the engine, the global pointers and the two views without a parent,
// and the record last. The remaining widgets are children and go in the base destructor.
TuneDeck::~TuneDeck()
{
    // The base destructor closes the native window, and the application object reports that
    // event too: nothing of the application may reach this window once its record is gone.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::disconnect(app, nullptr, this, nullptr);
    // Cleared only while it names this window, so that a pointer to another one is left alone. The
    // same rule holds for the two view pointers below.
    if (global_->mainWindow == this)
        global_->mainWindow = nullptr;
    // The engine goes first: its threads must not outlive the views it reports to.
    if (global_->playControl) {
        // The global pointer is cleared before the delete, so that code run while the engine stops
        // finds null and not an object half destroyed.
        PlayControl* engine = global_->playControl;
        global_->playControl = nullptr;
        delete engine;
    }
    if (global_->mediaSelector == d->mediaSelector)
        global_->mediaSelector = nullptr;
    if (global_->audioWidget == d->audioWidget)
        global_->audioWidget = nullptr;
    // Neither view has a parent that would delete it. Both pointers are null while the views are
    // not shown, and deleting null does nothing.
    delete d->fullscreen;
    delete d->blank;
    delete d;
    d = nullptr;
}

// Builds two tool bars: the first holds the menu bar, the second the buttons. An action that
// stands in a menu and among the buttons is one object, so enabling it sets both places. Entries
// with an id are made by addNumbered and looked up in their popup's map; the others are kept as
// fields and can be found by object name.
void TuneDeck::buildMenus()
{
    setContextMenuPolicy(Qt::NoContextMenu); // the tool bars stay put and cannot be hidden
    d->toolBar = new QToolBar(QStringLiteral("ToolBar"), this);
    d->toolBar->setObjectName(QStringLiteral("ToolBar"));
    d->toolBar->setMovable(false);
    d->toolBar->setFloatable(false);
    addToolBar(Qt::TopToolBarArea, d->toolBar);

    d->menuBar = new QMenuBar(d->toolBar);
    // Keeps the bar inside the tool bar on platforms that would otherwise show a menu bar outside
    // the window.
    d->menuBar->setNativeMenuBar(false);
    d->menuBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    d->fileMenu = new QMenu(tr("File"), d->menuBar);
    d->viewMenu = new QMenu(tr("View"), d->menuBar);
    d->optionMenu = new QMenu(tr("Option"), d->menuBar);
    d->modeMenu = new QMenu(tr("Mode"), d->menuBar);
    d->playlistMenu = new QMenu(tr("Playlist"), d->menuBar);
    d->libraryMenu = new QMenu(tr("Library"), d->menuBar);
    const QMenu* inOrder[]
        = { d->fileMenu, d->viewMenu, d->modeMenu, d->libraryMenu, d->playlistMenu, d->optionMenu };
    // The place in inOrder becomes the id: File gets 0, Library 3 and Playlist 4. MenuFile,
    // MenuLibrary and MenuPlaylist must have these values, or switchView would enable the wrong
    // titles; moving a menu in the list means changing them as well.
    for (int id = 0; id < 6; ++id)
        d->menuBarEntries.insert(id, d->menuBar->addMenu(const_cast<QMenu*>(inOrder[id])));
    d->toolBar->addWidget(d->menuBar);
    // A menu of the bar closed with Escape leaves the bar holding the keys, with its title marked
    // (its keyboard mode, in which the next Escape only leaves that mode): the widget that had
    // the keys before takes them back once the menu is gone, so that the next Escape acts.
    for (const QMenu* menu : inOrder) {
        // The bar itself is not remembered: when the user goes from one open menu to the next, the
        // bar may hold the keys, and the widget noted at the first menu has to survive that.
        connect(menu, &QMenu::aboutToShow, this, [this] {
            QWidget* focus = QApplication::focusWidget();
            if (focus && focus != d->menuBar)
                d->focusBeforeMenu = focus;
        });
        connect(menu, &QMenu::aboutToHide, this, [this] {
            // Queued, because aboutToHide comes while the menu is still closing;
            // takeKeysFromMenuBar does nothing while a popup is active.
            QMetaObject::invokeMethod(
                this, [this] { takeKeysFromMenuBar(); }, Qt::QueuedConnection);
        });
    }

    d->buttonBar = new QToolBar(QStringLiteral("ToolBtnBar"), this);
    d->buttonBar->setObjectName(QStringLiteral("ToolBtnBar"));
    d->buttonBar->setMovable(false);
    d->buttonBar->setFloatable(false);
    addToolBar(Qt::TopToolBarArea, d->buttonBar);

    const QString blank = QStringLiteral(" ");
    // The object name is what action() searches for. The window is the parent, and not a menu,
    // because one action can stand in a menu, a tool bar and the row menu at the same time. A null
    // icon name gives an action with text only.
    const auto makeAction = [this](const char* name, const QString& text, const char* icon) {
        auto* action = new QAction(text, this);
        action->setObjectName(QLatin1String(name));
        if (icon)
            action->setIcon(loadPlayerIcon(QLatin1String(icon)));
        return action;
    };

    // File
    d->playAction = makeAction("playAction", tr("Play"), "play");
    connect(d->playAction, &QAction::triggered, this, &TuneDeck::slotmenuPlay);
    d->fileMenu->addAction(d->playAction);
    d->infoAction = makeAction("infoAction", tr("Info..."), nullptr);
    connect(d->infoAction, &QAction::triggered, this, &TuneDeck::slotmenuInfo);
    d->fileMenu->addAction(d->infoAction);

    // Library
    d->updateLibraryAction
        = makeAction("updateLibraryAction", blank + tr("Update library"), "tunedeck/need_update_library");
    d->libraryMenu->addAction(d->updateLibraryAction);
    // Runs the same slot as the menu entry above but stands in the button bar. Its icon and state
    // follow libraryNeedsUpdate through updateLibraryIcon, while the menu entry follows the list
    // mode through updateMenuState.
    d->needUpdateLibraryAction
        = makeAction("needUpdateLibraryAction", tr("Need update library"), "tunedeck/need_update_library");
    d->libraryMenu->addSeparator();
    QMap<int, QAction*>& library = d->libraryEntries;
    connect(d->updateLibraryAction, &QAction::triggered, this, &TuneDeck::slotmenuUpdateLibrary);
    connect(d->needUpdateLibraryAction, &QAction::triggered, this, &TuneDeck::slotmenuUpdateLibrary);
    // Both entries lead to slotmenuLibrary, which tells them apart by id.
    addNumbered(d->libraryMenu, library, LibraryLimited, blank + tr("Library limited"), this,
        &TuneDeck::slotmenuLibrary);
    addNumbered(d->libraryMenu, library, LibraryCancelLimited, blank + tr("Cancel limited"), this,
        &TuneDeck::slotmenuLibrary);
    // Offered in the File menu, after the tune's information.
    d->webSearchAction = makeAction("webSearchAction", tr("Web search"), nullptr);
    connect(d->webSearchAction, &QAction::triggered, this, &TuneDeck::slotmenuWebSearch);
    d->fileMenu->addAction(d->webSearchAction);

    // Playlist
    d->addAction = makeAction("addAction", tr("Add to playlist"), "reelview/add_to_playlist");
    d->addAllAction = makeAction("addAllAction", tr("Add all to playlist"), "tunedeck/allsongs");
    d->removeAction = makeAction("removeAction", tr("Remove from playlist"), "reelview/remove_from_playlist");
    d->upAction = makeAction("upAction", tr("Up"), "reelview/up");
    d->downAction = makeAction("downAction", tr("Down"), "reelview/down");
    connect(d->addAction, &QAction::triggered, this, &TuneDeck::slotmenuAdd);
    connect(d->addAllAction, &QAction::triggered, this, &TuneDeck::slotmenuAddAll);
    connect(d->removeAction, &QAction::triggered, this, &TuneDeck::slotmenuRemove);
    connect(d->upAction, &QAction::triggered, this, &TuneDeck::slotmenuUp);
    connect(d->downAction, &QAction::triggered, this, &TuneDeck::slotmenuDown);
    d->playlistMenu->addActions(
        { d->addAction, d->addAllAction, d->removeAction, d->upAction, d->downAction });
    d->playlistMenu->addSeparator();
    addNumbered(d->playlistMenu, d->playlistEntries, PlaylistCreate, tr("Create playlist"), this,
        &TuneDeck::slotmenuPlaylist);
    addNumbered(d->playlistMenu, d->playlistEntries, PlaylistRename, tr("Rename playlist"), this,
        &TuneDeck::slotmenuPlaylist);
    addNumbered(d->playlistMenu, d->playlistEntries, PlaylistRemove, tr("Remove playlist"), this,
        &TuneDeck::slotmenuPlaylist);

    // Tool buttons
    d->changeViewAction = makeAction("changeViewAction", blank + tr("Change View"), "tunedeck/change_view");
    connect(d->changeViewAction, &QAction::triggered, this, &TuneDeck::slotmenuChangeView);
    // These are the actions of the menus again, apart from the update indicator, so
    // updateMenuState and switchView reach button and entry in one call.
    d->buttonBar->addActions({ d->needUpdateLibraryAction, d->changeViewAction, d->addAction, d->removeAction,
        d->upAction, d->downAction });

    // View
    addNumbered(
        d->viewMenu, d->viewEntries, ViewFileList, blank + tr("Filelist"), this, &TuneDeck::slotmenuView);
    addNumbered(
        d->viewMenu, d->viewEntries, ViewLibrary, blank + tr("Library"), this, &TuneDeck::slotmenuView);
    addNumbered(
        d->viewMenu, d->viewEntries, ViewPlaylist, blank + tr("Playlist"), this, &TuneDeck::slotmenuView);
    d->viewMenu->addSeparator();
    d->viewMenu->addAction(d->changeViewAction);
    addNumbered(d->viewMenu, d->viewEntries, ViewDisplayOff, blank + tr("Display OFF"), this,
        &TuneDeck::slotmenuView);
    d->viewMenu->addSeparator();
    addNumbered(d->viewMenu, d->viewEntries, ViewColumnButtons, blank + tr("Column buttons"), this,
        &TuneDeck::slotmenuView);

    // Mode
    addNumbered(
        d->modeMenu, d->modeEntries, ModeNormal, blank + tr("Normal"), this, &TuneDeck::slotmenuRepeat);
    addNumbered(
        d->modeMenu, d->modeEntries, ModeRandom, blank + tr("Random"), this, &TuneDeck::slotmenuRepeat);
    addNumbered(
        d->modeMenu, d->modeEntries, ModeRandom2, blank + tr("Random2"), this, &TuneDeck::slotmenuRepeat);
    addNumbered(d->modeMenu, d->modeEntries, ModeOne, blank + tr("one"), this, &TuneDeck::slotmenuRepeat);
    // Repeat does not replace the order chosen above but combines with it: slotmenuRepeat turns
    // the pair into one play order, and updatePlayModeChecks turns the order back into two marks.
    d->modeMenu->addSeparator();
    addNumbered(
        d->modeMenu, d->modeEntries, ModeRepeat, blank + tr("repeat"), this, &TuneDeck::slotmenuRepeat);

    // Option
    d->preferencesAction = makeAction("preferencesAction", tr("Preferences..."), nullptr);
    d->randomPreferencesAction = makeAction("randomPreferencesAction", tr("Random preferences..."), nullptr);
    d->helpAction = makeAction("helpAction", tr("Help"), "help_icon");
    d->aboutAction = makeAction("aboutAction", tr("About"), nullptr);
    connect(d->helpAction, &QAction::triggered, this, &TuneDeck::slotmenuHelp);
    connect(d->aboutAction, &QAction::triggered, this, &TuneDeck::slotmenuAbout);
    connect(d->preferencesAction, &QAction::triggered, this, &TuneDeck::slotmenuPref);
    connect(d->randomPreferencesAction, &QAction::triggered, this, &TuneDeck::slotmenuPrefRandom);
    d->optionMenu->addActions({ d->preferencesAction, d->randomPreferencesAction });
    d->optionMenu->addSeparator();
    d->optionMenu->addActions({ d->helpAction, d->aboutAction });
}

// Creates the engine, then the two pages of the stack, and connects them to the bus. The stack's
// indexes run against the view numbers: the playing page has index 0 and the list index 1, while
// currentView 0 is the list. Pages are therefore switched by widget and not by number.
void TuneDeck::buildViews()
{
    // An engine that exists already is kept. The destructor deletes whichever one is there.
    if (!global_->playControl)
        global_->playControl = new PlayControl(*global_, this);
    d->central = new QWidget(this);
    auto* layout = new QVBoxLayout(d->central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    d->stack = new QStackedWidget(d->central);
    layout->addWidget(d->stack);
    d->playingPage = new QWidget(d->stack);
    auto* playingLayout = new QVBoxLayout(d->playingPage);
    playingLayout->setContentsMargins(0, 0, 0, 0);
    playingLayout->setSpacing(0);
    d->audioWidget = new AudioWidget(*global_, d->playingPage);
    d->panelWidget = new PanelWidget(*global_, d->playingPage);
    // Only the playing view has a stretch, so it takes the spare height and the panel keeps its
    // own.
    playingLayout->addWidget(d->audioWidget, 1);
    playingLayout->addWidget(d->panelWidget);
    d->mediaSelector = new MediaSelector(*global_, d->stack);
    d->stack->insertWidget(0, d->playingPage);
    d->stack->insertWidget(1, d->mediaSelector);
    // The list is on top until the constructor's EvView brings the stored view.
    d->stack->setCurrentWidget(d->mediaSelector);
    // Other code reaches the views through these pointers; the destructor takes both back before
    // the widgets go.
    global_->audioWidget = d->audioWidget;
    global_->mediaSelector = d->mediaSelector;
    setCentralWidget(d->central);

    if (global_->eventMsg()) {
        EventMsg* bus = global_->eventMsg();
        // Direct connections call their slots in the order in which they were made. The window
        // comes first, so on EvView the page has been switched before the list, the panel, the
        // engine and the playing view hear of the event.
        connect(bus, &EventMsg::sigEvent, this, &TuneDeck::slotEventMsg);
        connect(bus, &EventMsg::sigEvent, d->mediaSelector, &MediaSelector::slotEventMsg);
        connect(bus, &EventMsg::sigEvent, d->panelWidget, &PanelWidget::slotEventMsg);
        if (global_->playControl)
            connect(bus, &EventMsg::sigEvent, global_->playControl, &PlayControl::slotEventMsg);
        connect(bus, &EventMsg::sigEvent, d->audioWidget, &AudioWidget::slotEventMsg);
    }
    connect(d->mediaSelector, &MediaSelector::rightPressed, this, &TuneDeck::slotRightPressed);
}

// Joins the window to what comes from outside: three message channels, the remote control and the
// application object. Power-off arrives as a signal of the application object, power-on as this
// window's own signal, which slotSystemMessage emits when the system reports "resumed()".
void TuneDeck::connectChannels()
{
    d->cardChannel = new platform::MessageChannel(QStringLiteral("QPE/Card"), this);
    connect(d->cardChannel, &platform::MessageChannel::receivedArgs, this, &TuneDeck::slotCardMessage);
    d->appChannel = new platform::MessageChannel(QLatin1String(kAppChannel), this);
    connect(d->appChannel, &platform::MessageChannel::receivedArgs, this, &TuneDeck::slotQcopMessage);
    d->systemChannel = new platform::MessageChannel(QStringLiteral("QPE/System"), this);
    connect(d->systemChannel, &platform::MessageChannel::receivedArgs, this, &TuneDeck::slotSystemMessage);
    // A flood of remote-control messages never parts a press from its release.
    platform::MessageChannel::setButtonMessage(QLatin1String(kAppChannel), QLatin1String(kRemoteControl),
        [](const QVariantList& args) -> std::optional<platform::MessageChannel::ButtonState> {
            // The first argument names the button; the second and third together tell whether it
            // is down. A message with another number of arguments describes no button, so nothing
            // is returned for it.
            if (args.size() != 3)
                return std::nullopt;
            return platform::MessageChannel::ButtonState { args.at(0).toInt(),
                RemoteControl::isDown(args.at(1).toInt(), args.at(2).toInt()) };
        });
    // The first callback passes a command to the engine at once. The second is the play button,
    // which goes through slotDelayPlay because the list may still be loading. Both use this window
    // and end with the record that owns the remote.
    d->remote = std::make_unique<RemoteControl>(
        [this](int command) {
            if (global_->playControl)
                global_->playControl->control(command, -1);
        },
        [this] { QTimer::singleShot(0, this, &TuneDeck::slotDelayPlay); });
    // With an application object of another class the cast gives null, and the two signals are
    // simply not connected.
    if (auto* app = qobject_cast<QPEAppCustom*>(QCoreApplication::instance())) {
        connect(app, &QPEAppCustom::volumeChanged, this, &TuneDeck::slotVolumeChanged);
        connect(app, &QPEAppCustom::powerOff, this, &TuneDeck::slotPowerOff);
    }
    connect(this, &TuneDeck::powerOn, this, &TuneDeck::slotPowerOn);
}

// The caption has two forms. While a tune plays or is paused, its file name comes first: "a.mp3 -
// Tune Deck". Otherwise the program's name comes first, followed in the list view by the mode:
// "Tune Deck - Library - [in limited]" under an enabled limit. Called again whenever the view, the
// list mode, the play state, the tune or the limit changes.
void TuneDeck::updateCaption()
{
    const QString title = tr("Tune Deck");
    const QString dash = QStringLiteral(" - ");
    const bool sounding = global_->playState == PlayStatePlaying || global_->playState == PlayStatePaused;
    const PlayQueue* queue = global_->playQueue();
    // A tune whose file can no longer be found is not named, even while the state is still
    // playing; the caption then takes its other form.
    if (sounding && queue && queue->currentFileExists()) {
        setWindowTitle(platform::displayFileName(QFileInfo(queue->currentPath).fileName()) + dash + title);
    } else if (global_->currentView == 0) {
        switch (global_->listMode) {
        case ListModeFile:
            setWindowTitle(title + dash + tr("Filelist"));
            break;
        case ListModePlaylist:
            setWindowTitle(title + dash + tr("Playlist"));
            break;
        case ListModeLibrary: {
            QString caption = title + dash + tr("Library");
            if (global_->libraryLimit.isEnabled())
                caption += dash + tr("[in limited]");
            setWindowTitle(caption);
            break;
        }
        default:
            setWindowTitle(title);
        }
    } else {
        setWindowTitle(title);
    }
}

// A close has three outcomes: one caused by Escape is ignored, one in the playing view leads back
// to the list, and one in the list saves and closes. With terminating set, the first two are
// skipped, so the program can be ended from the playing view as well.
void TuneDeck::closeEvent(QCloseEvent* event)
{
    if (d->escKeyPressed && !d->terminating) {
        event->ignore();
        return;
    }
    if (global_->currentView != 0 && !d->terminating) {
        event->ignore();
        if (global_->eventMsg())
            global_->eventMsg()->setView(0, true);
        // With listOverPlayback the tune goes on behind the list; without it, leaving the playing
        // view ends the tune.
        if (!global_->listOverPlayback && global_->playControl)
            global_->playControl->control(CmdStop, -1);
        return;
    }
    // Saving comes before the base class handles the event, while views and engine still exist.
    // The flag set after it spares closeForTermination a second close.
    slotAppClosed();
    d->closed = true;
    QMainWindow::closeEvent(event);
}

// Saves first and stops afterwards: the playlist, the attribute records, then the engine, the
// buffers and the view caches, and last the remote-control registration. The window object itself
// lives on until its destructor.
void TuneDeck::slotAppClosed()
{
    // In playlist mode the view holds the rows, so they are collected before the file is written.
    // In the other modes the view shows something else, and currentPlaylistFiles is written as it
    // stands.
    if (global_->listMode == ListModePlaylist && global_->mediaSelector)
        global_->mediaSelector->collectFilePaths(global_->currentPlaylistFiles);
    platform::BusyDialog busy(this, tr("Please wait..."));
    busy.pump();
    // With no playlist open there is nothing to write (an empty path names no file).
    if (!global_->currentPlaylist.isEmpty()
        && !global_->libraryServices().writePlaylistFile(
            global_->currentPlaylist, global_->currentPlaylistFiles))
        qCDebug(lcPlayer, "Error: Unable to write playlist(%s)", qUtf8Printable(global_->currentPlaylist));
    // Skipped by the writer while the records were never read in this run, so an early close
    // never empties the stored play counts and ratings.
    // The attribute file goes first of the pair it makes with the configuration, which the
    // global state writes last, once this window and the engine are gone (~GlobalObj); the
    // Preferences dialog's OK writes the configuration alone as well. Each file is replaced
    // whole or not at all, so a kill between the two writes (or after a Preferences save) leaves
    // files of two different runs, and the pair stays usable because neither holds anything the
    // other must agree with: the records here are keyed by tune path and looked up by it (a
    // record without a tune, or a tune without a record, is harmless), and their header carries
    // the storage snapshot the library's freshness is judged by; the configuration holds modes
    // and places (folders, the focused tune, the playlist), each looked up again when read (a
    // folder or playlist that is gone gives way to the top folder or the first playlist found). The one value
    // that touches both, the configuration's "library needs an update", is only ever a reason more to update,
    // tested before the snapshot is: an older one that is set asks once more, and a change an older one that
    // is clear missed is found again (the snapshot differs from the disk, or a listed tune's file is gone).
    // Writing the play counts and ratings first puts what the user cannot make again on the disk before the
    // slower stop of the engine.
    writeAttributeFile(attributeFilePath(libraryFilePath()), global_->attrStore());
    // From here on a card message only marks a change as pending, and the power-off and power-on
    // slots return at once.
    global_->isRaised = false;
    if (global_->playControl) {
        // The engine is stopped before the reader gives up its buffers, so that playing does not
        // go on while they are freed, and it is released last.
        global_->playControl->control(CmdStop, -1);
        if (global_->fileReader())
            global_->fileReader()->freeBuffers();
        global_->playControl->release();
    } else if (global_->fileReader()) {
        // Without an engine there is nothing to stop, but the reader may still hold buffers.
        global_->fileReader()->freeBuffers();
    }
    if (global_->mediaSelector)
        global_->mediaSelector->clearViewCaches();
    d->audioWidget->releaseBuffer();
    d->panelWidget->releaseBuffer();
    // Takes back the registration that slotAppRaised makes with 1.
    registRemoconMaster(QStringLiteral("tunedeck"), 0);
}

// Shows the page of a view and sets which entries work there. The playing view switches off what
// acts on the rows of the list. The argument is the value of the event, but setFocusToCurrentView
// at the end reads global_->currentView, so the two have to agree when this is called.
void TuneDeck::switchView(int view)
{
    const int listMode = global_ ? global_->listMode : ListModeFile;
    if (view == 0) {
        d->stack->setCurrentWidget(d->mediaSelector);
        for (int id : { MenuFile, MenuLibrary, MenuPlaylist })
            enableEntry(d->menuBarEntries, id, true);
        for (int id : { ViewFileList, ViewPlaylist, ViewColumnButtons, ViewLibrary })
            enableEntry(d->viewEntries, id, true);
        enableEntry(d->playlistEntries, PlaylistCreate, true);
        const bool inPlaylist = listMode == ListModePlaylist;
        // The last playlist cannot be removed: with one name in the combo box the entry is off,
        // with two it is on. removePlaylist tests the same again.
        enableEntry(d->playlistEntries, PlaylistRemove, inPlaylist && d->mediaSelector->comboItemCount() > 1);
        enableEntry(d->playlistEntries, PlaylistRename, inPlaylist);
        // Only playlist mode needs its buttons set here, because only in that mode does the
        // playing view switch them off. In the other modes they keep what updateMenuState gave
        // them.
        if (inPlaylist) {
            d->upAction->setEnabled(true);
            d->downAction->setEnabled(true);
            d->removeAction->setEnabled(true);
            d->addAction->setEnabled(false);
        }
        d->addAllAction->setEnabled(canAddToPlaylist());
        d->buttonBar->setEnabled(true);
    } else {
        d->stack->setCurrentWidget(d->playingPage);
        d->audioWidget->drawNow();
        d->audioWidget->repaint();
        enableEntry(d->menuBarEntries, MenuFile, false);
        enableEntry(d->menuBarEntries, MenuLibrary, false);
        // Outside playlist mode the menu stays open for "Add to playlist", which in this view adds
        // the tune that plays; its other numbered entries are switched off below.
        enableEntry(d->menuBarEntries, MenuPlaylist, listMode != ListModePlaylist);
        for (int id : { ViewFileList, ViewPlaylist, ViewColumnButtons, ViewLibrary })
            enableEntry(d->viewEntries, id, false);
        for (int id : { PlaylistCreate, PlaylistRemove, PlaylistRename })
            enableEntry(d->playlistEntries, id, false);
        if (listMode == ListModePlaylist) {
            for (QAction* action : { d->upAction, d->downAction, d->addAction, d->removeAction })
                action->setEnabled(false);
        }
        // Add all takes the rows of the list, which is not in sight here.
        d->addAllAction->setEnabled(false);
    }
    // The indicator also depends on the current view: it goes dark in the playing view and can
    // light up again with the list.
    if (listMode == ListModeLibrary)
        updateLibraryIcon();
    setFocusToCurrentView();
}

// Runs after a menu of the bar has closed. An active popup means that the user has gone on to
// another menu, and a bar without the focus has no keys to give back; in both cases nothing is
// changed.
void TuneDeck::takeKeysFromMenuBar()
{
    if (!d->menuBar->hasFocus() || QApplication::activePopupWidget())
        return;
    // The widget may have been deleted meanwhile, which makes the pointer null, or hidden by a
    // view switch, or disabled. The current view takes the keys then.
    QWidget* before = d->focusBeforeMenu;
    if (before && before->isVisible() && before->isEnabled() && before->window() == this)
        before->setFocus(Qt::PopupFocusReason);
    else
        setFocusToCurrentView();
}

// Goes by global_->currentView and not by the page on top of the stack, so the view number has to
// be stored before the call.
void TuneDeck::setFocusToCurrentView()
{
    if (global_->currentView == 0)
        d->mediaSelector->resetFocus();
    else
        d->audioWidget->setFocus();
}

// A known mode marks one of the three entries and clears the other two; an unknown value clears
// all three.
void TuneDeck::updateViewChecks(int listMode)
{
    checkEntry(d->viewEntries, ViewFileList, listMode == ListModeFile);
    checkEntry(d->viewEntries, ViewPlaylist, listMode == ListModePlaylist);
    checkEntry(d->viewEntries, ViewLibrary, listMode == ListModeLibrary);
}

// Shows one play order as two marks: the order itself and Repeat. PlayOrderRepeatAll, for example,
// marks Normal, and the Repeat mark is set from repeatKind(). The four order marks are cleared
// first because the entries form no exclusive group, so Qt would leave an old mark standing.
void TuneDeck::updatePlayModeChecks()
{
    for (int id : { ModeNormal, ModeRandom, ModeOne, ModeRandom2 })
        checkEntry(d->modeEntries, id, false);
    // Enabled first, because the order before may have been PlayOrderSmartplay, the one that
    // switches this entry off.
    enableEntry(d->modeEntries, ModeRepeat, true);
    switch (global_ ? global_->playOrderMode : PlayOrderNormal) {
    case PlayOrderNormal:
    case PlayOrderRepeatAll:
        checkEntry(d->modeEntries, ModeNormal, true);
        break;
    case PlayOrderRepeatOne:
    case PlayOrderSingle:
        checkEntry(d->modeEntries, ModeOne, true);
        break;
    case PlayOrderRandom:
    case PlayOrderRandomRepeat:
        checkEntry(d->modeEntries, ModeRandom, true);
        break;
    case PlayOrderSmartplay:
        checkEntry(d->modeEntries, ModeRandom2, true);
        enableEntry(d->modeEntries, ModeRepeat, false);
        break;
    default:
        break;
    }
    // Taken from repeatKind() and not from the order alone: PlayOrderSmartplay has no repeating
    // partner, and slotmenuRepeat keeps its repeat setting in global_->repeat.
    checkEntry(d->modeEntries, ModeRepeat, global_->repeatKind() != 0);
}

// Sets the actions from the list mode and the number of rows. The three branches set the same
// group of actions, so nothing is left over from the mode before; an action added to one branch
// belongs in the other two as well. To be called after the rows or the playlists change.
void TuneDeck::updateMenuState()
{
    const int n = d->mediaSelector->itemCount();
    // Playing and information need a tune under the cursor; having rows is not enough.
    const bool tune = n > 0 && d->mediaSelector->isCurrentTune();
    d->playAction->setEnabled(tune);
    d->infoAction->setEnabled(tune);
    const int listMode = global_ ? global_->listMode : ListModeFile;
    if (listMode == ListModeFile) {
        d->addAction->setEnabled(n > 0);
        for (QAction* action : { d->upAction, d->downAction, d->removeAction, d->updateLibraryAction })
            action->setEnabled(false);
        enableEntry(d->playlistEntries, PlaylistRename, false);
        enableEntry(d->playlistEntries, PlaylistRemove, false);
        enableEntry(d->libraryEntries, LibraryLimited, false);
        enableEntry(d->libraryEntries, LibraryCancelLimited, false);
    } else if (listMode == ListModeLibrary) {
        d->updateLibraryAction->setEnabled(true);
        // Agrees with slotmenuAdd, which adds nothing from the list of library views.
        d->addAction->setEnabled(n > 0 && global_->libraryMode != LibraryViewLibrary);
        for (QAction* action : { d->upAction, d->downAction, d->removeAction })
            action->setEnabled(false);
        enableEntry(d->playlistEntries, PlaylistRemove, false);
        enableEntry(d->playlistEntries, PlaylistRename, false);
        enableEntry(d->libraryEntries, LibraryLimited, true);
        enableEntry(d->libraryEntries, LibraryCancelLimited, global_->libraryLimit.isEnabled());
    } else if (listMode == ListModePlaylist) {
        d->updateLibraryAction->setEnabled(false);
        enableEntry(d->playlistEntries, PlaylistRemove, d->mediaSelector->comboItemCount() > 1);
        enableEntry(d->playlistEntries, PlaylistRename, true);
        enableEntry(d->libraryEntries, LibraryLimited, false);
        enableEntry(d->libraryEntries, LibraryCancelLimited, false);
        d->addAction->setEnabled(false);
        // Moving needs two rows and playlistSort at 0. With one row both buttons are off while
        // Remove stays on; with none, all three are off.
        const bool movable = n > 1 && global_->playlistSort == 0;
        d->upAction->setEnabled(movable);
        d->downAction->setEnabled(movable);
        d->removeAction->setEnabled(n > 0);
    }
    d->addAllAction->setEnabled(canAddToPlaylist());
}

// Decides for the Add all button and is asked again by slotmenuAddAll. In the library, the view of
// all tunes counts only under an enabled limit, and the other views only with a value in
// currentLibrary. Playlist mode falls to the default, so a playlist is not added to itself, and an
// empty list gives false in all modes.
bool TuneDeck::canAddToPlaylist() const
{
    if (d->mediaSelector->itemCount() == 0)
        return false;
    switch (global_->listMode) {
    case ListModeFile:
        return true;
    case ListModeLibrary:
        if (global_->libraryMode == LibraryViewAll)
            return global_->libraryLimit.isEnabled();
        return !global_->currentLibrary.isEmpty();
    default:
        return false;
    }
}

// The indicator is lit when three things hold: library mode, the list view, and a library that
// needs an update. In any other state it is dark and cannot be pressed. It does not follow the
// values by itself, so it is called again when the mode or the view changes and when the program
// is raised.
void TuneDeck::updateLibraryIcon()
{
    const bool needed
        = global_->listMode == ListModeLibrary && global_->currentView == 0 && global_->libraryNeedsUpdate;
    d->needUpdateLibraryAction->setIcon(
        loadPlayerIcon(needed ? QStringLiteral("tunedeck/need_update_library")
                              : QStringLiteral("tunedeck/no_need_update_library")));
    d->needUpdateLibraryAction->setEnabled(needed);
}

void TuneDeck::slotmenuPlay()
{
    const QString path = d->mediaSelector->currentFilePath();
    // No row, or a row without a file, gives an empty path, and the entry does nothing.
    if (path.isEmpty())
        return;
    // Reading the tune makes the decoder of its kind the current one before the engine opens it.
    MediaInfo info = mediaInfoForPath(path);
    CodecInfo codec;
    global_->libraryServices().fillCodecInfo(info, codec, true);
    // The tune change is announced before the engine gets its command. The command carries no
    // path, only the order to play the selection.
    if (global_->eventMsg())
        global_->eventMsg()->notifyTuneChanged();
    if (global_->playControl)
        global_->playControl->control(CmdPlaySelection, -1);
}

// Brings together what three sources know of the tune: the file, its decoder and the attribute
// store. The dialog gets all three and runs until it is closed.
void TuneDeck::slotmenuInfo()
{
    const QString path = d->mediaSelector->currentFilePath();
    if (path.isEmpty())
        return;
    // The list can still show a tune whose file has gone since it was read; the user is told its
    // path and no dialog opens.
    if (!isThere(path)) {
        DlgError::showErrorArg(DlgError::UnableToFind, path, this);
        return;
    }
    MediaInfo info = mediaInfoForPath(path);
    CodecInfo codec;
    global_->libraryServices().fillCodecInfo(info, codec, false);
    // A library tune without a record yet shows empty attributes; a tune outside the library
    // has none to show.
    MusicInfo fresh;
    MusicInfo* music = global_->attrStore().get(path);
    // After this, music is the stored record, the empty one, or null for a tune outside the
    // library. The empty one lives in this method, which is long enough because exec() returns
    // first.
    if (!music && findInLibraryList(*global_, path))
        music = &fresh;
    // Marks a dialog as open until the method returns: meanwhile setDocument takes no tune, and
    // slotQcopMessage lets only the release of a held button through.
    DialogOpenScope dialogOpen(global_);
    DlgInfo dialog(global_, info, codec, music, this);
    dialog.exec();
}

void TuneDeck::slotmenuWebSearch()
{
    const PlayQueue* queue = global_->playQueue();
    // In the playing view the search is for the tune in the queue, in the list view for the row
    // under the cursor. A playing view with an empty queue falls back to the row.
    const QString path = global_->currentView != 0 && queue && !queue->currentPath.isEmpty()
        ? queue->currentPath
        : d->mediaSelector->currentFilePath();
    if (path.isEmpty())
        return;
    MediaInfo info = mediaInfoForPath(path);
    global_->libraryServices().fillMediaInfo(info, false);
    DialogOpenScope dialogOpen(global_);
    DlgWebSearch dialog(info, global_->resolutionScale, this);
    dialog.exec();
}

// Adds what the user is looking at: the queue's tune in the playing view; in the list a single
// tune, the tunes below a folder, or those of an artist, album or genre. Paths already in the
// playlist are not looked for. Only the list in memory changes here; it is written when the
// playlist is saved or the window closes.
void TuneDeck::slotmenuAdd()
{
    // A reference, so the helpers below fill the global list directly.
    QStringList& playlist = global_->currentPlaylistFiles;
    const PlayQueue* queue = global_->playQueue();
    if (global_->currentView != 0 && queue && !queue->currentPath.isEmpty()) {
        playlist << queue->currentPath;
    } else if (global_->listMode == ListModePlaylist) {
        return;
    } else {
        const MediaListItem* item = d->mediaSelector->currentItem();
        if (!item)
            return;
        const bool inLibrary = global_->listMode == ListModeLibrary;
        if (inLibrary && global_->libraryMode == LibraryViewLibrary)
            return; // the list of library views holds no tunes
        // Tested before the plain folder case: such a row is a folder in the list, but its tunes
        // come from the library and not from scanning a path.
        if (item->isFolder() && inLibrary && global_->libraryMode != LibraryViewAll) {
            // An artist, album or genre: its row's title is the value.
            platform::BusyDialog busy(this, tr("Please wait..."));
            busy.pump();
            d->mediaSelector->libraryCategoryValues(item->info.title, playlist);
        } else if (item->isFolder()) {
            platform::BusyDialog busy(this, tr("Please wait..."));
            busy.pump();
            // An id of 0 or LibraryItemId stands for no storage, and the row's own path is
            // scanned. For a storage the root folder is looked up from its id.
            const bool isStorage = item->storageId != 0 && item->storageId != LibraryItemId;
            const QString folder
                = isStorage ? storageRootPath(storageIdOfPath(item->filePath())) : item->filePath();
            collectMusicFiles(global_->pluginManager(), folder, playlist);
        } else {
            const QString path = d->mediaSelector->currentFilePath();
            if (path.isEmpty())
                return;
            playlist << path;
        }
    }
    // The early returns above leave the modified mark alone.
    global_->libraryServices().setPlaylistModified(true);
    // The cursor moves on, so that pressing Add again adds the next row.
    d->mediaSelector->selectNextItem();
    // The cached playlist view was made from the list as it was before, so it is dropped.
    d->mediaSelector->clearViewCache(ListModePlaylist);
}

void TuneDeck::slotmenuAddAll()
{
    // Tested again although the button follows the same rule, because the slot can be run without
    // the button.
    if (!canAddToPlaylist())
        return;
    QStringList shown;
    // Collected into a list of its own and then appended, so that the tunes already in the
    // playlist stay in front.
    d->mediaSelector->collectFilePaths(shown);
    global_->currentPlaylistFiles += shown;
    global_->libraryServices().setPlaylistModified(true);
    d->mediaSelector->selectNextItem();
    d->mediaSelector->clearViewCache(ListModePlaylist);
}

void TuneDeck::slotmenuRemove()
{
    if (global_->listMode != ListModePlaylist)
        return;
    d->mediaSelector->removeCurrentItem();
    global_->libraryServices().setPlaylistModified(true);
    // The row removed may have been the last one, which switches Remove off, or the last but one,
    // which switches Up and Down off.
    updateMenuState();
    d->mediaSelector->clearViewCache(ListModePlaylist);
}

// Empties the open playlist after a question; the playlist itself stays, unlike with
// removePlaylist. An empty one is not asked about.
void TuneDeck::slotmenuRemoveAll()
{
    if (global_->listMode != ListModePlaylist || d->mediaSelector->itemCount() == 0)
        return;
    if (!DlgError::askQuestion(DlgError::ClearPlaylistQuestion, false, this))
        return;
    d->mediaSelector->clearPlaylistView();
    global_->libraryServices().setPlaylistModified(true);
    updateMenuState();
    d->mediaSelector->clearViewCache(ListModePlaylist);
}

void TuneDeck::slotmenuUp()
{
    if (global_->listMode != ListModePlaylist)
        return;
    global_->libraryServices().setPlaylistModified(true);
    // No updateMenuState here, unlike after a removal: a move does not change the number of rows,
    // on which the buttons depend.
    d->mediaSelector->moveItemUp();
    d->mediaSelector->clearViewCache(ListModePlaylist);
}

void TuneDeck::slotmenuDown()
{
    if (global_->listMode != ListModePlaylist)
        return;
    global_->libraryServices().setPlaylistModified(true);
    d->mediaSelector->moveItemDown();
    d->mediaSelector->clearViewCache(ListModePlaylist);
}

void TuneDeck::slotmenuPlaylist(int id)
{
    switch (id) {
    case PlaylistCreate:
        createPlaylist();
        break;
    case PlaylistRemove:
        removePlaylist();
        break;
    case PlaylistRename:
        renamePlaylist();
        break;
    default:
        break;
    }
}

// Works only in library mode and only after a yes. The scan runs inside this call, under a busy
// dialog, and the view is built again from the keys and entries it has renewed.
void TuneDeck::slotmenuUpdateLibrary()
{
    if (global_->listMode != ListModeLibrary)
        return;
    DialogOpenScope dialogOpen(global_);
    if (!DlgError::askQuestion(DlgError::UpdateLibraryQuestion, false, this))
        return;
    platform::BusyDialog busy(this, tr("Please wait..."));
    busy.pump();
    rescanLibrary(*global_, libraryFilePath(), global_->libraryKeys, global_->libraryEntries);
    d->mediaSelector->selectNextItem();
    // The value that was open may be gone after a scan, so the view is reloaded without one.
    // slotmenuLibraryLimited, which touches no entries, passes currentLibrary instead.
    d->mediaSelector->reloadLibraryView(QString());
}

void TuneDeck::slotmenuLibrary(int id)
{
    if (id == LibraryLimited)
        slotmenuLibraryLimited(true);
    else if (id == LibraryCancelLimited)
        slotmenuLibraryLimited(false);
}

// Switching on fills the dialog with the stored conditions and writes them back only when it is
// accepted, so a cancel leaves the limit as it was, on or off. Switching off changes nothing but
// the enabled flag.
void TuneDeck::slotmenuLibraryLimited(bool on)
{
    if (global_->listMode != ListModeLibrary)
        return;
    LibraryLimit& limit = global_->libraryLimit;
    if (on) {
        DialogOpenScope dialogOpen(global_);
        DlgLimLibrary dialog(global_->resolutionScale, this);
        // A true andOr() stands for Or; the choice is read back the same way further down.
        dialog.setSelectedId(limit.andOr() ? DlgLimLibrary::OrId : DlgLimLibrary::AndId);
        for (int row = 0; row < DlgLimLibrary::RowCount; ++row) {
            int item = 0;
            int matchType = 0;
            QString value;
            limit.condition(row, item, value, matchType);
            dialog.setRow(row, item, value, matchType);
        }
        if (dialog.exec() != QDialog::Accepted)
            return;
        for (int row = 0; row < DlgLimLibrary::RowCount; ++row) {
            int item = 0;
            int matchType = 0;
            QString value;
            dialog.getRow(row, item, value, matchType);
            limit.setCondition(row, item, value, matchType);
        }
        limit.setAndOr(dialog.selectedId() == DlgLimLibrary::OrId);
        limit.setEnabled(true);
    } else {
        limit.setEnabled(false);
    }
    d->mediaSelector->selectNextItem();
    // Passing the open value keeps the user in the same artist or album while the rows are
    // filtered anew.
    d->mediaSelector->reloadLibraryView(global_->currentLibrary);
    updateCaption();
    // "Cancel limited" is offered exactly while a limit is on.
    enableEntry(d->libraryEntries, LibraryCancelLimited, limit.isEnabled());
}

// Sets the limits of the Random2 order. The tune under the cursor is offered to the dialog as a
// possible last tune; without one the dialog gets null. A cancel changes nothing.
void TuneDeck::slotmenuPrefRandom()
{
    DialogOpenScope dialogOpen(global_);
    const QString path = d->mediaSelector->currentFilePath();
    MediaInfo selected;
    if (!path.isEmpty()) {
        selected = mediaInfoForPath(path);
        global_->libraryServices().fillMediaInfo(selected, false);
    }
    SmartPlayState& smartPlay = global_->smartPlay;
    DlgRandomOpt dialog(*global_, path.isEmpty() ? nullptr : &selected, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    int type = 0;
    int number = 0;
    int lastFileChoice = 0;
    dialog.getValues(&type, &number, &lastFileChoice);
    smartPlay.setLimitType(type);
    smartPlay.setLimitNum(number);
    // Choice 2 makes the selected tune the last one, 0 clears it, and any other value keeps what
    // was stored.
    if (lastFileChoice == 2)
        smartPlay.setLastFile(path, selected.title, selected.playTime);
    else if (lastFileChoice == 0)
        smartPlay.setLastFile(QString(), QString(), 0);
    // The queue may already work with the old limits, so they are reset. The last tune is applied
    // at once only while the playing view shows and the order is Random2; the display is then
    // renewed, because what it shows may have changed.
    if (PlayQueue* queue = global_->playQueue()) {
        queue->resetLimit();
        if (global_->currentView != 0 && global_->playOrderMode == PlayOrderSmartplay) {
            queue->applyLastFile();
            if (global_->audioWidget)
                global_->audioWidget->updateDisplay(global_->isRandomMode(), false);
        }
    }
}

// Asks for a name, goes to playlist mode, saves the playlist open there and then creates the new
// one. A cancel or an empty name comes before all of this, so even the mode stays as it was. After
// a taken name the window remains in playlist mode.
void TuneDeck::createPlaylist()
{
    DialogOpenScope dialogOpen(global_);
    QString name = nextPlaylistName();
    {
        // The dialog writes the text into name, which starts as the proposal. The block ends the
        // dialog before the steps below show messages of their own.
        DlgInput dialog(tr("Create playlist"), tr("Please input playlist name"), name, QString(),
            global_->resolutionScale, this);
        dialog.setMaxLength(kPlaylistNameLength);
        if (dialog.exec() != QDialog::Accepted || name.isEmpty())
            return;
    }
    if (global_->listMode != ListModePlaylist)
        slotmenuView(ViewPlaylist);
    // The playlist left behind is saved first; when it cannot be, the user has been told why and
    // stays on it with the edits.
    if (!d->mediaSelector->saveCurrentPlaylist())
        return;
    if (!d->mediaSelector->createPlaylist(name, QStringList()))
        DlgError::showError(DlgError::PlaylistNameTaken, this);
    // A new playlist can make removing possible: the combo box may have gone from one name to two.
    updateMenuState();
}

void TuneDeck::removePlaylist()
{
    if (global_->listMode != ListModePlaylist || d->mediaSelector->comboItemCount() <= 1)
        return;
    if (!DlgError::askQuestion(DlgError::RemovePlaylistQuestion, false, this))
        return;
    // Copied before the removal, which can change currentPlaylist; the error has to name the
    // playlist that was to go.
    const QString path = global_->currentPlaylist;
    if (!d->mediaSelector->removePlaylist())
        DlgError::showErrorArg(DlgError::UnableToRemove, path, this);
    updateMenuState();
}

// Renames the open playlist after saving it. Unlike createPlaylist it does not switch the mode:
// outside playlist mode there is nothing to rename.
void TuneDeck::renamePlaylist()
{
    if (global_->listMode != ListModePlaylist)
        return;
    DialogOpenScope dialogOpen(global_);
    const QString current = baseNameOf(global_->currentPlaylist);
    QString name = current;
    {
        DlgInput dialog(tr("Rename playlist"), tr("Please input playlist name"), name, QString(),
            global_->resolutionScale, this);
        dialog.setMaxLength(kPlaylistNameLength);
        // An unchanged name counts as a cancel, so a playlist does not run into its own name.
        if (dialog.exec() != QDialog::Accepted || name.isEmpty() || name == current)
            return;
    }
    // Saved under the old name first, so that the edits go along with the rename; a save that
    // fails ends it here.
    if (!d->mediaSelector->saveCurrentPlaylist())
        return;
    if (!d->mediaSelector->renamePlaylist(name))
        DlgError::showError(DlgError::PlaylistNameTaken, this);
    updateMenuState();
}

// Shows the row menu, made of the window's own actions. Their enabled state is therefore the one
// updateMenuState has set, and their slots work on the selector's current row and not on the item
// passed in.
void TuneDeck::slotRightPressed(QTreeWidgetItem* treeItem, const QPoint& position, int)
{
    // The type is tested because static_cast checks nothing: an item of another kind must not be
    // read as a MediaListItem.
    const auto* item = treeItem && treeItem->type() == MediaListItem::ItemType
        ? static_cast<const MediaListItem*>(treeItem)
        : nullptr;
    if (!item) {
        d->mediaSelector->reselectCurrentItem();
        return;
    }
    // Lives only for this call. A QMenu does not own actions that are added to it, so they outlast
    // it.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("rowMenu"));
    // A folder can be added but has nothing to play or to describe.
    if (!item->isFolder()) {
        menu.addAction(d->playAction);
        menu.addAction(d->infoAction);
        menu.addSeparator();
    }
    if (global_->listMode == ListModePlaylist)
        menu.addActions({ d->upAction, d->downAction, d->removeAction });
    else
        menu.addAction(d->addAction);
    menu.exec(position);
}

void TuneDeck::setEscKeyPressed(bool pressed)
{
    // The base destructor runs after the record is gone, and d is null by then.
    if (d)
        d->escKeyPressed = pressed;
}

void TuneDeck::slotEscKeyPressed(bool pressed)
{
    setEscKeyPressed(pressed);
}

// An ordinary close, which closeEvent can still turn down.
void TuneDeck::closeWindow()
{
    close();
}

void TuneDeck::closeForTermination()
{
    d->terminating = true;
    // Whatever covers the window, or whether it was closed before: once it has written what it
    // keeps, the program ends, even with another of its windows still shown.
    if (d->closed || close())
        QCoreApplication::quit();
}

// Carries the bus's events over to the window. The value is the new mode, view or switch, but
// several helpers called here read the global state instead, so a sender has to store the new
// value before it sends the event.
void TuneDeck::slotEventMsg(int id, int value, int)
{
    switch (id) {
    case EvPlayMode:
        updatePlayModeChecks();
        break;
    case EvListMode:
        updateViewChecks(value);
        updateCaption();
        updateMenuState();
        // The indicator belongs to the library: leaving it must not leave the indicator lit.
        updateLibraryIcon();
        break;
    case EvView:
        switchView(value);
        updateCaption();
        break;
    // The caption names the tune only while it plays or is paused, so both events can change it.
    case EvPlayState:
    case EvTuneChanged:
        updateCaption();
        break;
    case EvDisplayOff:
        showDisplayOffCover(value != 0);
        break;
    case EvFullscreen:
        showFullscreen(value != 0);
        break;
    case EvForeground:
        // Another program in front must not find the display off, nor this one full screen.
        if (value == 0) {
            // This only asks for the display. The cover goes when the system answers with
            // "blankChanged(int)", which slotSystemMessage passes to the bus and which comes back
            // here as EvDisplayOff.
            if (global_->displayOffFlag)
                setBlankLCD(0);
            if (global_->fullscreenFlag && global_->eventMsg())
                global_->eventMsg()->setFullscreen(0);
        }
        break;
    default:
        break;
    }
}

void TuneDeck::slotmenuPref()
{
    runPreferencesCommand(*global_, *this, *d->mediaSelector);
}

// The view exists only while it is shown. A call for the state already reached does nothing, so
// repeated events neither build a second view nor drop one twice.
void TuneDeck::showFullscreen(bool shown)
{
    if (shown && !d->fullscreen) {
        // Without a parent it is a window of its own; the destructor deletes it if it is still
        // there.
        d->fullscreen = new FullscreenWidget(*global_);
        // Part of this window: closing the window ends the program, however much it covers.
        d->fullscreen->setAttribute(Qt::WA_QuitOnClose, false);
        // Connected later than the views of buildViews, so it hears an event after they do.
        if (global_->eventMsg())
            connect(global_->eventMsg(), &EventMsg::sigEvent, d->fullscreen, &FullscreenWidget::slotEventMsg);
        d->fullscreen->showFullScreen();
        d->fullscreen->setFocus();
    } else if (!shown && d->fullscreen) {
        // A tap on the view itself switches it off: it goes once its own handler has returned.
        d->fullscreen->hide();
        d->fullscreen->deleteLater();
        // Cleared at once, although the object lives until the event loop deletes it, so that the
        // next request builds a new view.
        d->fullscreen = nullptr;
        // The playing view and its panel were covered meanwhile and are brought up to date before
        // they take the keys again.
        d->audioWidget->refreshAll();
        d->audioWidget->updateDisplay(false, false);
        d->panelWidget->redrawNow();
        setFocusToCurrentView();
    }
}

// Covers the screen while the display is off. The cover grabs the keyboard, so a key pressed then
// goes to the cover and not to the view behind it. As with the full-screen view, null means not
// shown, and repeated calls do nothing.
void TuneDeck::showDisplayOffCover(bool off)
{
    if (off && !d->blank) {
        d->blank = new BlankWidget(*global_);
        d->blank->setAttribute(Qt::WA_QuitOnClose, false);
        d->blank->showFullScreen();
        d->blank->grabKeyboard();
    } else if (!off && d->blank) {
        d->blank->releaseKeyboard();
        d->blank->hide();
        d->blank->deleteLater();
        d->blank = nullptr;
    }
}

void TuneDeck::slotmenuAbout()
{
    VxDlgVersion dialog(tr("Tune Deck"), global_->resolutionScale, this);
    dialog.setIconResource(QStringLiteral("TuneDeck"));
    dialog.setVersion(2, 0, QStringLiteral(" "), 0);
    DialogOpenScope dialogOpen(global_);
    dialog.exec();
}

void TuneDeck::slotmenuHelp()
{
    // The page of the view the user is looking at.
    const bool playing = global_->currentView == 1;
    platform::showHelp(this, QLatin1String(playing ? kPlayingViewHelpPage : kListViewHelpPage));
}

// Only asks the bus for the other view; the page changes in switchView when EvView arrives.
void TuneDeck::slotmenuChangeView()
{
    if (global_->eventMsg())
        global_->eventMsg()->setView(global_->currentView == 0 ? 1 : 0);
}

// The list modes go through the bus, and their marks follow in slotEventMsg. The column buttons
// concern this window alone, so their value, mark and visibility are changed together here.
void TuneDeck::slotmenuView(int id)
{
    if (!global_->eventMsg())
        return;
    EventMsg* bus = global_->eventMsg();
    switch (id) {
    case ViewFileList:
        bus->setListMode(ListModeFile);
        break;
    case ViewPlaylist:
        bus->setListMode(ListModePlaylist);
        break;
    case ViewLibrary:
        bus->setListMode(ListModeLibrary, true);
        break;
    case ViewDisplayOff:
        if (global_->playControl)
            global_->playControl->control(CmdDisplayOff, -1);
        break;
    case ViewColumnButtons:
        global_->displayColumn = global_->displayColumn ? 0 : 1;
        checkEntry(d->viewEntries, ViewColumnButtons, global_->displayColumn != 0);
        d->mediaSelector->setColumnButtonsVisible(global_->displayColumn != 0);
        break;
    default:
        break;
    }
}

// Turns the chosen entry and the present repeat setting into one play order. With repeat on,
// Random gives PlayOrderRandomRepeat and "one" gives PlayOrderRepeatOne; with repeat off they give
// PlayOrderRandom and PlayOrderSingle.
void TuneDeck::slotmenuRepeat(int id)
{
    if (!global_->eventMsg())
        return;
    const bool repeat = global_->repeatKind() != 0;
    const int order = global_->playOrderMode;
    int next = order;
    switch (id) {
    case ModeNormal:
        next = repeat ? PlayOrderRepeatAll : PlayOrderNormal;
        break;
    case ModeRandom:
        next = repeat ? PlayOrderRandomRepeat : PlayOrderRandom;
        break;
    case ModeOne:
        next = repeat ? PlayOrderRepeatOne : PlayOrderSingle;
        break;
    case ModeRepeat: {
        // For each order, the same order with repeat switched: 0 and 1 change places, as do 2 and
        // 5, and 3 and 4, while 6 stays itself. Using the table twice gives the first order back.
        // It is indexed by the order's number, so a change to those numbers has to be made here
        // too.
        static const int toggled[PlayOrderCount] = { 1, 0, 5, 4, 3, 2, 6 };
        // A value outside the table is kept as it is.
        next = order >= 0 && order < PlayOrderCount ? toggled[order] : order;
        break;
    }
    case ModeRandom2:
        // This order has no repeating partner, so the setting is kept beside it.
        global_->repeat = repeat;
        next = PlayOrderSmartplay;
        break;
    default:
        return;
    }
    global_->eventMsg()->setPlayMode(next);
    // Qt flips the mark of a checkable entry when it is chosen: picking Normal while it is marked
    // would take its mark away. The marks are therefore set again from the mode, whether or not it
    // changed.
    updatePlayModeChecks();
}

// Completes the start on the first raise and catches up on later ones. It passes on a card change
// that was put off, gets the buffers and the remote control if none are held, and has the library
// loaded half a second later. Until this has run once, card and power messages have no direct
// effect.
void TuneDeck::slotAppRaised(const QString& name)
{
    if (name != QLatin1String("tunedeck"))
        return;
    global_->isRaised = true;
    if (global_->isMediaChangePending && global_->eventMsg()) {
        global_->eventMsg()->notifyMediaChanged();
        global_->isMediaChangePending = false;
    }
    FileReader* reader = global_->fileReader();
    // A size of 0 means that no buffers are held. A later raise that finds buffers skips both the
    // allocation and the registration.
    if (reader && reader->bufferSize() == 0) {
        if (!reader->setBufferSize(global_->bufferSize)) {
            // Without buffers no tune can be played, so the user is told and the window closes;
            // the registration and the delayed load are skipped.
            DlgError::showError(DlgError::NotEnoughMemory);
            global_->closeMainWindow();
            return;
        }
        registRemoconMaster(QStringLiteral("tunedeck"), 1);
    }
    if (!isHidden()) {
        updateLibraryIcon();
        QTimer::singleShot(500, this, &TuneDeck::slotDelayLoad2);
    }
}

// Runs on the first pass of the event loop. The event sets the marks, the caption and the enabled
// actions for the stored list mode, which the constructor has not announced.
void TuneDeck::slotDelayLoad()
{
    if (global_->eventMsg())
        global_->eventMsg()->sendEvent(EvListMode, global_->listMode, 0);
    // The saved files found damaged at the start (the configuration, the playlist, the library
    // of a library view) are told once the window is there.
    DamagedFileNotice::showWaiting();
}

// Ends the start: with isDelayedLoadPending cleared, the waits in slotDelaySetDocument and
// slotDelayPlay can play. A window hidden during the half second leaves the flag set, and a later
// raise calls this again.
void TuneDeck::slotDelayLoad2()
{
    if (isHidden())
        return;
    d->mediaSelector->updateLibrary(false);
    global_->isDelayedLoadPending = false;
}

// Takes a tune handed over by a message. It only notes the path and posts the showing, so the
// sender's call returns quickly. Under an open dialog the tune is dropped.
void TuneDeck::setDocument(const QString& path)
{
    if (global_->isDialogOpen)
        return;
    if (!isThere(path)) {
        qCWarning(lcPlayer, "A tune handed over is not played: %s does not exist", qUtf8Printable(path));
        return;
    }
    QString local = path;
    // Only a path that begins with this folder is changed: with a documents folder of /data/docs,
    // "/hdd3/Documents/a/b.mp3" becomes "/data/docs/a/b.mp3".
    local.replace(
        QRegularExpression(QStringLiteral("^/hdd3/Documents/")), platform::documentsDir() + QLatin1Char('/'));
    d->pendingDocument = local;
    if (global_->isRandomMode() && global_->playOrderMode != PlayOrderNormal && global_->eventMsg())
        global_->eventMsg()->setPlayMode(PlayOrderNormal, true);
    // Tunes handed over before it is shown fold into the last one.
    if (d->isDocumentPosted)
        return;
    d->isDocumentPosted = true;
    QTimer::singleShot(0, this, &TuneDeck::slotDelaySetDocument);
}

// Shows the tune noted last and starts the wait for its playing. The posted flag is cleared first,
// so that a tune handed over from now on gets a showing of its own.
void TuneDeck::slotDelaySetDocument()
{
    d->isDocumentPosted = false;
    if (d->pendingDocument.isEmpty())
        return;
    // The tune is shown as a file, so the list has to be in file mode before showDocument looks
    // for it.
    if (global_->listMode != ListModeFile && global_->eventMsg())
        global_->eventMsg()->setListMode(ListModeFile);
    d->mediaSelector->showDocument(d->pendingDocument);
    // Plays once the start has finished: the buffers exist only after the first raise. One wait
    // at a time: the one for an earlier tune would only play this one again.
    if (d->waitAndPlay) {
        // Stopped as well as deleted, because deleteLater() takes effect only in the event loop
        // and a last timeout could come before that.
        d->waitAndPlay->stop();
        d->waitAndPlay->deleteLater();
    }
    auto* waitAndPlay = new QTimer(this);
    d->waitAndPlay = waitAndPlay;
    waitAndPlay->setInterval(100);
    // While the list loads or the start is not over, this returns and leaves the timer running,
    // which asks again 100 ms later. Once both are done it removes the timer and plays a single
    // time.
    const auto tryPlay = [this, waitAndPlay] {
        if (d->mediaSelector->isLoading() || global_->isDelayedLoadPending)
            return;
        waitAndPlay->deleteLater();
        waitAndPlay->stop();
        if (global_->playControl)
            global_->playControl->control(CmdPlaySelection, -1);
    };
    connect(waitAndPlay, &QTimer::timeout, this, tryPlay);
    waitAndPlay->start();
    // The first try comes without the 100 ms. The timer is the context of this call, so deleting
    // the timer cancels the try as well.
    QTimer::singleShot(0, waitAndPlay, tryPlay);
}

// Dispatches the application's messages by their full signature. One with an unknown name or the
// wrong number of arguments is ignored.
void TuneDeck::slotQcopMessage(const QString& message, const QVariantList& args)
{
    if (message == QLatin1String(kSetDocument) && !args.isEmpty()) {
        setDocument(args.first().toString());
    } else if (message == QLatin1String(kRemoteControl) && args.size() == 3) {
        const int pressed = args.at(1).toInt();
        const int held = args.at(2).toInt();
        // Under a dialog the buttons do nothing, but the release of one held before it came ends
        // the seek that the button began: no box leaves the player silent in a seek.
        if (!global_->isDialogOpen || (d->remote->isHeld() && !RemoteControl::isDown(pressed, held)))
            d->remote->handle(args.at(0).toInt(), pressed, held);
    }
}

// Asks again every 100 ms until the list has loaded and the start is over, then gives the play
// command of the remote control.
void TuneDeck::slotDelayPlay()
{
    if (d->mediaSelector->isLoading() || global_->isDelayedLoadPending) {
        QTimer::singleShot(100, this, &TuneDeck::slotDelayPlay);
        return;
    }
    if (global_->playControl)
        global_->playControl->control(CmdPlayPause, -1);
}

// Notes the state and position for slotPowerOn and stops the tune before the machine sleeps. Both
// are read before the stop, which would change them. A paused tune is noted as well.
void TuneDeck::slotPowerOff()
{
    if (!global_->isRaised)
        return;
    d->resumePlayState = global_->playState;
    const PlayQueue* queue = global_->playQueue();
    if (d->resumePlayState != PlayStateStopped && queue && queue->currentFileExists()) {
        d->resumePosition = queue->elapsed;
        if (global_->playControl)
            global_->playControl->control(CmdStop, -1);
    }
}

// Brings back the tune that slotPowerOff stopped: waits for its file, seeks to the noted place,
// ends the seek, and starts playing only if it was playing before. A file that does not come back
// gives up the resume.
void TuneDeck::slotPowerOn()
{
    if (!global_->isRaised)
        return;
    const int state = d->resumePlayState;
    // Resumed once: a second power-on without a power-off must not jump back again.
    d->resumePlayState = PlayStateStopped;
    if (state == PlayStatePlaying || state == PlayStatePaused) {
        const PlayQueue* queue = global_->playQueue();
        bool found = false;
        // Without a queue the loop does not run, and the tune counts as not found.
        for (int i = 0; i < kResumeTries && queue; ++i) {
            if (queue->currentFileExists()) {
                found = true;
                break;
            }
            ::usleep(kResumeWaitMicroseconds);
        }
        if (!found)
            return;
        if (global_->playControl) {
            global_->playControl->control(CmdSeek, d->resumePosition);
            global_->playControl->control(CmdEndSeek, -1);
            // The sleep stopped the tune, so the end of the seek only set its place: a tune that
            // was playing goes on from there; a paused one waits there for the play button.
            if (state == PlayStatePlaying && global_->playState == PlayStateStopped)
                global_->playControl->control(CmdPlayPause, -1);
        }
    }
    setFocusToCurrentView();
}

void TuneDeck::slotVolumeChanged(bool isMuted)
{
    // The message tells only whether the sound is muted, so the level is read from the system.
    // Muting itself is not passed on.
    if (!isMuted && global_->eventMsg())
        global_->eventMsg()->notifyVolume(currentAudioVolume());
}

void TuneDeck::slotCardMessage(const QString& message, const QVariantList&)
{
    if (message != QLatin1String("mtabChanged()"))
        return;
    if (!global_->isRaised) {
        // One flag is enough for several changes: slotAppRaised sends a single notice for them
        // all.
        global_->isMediaChangePending = true;
        return;
    }
    mediaChanged(true);
}

// Handles media changes one after another and never nested. Telling the listeners can let further
// messages in; a change that comes meanwhile only sets flags, and the loop goes round once more.
// If two card changes arrive during a link change, one further round follows, this time with the
// check for a lost tune.
void TuneDeck::mediaChanged(bool isCardChange)
{
    if (d->isHandlingMediaChange) {
        d->isMediaChangedAgain = true;
        d->isCardChangedAgain = d->isCardChangedAgain || isCardChange;
        return;
    }
    d->isHandlingMediaChange = true;
    bool stopsLostTune = isCardChange;
    do {
        // Cleared before the work, so that a change arriving during it is kept for the next round.
        d->isMediaChangedAgain = false;
        d->isCardChangedAgain = false;
        // The tune is stopped before the listeners are told, so they do not refresh around a tune
        // that has lost its medium.
        if (stopsLostTune)
            stopTuneOfLostMedia();
        if (global_->eventMsg())
            global_->eventMsg()->notifyMediaChanged();
        // Read here because the next round starts by clearing it.
        stopsLostTune = d->isCardChangedAgain;
    } while (d->isMediaChangedAgain);
    d->isHandlingMediaChange = false;
}

// Stops the tune when its card is out or its file has gone. A stopped player, an empty path or a
// missing engine leaves nothing to do.
void TuneDeck::stopTuneOfLostMedia()
{
    const PlayQueue* queue = global_->playQueue();
    if (global_->playState == PlayStateStopped || !queue || queue->currentPath.isEmpty()
        || !global_->playControl)
        return;
    // Refers to the queue's own string, so it is not used after the stop, which may change the
    // queue.
    const QString& path = queue->currentPath;
    const int storage = storageIdOfPath(path);
    // An open file may still be readable after its card has left the mount table; what plays
    // must not outlast the medium it came from.
    const bool cardGone = (storage == StorageSD && !platform::isCardAvailable(platform::kSdCard))
        || (storage == StorageCF && !platform::isCardAvailable(platform::kCfCard));
    // The file test also covers a tune on a storage that is neither of the two cards.
    if (cardGone || !isThere(path))
        global_->playControl->control(CmdStop, -1);
}

// Turns the system's messages into bus events. Volume and power-off come on the same channel but
// are taken up by QPEAppCustom and reach the window as signals.
void TuneDeck::slotSystemMessage(const QString& message, const QVariantList& args)
{
    if (!global_->eventMsg())
        return;
    EventMsg* bus = global_->eventMsg();
    if (message == QLatin1String("appForeground(QString)") && args.size() == 1) {
        // Any other program's name means that this one is behind; slotEventMsg then ends the
        // display-off state and the full screen.
        bus->setForeground(args.first().toString() == QLatin1String(QPEAppCustom::AppName));
    } else if (message == QLatin1String("blankChanged(int)") && args.size() == 1) {
        bus->setDisplayOff(args.first().toInt());
    } else if (message == QLatin1String("resumed()")) {
        // The slot is connected directly, so slotPowerOn has finished, its wait for the card
        // included, before the full screen is ended.
        emit powerOn();
        if (global_->fullscreenFlag && global_->eventMsg())
            global_->eventMsg()->setFullscreen(0);
    } else if (message == QLatin1String("linkChanged(QString)")) {
        // Changed links matter to the file list alone. No card has gone, so the first round does
        // not look for a lost tune.
        if (global_->listMode == ListModeFile)
            mediaChanged(false);
    }
}

// As in the four lookups after it, an id that was never added gives null.
QAction* TuneDeck::menuBarEntry(int id) const
{
    return d->menuBarEntries.value(id);
}
QAction* TuneDeck::viewEntry(int id) const
{
    return d->viewEntries.value(id);
}
QAction* TuneDeck::modeEntry(int id) const
{
    return d->modeEntries.value(id);
}
QAction* TuneDeck::playlistEntry(int id) const
{
    return d->playlistEntries.value(id);
}
QAction* TuneDeck::libraryEntry(int id) const
{
    return d->libraryEntries.value(id);
}
// Finds an action by the object name it got in makeAction, or gives null. Numbered entries have no
// such name and are looked up by id.
QAction* TuneDeck::action(const char* name) const
{
    return findChild<QAction*>(QLatin1String(name));
}
QStackedWidget* TuneDeck::viewStack() const
{
    return d->stack;
}
MediaSelector* TuneDeck::mediaSelector() const
{
    return d->mediaSelector;
}
AudioWidget* TuneDeck::audioWidget() const
{
    return d->audioWidget;
}

PanelWidget* TuneDeck::panelWidget() const
{
    return d->panelWidget;
}

// Null while the player is not full screen, so the pointer must not be kept across a switch.
FullscreenWidget* TuneDeck::fullscreenWidget() const
{
    return d->fullscreen;
}

// Null while the display-off cover is not up.
BlankWidget* TuneDeck::blankWidget() const
{
    return d->blank;
}
QString TuneDeck::pendingDocument() const
{
    return d->pendingDocument;
}
bool TuneDeck::isRemoteHeld() const
{
    // Can be asked before connectChannels has created the remote.
    return d->remote && d->remote->isHeld();
}
