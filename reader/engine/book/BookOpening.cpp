// Opening and closing a book as the viewer does.
#include "reader/engine/book/BookOpening.h"

#include "reader/engine/navigation/BookFile.h"
#include "reader/engine/navigation/Navigation.h"
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/ReaderEngine.h"

bool engineOpenBook(const char* path)
{
    if (!engine().theSettings || !path)
        return false;
    addRecentBook(path);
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
