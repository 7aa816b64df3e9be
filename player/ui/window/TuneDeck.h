// The player's main window: the menu bar and tool buttons, the stack of the playing view (page 0)
// and the list view (page 1), the caption, the rules that turn a close request away, send it back
// to the list view or let it end the program, and the enabling and check marks of the menus.
// It registers itself in GlobalObj as the main window. Qt thread only.
#pragma once

#include "player/core/MainWindowInterface.h"

#include <QMainWindow>
#include <QString>

class GlobalObj;
class QAction;
class QMenu;
class QPoint;
class QStackedWidget;
class QTreeWidgetItem;
class MediaSelector;
class AudioWidget;
class BlankWidget;
class FullscreenWidget;
class PanelWidget;
struct TuneDeckPrivate;

class TuneDeck : public QMainWindow, public MainWindowInterface {
    Q_OBJECT
public:
    // Menu-bar entries by position.
    enum MenuBarId {
        MenuFile = 0,
        MenuView = 1,
        MenuMode = 2,
        MenuLibrary = 3,
        MenuPlaylist = 4,
        MenuOption = 5
    };
    // Entries of the View, Mode, Playlist and Library menus by their ids.
    enum ViewId {
        ViewFileList = 0,
        ViewPlaylist = 1,
        ViewDisplayOff = 3,
        ViewColumnButtons = 4,
        ViewLibrary = 10
    };
    enum ModeId { ModeNormal = 0, ModeRandom = 1, ModeOne = 2, ModeRepeat = 3, ModeRandom2 = 4 };
    enum PlaylistId { PlaylistCreate = 10, PlaylistRemove = 11, PlaylistRename = 12 };
    enum LibraryId { LibraryLimited = 1, LibraryCancelLimited = 2 };

    // `global` is the player's state; it must outlive the window.
    explicit TuneDeck(GlobalObj& global, QWidget* parent = nullptr);
    ~TuneDeck() override;

    // MainWindowInterface
    void setEscKeyPressed(bool pressed) override;
    void closeWindow() override;
    void updateMenuState() override;
    void updateLibraryIcon() override;
    void renamePlaylist() override;
    void setFocusToCurrentView() override;

    void updateCaption();
    void switchView(int view);
    void updateViewChecks(int listMode);
    // The Mode menu's check marks and the enabling of "repeat" for the current play order.
    void updatePlayModeChecks();
    bool canAddToPlaylist() const;

    // The Playlist menu's file commands: each asks for what it needs (a name, a confirmation)
    // and tells the user when the playlist file could not be made, renamed or removed.
    void createPlaylist();
    void removePlaylist();

    // For tests and the stand-ins: the menu entries and actions by name.
    QAction* menuBarEntry(int id) const;
    QAction* viewEntry(int id) const;
    QAction* modeEntry(int id) const;
    QAction* playlistEntry(int id) const;
    QAction* libraryEntry(int id) const;
    QAction* action(const char* name) const;
    QStackedWidget* viewStack() const;
    MediaSelector* mediaSelector() const;
    AudioWidget* audioWidget() const;
    PanelWidget* panelWidget() const;
    FullscreenWidget* fullscreenWidget() const;
    BlankWidget* blankWidget() const;
    QString pendingDocument() const;
    // Whether a remote-control button is being held.
    bool isRemoteHeld() const;

public slots:
    // A file handed over to play (first argument, or "setDocument(QString)" on the program's
    // message channel).
    void setDocument(const QString& path);
    void slotEventMsg(int id, int value, int flag);
    void slotEscKeyPressed(bool pressed);
    void slotAppRaised(const QString& name);
    void slotAppClosed();
    // A termination signal (platform/widgets/TerminationSignals.h): the window closes from any
    // view, as a close in the list view does, whatever covers it (the display-off cover, the
    // full-screen view), and the program ends through its normal exit path; a window closed
    // already only ends the program.
    void closeForTermination();
    void slotmenuChangeView();
    void slotmenuAbout();
    // The help page of the view shown (the list or the playing view), in the help window.
    void slotmenuHelp();
    void slotmenuView(int id);
    void slotmenuRepeat(int id);
    // Plays the browser's current tune.
    void slotmenuPlay();
    // The file information dialog of the browser's current tune.
    void slotmenuInfo();
    // The web search dialog for the tune that plays (in the playing view), else for the
    // browser's current tune.
    void slotmenuWebSearch();
    // Appends to the current playlist: the tune that plays (in the playing view), else the
    // browser's current tune, every tune below its current folder or storage, or every tune of
    // its current artist, album or genre. The cursor then moves one row down.
    void slotmenuAdd();
    // Appends every tune of the list, in its order.
    void slotmenuAddAll();
    // Editing the playlist shown in the browser (playlist mode only).
    void slotmenuRemove();
    void slotmenuRemoveAll(); // asks first
    void slotmenuUp();
    void slotmenuDown();
    void slotmenuPlaylist(int id);
    // Edits the preferences; accepted values are put in force and saved, and a change of the
    // library's sources (or an empty library) starts a library update.
    void slotmenuPref();
    // Rescans the library's sources, after asking (library mode only).
    void slotmenuUpdateLibrary();
    // 1: limits the library to the tunes that meet the conditions chosen in the limit dialog;
    // 2: shows the whole library again.
    void slotmenuLibrary(int id);
    void slotmenuLibraryLimited(bool on);
    // The Smartplay limit and last file, chosen in their dialog for the browser's current tune.
    void slotmenuPrefRandom();
    // The menu of a row pressed with the right button; without a row the cursor is shown again.
    void slotRightPressed(QTreeWidgetItem* item, const QPoint& position, int column);

signals:
    void powerOn();

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void slotDelayLoad();
    void slotDelayLoad2();
    void slotDelaySetDocument();
    // Play or pause, once the start has finished (tried again every 100 ms until then).
    void slotDelayPlay();
    // Power off remembers what played and where, and stops; power on plays it on from there
    // once its file can be found again.
    void slotPowerOff();
    void slotPowerOn();
    void slotVolumeChanged(bool isMuted);
    void slotQcopMessage(const QString& message, const QVariantList& args);
    void slotCardMessage(const QString& message, const QVariantList& args);
    void slotSystemMessage(const QString& message, const QVariantList& args);

private:
    void buildMenus();
    void buildViews();
    void connectChannels();
    // The full-screen view and the display-off cover come and go with their flags.
    void showFullscreen(bool shown);
    void showDisplayOffCover(bool off);
    // After a menu of the bar has closed: gives the keys back to the widget that had them when
    // the bar kept them (a menu closed with Escape).
    void takeKeysFromMenuBar();
    // Stops a tune whose file or card has gone.
    void stopTuneOfLostMedia();
    // The lists follow a card that came or went (and a tune whose card left stops) or a changed
    // link. A change that comes while one is handled (a box of the relisting lets the event loop
    // run) folds with any others into one more pass after it.
    void mediaChanged(bool isCardChange);

    GlobalObj* const global_;
    TuneDeckPrivate* d;
};
