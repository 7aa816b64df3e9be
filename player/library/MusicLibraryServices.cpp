#include "player/library/MusicLibraryServices.h"

#include "player/library/MediaLookup.h"
#include "player/library/PlaylistFiles.h"

bool MusicLibraryServices::fillMediaInfo(MediaInfo& info, bool makeCurrent)
{
    return ::fillMediaInfo(info, makeCurrent);
}

bool MusicLibraryServices::fillCodecInfo(MediaInfo& info, CodecInfo& codec, bool makeCurrent)
{
    return ::fillCodecInfo(info, codec, makeCurrent);
}

bool MusicLibraryServices::lookupTitleArtistAlbum(
    const QString& path, QString& title, QString& artist, QString& album)
{
    return ::lookupTitleArtistAlbum(path, title, artist, album);
}

bool MusicLibraryServices::readPlaylistFile(const QString& path, QStringList& files)
{
    return ::readPlaylistFile(path, files);
}

bool MusicLibraryServices::writePlaylistFile(const QString& path, const QStringList& files)
{
    return ::writePlaylistFile(path, files);
}

void MusicLibraryServices::setPlaylistModified(bool modified)
{
    ::setPlaylistModified(modified);
}

bool MusicLibraryServices::isPlaylistModified() const
{
    return ::isPlaylistModified();
}

QString MusicLibraryServices::findExistingPlaylist()
{
    return ::findExistingPlaylist();
}

bool MusicLibraryServices::createDefaultPlaylist(const QString& nameFormat)
{
    return ::createDefaultPlaylist(nameFormat);
}
