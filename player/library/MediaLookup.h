// Tune records for a path and look-ups in the in-memory library, so that the lists, the playing
// screen, the file-information dialog, the play queue and the library scan all show the same
// titles: a folder shows its name with "<DIR>" as artist and album; a file is read by the decoder
// registered for its extension (through the plug-in manager the caller hands in; null: none) and,
// when that gives no title, shows its file name (MediaInfoFill.h). The library is the caller's
// LibraryModel (`libraryKeys` and `libraryEntries`). Qt thread only.
#pragma once

#include "player/core/MediaInfoFill.h"
#include "player/library/LibraryFile.h"

#include <QString>
#include <QStringList>

class PluginManager;
struct LibraryModel;
struct MediaInfo;

// A record for the path as the look-ups prepare it: file information, folder flag, texts empty,
// play time and track -1.
MediaInfo mediaInfoForPath(const QString& path);

// Appends the path of every music file below the folder in walk order (a sub-folder's files at
// the sub-folder's place among its parent's entries). False, with the list unchanged, when the
// folder does not exist or cannot be listed.
bool collectMusicFiles(PluginManager* plugins, const QString& folder, QStringList& list);

// Whether the path is in the library (exact, case-sensitive); by the index, not by a walk of the
// list.
bool findInLibraryList(const LibraryModel& library, const QString& path);
// The path's entry text, empty when it has none.
LibraryEntry libraryEntryFor(const LibraryModel& library, const QString& path);
// Title (the file name when empty), artist and album: from the library entry when the path has
// one, without opening the file; else from the file's tags. Always true.
bool lookupTitleArtistAlbum(const LibraryModel& library, PluginManager* plugins, const QString& path,
    QString& title, QString& artist, QString& album);
