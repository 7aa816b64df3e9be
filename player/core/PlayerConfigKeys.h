// The names in the player's configuration file "TuneDeck": its groups and keys, as the user's
// file stores them (so they never change). Reading and writing both take them from here.
#pragma once

#include <QString>

namespace playerconfig {

// The bare name, without folder or extension: PlayerSettings hands it to platform::Config as it
// stands, while PlayerSettings::filePath() adds the configuration folder and ".conf".
inline const QString FileName = QStringLiteral("TuneDeck");

namespace group {
// A key is looked up in the group chosen by the last setGroup() call, so code that reads or writes
// has to select one of these groups before it uses the names in namespace key.
inline const QString ColumnView = QStringLiteral("ColumnView");
inline const QString Parameters = QStringLiteral("Parameters");
inline const QString Key = QStringLiteral("Key");
inline const QString Library = QStringLiteral("Library");
inline const QString Search = QStringLiteral("Search");
inline const QString Random2 = QStringLiteral("Random2");
} // namespace group

namespace key {

// "ColumnView": the column at display position i is key "i", its width key "iw".
inline QString columnId(int position)
{
    // Positions count from 0. Slot 3 has the id key "3" and the width key "3w", so the two keys of
    // a slot differ only by the suffix and cannot collide within the group.
    return QString::number(position);
}
inline QString columnWidth(int position)
{
    return QString::number(position) + QLatin1Char('w');
}
inline const QString SortColumn = QStringLiteral("SortColumn");
inline const QString Ascending = QStringLiteral("Ascending");

// "Parameters".
inline const QString CurrentDir = QStringLiteral("CurrentDir");
inline const QString LastFocus = QStringLiteral("LastFocus");
inline const QString ListMode = QStringLiteral("ListMode");
// Holds the PlayOrderMode as a number, 0 to 6; "Repeat" on the next line is a separate yes/no
// value.
inline const QString RepeatRandom = QStringLiteral("RepeatRandom");
inline const QString Repeat = QStringLiteral("Repeat");
inline const QString DisplayColumn = QStringLiteral("DisplayColumn");
inline const QString NumOfPlaylist = QStringLiteral("NumOfPlaylist");
inline const QString ListOverPlayback = QStringLiteral("ListOverPlayback");
inline const QString ChangeScreenWhenStop = QStringLiteral("ChangeScreenWhenStop");
inline const QString PlaylistSort = QStringLiteral("PlaylistSort");
inline const QString ChangePlaybackScreen = QStringLiteral("ChangePlaybackScreen");
inline const QString LastPlaylistFocus = QStringLiteral("LastPlaylistFocus");
inline const QString CurrentPlaylist = QStringLiteral("CurrentPlaylist");
inline const QString BufferSize = QStringLiteral("BufferSize");

// "Key".
inline const QString ListCancel = QStringLiteral("List-Cancel");
inline const QString ListLR = QStringLiteral("List-LR");
inline const QString PlayShuttle = QStringLiteral("Play-Shuttle");

// "Library".
inline const QString LibraryFirst = QStringLiteral("LibraryFirst");
inline const QString LibraryMode = QStringLiteral("LibraryMode");
inline const QString CurrentLibrary = QStringLiteral("CurrentLibrary");
inline const QString LastFocusLibrary = QStringLiteral("LastFocusLibrary");
inline const QString LastFocusLibrary2 = QStringLiteral("LastFocusLibrary2");
// In spite of their names, "InternalDir" and "WmpDir" hold yes/no switches, as do "CF", "SD" and
// "Other". The folder texts are under "CFDir", "SDDir" and "OtherDir".
inline const QString InternalDir = QStringLiteral("InternalDir");
inline const QString WmpDir = QStringLiteral("WmpDir");
inline const QString CF = QStringLiteral("CF");
inline const QString SD = QStringLiteral("SD");
inline const QString Other = QStringLiteral("Other");
inline const QString CFDir = QStringLiteral("CFDir");
inline const QString SDDir = QStringLiteral("SDDir");
inline const QString OtherDir = QStringLiteral("OtherDir");
inline const QString EffectOn = QStringLiteral("EffectOn");
inline const QString MusicNameOn = QStringLiteral("MusicNameOn");
inline const QString NextTitleOn = QStringLiteral("NextTitleOn");
inline const QString NeedUpdateLibrary = QStringLiteral("NeedUpdateLibrary");
inline const QString LimitEnabled = QStringLiteral("LimitEnabled");
// Stored as the number 0 or 1 rather than as a boolean entry; on reading, every non-zero number
// counts as set.
inline const QString LimitAndOr = QStringLiteral("LimitAndOr");
// Condition n of the library limit: "LimitItem<n>", "LimitStr<n>", "LimitMatchType<n>".
inline QString limitItem(int n)
{
    // n counts from 0, so the first condition is under "LimitItem0". The three keys with the same
    // n together make one condition.
    return QStringLiteral("LimitItem") + QString::number(n);
}
inline QString limitStr(int n)
{
    return QStringLiteral("LimitStr") + QString::number(n);
}
inline QString limitMatchType(int n)
{
    return QStringLiteral("LimitMatchType") + QString::number(n);
}

// "Search": search string n is "SearchStr<n>".
inline QString searchStr(int n)
{
    // n runs from 0 without gaps, because loading stops at the first string that is missing or
    // empty.
    return QStringLiteral("SearchStr") + QString::number(n);
}

// "Random2", the Smartplay settings.
inline const QString Random2Type = QStringLiteral("Random2Type");
// This key and the three after it are read only when "Random2Type" holds a limit other than off,
// although saving writes them in either case.
inline const QString Random2Num = QStringLiteral("Random2Num");
inline const QString Random2LastFile = QStringLiteral("Random2LastFile");
inline const QString Random2LastFileTitle = QStringLiteral("Random2LastFileTitle");
inline const QString Random2LastFileTime = QStringLiteral("Random2LastFileTime");

} // namespace key
} // namespace playerconfig
