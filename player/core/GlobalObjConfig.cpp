// GlobalObj: the "TuneDeck" configuration file. Groups and keys are read and written in one
// order; every value has a default, and a value outside its range takes the default.
#include "player/core/GlobalObj.h"

#include "platform/Config.h"
#include "platform/PlatformPaths.h"
#include "player/core/LibraryServices.h"
#include "player/core/SystemHelpers.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Group and key names of the configuration file.
const QString GroupColumnView = QStringLiteral("ColumnView");
// These strings are the stored form of the file. If one changes, readConfig misses the group that
// an earlier run wrote and falls back to the defaults.
const QString GroupParameters = QStringLiteral("Parameters");
const QString GroupKey = QStringLiteral("Key");
const QString GroupLibrary = QStringLiteral("Library");
const QString GroupSearch = QStringLiteral("Search");
const QString GroupRandom2 = QStringLiteral("Random2");

// The handheld's music folder, which the player opened first.
const QString DefaultCurrentDir = QStringLiteral("/home/tavrin/Documents/Music_Files");

// A stored value outside low to high is replaced by the default, not moved to the nearer bound:
// with a range of 0 to 2 and a default of 0, a stored 3 gives 0, not 2. Both bounds are allowed
// values. The default itself is not tested, so the caller must pass a usable one.
int readRanged(const platform::Config& config, const QString& key, int defaultValue, int low, int high)
{
    const int value = config.readNumEntry(key, defaultValue);
    return (value >= low && value <= high) ? value : defaultValue;
}

// A null value becomes the empty string.
QString readText(const platform::Config& config, const QString& key)
{
    const QString value = config.readEntry(key);
    return value.isNull() ? QLatin1String("") : value;
}

// Column ids are taken modulo the number of columns; every negative id means "no column".
int normaliseColumn(int id)
{
    // The sign is tested first because % keeps the sign of its left operand, so a negative id
    // could otherwise give a negative remainder. An id equal to ColumnCount wraps to 0.
    return id < 0 ? int(ColumnNone) : id % ColumnCount;
}

} // namespace

