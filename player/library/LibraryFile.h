// The music library file ".library" in the player's data folder, and the entry texts it holds.
//
// The file is UTF-8 text (its paths aside: below), without a header, one tune a line in
// library order:
//   path TAB title TAB artist TAB album TAB genre TAB playTime TAB track TAB stamp TAB LF
// Everything after the path's TAB is the tune's entry text (`LibraryEntry`): seven fields, each
// followed by one TAB. Play time and track are signed decimals, -1 when unknown; the stamp is
// secondsToEpoch() of the file's modification time as an unsigned 32-bit decimal, only ever
// compared for equality. A line holds at most kMaxLibraryLineBytes bytes before its LF. The path
// is absolute, and written as the file system names it: a UTF-8 name in UTF-8, a name that is not
// UTF-8 (Shift_JIS from a card written on the handheld) as its own bytes, so that the tune is
// found again; in memory it is in platform::decodeFileName's form. A byte-order mark at the start of the file
// is an editor's mark of UTF-8, not part of the first path; anywhere else it is part of its line.
//
// In memory the library is a list of paths in library order (`libraryKeys`) and a map from path
// to entry text (`libraryEntries`); the functions here keep the two holding the same paths, each
// path once. None of them shows a message. Qt thread only.
#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

class QIODevice;
struct MediaInfo;

using LibraryEntry = QString;

// The longest line text (without its LF) that is written and read back; longer lines are never
// written, and are skipped whole when read.
inline constexpr int kMaxLibraryLineBytes = 4093;
inline constexpr int kLibraryEntryFields = 7;
// The largest library file read: 16,384 tunes at the longest line, some 330,000 at a usual line of
// 200 bytes.
inline constexpr qint64 kMaxLibraryFileBytes = qint64(64) << 20;

// What a read met besides the tunes it took.
struct LibraryReadReport {
    int entryLines = 0; // lines taken as tunes (a path that comes again counts each time)
    // Lines that are no tune and are skipped: without a TAB, with a path that is empty, not
    // absolute or holds a control character, cut short (some but not all of the seven entry fields, each
    // ended by its TAB), an entry text that is not UTF-8, holding a NUL byte, or longer than the limit. Empty
    // lines carry nothing and are not counted.
    int skippedLines = 0;
};

// The library file of the player's data folder.
QString libraryFilePath();

// Replaces the library by the file's lines. A line that is no tune (LibraryReadReport) is skipped;
// a whole last line without LF and CRs before an LF are taken as written elsewhere. A path that
// appears again keeps its first place and takes the later entry text. False (with an empty
// library and `why` saying why, after the path) when the file cannot be read: it is missing, not a
// regular file (a FIFO or a device is never opened), larger than kMaxLibraryFileBytes or
// unreadable. The path is in platform::decodeFileName's form. `why` and `report` may be null.
bool loadLibrary(const QString& path, QStringList& keys, QMap<QString, LibraryEntry>& entries,
    QString* why = nullptr, LibraryReadReport* report = nullptr);
// loadLibrary for the player's own library file, which every save writes whole, each line ending
// with its LF. A file found damaged is reported (platform/DamagedFiles.h), its copy kept beside it,
// with the tunes kept of it: one whose last line has no LF (that line is not taken: a save cut
// short when it begins as a tune's line does, else bytes after the tunes), one with lines that
// are no tune (after the last tune, or between tunes), one larger than kMaxLibraryFileBytes (read
// no further than that: the whole tunes before it are kept), and one that is there but cannot
// be read. Once its copy is kept, a damaged file is written again with the tunes kept of it.
bool loadSavedLibrary(const QString& path, QStringList& keys, QMap<QString, LibraryEntry>& entries);
// Removes what saves of the library file and of its attribute file cut short left beside them.
void removeInterruptedLibrarySaves();
// The same from any readable device (the whole of what it holds).
void readLibrary(QIODevice& device, QStringList& keys, QMap<QString, LibraryEntry>& entries,
    LibraryReadReport* report = nullptr);
// Writes the library in key order, atomically: false, with the old file left as it was, when it
// cannot be written completely. A key without an entry is written with an empty entry text; a
// key that cannot be stored (empty, holding a TAB or a line break, or a line over the limit) is
// left out.
bool saveLibrary(const QString& path, const QStringList& keys, const QMap<QString, LibraryEntry>& entries);
// The file's bytes as saveLibrary() writes them.
QByteArray libraryFileBytes(const QStringList& keys, const QMap<QString, LibraryEntry>& entries);
// Deletes the file (a failure is ignored) and empties the library. Always true.
bool clearLibrary(const QString& path, QStringList& keys, QMap<QString, LibraryEntry>& entries);

// The seconds from the given local date and time back to 1970-01-01 00:00:00 (no time-zone
// shift): 0 for that moment, the negative of the seconds since then for any later one, wrapped
// to 32 bits.
qint32 secondsToEpoch(const QDateTime& localTime);
// The stamp field of a file modified at that local time.
QString stampText(const QDateTime& localTime);
// The stamp field of an entry text (between the last two TABs), read as an unsigned decimal; 0
// when it is missing or no number.
quint32 entryStamp(const LibraryEntry& entry);

// Every TAB replaced by one blank.
QString tabsToSpaces(const QString& text);
// The entry text of the given fields; tag texts have TABs and line breaks replaced by blanks so
// the entry keeps its seven fields on one line.
LibraryEntry makeLibraryEntry(const MediaInfo& info, const QDateTime& modified);

// Title, artist, album and genre from the first four fields, play time and track from the fifth
// and sixth (0 when no number). The record's file information and folder flag are not touched.
void parseLibraryEntry(const LibraryEntry& entry, MediaInfo& info);
// The first four fields only.
void parseLibraryTags(const LibraryEntry& entry, MediaInfo& info);
// The field that a library category or limit item shows: kinds 2 title, 3 artist, 4 album and
// 6 genre give that field; 0, 1, 5 and every other kind give the whole entry text.
QString libraryFieldForKind(const LibraryEntry& entry, int kind);
