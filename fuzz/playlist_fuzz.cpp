// Playlist files as outside data (a ".m3u" of EUC-JP paths, one a line, "#" lines skipped): any
// bytes read as a playlist, written back and read again keep their entries, and a second round
// changes nothing.
#include "support/FuzzCheck.h"
#include "support/ScratchFolder.h"
#include "player/core/LibraryServices.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The player's folders live under a temporary home for the whole run (in memory where the
// machine has it: every input is written, saved atomically twice and removed).
const QString& playlistPath()
{
    static const std::unique_ptr<QTemporaryDir> home = makeScratchFolder(QStringLiteral("playlist_fuzz"));
    static const QString path = [] {
        qputenv("HOME", home->path().toUtf8());
        QDir().mkpath(playlistDir());
        return playlistDir() + QStringLiteral("fuzz.m3u");
    }();
    return path;
}

struct RemovePlaylist {
    ~RemovePlaylist() { QFile::remove(playlistPath()); }
};

QStringList readBack(LibraryServices& library, const QStringList& entries)
{
    library.setPlaylistModified(true);
    CHECK(library.writePlaylistFile(playlistPath(), entries));
    QStringList again;
    CHECK(library.readPlaylistFile(playlistPath(), again));
    return again;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const RemovePlaylist removePlaylist;
    {
        QFile out(playlistPath());
        if (!out.open(QIODevice::WriteOnly)
            || out.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            return 0;
    }
    LibraryServices& library = libraryServices();
    QStringList entries;
    CHECK(library.readPlaylistFile(playlistPath(), entries));
    CHECK(!library.isPlaylistModified());
    CHECK(entries.size() <= qsizetype(size));

    // Text the codec cannot carry may change once; what is written after that stays.
    const QStringList once = readBack(library, entries);
    CHECK(once.size() == entries.size());
    CHECK(readBack(library, once) == once);
    return 0;
}
