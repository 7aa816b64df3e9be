#include "player/library/MediaLookup.h"

#include "player/core/GlobalObj.h"
#include "player/core/MediaInfoFill.h"
#include "player/core/PluginManager.h"
#include "player/library/MusicFolderWalk.h"
#include "plugins/api/MediaInfo.h"

namespace {

PluginManager* pluginManager()
{
    return gGlobal ? gGlobal->pluginManager() : nullptr;
}

} // namespace

bool fillMediaInfo(MediaInfo& info, bool makeCurrent)
{
    return fillMediaInfoWith(pluginManager(), info, makeCurrent);
}

bool fillCodecInfo(MediaInfo& info, CodecInfo& codec, bool makeCurrent)
{
    return fillCodecInfoWith(pluginManager(), info, codec, makeCurrent);
}

MediaInfo mediaInfoForPath(const QString& path)
{
    MediaInfo info;
    info.fileInfo = QFileInfo(path);
    info.isFolder = info.fileInfo.isDir();
    return info;
}

bool collectMusicFiles(const QString& folder, QStringList& list)
{
    return walkMusicFolder(
        folder, pluginManager(), [&list](const QString& path, const QFileInfo&) { list << path; });
}

bool findInLibraryList(const QString& path)
{
    // The entry map holds exactly the paths of the key list (LibraryFile.h), so its index
    // answers as a walk of the list would.
    return gGlobal && gGlobal->libraryEntries.contains(path);
}

LibraryEntry libraryEntryFor(const QString& path)
{
    return gGlobal ? gGlobal->libraryEntries.value(path) : LibraryEntry();
}

bool lookupTitleArtistAlbum(const QString& path, QString& title, QString& artist, QString& album)
{
    const LibraryEntry entry = libraryEntryFor(path);
    MediaInfo info;
    if (entry.isEmpty()) {
        info = mediaInfoForPath(path);
        fillMediaInfo(info, false);
    } else {
        parseLibraryTags(entry, info);
    }
    title = info.title.isEmpty() ? QFileInfo(path).fileName() : info.title;
    artist = info.artist;
    album = info.album;
    return true;
}
