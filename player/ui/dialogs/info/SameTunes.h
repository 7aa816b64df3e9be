// The tunes that share something with one tune, for giving them its effect picture: the tunes of
// its folder, or the library's tunes of the same artist, album or genre. Reads the given owner's
// library and plug-in manager (none: no tunes). Qt thread only.
#pragma once

#include <QString>
#include <QStringList>

class GlobalObj;
struct MediaInfo;

// What the tunes share, in the order the information dialog offers it.
enum class SameTuneKind { Artist = 0, Album = 1, Genre = 2, Folder = 3 };

// Folder: every plain file of the tune's folder (the path up to its last "/") whose extension a
// decoder reads, by name ignoring case, as "<folder>/<name>". Artist, album, genre: every library
// path, in library order, whose entry holds exactly the tune's text (an empty text matches only
// empty ones). The tune itself is among them when it qualifies.
QStringList sameTunes(
    const GlobalObj* global, const QString& tunePath, const MediaInfo& media, SameTuneKind kind);