// Fills the members group by group, then settles which playlist is current by looking at the disk.
// The order matters: LastFocus falls back on the folder found just before it, and LibraryFirst can
// override the ListMode already read. screenWidth must be set before the call, since the default
// layout takes half of it.
void GlobalObj::readConfig()
{
    // Set before anything is read, so the flag tells that reading has begun, not that it has
    // finished.
    hasReadConfig_ = true;
    platform::Config config(QString::fromLatin1(ConfigName));

    config.setGroup(GroupColumnView);
    // Every slot is emptied first, because the default layout fills only three columns and one
    // width and would leave values of an earlier read in the others.
    for (int i = 0; i < ColumnSlots; ++i) {
        columnLayout[i] = ColumnNone;
        columnWidths[i] = 0;
    }
    // Key "0" decides for the whole layout: when it is absent or holds -1, the default columns are
    // used and the keys of the other slots are not read. A screenWidth of 640 then gives the title
    // 320, while the other widths stay 0.
    if (config.readNumEntry(QStringLiteral("0"), -1) == -1) {
        columnLayout[0] = ColumnTitle;
        columnLayout[1] = ColumnArtist;
        columnLayout[2] = ColumnPlayTime;
        columnWidths[0] = screenWidth / 2;
    } else {
        for (int i = 0; i < ColumnSlots; ++i) {
            columnLayout[i] = normaliseColumn(config.readNumEntry(QString::number(i), -1));
            // The width of the column under key "3" is stored under "3w". A negative width becomes
            // 0.
            columnWidths[i] = qMax(0, config.readNumEntry(QString::number(i) + QLatin1Char('w'), 0));
        }
    }
    sortColumn = readRanged(config, QStringLiteral("SortColumn"), 0, 0, ColumnCount - 1);
    ascending = config.readNumEntry(QStringLiteral("Ascending"), 1);

    config.setGroup(GroupParameters);
    // The default is a path of the handheld too, so it passes through the same conversion as a
    // stored one. If the result is not an existing folder, the working directory "." takes its
    // place.
    currentDir = handheldToLocalPath(config.readEntry(QStringLiteral("CurrentDir"), DefaultCurrentDir));
    if (!QFileInfo(currentDir).isDir())
        currentDir = QStringLiteral(".");
    lastFocus = handheldToLocalPath(config.readEntry(QStringLiteral("LastFocus"), currentDir));
    // A focus outside the current folder is dropped: with folder /a/b, the focus /c/d.mp3 becomes
    // empty. The test is left out for ".", because an absolute path does not start with a dot and
    // would be lost each time.
    if (currentDir != QLatin1String(".") && !lastFocus.startsWith(currentDir))
        lastFocus = QLatin1String("");
    listMode = readRanged(config, QStringLiteral("ListMode"), ListModeLibrary, 0, ListModeCount - 1);
    playOrderMode
        = readRanged(config, QStringLiteral("RepeatRandom"), PlayOrderNormal, 0, PlayOrderCount - 1);
    repeat = config.readBoolEntry(QStringLiteral("Repeat"), false);
    displayColumn = config.readNumEntry(QStringLiteral("DisplayColumn"), 1);
    // Here a value out of range moves to the nearer limit, unlike in readRanged: 0 gives 1, and
    // too large a count gives MaxPlaylists.
    numOfPlaylist = qBound(1, config.readNumEntry(QStringLiteral("NumOfPlaylist"), 1), MaxPlaylists);
    listOverPlayback = readRanged(config, QStringLiteral("ListOverPlayback"), 0, 0, 1);
    changeScreenWhenStop = config.readNumEntry(QStringLiteral("ChangeScreenWhenStop"), 0);
    playlistSort = readRanged(config, QStringLiteral("PlaylistSort"), 0, 0, 1);
    changePlaybackScreen = readRanged(config, QStringLiteral("ChangePlaybackScreen"), 0, 0, 2);
    lastPlaylistFocus = config.readEntry(QStringLiteral("LastPlaylistFocus"));
    currentPlaylist = handheldToLocalPath(config.readEntry(QStringLiteral("CurrentPlaylist")));
    bufferSize = config.readNumEntry(QStringLiteral("BufferSize"), DefaultBufferSize);
    // Tested here and not through readRanged, so that the refused number can be logged before the
    // default overwrites it.
    if (bufferSize < MinBufferSize || bufferSize > MaxBufferSize) {
        qDebug("wrong buffer size=%d", bufferSize);
        bufferSize = DefaultBufferSize;
    }

    config.setGroup(GroupKey);
    // 0 to 2 are the modes that setCancelKeyMode, setCursorKeyMode and setShuttleKeyMode accept.
    // Only the numbers are read here; the key table changes when those functions are called with
    // them.
    cancelKeyMode = readRanged(config, QStringLiteral("List-Cancel"), 0, 0, 2);
    cursorKeyMode = readRanged(config, QStringLiteral("List-LR"), 0, 0, 2);
    shuttleKeyMode = readRanged(config, QStringLiteral("Play-Shuttle"), 0, 0, 2);

    config.setGroup(GroupLibrary);
    // Must stay after the reading of ListMode, which it overrides. A missing key counts as true,
    // so a first run starts in the library; writeConfig stores false, and from then on the stored
    // ListMode stands.
    if (config.readBoolEntry(QStringLiteral("LibraryFirst"), true))
        listMode = ListModeLibrary;
    libraryMode
        = readRanged(config, QStringLiteral("LibraryMode"), LibraryViewLibrary, 0, LibraryViewCount - 1);
    currentLibrary = readText(config, QStringLiteral("CurrentLibrary"));
    lastFocusLibrary = readText(config, QStringLiteral("LastFocusLibrary"));
    lastFocusLibrary2 = readText(config, QStringLiteral("LastFocusLibrary2"));
    useInternalDir = config.readBoolEntry(QStringLiteral("InternalDir"), true);
    // Without a stored value, the answer depends on whether the music folder exists at this
    // moment. Once writeConfig has stored it, a folder that appears or goes away no longer changes
    // it.
    useWmpDir = config.readBoolEntry(QStringLiteral("WmpDir"), QFileInfo(musicFolder()).isDir());
    useCF = config.readBoolEntry(QStringLiteral("CF"), true);
    useSD = config.readBoolEntry(QStringLiteral("SD"), true);
    useOther = config.readBoolEntry(QStringLiteral("Other"), false);
    cfDir = readText(config, QStringLiteral("CFDir"));
    sdDir = readText(config, QStringLiteral("SDDir"));
    otherDir = readText(config, QStringLiteral("OtherDir"));
    effectOn = config.readBoolEntry(QStringLiteral("EffectOn"), false);
    musicNameOn = config.readBoolEntry(QStringLiteral("MusicNameOn"), false);
    nextTitleOn = config.readBoolEntry(QStringLiteral("NextTitleOn"), false);
    libraryNeedsUpdate = config.readBoolEntry(QStringLiteral("NeedUpdateLibrary"), false);
    libraryLimit.setEnabled(config.readBoolEntry(QStringLiteral("LimitEnabled"), false));
    libraryLimit.setAndOr(config.readNumEntry(QStringLiteral("LimitAndOr"), 0));
    // With nothing stored, the first condition gets item 2 and the others 0. The item is passed
    // together with its text because setCondition holds a play count as nine digits: "12" becomes
    // "000000012", and a text that is no number becomes "000000000".
    for (int n = 0; n < LibraryLimit::ConditionCount; ++n) {
        const QString number = QString::number(n);
        const int item = config.readNumEntry(QStringLiteral("LimitItem") + number, n == 0 ? 2 : 0);
        const QString text = config.readEntry(QStringLiteral("LimitStr") + number, QLatin1String(""));
        const int matchType = config.readNumEntry(QStringLiteral("LimitMatchType") + number, 0);
        libraryLimit.setCondition(n, item, text, matchType);
    }

    config.setGroup(GroupSearch);
    searchStrings.clear();
    // Reading stops at the first missing or empty string, so the stored numbers must have no gap:
    // with only SearchStr0 and SearchStr2 present, just the first is taken.
    for (int n = 0; n < MaxSearchStrings; ++n) {
        const QString text
            = config.readEntry(QStringLiteral("SearchStr") + QString::number(n), QLatin1String(""));
        if (text.isEmpty())
            break;
        searchStrings << text;
    }

    config.setGroup(GroupRandom2);
    const int limitType = readRanged(
        config, QStringLiteral("Random2Type"), SmartplayLimitOff, 0, SmartplayLimitTypeCount - 1);
    smartPlay.setLimitType(limitType);
    // With the limit off, the remaining keys are not read and smartPlay keeps the values it
    // already had.
    if (limitType != SmartplayLimitOff) {
        smartPlay.setLimitNum(qMax(0, config.readNumEntry(QStringLiteral("Random2Num"), 0)));
        const QString lastFile
            = handheldToLocalPath(config.readEntry(QStringLiteral("Random2LastFile"), QLatin1String("")));
        const QString title = config.readEntry(QStringLiteral("Random2LastFileTitle"), QLatin1String(""));
        const int seconds = qMax(0, config.readNumEntry(QStringLiteral("Random2LastFileTime"), 0));
        smartPlay.setLastFile(lastFile, title, seconds);
    }

    LibraryServices& library = libraryServices();
    // Only a regular file can be a playlist (a stored path may name a device or a folder).
    if (currentPlaylist.isEmpty() || !QFileInfo(currentPlaylist).isFile())
        currentPlaylist = library.findExistingPlaylist();
    // The path is empty here only if findExistingPlaylist() returned none. The file list is then
    // cleared by hand, so that it does not keep the entries of an earlier playlist.
    if (!currentPlaylist.isEmpty()) {
        library.readPlaylistFile(currentPlaylist, currentPlaylistFiles);
    } else {
        currentPlaylistFiles.clear();
        library.createDefaultPlaylist(tr("Playlist%1.m3u"));
        if (currentPlaylist.isEmpty()) // when this object is not (yet) the global one
            currentPlaylist = library.findExistingPlaylist();
    }
}

