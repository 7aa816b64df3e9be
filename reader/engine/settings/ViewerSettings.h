// The user's settings record and its file: one fixed-size record of 11396 bytes, little-endian,
// "RUD2.2" magic, at $HOME/lumenReader. The record is kept as named fields; the file image is
// encoded and decoded field by field at the offsets beside each field. Bytes of the file that
// belong to no field are kept in `fileImage` and written back unchanged.
#pragma once

#include "reader/engine/state/SettingsRecord.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// Field-by-field encoding of the record into its 11396-byte file image (starting from
// `fileImage`, so unlisted bytes survive) and back.
void encodeSettings(const ViewerSettings& settings, std::uint8_t* out);
void decodeSettings(const std::uint8_t* image, ViewerSettings& settings);

// The settings file's path: the home folder (empty when unknown) followed by "/lumenReader",
// whole, in local bytes. Empty when that, or the name of the fresh file a save writes beside it,
// is longer than the system names a file (PATH_MAX with its terminator): the settings are then
// neither read nor written, and engine start says so.
QByteArray settingsFilePath();

// Defaults, then the file over them, then the repairs and range checks that keep every index
// usable; true when the file was read. A file that is there but cannot be read (no permission,
// an I/O error, a folder or a FIFO in its place) leaves the defaults and is marked unreadable.
// A damaged file is reported (platform/DamagedFiles.h), its copy kept beside it, and what is
// whole of it used: of a cut file the bytes there, of a longer one its first record (no more is
// read); one that does not begin with the magic's "RUD" is read as it stands, as every file is,
// through the range checks. When no copy can be kept it is not written over, as an unreadable
// file. Needs the engine's settings record (theSettings).
bool loadSettings();
// True when the last loadSettings found a settings file it could not read. The file is then kept
// as it is: saveSettings writes nothing (and returns false) until a later load reads it (the same
// for a damaged file of which no copy could be kept).
bool settingsFileUnreadable();
// What the last loadSettings found of the settings file. What a damaged file names (the book to
// resume) may be anything, unless its record was read whole.
enum class SettingsFileState {
    Whole, // a whole file, or none
    RecordWhole, // damaged, but its record was read whole: bytes follow it
    Damaged, // cut short, or not of this program's form
};
SettingsFileState settingsFileState();
// Writes the record to the settings file atomically (temporary file in the same folder, rename),
// through a symbolic link to its target and keeping the file's permission bits. False, after the
// warning "設定ファイルの書きこみに失敗しました。", when it could not be written; the file on
// disk is then left as it was. False without a warning while the file is unreadable. With a
// structured book open its option and user-data files are written after the settings file; when
// they cannot be, the same warning is shown and the result is false.
bool saveSettings(bool withPosition, bool withWindowState);

// Makes the book at `path` the current book (the settings' book path) and the first of the
// recent-book list, most recent first; paths match only when exactly equal. False, with nothing
// changed, when the path does not fit the record's 256-byte path fields: it is never kept cut.
bool addRecentBook(const char* path);
// Zeroes the entry and marks its four jump slots empty (offset -1).
void clearRecentEntry(RecentBookEntry* entry);
// Takes the entries of the book at the local path (`length` bytes) out of the recent books (the
// first only, or all), moving the later ones up; returns how many went.
int removeRecentBooks(ViewerSettings& settings, const char* localPath, std::size_t length, bool firstOnly);

// Display presets 0..5 (other numbers do nothing).
void restorePresetDefaults();
void savePreset(int n);
void loadPreset(int n);
