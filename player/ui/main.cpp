// TuneDeck: wires the application object, the global state, the main window and the event loop,
// and tears them down in the reverse order (the global state writes the configuration as it goes).
#include "player/ui/dialogs/MessageBoxPresenter.h"
#include "player/ui/window/QPEAppCustom.h"
#include "player/ui/window/TuneDeck.h"

#include "player/core/GlobalObj.h"
#include "player/core/LibraryServices.h"
#include "player/core/SystemHelpers.h"
#include "player/library/LibraryFile.h"
#include "player/library/MusicLibraryServices.h"

#include "platform/LocalFiles.h"
#include "platform/widgets/TerminationSignals.h"

#include <memory>

int main(int argc, char** argv)
{
    debugTrace("main() begin");
    QPEAppCustom app(argc, argv);
    debugTrace("QPEApplication() end");
    // SIGTERM, SIGINT and SIGHUP close the window once its boxes are closed, so that the exit
    // below writes the playlist, the attribute file and the configuration. Heeded until
    // everything is written.
    platform::TerminationSignals termination;
    // Every byte of the name is kept: a Shift_JIS name from a card plays too. A relative name is
    // taken from the folder the player was started in, as a shell user means it.
    const QString document = argc > 1 && argv[1]
        ? platform::absoluteFileName(platform::decodeFileName(QByteArray(argv[1])))
        : QString();

    auto global = std::make_unique<GlobalObj>();
    debugTrace("GlobalObj() end");
    MusicLibraryServices services(*global);
    setLibraryServices(&services);
    // What saves of the library and attribute files cut short left beside them (the settings and
    // the playlists see to their own).
    removeInterruptedLibrarySaves();
    global->initialize();
    debugTrace("GlobalObj::initialize() end");

    auto window = std::make_unique<TuneDeck>(*global);
    debugTrace("TuneDeck() end");
    global->mainWindow = window.get();

    MessageBoxPresenter messageBoxes(*global);
    QObject::connect(&app, &QPEAppCustom::escKeyPressed, window.get(), &TuneDeck::slotEscKeyPressed);
    // The raise comes once the window is shown: the read-ahead buffers are allocated then and the
    // delayed start runs.
    QObject::connect(&app, &QPEAppCustom::appRaised, window.get(), &TuneDeck::slotAppRaised);
    QObject::connect(&termination, &platform::TerminationSignals::closeRequested, window.get(),
        &TuneDeck::closeForTermination);
    app.showMainDocumentWidget(window.get());
    if (!document.isEmpty())
        window->setDocument(document);
    const int result = app.exec();

    window.reset();
    // The configuration is written by the owner's destructor, which asks no library service.
    setLibraryServices(nullptr);
    global.reset();
    return result;
}
