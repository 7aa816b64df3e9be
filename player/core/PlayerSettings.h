// The player's configuration values - preferences, list columns, the places last shown, the play
// order, the Smartplay limit and the search strings - and the "TuneDeck" Config file that keeps
// them, with the values of the view state and of the library that the file also keeps (list and
// library modes; the library limit and its rebuild flag). Groups and keys are read and written in
// one order (their names are in PlayerConfigKeys.h); every value has a default, and a value out
// of its range takes the default. Held by GlobalObj. Qt thread only.
#pragma once

#include "player/core/PlayerTypes.h"
#include "player/core/SmartPlayState.h"

#include <QString>
#include <QStringList>

struct LibraryModel;
struct UiState;

class PlayerSettings {
public:
    static constexpr int ColumnSlots = 14;

    // Configuration limits and defaults.
    static constexpr int DefaultBufferSize = 0x200000; // 2 MiB of read-ahead in all
    static constexpr int MinBufferSize = 0x8000;
    static constexpr int MaxBufferSize = 0x800000;
    static constexpr int MaxPlaylists = 100;
    static constexpr int MaxSearchStrings = 10;

    PlayerSettings();

    // Reads every value of the file (the default columns take half of `ui`'s screen width, so set
    // the screen first). A file that cannot be read is told (message 23); then hasLoaded() stays
    // false, and the caller must not save over it.
    void load(UiState& ui, LibraryModel& library);
    // False when the file could not be written (it is then kept as it was).
    bool save(const UiState& ui, const LibraryModel& library) const;
    // Whether load() read the file (or found none); false before.
    bool hasLoaded() const { return hasLoaded_; }
    static QString filePath();

    // List columns: ListColumn id at display position 0..13 (-1 none) and width in pixels.
    int columnLayout[ColumnSlots];
    int columnWidths[ColumnSlots];

    // Locations.
    QString currentDir; // "." stands for the list of storage roots
    QString currentPlaylist;
    QString lastFocus;
    QString lastPlaylistFocus;
    QString currentLibrary; // library category, empty when none
    QString lastFocusLibrary;
    QString lastFocusLibrary2;

    QStringList searchStrings;
    SmartPlayState smartPlay;
    int playOrderMode = PlayOrderNormal;
    bool repeat = false; // "Repeat": repeat all in Smartplay

    // Preferences.
    int changePlaybackScreen = 0; // 0 playing view, 1 list view, 2 display off on start
    int listOverPlayback = 0;
    int changeScreenWhenStop = 0;
    int playlistSort = 0;
    int sortColumn = 0;
    int ascending = 1;
    int bufferSize = DefaultBufferSize; // bytes, MinBufferSize..MaxBufferSize
    int displayColumn = 1;
    int numOfPlaylist = 1; // 1..MaxPlaylists
    int cancelKeyMode = 0; // "List-Cancel" 0..2
    int cursorKeyMode = 0; // "List-LR" 0..2
    int shuttleKeyMode = 0; // "Play-Shuttle" 0..2
    bool useInternalDir = true;
    bool useWmpDir = true;
    bool useCF = true;
    bool useSD = true;
    bool useOther = false;
    QString cfDir;
    QString sdDir;
    QString otherDir;
    bool effectOn = false;
    bool musicNameOn = false;
    bool nextTitleOn = false;

private:
    bool hasLoaded_ = false;
};
