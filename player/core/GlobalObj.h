// The owner of the player's state. main() creates it right after the application object, calls
// initialize(), hands it to the main window and deletes it after the main window. There is no
// global pointer to it: every object and window is handed the owner, or the part it needs. It is
// made of three parts, each of which can be handed alone to whoever needs only it: PlayerSettings
// (the configuration values and the "TuneDeck" Config file, read by initialize() and written by
// the destructor and by writeConfig()), LibraryModel (the in-memory library, its limit, the
// current playlist's files) and UiState (view and list modes, screen, the program's flags). It
// owns the event bus, the library storage object, the read-ahead reader, the plug-in manager, the
// play queue and the tune attribute store; it records the windows and the playback engine (each
// window clears its own pointer when it goes). Nothing on the audio thread reaches this object.
// Qt thread only.
#pragma once

#include "player/core/LibraryModel.h"
#include "player/core/PlayQueue.h"
#include "player/core/PlayerSettings.h"
#include "player/core/PlayerTypes.h"
#include "player/core/TuneAttrStore.h"
#include "player/core/UiState.h"

#include <QObject>
#include <QString>

#include <memory>

class AudioWidgetInterface;
class EffectImageStore;
class EventMsg;
class FileReader;
class LibraryServices;
class LibraryStorage;
class StandInLibraryServices;
class MainWindowInterface;
class MediaSelectorInterface;
class PlayControl;
class PluginManager;

// The three parts are bases, so that their fields keep their names on the owner.
class GlobalObj : public QObject,
                  public PlayerSettings,
                  public LibraryModel,
                  public UiState,
                  public PlayQueueContext,
                  public TuneAttrContext {
    Q_OBJECT
public:
    GlobalObj();
    // Deletes what it owns, then writes the configuration (only when it was read: settings that
    // were never loaded are never written over the user's file).
    ~GlobalObj() override;

    // Screen scale, configuration, then the owned objects; hands the display options to the
    // current skin. Returns true.
    bool initialize();
    void initScreenScale();
    // The "TuneDeck" Config file: every value with its default; out-of-range values take their
    // defaults (PlayerSettings::load). Then restores the current playlist (or creates the default
    // one). A file that cannot be read is told (message 23) and never saved over by this object.
    void readConfig();
    // False when the configuration file could not be written (it is then kept as it was).
    bool writeConfig();
    static QString configFilePath();

    // The parts, for code that needs only one of them.
    PlayerSettings& settings() { return *this; }
    const PlayerSettings& settings() const { return *this; }
    LibraryModel& libraryModel() { return *this; }
    const LibraryModel& libraryModel() const { return *this; }
    UiState& uiState() { return *this; }
    const UiState& uiState() const { return *this; }

    // What the play queue follows (PlayQueueContext): the play-order mode; 0 none, 1 repeat one,
    // 2 repeat all; the next-title preference, and whether the playing view shows next titles.
    int playOrder() const override { return playOrderMode; }
    int repeatKind() const override;
    bool isNextTitleOn() const override { return nextTitleOn; }
    bool isNextTitleActive() const override;
    SmartPlayState& smartPlayState() override { return smartPlay; }
    // The library services for this owner's objects and windows: the installed ones, else a
    // stand-in over this owner's plug-in manager.
    LibraryServices& libraryServices() override;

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
    bool isLibraryTune(const QString& path) const override { return isInLibrary(path); }
    void refreshTuneItem(const QString& path) override;
    // The effect pictures of the tune that plays; read only while the effect display is active.
    EffectImageStore& effectImages() const { return *effectImages_; }

    // Recorded, not owned; each is cleared by its owner when it goes. The windows are known only
    // by the interfaces the core calls; everything else reaches them through the event bus.
    MainWindowInterface* mainWindow = nullptr;
    AudioWidgetInterface* audioWidget = nullptr;
    MediaSelectorInterface* mediaSelector = nullptr;
    PlayControl* playControl = nullptr;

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
    std::unique_ptr<StandInLibraryServices> standInServices_;
    TuneAttrStore attrStore_ { this };
};
