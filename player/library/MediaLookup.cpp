#include "player/library/MediaLookup.h"

#include "player/core/GlobalObj.h"
#include "player/core/PluginManager.h"
#include "player/library/MusicFolderWalk.h"
#include "plugins/api/MediaInfo.h"

namespace {

PluginManager* pluginManager()
{
    return gGlobal ? gGlobal->pluginManager() : nullptr;
}

void fillAsFolder(MediaInfo& info)
{
    info.title = info.fileInfo.fileName();
    info.artist = QLatin1String(kFolderMarkerText);
    info.album = QLatin1String(kFolderMarkerText);
    info.playTime = -1;
    info.track = -1;
}

} // namespace

bool fillMediaInfo(MediaInfo& info, bool makeCurrent)
{
    if (info.isFolder) {
        fillAsFolder(info);
        return true;
    }
    if (PluginManager* manager = pluginManager())
        manager->getMediaInformation(info, makeCurrent);
    if (info.title.isEmpty())
        info.title = info.fileInfo.fileName();
    return true;
}

bool fillCodecInfo(MediaInfo& info, CodecInfo& codec, bool makeCurrent)
{
    codec = CodecInfo();
    if (info.isFolder)
        return fillMediaInfo(info, false);
    PluginManager* manager = pluginManager();
    if (!manager || !manager->getCodecInformation(info, codec, makeCurrent))
        info.title = info.fileInfo.fileName();
    return true;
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
