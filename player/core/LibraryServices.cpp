// The library services in use, and the stand-in that serves until the music library installs
// its own: tune information straight from the decoders, playlists as .m3u files (paths in
// EUC-JP, one a line) in the player's playlist folder.
#include "player/core/LibraryServices.h"

#include "platform/LocalFiles.h"
#include "platform/PlatformPaths.h"
#include "platform/TextCodecs.h"
#include "player/core/GlobalObj.h"
#include "player/core/MediaInfoFill.h"
#include "player/core/PluginManager.h"
#include "plugins/api/MediaInfo.h"

#include <QDir>
#include <QFile>
#include <QTextCodec>

namespace {

LibraryServices* installed = nullptr;

// Both users test the result and fall back to UTF-8 when it is null, so reading and writing still
// agree with each other.
QTextCodec* playlistCodec()
{
    return platform::codecForName("EUC-JP");
}

} // namespace

QString playerDataDir()
{
    return platform::homeDir() + QStringLiteral("/Applications/TuneDeck");
}

QString playlistDir()
{
    return playerDataDir() + QStringLiteral("/.playlist/");
}

LibraryServices& libraryServices()
{
    if (installed)
        return *installed;
    // Made on first use and without an owner, so pluginManager() is null and titles come from file
    // names alone. Its playlist-modified flag is shared by every caller that ends up here.
    static StandInLibraryServices standIn;
    return standIn;
}

LibraryServices* installedLibraryServices()
{
    return installed;
}

void setLibraryServices(LibraryServices* services)
{
    installed = services;
}

StandInLibraryServices::StandInLibraryServices(const GlobalObj* owner)
    : owner_(owner)
{
}

StandInLibraryServices::~StandInLibraryServices() = default;

PluginManager* StandInLibraryServices::pluginManager() const
{
    return owner_ ? owner_->pluginManager() : nullptr;
}

bool StandInLibraryServices::fillMediaInfo(MediaInfo& info, bool makeCurrent)
{
    return fillMediaInfoWith(pluginManager(), info, makeCurrent);
}

bool StandInLibraryServices::fillCodecInfo(MediaInfo& info, CodecInfo& codec, bool makeCurrent)
{
    return fillCodecInfoWith(pluginManager(), info, codec, makeCurrent);
}

bool StandInLibraryServices::lookupTitleArtistAlbum(
    const QString& path, QString& title, QString& artist, QString& album)
{
    MediaInfo info;
    info.fileInfo = QFileInfo(path);
    // The result is not tested: without a manager the record's texts stay empty, so the title
    // becomes the file name while artist and album are returned empty. Passing false leaves the
    // current decoder as it is.
    if (PluginManager* manager = pluginManager())
        manager->getMediaInformation(info, false);
    title = info.title.isEmpty() ? platform::displayFileName(info.fileInfo.fileName()) : info.title;
    artist = info.artist;
    album = info.album;
    return true;
}

bool StandInLibraryServices::readPlaylistFile(const QString& path, QStringList& files)
{
    // Both are reset before the file is opened, so a failed read leaves an empty, unmodified list
    // rather than the previous contents.
    playlistModified_ = false;
    files.clear();
    QDir().mkpath(playlistDir());
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    QTextCodec* codec = playlistCodec();
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.startsWith('#'))
            continue;
        // The last line may have no newline, so one is cut only where it is present.
        if (line.endsWith('\n'))
            line.chop(1);
        files << (codec ? codec->toUnicode(line) : QString::fromUtf8(line));
    }
    return true;
}

bool StandInLibraryServices::writePlaylistFile(const QString& path, const QStringList& files)
{
    // An unmodified list leaves the file untouched. The flag is not cleared here after a save: the
    // caller does that on success, so a failed save stays pending.
    if (!playlistModified_)
        return true;
    QDir().mkpath(playlistDir());
    QTextCodec* codec = playlistCodec();
    // readPlaylistFile() skips this line because of its "#". An empty list still writes it.
    QByteArray data("#EXTM3U\n");
    for (const QString& entry : files)
        data += (codec ? codec->fromUnicode(entry) : entry.toUtf8()) + '\n';
    QString error;
    if (!platform::replaceFileContents(path, data, &error)) {
        qWarning("%s", qUtf8Printable(error));
        return false;
    }
    return true;
}

QString StandInLibraryServices::findExistingPlaylist()
{
    QDir folder(playlistDir());
    if (!folder.exists()) {
        QDir().mkpath(playlistDir());
        return QLatin1String("");
    }
    const QStringList names = folder.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        // The names carry no folder, but suffix() only parses the text, so the disk is not asked.
        // "b.M3U" matches as well.
        if (QFileInfo(name).suffix().compare(QLatin1String("m3u"), Qt::CaseInsensitive) == 0)
            return playlistDir() + name;
    }
    return QLatin1String("");
}

bool StandInLibraryServices::createDefaultPlaylist(const QString& nameFormat, QString& currentPlaylist)
{
    playlistModified_ = false;
    QDir().mkpath(playlistDir());
    QString name = nameFormat;
    // "List%1.m3u" becomes "List.m3u".
    name.replace(QLatin1String("%1"), QString());
    const QString path = playlistDir() + name;
    // An existing file is kept as it is; a new one has no bytes at all and reads back as an empty
    // list.
    if (!QFile::exists(path)) {
        QString error;
        if (!platform::replaceFileContents(path, QByteArray(), &error))
            qWarning("%s", qUtf8Printable(error));
    }
    if (currentPlaylist.isEmpty())
        currentPlaylist = path;
    return true;
}

std::unique_ptr<LibraryStorage> StandInLibraryServices::createStorage()
{
    return std::make_unique<LibraryStorage>();
}
