// Opening and closing a book as the viewer does.
#include "reader/engine/book/BookOpening.h"

#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/navigation/BookFile.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/ReaderEngine.h"
#include "reader/engine/text/EngineLiterals.h"
#include "reader/engine/text/TextConversion.h"

bool engineOpenBook(const char* path)
{
    if (!engine().theSettings || !path)
        return false;
    // The open step reads the book from the settings' book path, and the settings remember it
    // there: a path that does not fit that field whole is not opened at all.
    if (!addRecentBook(path)) {
        frontEnd().showWarning(eucToString(kEucFileNameTooLong));
        return false;
    }
    loadBook();
    return engine().bookLoadError == 0;
}

void closeBook()
{
    stopAutoPlayForClose();
    if (engine().bookLoadError) {
        engine().bookLoadError = 0;
        closePlainTextFile();
        return;
    }
    saveSettings(true, true);
    engine().bookLoadError = 0;
    closePlainTextFile();
}
