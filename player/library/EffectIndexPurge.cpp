/*
 * Walks each storage root depth first, telling every recursive call whether its folder is a "snq"
 * one, since only there are files listed for deletion. The first file that cannot be removed ends
 * the whole walk: false passes up through the recursion, and the remaining folders and roots are
 * not visited.
 */
#include "player/library/EffectIndexPurge.h"

#include "platform/PlatformPaths.h"
#include "platform/Storage.h"
#include "player/core/DlgError.h"
#include "player/library/LibrarySources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

bool purgeSnq(const QString& folder, bool isInsideSnq)
{
    if (folder.isEmpty())
        return true;
    QDir::Filters filters = QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks;
    if (isInsideSnq)
        filters |= QDir::Files;
    // The list is complete before anything is deleted, so removals do not disturb the loop.
    const QFileInfoList entries = QDir(folder).entryInfoList(filters, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName().startsWith(QLatin1Char('.')))
            continue;
        if (entry.isDir()) {
            // Decided by the folder's own name alone: files in a subfolder "snq/old" are not
            // listed, though a "snq" folder below that is purged again.
            const bool isSnq = entry.fileName() == QLatin1String("snq");
            if (!purgeSnq(entry.filePath(), isSnq))
                return false;
            // Goes only when it has become empty.
            if (isSnq)
                QDir().rmdir(entry.filePath());
        } else if (entry.suffix() == QLatin1String("snq")) {
            if (!QFile::remove(entry.filePath())) {
                DlgError::showErrorArg(DlgError::UnableToRemove, entry.filePath());
                return false;
            }
        }
    }
    return true;
}

QStringList snqPurgeRoots()
{
    QStringList roots { platform::documentsDir() };
    const QString music = fixedMusicRootPath(LibrarySourceWmp);
    if (!music.isEmpty() && QFileInfo(music).isDir())
        roots << music;
    // A card slot without a card (or without a configured root) is left alone.
    for (const int id : { platform::kStorageIdCf, platform::kStorageIdSd }) {
        const QString root = platform::storageRoot(id);
        if (!root.isEmpty() && platform::isStorageAvailable(id))
            roots << root;
    }
    return roots;
}

bool purgeAllSnq()
{
    for (const QString& root : snqPurgeRoots()) {
        // A root is entered as an ordinary folder whatever its name, so its own files stay and it
        // is not removed.
        if (!purgeSnq(root, false))
            return false;
    }
    return true;
}
