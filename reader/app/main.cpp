// lumenReader: wires the application object, the main window, the structured-book engine and the
// event loop.
#include "reader/structured/StructuredBookEngine.h"
#include "reader/structured/StructuredBookListInfo.h"
#include "reader/ui/library/BookLibraryStructuredInfo.h"
#include "reader/ui/dialogs/DialogLaunchers.h"
#include "reader/ui/DamagedFileNotice.h"
#include "reader/ui/ReaderApplication.h"
#include "reader/ui/TTVWindow.h"

#include <memory>

int main(int argc, char** argv)
{
    ReaderApplication app(argc, argv);
    // Installed before the engine starts, so that every book it opens is seen by it.
    StructuredBookEngine structuredBooks;
    structuredBooks.install();
    setStructuredBookInfoReader(readStructuredBookListInfo);
    installDialogLaunchers();
    auto window = std::make_unique<TTVWindow>();
    if (!window->frame->engineStarted()) {
        window->abandon();
        return 0;
    }
    QObject::connect(&app, &ReaderApplication::documentHandedOver, window.get(), &TTVWindow::setDocument);
    QObject::connect(&app, &ReaderApplication::terminationRequested, window.get(), &TTVWindow::close);
    ReaderApplication::showMainWidget(window.get());
    // The recorded full-screen state applies to the first book, however it is opened.
    window->takeFullScreenFromSettings();
    // The settings and the hidden-title list found damaged at the start are told before a book
    // opens.
    showDamagedFileNotice(window.get());
    if (!app.document().isEmpty() && !window->isShutDown())
        window->setDocument(app.document());
    // A close while a message box above was open has already shut the window down. (A
    // termination signal then only closes the box: the window follows once the main loop runs.)
    if (window->isShutDown())
        return 0;
    if (!window->frame->isDocumentOpen() && !window->startUp()) {
        // Nothing was changed that needs writing.
        window->abandon();
        return 0;
    }
    if (window->isShutDown())
        return 0;
    app.exec();
    window.reset();
    return 0;
}
