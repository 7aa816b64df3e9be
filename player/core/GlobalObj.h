// The one global state object of the player. main() creates it right after the application
// object, sets gGlobal, calls initialize(), and deletes it after the main window. It owns the
// event bus, the library storage object, the read-ahead reader, the plug-in manager, the play
// queue and the tune attribute store; it records the windows and the playback engine (each
// window clears its own pointer when it goes); it holds every configuration value of the
// "TuneDeck" Config file, read by initialize() and written by the destructor and by
// writeConfig() (its names are in PlayerConfigKeys.h). The objects it owns are handed what they
// need of this state; none of them reads gGlobal. Qt thread only.
#pragma once

#include "player/core/LibraryLimit.h"
#include "player/core/PlayQueue.h"
#include "player/core/PlayerTypes.h"
#include "player/core/SmartPlayState.h"
#include "player/core/TuneAttrStore.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class AudioWidgetInterface;
class EffectImageStore;
class EventMsg;
class FileReader;
class LibraryStorage;
class MainWindowInterface;
class MediaSelectorInterface;
class PlayControl;
class PluginManager;

class GlobalObj : public QObject, public PlayQueueContext, public TuneAttrContext {
    Q_OBJECT
public:
    static constexpr int ColumnSlots = 14;

    // Configuration limits and defaults.
    static constexpr int DefaultBufferSize = 0x200000; // 2 MiB of read-ahead in all
    static constexpr int MinBufferSize = 0x8000;
    static constexpr int MaxBufferSize = 0x800000;
    static constexpr int MaxPlaylists = 100;
    static constexpr int MaxSearchStrings = 10;

    GlobalObj();
    // Deletes what it owns, then writes the configuration (only when it was read: settings that
    // were never loaded are never written over the user's file).
    ~GlobalObj() override;

    // Screen scale, configuration, then the owned objects; hands the display options to the
    // current skin. Returns true.
    bool initialize();
    void initScreenScale();
    // The "TuneDeck" Config file: every value with its default; out-of-range values take their
    // defaults. Restores the current playlist (or creates the default one). A file that cannot
    // be read is told (message 23) and never saved over by this object.
    void readConfig();
    // False when the configuration file could not be written (it is then kept as it was).
    bool writeConfig();
    static QString configFilePath();

    // What the play queue follows (PlayQueueContext): the play-order mode; 0 none, 1 repeat one,
    // 2 repeat all; the next-title preference, and whether the playing view shows next titles.
    int playOrder() const override { return playOrderMode; }
    int repeatKind() const override;
    bool isNextTitleOn() const override { return nextTitleOn; }
    bool isNextTitleActive() const override;
    SmartPlayState& smartPlayState() override { return smartPlay; }

    bool isRandomMode() const;
    bool isSingleMode() const;
    bool isEffectActive() const;
    // Clears the main window's close-ignore flag and closes it, which ends the program.
    void closeMainWindow();

    // Owned objects; null before initialize().
    EventMsg* eventMsg() const { return eventMsg_.get(); }
    PluginManager* pluginManager() const { return pluginManager_.get(); }
    PlayQueue* playQueue() const { return playQueue_.get(); }
    FileReader* fileReader() const { return fileReader_.get(); }
    LibraryStorage* libraryStorage() const { return libraryStorage_.get(); }

    // For tests and headless tools that need only some of the owned objects without
    // initialize(); each replaces (and deletes) the one held.
    void setEventMsg(std::unique_ptr<EventMsg> bus);
    void setPluginManager(std::unique_ptr<PluginManager> manager);
    void setPlayQueue(std::unique_ptr<PlayQueue> queue);
    void setFileReader(std::unique_ptr<FileReader> reader);

    // The per-tune attribute store; its records count only tunes of the in-memory library.
    TuneAttrStore& attrStore() { return attrStore_; }
    bool isLibraryTune(const QString& path) const override { return libraryEntries.contains(path); }
    void refreshTuneItem(const QString& path) override;
    // The effect pictures of the tune that plays; read only while the effect display is active.
    EffectImageStore& effectImages() const { return *effectImages_; }

