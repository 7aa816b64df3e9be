// Playlist files: one ".m3u" file per playlist in the player's playlist folder (playlistDir()),
// and the module flag that records an edit of the current playlist. The current playlist itself
// (its path and tune list) is GlobalObj's. Every operation that names the playlist folder makes
// it first. The current playlist's path is the caller's (PlayerSettings::currentPlaylist). Qt
// thread only.
//
// Format: "#EXTM3U" LF, then one tune path per line in EUC-JP, LF after each. Reading skips
// lines that begin with "#" and empty lines, takes a line end of LF or CR LF, and takes the
// last line whole when it has no LF, so that playlists written by other programs read as the
// paths they name. A path that EUC-JP cannot hold is written in UTF-8, and one whose name is
// not UTF-8 (Shift_JIS from a card: platform::decodeFileName's form) as the name's own bytes; the
// reader takes a line that is not EUC-JP as those bytes, UTF-8 where they are UTF-8 (and a whole
// file so when it starts with the UTF-8 byte-order mark). A path whose bytes would read back as
// another path (they happen to be EUC-JP) is left out, with a warning. Writes replace the file
// atomically; a failed write keeps the old file and is reported with message 16. A playlist file
// holding lines that are no path (longer than a line can be, or holding a NUL byte or another
// control character but TAB), larger than MaxPlaylistFileBytes (read no further than that) or
// that cannot be read is reported as damaged (platform/DamagedFiles.h), its copy kept beside it,
// and written again with the paths kept of it. A last line without LF is no damage: other
// programs write such files.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <QString>
#include <QStringList>

class QIODevice;

// The longest line kept, in bytes without its line end. Longer lines are skipped whole when
// reading, and a path that would need one is not written: no file system here names such a file.
inline constexpr int MaxPlaylistLineBytes = 8192;
// The largest playlist read: one line a tune, as the library file has (its own limit).
inline constexpr quint64 MaxPlaylistFileBytes = quint64(64) << 20;

// The flag: set by the browser's and main window's edits of the current playlist; cleared by
// readPlaylistFile, createDefaultPlaylist, and by the callers after switching, removing or
// renaming playlists.
void setPlaylistModified(bool modified);
bool isPlaylistModified();

// Replaces `list` by the file's paths and clears the flag; false (with an empty list) when the
// file cannot be read.
bool readPlaylistFile(const QString& path, QStringList& list);
// Writes `list` to the file while the flag is set (else writes nothing and returns true); the
// flag stays as it is. Paths that no line can hold (empty, beginning with "#", holding a line
// break or another control character but TAB, too long) are left out.
bool writePlaylistFile(const QString& path, const QStringList& list);
// Makes sure the playlist file named `nameFormat` with "%1" replaced by nothing exists (created
// empty when missing) and, when `currentPlaylist` is empty, makes it current there. Clears the
// flag. Always true.
bool createDefaultPlaylist(const QString& nameFormat, QString& currentPlaylist);
// The first file of the playlist folder (sorted by name ignoring case) whose extension is "m3u"
// in any case; empty when none (the folder is made when missing).
QString findExistingPlaylist();
// A new empty playlist file for the name; a null text when the name is not a playlist name, or
// the file exists or cannot be created.
QString createPlaylistFile(const QString& name);
// Deletes the file; whether it was deleted.
bool removePlaylistFile(const QString& path);
// Renames the current playlist's file (`currentPlaylist`) to the new name; the new path, or a
// null text when the name is not a playlist name, the target exists or the rename fails. The
// caller makes the new path current.
QString renamePlaylistFile(const QString& currentPlaylist, const QString& newName);
// The first of "Playlist2", "Playlist3", ... (the word translated in the main window's context)
// for which no playlist file exists; without extension.
QString nextPlaylistName();

// A playlist name: not empty, and without ".", "/" or NUL (so that name + ".m3u" is one file of
// the playlist folder).
bool isPlaylistName(const QString& name);

// The format alone, as readPlaylistFile and writePlaylistFile use it. `skippedLines` (may be
// null) counts the lines that are no path.
void readPlaylist(QIODevice& device, QStringList& list, int* skippedLines = nullptr);
QByteArray playlistText(const QStringList& list);
