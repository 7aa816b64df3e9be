// Engine start and stop. GUI thread only.
#include "reader/engine/EngineLifecycle.h"

#include "reader/engine/book/ReaderBooks.h"
#include "reader/engine/geometry/PageGeometry.h"
#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/fonts/FontRegistry.h"
#include "reader/engine/layout/PlainPage.h"
#include "reader/engine/navigation/BookFile.h"
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/EngineLiterals.h"
#include "reader/engine/text/TextConversion.h"

#include "platform/LocalFiles.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <new>

namespace {

bool allocationFailureInjected = false;

// Closes the plain-text book as far as engine stop needs it: no book is left open.
void closePlainTextFileAtStop()
{
    closePlainTextFile();
    engine().plainBookOpen = 0;
}

} // namespace

void injectEngineAllocationFailure(bool fail)
{
    allocationFailureInjected = fail;
}

void initTextEngine()
{
    createTextCodecs();
    // Character classes, markup and kinsoku literals, the plain-text page frame and redraw hook.
    installPlainTextLayout();
}

void connectEngineLayers()
{
    installReaderBooks();
    engine().recomputeGeometry = recomputeLayoutMetrics;
}

bool engineStart()
{
    if (engine().engineWorkBlock)
        engineStop();
    connectEngineLayers();

    initTextEngine();

    EngineWorkBlock* block = allocationFailureInjected ? nullptr : new (std::nothrow) EngineWorkBlock();
    engine().engineWorkBlock = block;
    if (!block)
        return false;

    engine().theSettings = &block->settings;
    engine().theViewState = &block->view;
    reserveLayoutCapacity();
    engine().engineStopped = 0;

    ViewState& view = *engine().theViewState;
    view.searchKey[0] = '\0';
    view.contentsSearchStart = nullptr;
    view.autoPlayLine = -1;
    view.fontCount = -1;
    std::fill(std::begin(view.fontHandles), std::end(view.fontHandles), kFontSlotNotLoaded);

    scanDisplayFonts();
    const QByteArray path = settingsFilePath();
    if (path.isEmpty()) {
        // No settings file can be named in a home folder this long; the program runs on the
        // defaults and touches no other file in its place.
        frontEnd().showWarning(eucToString(kEucHomePathTooLong));
    } else {
        // A save cut short (the program killed, the power gone) leaves its temporary file beside
        // the settings file; the file itself is whole, old or new.
        const QFileInfo settings(platform::decodeFileName(path));
        platform::removeInterruptedSaves(settings.path(), QRegularExpression::escape(settings.fileName()));
    }
    // The program runs on the defaults and keeps its hands off a file it could not read: it may
    // still hold the recent books and bookmarks. (No file at all is a first start.)
    if (!loadSettings() && settingsFileUnreadable())
        frontEnd().showWarning(eucToString(kEucSettingsUnreadable));
    return true;
}

void engineStop()
{
    // After a failed start there is no record to close a book in: only mark the engine stopped.
    if (!engine().engineWorkBlock) {
        engine().engineStopped = 1;
        return;
    }
    unloadAllExternalFonts();
    closeStructuredBookIfOpen();
    closePlainTextFileAtStop();

    delete engine().engineWorkBlock;
    engine().engineWorkBlock = nullptr;
    // Nothing may reach the freed block through these.
    engine().theSettings = nullptr;
    engine().theViewState = nullptr;
    releaseLineTable();
    engine().engineStopped = 1;
}