    // Recorded, not owned; each is cleared by its owner when it goes. The windows are known only
    // by the interfaces the core calls; everything else reaches them through the event bus.
    MainWindowInterface* mainWindow = nullptr;
    AudioWidgetInterface* audioWidget = nullptr;
    MediaSelectorInterface* mediaSelector = nullptr;
    PlayControl* playControl = nullptr;

    // Screen.
    int resolutionScale = 1;
    int screenWidth = 0;
    int screenHeight = 0;

    // List columns: ListColumn id at display position 0..13 (-1 none) and width in pixels.
    int columnLayout[ColumnSlots];
    int columnWidths[ColumnSlots];

    // Locations.
    QString currentDir; // "." stands for the list of storage roots
    QString currentPlaylist;
    QString lastFocus;
    QStringList currentPlaylistFiles;
    QString lastPlaylistFocus;
    QString currentLibrary; // library category, empty when none
    QString lastFocusLibrary;
    QString lastFocusLibrary2;

    // The in-memory library: the tunes' paths in library order, and each path's entry text. The
    // two hold the same paths, each once (the library's functions keep them so), so look-ups go
    // through the map rather than a walk of the list.
    QStringList libraryKeys;
    QMap<QString, QString> libraryEntries;
    bool libraryNeedsUpdate = false; // "NeedUpdateLibrary"

    LibraryLimit libraryLimit;
    QStringList searchStrings;
    SmartPlayState smartPlay;

    // View and list state.
    int currentView = 0; // 0 list view, 1 playing view
    int listMode = ListModeFile;
    int libraryMode = LibraryViewLibrary;
    bool isForeground = false;
    int playOrderMode = PlayOrderNormal;
    bool repeat = false; // "Repeat": repeat all in Smartplay
    int fullscreenFlag = 0;
    int displayOffFlag = 0;
    int playState = PlayStateStopped;
    // Set by the main window while the program is raised (from its first raise to its close);
    // the one raised flag of the program.
    bool isRaised = false;
    bool isMediaChangePending = false;
    // Set while a modal dialog or message box is open (see DialogOpenScope); remote-control
    // messages and handed-over documents are ignored meanwhile. The one such flag of the program.
    bool isDialogOpen = false;
    bool isDelayedLoadPending = true;

    // Preferences.
    int changePlaybackScreen = 0; // 0 playing view, 1 list view, 2 display off on start
    int listOverPlayback = 0;
    int changeScreenWhenStop = 0;
    int playlistSort = 0;
    int sortColumn = 0;
    int ascending = 1;
    int bufferSize = DefaultBufferSize; // bytes, MinBufferSize..MaxBufferSize
    int displayColumn = 1;
    int numOfPlaylist = 1; // 1..MaxPlaylists
    int cancelKeyMode = 0; // "List-Cancel" 0..2
    int cursorKeyMode = 0; // "List-LR" 0..2
    int shuttleKeyMode = 0; // "Play-Shuttle" 0..2
    bool useInternalDir = true;
    bool useWmpDir = true;
    bool useCF = true;
    bool useSD = true;
    bool useOther = false;
    QString cfDir;
    QString sdDir;
    QString otherDir;
    bool effectOn = false;
    bool musicNameOn = false;
    bool nextTitleOn = false;

    QString unknownText; // tr("Unknown"), shown for an empty artist, album or genre

signals:
    void sigSizeChanged();

public slots:
    void slotSizeChanged();

private:
    std::unique_ptr<EventMsg> eventMsg_;
    std::unique_ptr<LibraryStorage> libraryStorage_;
    std::unique_ptr<PluginManager> pluginManager_;
    std::unique_ptr<PlayQueue> playQueue_;
    std::unique_ptr<FileReader> fileReader_;
    std::unique_ptr<EffectImageStore> effectImages_;
    TuneAttrStore attrStore_ { this };
    bool hasReadConfig_ = false;
};

// Set by main() right after creating the object; null before and after.
extern GlobalObj* gGlobal;
