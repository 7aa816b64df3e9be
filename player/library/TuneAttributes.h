// The attribute file: the tune attribute store (player/core/TuneAttrStore.h) on disk, beside the
// library file with ".attr2" appended to its name. UTF-8 text, lines ending with LF:
//   line 1: the storage snapshot, TuneAttrStore::headerText();
//   then one line per record in path order: path TAB musicInfoToText(record), that is
//   path TAB play count TAB last play date TAB rate TAB comment TAB.
// Counts and rates are signed decimal, the date unsigned decimal (seconds since 1970 UTC in 32
// bits; a negative date of an older file is read as the same 32 bits). The file is read once per
// run, the first time the library is loaded, and written whole when the player closes. Qt thread
// only.
#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;
class TuneAttrStore;
struct LibraryModel;
struct MusicInfo;

// The longest record line kept, in bytes without its LF; longer lines are skipped whole.
inline constexpr int MaxAttributeLineBytes = 1 << 20;

// The attribute file of a library file.
QString attributeFilePath(const QString& libraryFilePath);

// What follows the path's TAB in a record line: count, date, rate, comment, each followed by a
// TAB. The rate is written clamped to 0..5 and the comment without TAB, CR or LF.
QString musicInfoToText(const MusicInfo& info);
// The last play date as "yyyy/mm/dd" of the local date; empty when never played.
QString dateText(const MusicInfo& info);

// A file found damaged is reported (platform/DamagedFiles.h), its copy kept beside it, with the
// records kept of it: one whose last line has no LF (that line is not taken: a save cut short
// when it begins as a record does, else bytes after the records), one with lines that are no
// record (after the last record, or between records), and one larger than any attribute file
// (read no further than that: the whole records before it are kept, and the file is written
// again at the close). One that is there but cannot be read is reported too.
// The store's side of a run: AttributeRead as below; the boolean form reads into the store the
// first time it is called in a run (the store's needs-load flag), and then returns true; later
// calls do nothing and return false. A missing or unreadable file leaves the store empty and sets
// the library's libraryNeedsUpdate; one that is there but cannot be read leaves the flag set, so
// the file is never written over.
enum class AttributeRead {
    Skipped, // the store had been read already
    Missing, // no readable file: the store is empty
    Read,
};
AttributeRead readAttributeFile(const QString& path, TuneAttrStore& store);
bool readAttributeFile(const QString& path, TuneAttrStore& store, LibraryModel& library);
// Writes the store to the file. While the store was never read in this run it does not hold the
// file's records: the file is then left as it is (true). False, with message 16 shown and the old
// file kept, when the file cannot be written.
bool writeAttributeFile(const QString& path, const TuneAttrStore& store);
// Deletes the file and empties the store's records (the snapshot and needs-load flag stay).
// Always true.
bool removeAttributeFile(const QString& path, TuneAttrStore& store);

// The format alone: header and records from a device into the store (records are added with
// TuneAttrStore::set; the snapshot fields the header holds are replaced), and the file's bytes
// for a store. `skippedLines` (may be null) counts the lines after the header that are no record
// (empty lines are none of those): without a TAB, or whose path is empty, not absolute or holds
// a NUL byte.
void readAttributeRecords(QIODevice& device, TuneAttrStore& store, int* skippedLines = nullptr);
QByteArray attributeFileText(const TuneAttrStore& store);
