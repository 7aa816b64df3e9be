// GlobalObj: construction, start-up, the configuration and the current playlist, the owned
// objects and the mode queries. The file's groups and keys are PlayerSettings'.
#include "player/core/GlobalObj.h"

#include "plugins/api/TuneDeckSkin.h"
#include "player/core/DlgError.h"
#include "player/core/EffectImageStore.h"
#include "player/core/EventMsg.h"
#include "player/core/KeyTable.h"
#include "player/core/LibraryServices.h"
#include "player/core/MainWindowInterface.h"
#include "player/core/MediaSelectorInterface.h"
#include "player/core/PlayQueue.h"
#include "player/core/PluginManager.h"
#include "player/core/FileReader.h"
#include "platform/LocalFiles.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>

GlobalObj::GlobalObj()
    : effectImages_(std::make_unique<EffectImageStore>(false))
    , standInServices_(std::make_unique<StandInLibraryServices>(this))
{
    effectImages_->setEffectActiveQuery([this] { return isEffectActive(); });
    unknownText = tr("Unknown");
}

GlobalObj::~GlobalObj()
{
    libraryStorage_.reset();
    pluginManager_.reset();
    playQueue_.reset();
    fileReader_.reset();
    // Settings that were never loaded are never written over the user's file. A failed save has
    // kept the old file; the user is told that the settings of this run are lost. Written last
    // of the run's files, after the attribute file (TuneDeck::slotAppClosed says why the two
    // stay usable when a kill comes between them).
    if (hasLoaded() && !writeConfig())
        DlgError::showErrorArg(DlgError::UnableToSave, configFilePath());
}

QString GlobalObj::configFilePath()
{
    return PlayerSettings::filePath();
}

void GlobalObj::readConfig()
{
    load(*this, *this);
    // What saves that were cut short (a crash, a power cut) left beside the playlists.
    platform::removeInterruptedSaves(playlistDir(), QStringLiteral("(?i).+\\.m3u"));
    LibraryServices& library = libraryServices();
    // Only a regular file can be a playlist (a stored path may name a device or a folder).
    if (currentPlaylist.isEmpty()
        || platform::fileStatus(currentPlaylist).kind != platform::FileKind::Regular)
        currentPlaylist = library.findExistingPlaylist();
    if (!currentPlaylist.isEmpty()) {
        library.readPlaylistFile(currentPlaylist, currentPlaylistFiles);
    } else {
        currentPlaylistFiles.clear();
        library.createDefaultPlaylist(tr("Playlist%1.m3u"), currentPlaylist);
    }
}

bool GlobalObj::writeConfig()
{
    return save(*this, *this);
}

bool GlobalObj::initialize()
{
    initScreenScale();
    readConfig();
    eventMsg_ = std::make_unique<EventMsg>(*this);
    libraryStorage_ = libraryServices().createStorage();
    fileReader_ = std::make_unique<FileReader>();
    fileReader_->setConfiguredBufferSize(bufferSize);
    pluginManager_ = std::make_unique<PluginManager>();
    pluginManager_->setFileReader(fileReader_.get());
    playQueue_ = std::make_unique<PlayQueue>(*this);
    setCancelKeyMode(cancelKeyMode);
    setCursorKeyMode(cursorKeyMode);
    setShuttleKeyMode(shuttleKeyMode);
    if (TuneDeckSkin* skin = pluginManager_->currentSkin())
        skin->setEffectMode(effectOn, musicNameOn, nextTitleOn);
    return true;
}

// The screen size comes from PLATFORM_SCREEN_SIZE ("WIDTHxHEIGHT") when set, else from the
// primary screen, else the handheld's 640 x 480. The resolution scale comes from
// PLATFORM_RESOLUTION_SCALE when set, else 1 for screens up to 320 pixels wide, 2 above.
void GlobalObj::initScreenScale()
{
    int width = 0;
    int height = 0;
    static const QRegularExpression sizePattern(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$"));
    const QRegularExpressionMatch match = sizePattern.match(qEnvironmentVariable("PLATFORM_SCREEN_SIZE"));
    if (match.hasMatch()) {
        width = match.captured(1).toInt();
        height = match.captured(2).toInt();
    } else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            width = screen->geometry().width();
            height = screen->geometry().height();
        }
    }
    if (width <= 0 || height <= 0) {
        width = 640;
        height = 480;
    }
    screenWidth = width;
    screenHeight = height;
    bool ok = false;
    const int scale = qEnvironmentVariableIntValue("PLATFORM_RESOLUTION_SCALE", &ok);
    resolutionScale = (ok && scale >= 1 && scale <= 4) ? scale : (width <= 320 ? 1 : 2);
}

void GlobalObj::slotSizeChanged()
{
    initScreenScale();
    emit sigSizeChanged();
}

LibraryServices& GlobalObj::libraryServices()
{
    if (LibraryServices* installed = installedLibraryServices())
        return *installed;
    return *standInServices_;
}

int GlobalObj::repeatKind() const
{
    switch (playOrderMode) {
    case PlayOrderRepeatAll:
    case PlayOrderRandomRepeat:
        return 2;
    case PlayOrderRepeatOne:
        return 1;
    case PlayOrderSmartplay:
        return repeat ? 2 : 0;
    default:
        return 0;
    }
}

bool GlobalObj::isRandomMode() const
{
    return isRandomOrder(playOrderMode);
}

bool GlobalObj::isSingleMode() const
{
    return playOrderMode == PlayOrderSingle;
}

bool GlobalObj::isEffectActive() const
{
    return effectOn && currentView == 1 && displayOffFlag == 0;
}

bool GlobalObj::isNextTitleActive() const
{
    return nextTitleOn && currentView == 1 && displayOffFlag == 0 && fullscreenFlag == 0;
}

void GlobalObj::closeMainWindow()
{
    if (!mainWindow)
        return;
    mainWindow->setEscKeyPressed(false);
    mainWindow->closeWindow();
}

void GlobalObj::setEventMsg(std::unique_ptr<EventMsg> bus)
{
    eventMsg_ = std::move(bus);
}

void GlobalObj::setPluginManager(std::unique_ptr<PluginManager> manager)
{
    pluginManager_ = std::move(manager);
    if (pluginManager_)
        pluginManager_->setFileReader(fileReader_.get());
}

void GlobalObj::setPlayQueue(std::unique_ptr<PlayQueue> queue)
{
    playQueue_ = std::move(queue);
}

void GlobalObj::setFileReader(std::unique_ptr<FileReader> reader)
{
    // The manager serves the new reader before the old one goes.
    if (pluginManager_)
        pluginManager_->setFileReader(reader.get());
    fileReader_ = std::move(reader);
}

void GlobalObj::refreshTuneItem(const QString& path)
{
    if (mediaSelector)
        mediaSelector->refreshItem(path);
}
