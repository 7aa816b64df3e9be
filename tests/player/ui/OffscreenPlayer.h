// The player's global state and main window for the offscreen command tests, made and torn down
// in the order main() keeps; the fixture owns them (and the home folder that outlives them).
#pragma once

#include "player/ui/window/TuneDeck.h"

#include "player/core/DlgError.h"
#include "player/core/GlobalObj.h"
#include "player/core/LibraryServices.h"
#include "player/library/MusicLibraryServices.h"
#include "player/core/PluginManager.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

// Global state with the music library's services over it, the build's MP3 decoder plug-in (it
// makes ".mp3" a tune) and `presenter` answering the message boxes.
inline void openPlayerCore(std::unique_ptr<GlobalObj>& global,
    std::unique_ptr<MusicLibraryServices>& services, DlgErrorPresenter& presenter)
{
    global = std::make_unique<GlobalObj>();
    services = std::make_unique<MusicLibraryServices>(*global);
    setLibraryServices(services.get());
    global->initialize();
    global->setPluginManager(std::make_unique<PluginManager>(
        QString::fromLocal8Bit(qgetenv("LUMEN_BINARY_DIR")) + QStringLiteral("/bin/plugins/music")));
    DlgError::setPresenter(&presenter, global.get());
}

// The main window shown at 640x480, its delayed load run at once.
inline void showPlayerWindow(GlobalObj& global, std::unique_ptr<TuneDeck>& window)
{
    window = std::make_unique<TuneDeck>(global);
    window->resize(640, 480);
    window->show();
    QCoreApplication::processEvents(); // the delayed load
    global.isDelayedLoadPending = false;
}

// The window, then the message boxes' stand-in, then the global state.
inline void closePlayer(std::unique_ptr<GlobalObj>& global, std::unique_ptr<TuneDeck>& window)
{
    window.reset();
    DlgError::setPresenter(nullptr);
    setLibraryServices(nullptr);
    global.reset();
}
