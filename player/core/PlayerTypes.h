// Enumerations shared by every part of the player: play orders, list modes, play states, list
// columns and the ids of the event bus. Values are stored in the configuration file and sent
// on the event bus, so they never change.
#pragma once

enum PlayOrderMode {
    PlayOrderNormal = 0,
    PlayOrderRepeatAll = 1,
    PlayOrderRepeatOne = 2,
    PlayOrderRandom = 3,
    PlayOrderRandomRepeat = 4,
    PlayOrderSingle = 5, // play one tune and stop
    PlayOrderSmartplay = 6, // random order with a limit
    PlayOrderCount = 7,
};

// The orders that shuffle the queue.
inline bool isRandomOrder(int mode)
{
    return mode == PlayOrderRandom || mode == PlayOrderRandomRepeat || mode == PlayOrderSmartplay;
}

enum ListMode {
    ListModeFile = 0,
    ListModePlaylist = 1,
    ListModeLibrary = 2,
    ListModeCount = 3,
};

// The library sub-view ("LibraryMode").
enum LibraryViewKind {
    LibraryViewLibrary = 0,
    LibraryViewAll = 1,
    LibraryViewArtist = 2,
    LibraryViewAlbum = 3,
    LibraryViewGenre = 4,
    LibraryViewCount = 5,
};

enum PlayState {
    PlayStateStopped = 0,
    PlayStatePlaying = 1,
    PlayStatePaused = 2,
};

enum ListColumn {
    ColumnNone = -1,
    ColumnPath = 0,
    ColumnName = 1,
    ColumnSize = 2,
    ColumnDate = 3,
    ColumnTitle = 4,
    ColumnArtist = 5,
    ColumnAlbum = 6,
    ColumnGenre = 7,
    ColumnPlayTime = 8,
    ColumnTrack = 9,
    ColumnPlayCount = 10,
    ColumnLastPlayDate = 11,
    ColumnComment = 12,
    ColumnUserRating = 13,
    ColumnCount = 14,
};

// Ids of EventMsg::sigEvent(id, value, flag).
enum EventId {
    EvPlayMode = 1, // value: the new PlayOrderMode
    EvListMode = 2, // value: the new ListMode
    EvView = 3, // value: 0 list view, 1 playing view
    EvDisplayOff = 4, // value: 1 display off, 0 on
    EvMediaChanged = 5, // the list of tunes changed
    EvTuneChanged = 6, // the play queue's current tune changed
    EvPlayState = 7, // value: the PlayState
    EvPlayTime = 8, // value: elapsed seconds of the current tune; flag 1
    EvVolume = 9, // value: output volume (left channel)
    EvForeground = 10, // value: 1 in front, 0 not
    EvFullscreen = 11, // value: 1 full screen shown, 0 not
};

// Smartplay limit kinds ("Random2Type").
enum SmartplayLimitType {
    SmartplayLimitOff = 0,
    SmartplayLimitTunes = 1,
    SmartplayLimitMinutes = 2,
    SmartplayLimitTimeOfDay = 3,
    SmartplayLimitTypeCount = 4,
};
