// The music library's side of the player core's LibraryServices: tune records and titles come
// from the library and the decoder plug-ins (MediaLookup.h). Playlists and attributes are still
// served as the core's stand-in serves them. Install one with setLibraryServices() for the life
// of the player (or of a tool) and remove it before it goes. Qt thread only.
#pragma once

#include "player/core/LibraryServices.h"

class MusicLibraryServices : public StandInLibraryServices {
public:
    bool fillMediaInfo(MediaInfo& info, bool makeCurrent) override;
    bool fillCodecInfo(MediaInfo& info, CodecInfo& codec, bool makeCurrent) override;
    bool lookupTitleArtistAlbum(
        const QString& path, QString& title, QString& artist, QString& album) override;
};
