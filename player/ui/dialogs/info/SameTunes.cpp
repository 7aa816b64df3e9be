// Finding the tunes of one folder, artist, album or genre.
#include "player/ui/dialogs/info/SameTunes.h"

#include "platform/LocalFiles.h"
#include "player/core/GlobalObj.h"
#include "player/core/PluginManager.h"
#include "player/library/LibraryFile.h"
#include "plugins/api/MediaInfo.h"

#include <QFileInfo>

#include <vector>

namespace {

QStringList supportedFilesOfFolder(const GlobalObj* global, const QString& tunePath)
{
    QStringList found;
    const qsizetype slash = tunePath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || !global || !global->pluginManager())
        return found;
    const QString folder = tunePath.left(slash);
    const PluginManager& plugins = *global->pluginManager();
    // By the names' bytes, so that a tune named in Shift_JIS (from a card) is found too. Symbolic
    // links to files count as files; links to folders, hidden names and anything else do not.
    std::vector<platform::NamedFolderEntry> entries;
    platform::listFolder(folder.isEmpty() ? QStringLiteral("/") : folder, entries);
    for (const platform::NamedFolderEntry& entry : entries) {
        if (entry.status.kind != platform::FileKind::Regular || entry.name.startsWith(QLatin1Char('.')))
            continue;
        const QString suffix = QFileInfo(entry.name).suffix().toLower();
        if (!suffix.isEmpty() && plugins.isSupportedExtension(suffix))
            found << folder + QLatin1Char('/') + entry.name;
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

QStringList sameTunes(
    const GlobalObj* global, const QString& tunePath, const MediaInfo& media, SameTuneKind kind)
{
    if (kind == SameTuneKind::Folder)
        return supportedFilesOfFolder(global, tunePath);
    QStringList found;
    if (!global)
        return found;
    const QString wanted = fieldOf(media, kind);
    for (const QString& path : global->libraryKeys) {
        MediaInfo entry;
        parseLibraryEntry(global->libraryEntries.value(path), entry);
        if (fieldOf(entry, kind) == wanted)
            found << path;
    }
    return found;
}
