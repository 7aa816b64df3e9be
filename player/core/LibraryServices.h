// What the player core uses of the music library layer: tune information, titles for the
// upcoming-titles list, the playlist files and the library storage object (the per-tune
// attribute store is GlobalObj's, player/core/TuneAttrStore.h). The library layer installs its
// implementation with setLibraryServices(); until then StandInLibraryServices serves, which asks
// the decoders directly and keeps playlists as plain .m3u files under the player's data folder.
// The services are handed their owner (GlobalObj) when made, for its plug-in manager and library;
// without one no decoder is asked. Qt thread only.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class GlobalObj;
class PluginManager;
struct MediaInfo;
struct CodecInfo;

// The library storage object: opaque to the core, which only creates and deletes it.
class LibraryStorage {
public:
    virtual ~LibraryStorage() = default;
};

class LibraryServices {
public:
    virtual ~LibraryServices() = default;

    // Always true. A folder gets its name as title; a file is filled by its decoder; an empty
    // title then becomes the file name.
    virtual bool fillMediaInfo(MediaInfo& info, bool makeCurrent) = 0;
    // Zeroes the codec record, then fills both records through the decoder of the tune's
    // extension (the decoder also fills the play time); when the decoder fails the title becomes
    // the file name. Always true.
    virtual bool fillCodecInfo(MediaInfo& info, CodecInfo& codec, bool makeCurrent) = 0;
    // Title (the file name when empty), artist and album of the path: from the library when the
    // path is in it (no file is read), else from the file's tags. Always true.
    virtual bool lookupTitleArtistAlbum(const QString& path, QString& title, QString& artist, QString& album)
        = 0;

    virtual bool readPlaylistFile(const QString& path, QStringList& files) = 0;
    // Saves the list when it was modified (true when not). False when it could not be saved: the
    // file on disk is then the old one, whole; the caller tells the user.
    virtual bool writePlaylistFile(const QString& path, const QStringList& files) = 0;
    virtual void setPlaylistModified(bool modified) = 0;
    virtual bool isPlaylistModified() const = 0;
    // Path of the first playlist file of the playlist folder, empty when none.
    virtual QString findExistingPlaylist() = 0;
    // Makes sure the default playlist (nameFormat with "%1" replaced by "") exists and, when
    // `currentPlaylist` is empty, makes it current there.
    virtual bool createDefaultPlaylist(const QString& nameFormat, QString& currentPlaylist) = 0;

    virtual std::unique_ptr<LibraryStorage> createStorage() = 0;
};

// The player's data folder ("<home>/Applications/TuneDeck") and its playlist folder (with its
// final slash).
QString playerDataDir();
QString playlistDir();

class StandInLibraryServices : public LibraryServices {
public:
    // The owner, when given, outlives the services.
    explicit StandInLibraryServices(const GlobalObj* owner = nullptr);
    ~StandInLibraryServices() override;

    bool fillMediaInfo(MediaInfo& info, bool makeCurrent) override;
    bool fillCodecInfo(MediaInfo& info, CodecInfo& codec, bool makeCurrent) override;
    bool lookupTitleArtistAlbum(
        const QString& path, QString& title, QString& artist, QString& album) override;
    bool readPlaylistFile(const QString& path, QStringList& files) override;
    bool writePlaylistFile(const QString& path, const QStringList& files) override;
    void setPlaylistModified(bool modified) override { playlistModified_ = modified; }
    bool isPlaylistModified() const override { return playlistModified_; }
    QString findExistingPlaylist() override;
    bool createDefaultPlaylist(const QString& nameFormat, QString& currentPlaylist) override;
    std::unique_ptr<LibraryStorage> createStorage() override;

protected:
    const GlobalObj* owner() const { return owner_; }
    // The owner's plug-in manager; null without an owner or before its initialize().
    PluginManager* pluginManager() const;

private:
    const GlobalObj* owner_;
    bool playlistModified_ = false;
};

// The services in use: the installed ones, else a process-wide stand-in without an owner.
LibraryServices& libraryServices();
// The installed ones; null when none are.
LibraryServices* installedLibraryServices();
// Not owned; null goes back to the stand-in.
void setLibraryServices(LibraryServices* services);
