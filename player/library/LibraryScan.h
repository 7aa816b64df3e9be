// Building the music library from its sources (LibrarySources.h): a rescan keeps the entries of
// tunes that are still there, reads the tags only of tunes that are new or whose modification
// stamp changed, and appends new tunes in walk order. A path is looked up through a hash index
// of the key list, so a rescan costs one walk and one modification-time read per tune. Tags come
// from the decoder plug-ins of the plug-in manager the caller hands in (null: none, so every
// title is the file name). Qt thread only.
#pragma once

#include "player/library/LibraryFile.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

class GlobalObj;
class PluginManager;

// What one rescan did, for callers that report it (the command-line driver, tests, benchmarks).
struct LibraryScanReport {
    QStringList tagsRead; // tunes whose tags the decoder read, in scan order
    QStringList dropped; // entries that left the library
    QStringList attributesRemoved; // of those, the tunes whose attribute records went too
    // Tunes left out because the library file cannot hold them, in scan order. A caller with a
    // report names them itself; without one, each is logged (category lumen.player).
    // Their path holds a TAB, CR or LF (the file's field and line breaks):
    QStringList unstorablePaths;
    // Their line would pass kMaxLibraryLineBytes even with a title of one character:
    QStringList overlongLines;
    bool isSaved = false;
};

// The entry text of a music file: its tags read by the decoder (the title falls back to the file
// name as shown, platform::displayFileName) and its modification stamp. Tag texts are shortened,
// longest first, so that the path's whole line fits the file's line limit; empty when even a
// one-character title would not fit. The path is in platform::decodeFileName's form; the second
// form takes the modification time (local time) the caller has already read.
LibraryEntry libraryEntryText(PluginManager* plugins, const QString& path);
LibraryEntry libraryEntryText(PluginManager* plugins, const QString& path, const QDateTime& modified);

// Scans one folder tree into the library: new music files are appended with a fresh entry; a
// known one gets a fresh entry only when its stored stamp differs from its file's. Always true.
bool scanStorageRoot(
    PluginManager* plugins, const QString& folder, QStringList& keys, QMap<QString, LibraryEntry>& entries);

// Rebuilds the library saved at `savePath`, with the owner's settings (the sources), plug-in
// manager, attribute store, library flag and main window:
// 1. loads that file (what was in memory is dropped);
// 2. drops the entries of tunes outside the enabled sources, of a card that is out, or whose
//    file is gone; the attribute record goes with the entry except for a card that is out, so
//    the play counts, rates and comments of its tunes come back with the card;
// 3. scans the enabled sources (Internal, WMP, CF, SD, Other) and records the storage snapshot
//    in the attribute store;
// 4. saves the library to `savePath`; a failed save shows the message "Unable to save file"
//    and leaves the old file;
// 5. clears the library's needs-update flag and has the main window refresh its library icon.
// Always true.
bool rescanLibrary(GlobalObj& global, const QString& savePath, QStringList& keys,
    QMap<QString, LibraryEntry>& entries, LibraryScanReport* report = nullptr);
