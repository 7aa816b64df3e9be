// The in-memory music library and the current playlist's contents: the tunes' paths in library
// order with each path's entry text, the library limit, whether the library needs a rebuild, and
// the files of the current playlist. Held by GlobalObj; the limit and the rebuild flag are also
// stored in the configuration file (PlayerSettings reads and writes them). Qt thread only.
#pragma once

#include "player/core/LibraryLimit.h"

#include <QMap>
#include <QString>
#include <QStringList>

struct LibraryModel {
    // The tunes' paths in library order, and each path's entry text. The two hold the same paths,
    // each once (the library's functions keep them so), so look-ups go through the map rather
    // than a walk of the list.
    QStringList libraryKeys;
    QMap<QString, QString> libraryEntries;
    bool libraryNeedsUpdate = false; // "NeedUpdateLibrary"
    LibraryLimit libraryLimit;

    QStringList currentPlaylistFiles;

    bool isInLibrary(const QString& path) const { return libraryEntries.contains(path); }
};
