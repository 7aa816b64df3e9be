// Finding the tunes of one folder, artist, album or genre.
#include "player/ui/dialogs/info/SameTunes.h"

#include "player/core/GlobalObj.h"
#include "player/core/PluginManager.h"
#include "player/library/LibraryFile.h"
#include "plugins/api/MediaInfo.h"

#include <QDir>
#include <QFileInfo>

namespace {

QStringList supportedFilesOfFolder(const QString& tunePath)
{
    QStringList found;
    const qsizetype slash = tunePath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || !gGlobal || !gGlobal->pluginManager())
        return found;
    const QString folder = tunePath.left(slash);
    const QDir dir(folder.isEmpty() ? QStringLiteral("/") : folder);
    const PluginManager& plugins = *gGlobal->pluginManager();
    // Symbolic links to files count as files; links to folders and anything else do not.
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        const QString suffix = QFileInfo(name).suffix().toLower();
        if (!suffix.isEmpty() && plugins.isSupportedExtension(suffix))
            found << folder + QLatin1Char('/') + name;
    }
    return found;
}

QString fieldOf(const MediaInfo& media, SameTuneKind kind)
{
    switch (kind) {
    case SameTuneKind::Artist:
        return media.artist;
    case SameTuneKind::Album:
        return media.album;
    case SameTuneKind::Genre:
        return media.genre;
    case SameTuneKind::Folder:
        break;
    }
    return {};
}

} // namespace

QStringList sameTunes(const QString& tunePath, const MediaInfo& media, SameTuneKind kind)
{
    if (kind == SameTuneKind::Folder)
        return supportedFilesOfFolder(tunePath);
    QStringList found;
    if (!gGlobal)
        return found;
    const QString wanted = fieldOf(media, kind);
    for (const QString& path : gGlobal->libraryKeys) {
        MediaInfo entry;
        parseLibraryEntry(gGlobal->libraryEntries.value(path), entry);
        if (fieldOf(entry, kind) == wanted)
            found << path;
    }
    return found;
}
