/*
 * Routes the player core's library calls to the free functions of the same names, adding the
 * owner's library and plug-in manager where a look-up needs them. No playlist state is held here:
 * the modified flag lives with the playlist functions, so all instances share it.
 */
#include "player/library/MusicLibraryServices.h"

#include "player/core/GlobalObj.h"
#include "player/library/MediaLookup.h"
#include "player/library/PlaylistFiles.h"

MusicLibraryServices::MusicLibraryServices(const GlobalObj& owner)
    : StandInLibraryServices(&owner)
{
}

bool MusicLibraryServices::lookupTitleArtistAlbum(
    const QString& path, QString& title, QString& artist, QString& album)
{
    return ::lookupTitleArtistAlbum(*owner(), pluginManager(), path, title, artist, album);
}

bool MusicLibraryServices::readPlaylistFile(const QString& path, QStringList& files)
{
    // The "::" is required: without it the call would find this method again and recurse without
    // end.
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

bool MusicLibraryServices::createDefaultPlaylist(const QString& nameFormat, QString& currentPlaylist)
{
    return ::createDefaultPlaylist(nameFormat, currentPlaylist);
}
