// The folders the music library is built from, and the quick test whether the library needs a
// rescan. Each source is switched on by a setting of the global state:
//   0 Internal  "Documents/Music_Files" of the home folder (InternalDir)
//   1 CF card   the CF slot's root followed by CFDir (CF)
//   2 SD card   the SD slot's root followed by SDDir (SD)
//   3 WMP       the music folder of the internal storage, "<home>/Music" (WmpDir)
//   4 Other     the folder OtherDir (Other)
// A source without a root (a card slot that is not configured, an empty OtherDir) holds nothing:
// it is never scanned and no path lies inside it. A card source is present when its slot is
// usable (platform::isCardAvailable) and its folder exists. The settings are the caller's
// (PlayerSettings, the owner's part). Qt thread only.
#pragma once

#include "player/core/TuneAttrStore.h"

class PlayerSettings;

#include <QString>

// Based on int, so that any number is a value of the type: the functions below answer one that
// names no source (their switches' default) instead of reading a value the type cannot hold.
enum LibrarySource : int {
    LibrarySourceInternal = 0,
    LibrarySourceCF = 1,
    LibrarySourceSD = 2,
    LibrarySourceWmp = 3,
    LibrarySourceOther = 4,
    LibrarySourceCount = 5,
};

// The source's root folder, without a final "/"; empty for any other id and for a source
// without a root.
QString musicRootPath(const PlayerSettings& settings, LibrarySource source);
// The same for the sources that no setting moves (Internal and WMP); empty for the others.
QString fixedMusicRootPath(LibrarySource source);
// Whether the source is switched on in the settings.
bool isLibrarySourceEnabled(const PlayerSettings& settings, LibrarySource source);
// Whether the source's storage is there: its root folder exists and, for a card, the card is
// usable. A tune that is missing from a present source is gone; one of an absent source is only
// out of reach.
bool isLibrarySourcePresent(const PlayerSettings& settings, LibrarySource source);
// The enabled source whose root holds the path (component-wise: a file of "Music2" is not inside
// "Music"), in the order Internal, WMP, CF, SD, Other; -1 when none.
int librarySourceOfPath(const PlayerSettings& settings, const QString& path);
// True when no enabled source holds the path.
bool isOutsideLibrarySources(const PlayerSettings& settings, const QString& path);
// Stores a folder chosen under the CF (1) or SD (2) card as CFDir or SDDir, relative to the
// card's root; a folder outside the card's root and other ids change nothing.
void setCardMusicDir(PlayerSettings& settings, LibrarySource source, const QString& folder);

// Entries of one listing of the folder (files and folders, not recursive, hidden entries left
// out); 0 for an empty path or a folder that does not exist.
int countDirEntries(const QString& path);

// What the sources hold now, in the snapshot's form, starting from `previous`: the counts and
// presence of the enabled sources and the free sizes of those present are taken anew; the rest
// keeps its previous values. Other is counted only when OtherDir is set.
StorageSnapshot observeStorage(const PlayerSettings& settings, const StorageSnapshot& previous);
// Whether `live` (from observeStorage) differs from the snapshot of the last scan for an enabled
// source: a count, a card's presence, or a free size by more than kFreeSizeToleranceKiB (the
// free sizes compared as signed differences of their low 32 bits, in KiB).
inline constexpr qint64 kFreeSizeToleranceKiB = 2048;
bool differsFromSnapshot(
    const PlayerSettings& settings, const StorageSnapshot& stored, const StorageSnapshot& live);
// The test against the live storage and the attribute store's snapshot.
bool isLibraryOutdated(const PlayerSettings& settings, const TuneAttrStore& store);
