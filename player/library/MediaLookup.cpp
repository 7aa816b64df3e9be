#include "player/library/MediaLookup.h"

#include "player/core/LibraryModel.h"
#include "player/core/MediaInfoFill.h"
#include "player/library/MusicFolderWalk.h"
#include "platform/LocalFiles.h"
#include "plugins/api/MediaInfo.h"

MediaInfo mediaInfoForPath(const QString& path)
{
    MediaInfo info;
    info.fileInfo = QFileInfo(path);
    // Looked at by its bytes: QFileInfo cannot reach a name that is not UTF-8.
    info.isFolder = platform::fileStatus(path).kind == platform::FileKind::Folder;
    return info;
}

bool collectMusicFiles(PluginManager* plugins, const QString& folder, QStringList& list)
{
    return walkMusicFolder(
        folder, plugins, [&list](const QString& path, const platform::FileStatus&) { list << path; });
}

bool findInLibraryList(const LibraryModel& library, const QString& path)
{
    // The entry map holds exactly the paths of the key list (LibraryFile.h), so its index
    // answers as a walk of the list would.
    return library.libraryEntries.contains(path);
}

LibraryEntry libraryEntryFor(const LibraryModel& library, const QString& path)
{
    return library.libraryEntries.value(path);
}

bool lookupTitleArtistAlbum(const LibraryModel& library, PluginManager* plugins, const QString& path,
    QString& title, QString& artist, QString& album)
{
    const LibraryEntry entry = libraryEntryFor(library, path);
    MediaInfo info;
    if (entry.isEmpty()) {
        info = mediaInfoForPath(path);
        fillMediaInfoWith(plugins, info, false);
    } else {
        parseLibraryTags(entry, info);
    }
    title = info.title.isEmpty() ? platform::displayFileName(QFileInfo(path).fileName()) : info.title;
    artist = info.artist;
    album = info.album;
    return true;
}
