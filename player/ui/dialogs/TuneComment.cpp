// The comment dialog over the attribute store.
#include "player/ui/dialogs/TuneComment.h"
#include "player/ui/dialogs/DlgComment.h"

#include "player/core/DialogOpenScope.h"
#include "player/core/GlobalObj.h"
#include "player/core/LibraryServices.h"
#include "plugins/api/MediaInfo.h"

#include <QDialog>
#include <QFileInfo>

bool editTuneComment(GlobalObj& global, const QString& path, QWidget* parent)
{
    if (!global.isLibraryTune(path))
        return false;
    TuneAttrStore& store = global.attrStore();
    if (!store.get(path))
        store.set(path, MusicInfo());
    MediaInfo media;
    media.fileInfo = QFileInfo(path);
    media.isFolder = media.fileInfo.isDir();
    global.libraryServices().fillMediaInfo(media, false);
    const MusicInfo* stored = store.get(path);
    if (!stored)
        return false;
    // The dialog edits a copy; storing it again keeps the comment in the form a record line
    // can hold (no TAB, CR or LF).
    MusicInfo edited = *stored;
    DialogOpenScope dialogOpen(&global);
    DlgComment dialog(media, &edited, global.resolutionScale, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    store.set(path, edited);
    return true;
}
