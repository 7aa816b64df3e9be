// The music library's side of the player core's LibraryServices: tune records and titles come
// from the owner's library and plug-in manager (MediaLookup.h), playlists from the library's
// playlist files (PlaylistFiles.h, whose module flag records an edit of the current playlist).
// The storage object is still the core stand-in's. Install one with setLibraryServices() for
// the life of the player (or of a tool) and remove it before it goes; its owner outlives it.
// Qt thread only.
#pragma once

#include "player/core/LibraryServices.h"

class MusicLibraryServices : public StandInLibraryServices {
public:
    explicit MusicLibraryServices(const GlobalObj& owner);

    bool lookupTitleArtistAlbum(
        const QString& path, QString& title, QString& artist, QString& album) override;
    bool readPlaylistFile(const QString& path, QStringList& files) override;
    bool writePlaylistFile(const QString& path, const QStringList& files) override;
    void setPlaylistModified(bool modified) override;
    bool isPlaylistModified() const override;
    QString findExistingPlaylist() override;
    bool createDefaultPlaylist(const QString& nameFormat, QString& currentPlaylist) override;
};
