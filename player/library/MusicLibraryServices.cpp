#include "player/library/MusicLibraryServices.h"

#include "player/library/MediaLookup.h"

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