// Paths of the user folder of old versions are written as the user's folder.
static QString rewriteOldUserFolder(QString path)
{
    // Works on a copy, so the caller's member keeps its text and only the stored path changes:
    // with the home folder /home/user, /home/root/a.mp3 is stored as /home/user/a.mp3.
    return path.replace(QLatin1String("/home/root/"), platform::homeDir() + QLatin1Char('/'));
}

// Group and key names must match those in readConfig, or a value silently reads back as its
// default. The members are written as they stand, without a look at hasReadConfig_, so a call
// before readConfig replaces the stored settings with whatever they hold then.
bool GlobalObj::writeConfig()
{
    platform::Config config(QString::fromLatin1(ConfigName));

    config.setGroup(GroupColumnView);
    for (int i = 0; i < ColumnSlots; ++i) {
        // Empty slots are written as well, so that a removed column does not come back from an
        // older entry.
        config.writeEntry(QString::number(i), columnLayout[i]);
        config.writeEntry(QString::number(i) + QLatin1Char('w'), columnWidths[i]);
    }
    config.writeEntry(QStringLiteral("SortColumn"), sortColumn);
    config.writeEntry(QStringLiteral("Ascending"), ascending);

    config.setGroup(GroupParameters);
    config.writeEntry(QStringLiteral("CurrentDir"), rewriteOldUserFolder(currentDir));
    config.writeEntry(QStringLiteral("LastFocus"), rewriteOldUserFolder(lastFocus));
    config.writeEntry(QStringLiteral("ListMode"), listMode);
    config.writeEntry(QStringLiteral("RepeatRandom"), playOrderMode);
    config.writeEntry(QStringLiteral("Repeat"), repeat);
    config.writeEntry(QStringLiteral("DisplayColumn"), displayColumn);
    config.writeEntry(QStringLiteral("NumOfPlaylist"), numOfPlaylist);
    config.writeEntry(QStringLiteral("ListOverPlayback"), listOverPlayback);
    config.writeEntry(QStringLiteral("ChangeScreenWhenStop"), changeScreenWhenStop);
    config.writeEntry(QStringLiteral("PlaylistSort"), playlistSort);
    config.writeEntry(QStringLiteral("ChangePlaybackScreen"), changePlaybackScreen);
    config.writeEntry(QStringLiteral("LastPlaylistFocus"), lastPlaylistFocus);
    config.writeEntry(QStringLiteral("CurrentPlaylist"), currentPlaylist);
    config.writeEntry(QStringLiteral("BufferSize"), bufferSize);

    config.setGroup(GroupKey);
    config.writeEntry(QStringLiteral("List-Cancel"), cancelKeyMode);
    config.writeEntry(QStringLiteral("List-LR"), cursorKeyMode);
    config.writeEntry(QStringLiteral("Play-Shuttle"), shuttleKeyMode);

    config.setGroup(GroupLibrary);
    // Ends the override in readConfig. Without this entry each start would open in the library,
    // whatever ListMode holds.
    config.writeEntry(QStringLiteral("LibraryFirst"), false);
    config.writeEntry(QStringLiteral("LibraryMode"), libraryMode);
    config.writeEntry(QStringLiteral("CurrentLibrary"), currentLibrary);
    config.writeEntry(QStringLiteral("LastFocusLibrary"), lastFocusLibrary);
    config.writeEntry(QStringLiteral("LastFocusLibrary2"), lastFocusLibrary2);
    config.writeEntry(QStringLiteral("InternalDir"), useInternalDir);
    config.writeEntry(QStringLiteral("WmpDir"), useWmpDir);
    config.writeEntry(QStringLiteral("CF"), useCF);
    config.writeEntry(QStringLiteral("SD"), useSD);
    config.writeEntry(QStringLiteral("Other"), useOther);
    config.writeEntry(QStringLiteral("CFDir"), cfDir);
    config.writeEntry(QStringLiteral("SDDir"), sdDir);
    config.writeEntry(QStringLiteral("OtherDir"), otherDir);
    config.writeEntry(QStringLiteral("EffectOn"), effectOn);
    config.writeEntry(QStringLiteral("MusicNameOn"), musicNameOn);
    config.writeEntry(QStringLiteral("NextTitleOn"), nextTitleOn);
    config.writeEntry(QStringLiteral("NeedUpdateLibrary"), libraryNeedsUpdate);
    config.writeEntry(QStringLiteral("LimitEnabled"), libraryLimit.isEnabled());
    config.writeEntry(QStringLiteral("LimitAndOr"), libraryLimit.andOr());
    for (int n = 0; n < LibraryLimit::ConditionCount; ++n) {
        const QString number = QString::number(n);
        // condition(n) returns a play count without its leading zeros, so a held "000000012" is
        // stored as "12" and padded again on the next read.
        const LibraryLimit::Condition condition = libraryLimit.condition(n);
        config.writeEntry(QStringLiteral("LimitItem") + number, condition.item);
        config.writeEntry(QStringLiteral("LimitStr") + number, condition.text);
        config.writeEntry(QStringLiteral("LimitMatchType") + number, condition.matchType);
    }

    config.setGroup(GroupSearch);
    // Goes through all slots, not just the used ones: with two strings, SearchStr0 and SearchStr1
    // are written and the later keys removed. Strings beyond MaxSearchStrings are not stored.
    for (int n = 0; n < MaxSearchStrings; ++n) {
        const QString key = QStringLiteral("SearchStr") + QString::number(n);
        if (n < searchStrings.size())
            config.writeEntry(key, searchStrings.at(n));
        else
            config.removeEntry(key); // a shorter list must not read back stale strings
    }

    config.setGroup(GroupRandom2);
    config.writeEntry(QStringLiteral("Random2Type"), smartPlay.limitType());
    // This and the last-file values are written even when the limit is off, although readConfig
    // then skips them.
    config.writeEntry(QStringLiteral("Random2Num"), smartPlay.limitNum());
    config.writeEntry(QStringLiteral("Random2LastFile"), smartPlay.lastFile());
    config.writeEntry(QStringLiteral("Random2LastFileTitle"), smartPlay.lastFileTitle());
    config.writeEntry(QStringLiteral("Random2LastFileTime"), smartPlay.lastFileTime());

    return config.write();
}
