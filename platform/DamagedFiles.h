// Saved files found damaged. A program that reads one of the files it saves (its settings, a
// list, a library) and finds it cut short, with bytes after or between its contents, of no form
// it writes, larger than the format can ever be, or unreadable, reports it here: the file is kept as a copy
// beside it before anything is written over it, and the report waits until the program shows it.
// The platform words nothing: each program takes the reports (takeDamagedFileReports) and tells
// the user, in its own language, what of each file it kept and where the copy is.
//
// The copy is "<file>.broken"; when that name is taken (an earlier copy, kept for the user) the
// next free one of "<file>.broken-2" ... "<file>.broken-99": an earlier copy is never written
// over. The copy is a second name of the damaged file where the file system allows one (nothing
// is read or written), else a copy made block by block through a fresh "<file>.XXXXXX" file that
// takes its name only once whole, so a copy cut short leaves what removeInterruptedSaves removes.
// Every later save replaces the file by a new one (replaceFileContents), so the copy keeps the
// damaged bytes. Any thread.
#pragma once

#include <QList>
#include <QString>

namespace platform {

enum class Damage {
    Cut, // shorter than its contents say: a save or a copy cut short
    JunkAfter, // bytes that belong to none of its contents follow them
    JunkBetween, // bytes that belong to none of its contents lie between its entries
    NotItsFormat, // nothing of it is of the form the program writes (another file, random bytes)
    TooLarge, // larger than the format can ever be: read no further than that, what was whole used
    Unreadable, // there, but it cannot be read (permission, an I/O error): left as it is
};

struct DamagedFile {
    QString path; // in decodeFileName's form
    Damage damage = Damage::Cut;
    // Where the copy is kept; empty for an unreadable file, and when no copy could be made.
    QString copyPath;
    // How many of its items (titles, values, tunes, paths) the program kept from it; -1 for a
    // file it keeps as one record, field by field.
    int keptItems = -1;

    // The file must stay as it is: it could not be read, or no copy of it could be kept. The
    // program runs on what it kept and writes nothing over the file.
    bool mustStay() const { return damage == Damage::Unreadable || copyPath.isEmpty(); }
};

inline constexpr char kDamagedCopySuffix[] = ".broken";
// "<file>.broken" and "<file>.broken-2" to "<file>.broken-99".
inline constexpr int kMaxDamagedCopies = 99;

// Keeps a copy of the file at `path` beside it under the first free copy name; the copy's name,
// or an empty string when none could be made (nothing of it is then left).
QString keepDamagedCopy(const QString& path);

// Records that the file at `path` is damaged, after keeping a copy of it (not for an unreadable
// file), and logs it; returns the report. A file is reported and copied once a run: a later
// report of the same path returns the first one unchanged and records nothing.
DamagedFile reportDamagedFile(const QString& path, Damage damage, int keptItems = -1);

// The reports recorded since the last call, oldest first: each is handed out once.
QList<DamagedFile> takeDamagedFileReports();

// True when a report of this run says the file at `path` (in decodeFileName's form, as reported)
// must stay as it is. replaceFileContents refuses to write over such a file (EPERM), so that no
// save of any kind loses what it still holds.
bool mustStayAsItIs(const QString& path);

} // namespace platform
