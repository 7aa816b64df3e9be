// The "TuneDeck" configuration file, read into and written from the settings, the view state and
// the library model.
#include "player/core/PlayerSettings.h"

#include "platform/Config.h"
#include "platform/LocalFiles.h"
#include "platform/PlatformPaths.h"
#include "player/core/DlgError.h"
#include "player/core/LibraryModel.h"
#include "player/core/PlayerConfigKeys.h"
#include "player/core/SystemHelpers.h"
#include "player/core/UiState.h"
#include "player/core/PlayerLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

namespace group = playerconfig::group;
namespace key = playerconfig::key;

// Both bounds are inclusive, and a value outside them is replaced by the default, not moved to the
// nearer bound: a stored sort column of 14, with the range 0..13, gives 0. The default itself is
// not checked, so callers must pass one that lies in the range.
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
    // With 14 columns, a stored 16 becomes 2 (ColumnSize) and a stored -5 becomes -1 (ColumnNone).
    // Negative ids have to be caught first, since % keeps the sign in C++ and would give other
    // negative numbers.
    return id < 0 ? int(ColumnNone) : id % ColumnCount;
}

} // namespace

// The two arrays have no initialisers in the class, so without this loop they would hold
// indeterminate values until load() runs.
PlayerSettings::PlayerSettings()
{
    for (int i = 0; i < ColumnSlots; ++i) {
        columnLayout[i] = ColumnNone;
        columnWidths[i] = 0;
    }
}

QString PlayerSettings::filePath()
{
    return platform::configDir() + QLatin1Char('/') + playerconfig::FileName + QStringLiteral(".conf");
}

// Goes through the file group by group, and some steps build on earlier ones: currentDir is
// settled before lastFocus is compared with it, and ui.listMode is read before "LibraryFirst" may
// replace it.
void PlayerSettings::load(UiState& ui, LibraryModel& library)
{
    platform::Config config(playerconfig::FileName);
    // A file that is there but cannot be read is left alone: this run goes on the defaults and
    // does not save them over it.
    hasLoaded_ = !config.isUnreadable();
    // There is no early return here: the reads below still run, so that the fields get their
    // defaults even when the file is unreadable.
    if (config.isUnreadable())
        DlgError::showErrorArg(DlgError::FileCannotBeRead, config.filePath());

    config.setGroup(group::ColumnView);
    // Clearing comes first because the default layout below fills only three slots; without it, a
    // repeated load could leave older columns in the rest.
    for (int i = 0; i < ColumnSlots; ++i) {
        columnLayout[i] = ColumnNone;
        columnWidths[i] = 0;
    }
    // A missing first column means that no layout is stored, and so does a stored -1. In both
    // cases the whole default layout is taken and the other column keys are not looked at.
    if (config.readNumEntry(key::columnId(0), -1) == -1) {
        columnLayout[0] = ColumnTitle;
        columnLayout[1] = ColumnArtist;
        columnLayout[2] = ColumnPlayTime;
        // Only the title gets a width, for example 320 on a screen 640 wide; the artist and play
        // time columns keep the 0 set above.
        columnWidths[0] = ui.screenWidth / 2;
    } else {
        for (int i = 0; i < ColumnSlots; ++i) {
            columnLayout[i] = normaliseColumn(config.readNumEntry(key::columnId(i), -1));
            columnWidths[i] = qMax(0, config.readNumEntry(key::columnWidth(i), 0));
        }
    }
    sortColumn = readRanged(config, key::SortColumn, 0, 0, ColumnCount - 1);
    ascending = config.readNumEntry(key::Ascending, 1);

    config.setGroup(group::Parameters);
    // The handheld's music folder is where the player opened first.
    currentDir = platform::handheldToLocalPath(config.readEntry(key::CurrentDir, platform::musicFilesDir()));
    // Looked at by its bytes: QFileInfo cannot reach a folder whose name is not UTF-8.
    if (platform::fileStatus(currentDir).kind != platform::FileKind::Folder)
        currentDir = QStringLiteral(".");
    // The default is currentDir after its own check, so a missing entry passes the test below. A
    // stored focus that does not start with the current folder is dropped: with "/a/b" as the
    // folder, "/a/c/x" becomes empty. When currentDir is "." the test is skipped, since ordinary
    // paths do not start with it.
    lastFocus = platform::handheldToLocalPath(config.readEntry(key::LastFocus, currentDir));
    if (currentDir != QLatin1String(".") && !lastFocus.startsWith(currentDir))
        lastFocus = QLatin1String("");
    // Provisional: "LibraryFirst" in the Library group can still switch this to the library.
    ui.listMode = readRanged(config, key::ListMode, ListModeLibrary, 0, ListModeCount - 1);
    playOrderMode = readRanged(config, key::RepeatRandom, PlayOrderNormal, 0, PlayOrderCount - 1);
    repeat = config.readBoolEntry(key::Repeat, false);
    displayColumn = config.readNumEntry(key::DisplayColumn, 1);
    // Unlike readRanged(), this moves a wrong value to the nearer bound: 0 becomes 1 and 250
    // becomes 100.
    numOfPlaylist = qBound(1, config.readNumEntry(key::NumOfPlaylist, 1), MaxPlaylists);
    listOverPlayback = readRanged(config, key::ListOverPlayback, 0, 0, 1);
    changeScreenWhenStop = config.readNumEntry(key::ChangeScreenWhenStop, 0);
    playlistSort = readRanged(config, key::PlaylistSort, 0, 0, 1);
    changePlaybackScreen = readRanged(config, key::ChangePlaybackScreen, 0, 0, 2);
    lastPlaylistFocus = config.readEntry(key::LastPlaylistFocus);
    currentPlaylist = platform::handheldToLocalPath(config.readEntry(key::CurrentPlaylist));
    bufferSize = config.readNumEntry(key::BufferSize, DefaultBufferSize);
    // Checked by hand instead of through readRanged() so that the rejected number can be logged. A
    // stored 1000 is below the minimum of 32768 and is replaced by the default of 2097152, not
    // raised to the minimum.
    if (bufferSize < MinBufferSize || bufferSize > MaxBufferSize) {
        qCWarning(lcPlayer, "wrong buffer size=%d", bufferSize);
        bufferSize = DefaultBufferSize;
    }

    config.setGroup(group::Key);
    cancelKeyMode = readRanged(config, key::ListCancel, 0, 0, 2);
    cursorKeyMode = readRanged(config, key::ListLR, 0, 0, 2);
    shuttleKeyMode = readRanged(config, key::PlayShuttle, 0, 0, 2);

    config.setGroup(group::Library);
    // A missing key counts as true, so a first run opens on the library whatever "ListMode" says.
    // save() writes false here, and from then on the stored list mode decides.
    if (config.readBoolEntry(key::LibraryFirst, true))
        ui.listMode = ListModeLibrary;
    ui.libraryMode = readRanged(config, key::LibraryMode, LibraryViewLibrary, 0, LibraryViewCount - 1);
    currentLibrary = readText(config, key::CurrentLibrary);
    lastFocusLibrary = readText(config, key::LastFocusLibrary);
    lastFocusLibrary2 = readText(config, key::LastFocusLibrary2);
    useInternalDir = config.readBoolEntry(key::InternalDir, true);
    // The default depends on the disk: the switch starts on only if the music folder exists. The
    // folder is looked up on every load, even when the key is stored, because the argument is
    // evaluated before the call.
    useWmpDir = config.readBoolEntry(
        key::WmpDir, platform::fileStatus(musicFolder()).kind == platform::FileKind::Folder);
    useCF = config.readBoolEntry(key::CF, true);
    useSD = config.readBoolEntry(key::SD, true);
    useOther = config.readBoolEntry(key::Other, false);
    cfDir = readText(config, key::CFDir);
    sdDir = readText(config, key::SDDir);
    otherDir = readText(config, key::OtherDir);
    effectOn = config.readBoolEntry(key::EffectOn, false);
    musicNameOn = config.readBoolEntry(key::MusicNameOn, false);
    nextTitleOn = config.readBoolEntry(key::NextTitleOn, false);
    library.libraryNeedsUpdate = config.readBoolEntry(key::NeedUpdateLibrary, false);
    library.libraryLimit.setEnabled(config.readBoolEntry(key::LimitEnabled, false));
    library.libraryLimit.setAndOr(config.readNumEntry(key::LimitAndOr, 0) != 0);
    for (int n = 0; n < LibraryLimit::ConditionCount; ++n) {
        // Without stored keys, condition 0 starts with item 2 and the others with item 0, all with
        // an empty text and match type 0.
        const int item = config.readNumEntry(key::limitItem(n), n == 0 ? 2 : 0);
        const QString text = config.readEntry(key::limitStr(n), QLatin1String(""));
        const int matchType = config.readNumEntry(key::limitMatchType(n), 0);
        library.libraryLimit.setCondition(n, item, text, matchType);
    }

    config.setGroup(group::Search);
    // Emptied first because the loop appends; a second load would otherwise add the strings again.
    searchStrings.clear();
    for (int n = 0; n < MaxSearchStrings; ++n) {
        const QString text = config.readEntry(key::searchStr(n), QLatin1String(""));
        // The first empty string ends the list: if strings 0, 1 and 3 are stored, only the first
        // two are taken.
        if (text.isEmpty())
            break;
        searchStrings << text;
    }

    config.setGroup(group::Random2);
    const int limitType
        = readRanged(config, key::Random2Type, SmartplayLimitOff, 0, SmartplayLimitTypeCount - 1);
    smartPlay.setLimitType(limitType);
    // With the limit off, the number and the last file are not read, and smartPlay keeps what it
    // already holds for them.
    if (limitType != SmartplayLimitOff) {
        smartPlay.setLimitNum(qMax(0, config.readNumEntry(key::Random2Num, 0)));
        const QString lastFile
            = platform::handheldToLocalPath(config.readEntry(key::Random2LastFile, QLatin1String("")));
        const QString title = config.readEntry(key::Random2LastFileTitle, QLatin1String(""));
        const int seconds = qMax(0, config.readNumEntry(key::Random2LastFileTime, 0));
        smartPlay.setLastFile(lastFile, title, seconds);
    }
}

// Does not look at hasLoaded() itself; the caller has to do so before calling. Each group and key
// must match the one load() uses, or the value falls back to its default on the next start.
bool PlayerSettings::save(const UiState& ui, const LibraryModel& library) const
{
    platform::Config config(playerconfig::FileName);

    config.setGroup(group::ColumnView);
    // All slots are written, unused ones with the id -1, so that a column taken out of the layout
    // does not return from an older entry.
    for (int i = 0; i < ColumnSlots; ++i) {
        config.writeEntry(key::columnId(i), columnLayout[i]);
        config.writeEntry(key::columnWidth(i), columnWidths[i]);
    }
    config.writeEntry(key::SortColumn, sortColumn);
    config.writeEntry(key::Ascending, ascending);

    config.setGroup(group::Parameters);
    config.writeEntry(key::CurrentDir, platform::handheldToLocalPath(currentDir));
    config.writeEntry(key::LastFocus, platform::handheldToLocalPath(lastFocus));
    config.writeEntry(key::ListMode, ui.listMode);
    config.writeEntry(key::RepeatRandom, playOrderMode);
    config.writeEntry(key::Repeat, repeat);
    config.writeEntry(key::DisplayColumn, displayColumn);
    config.writeEntry(key::NumOfPlaylist, numOfPlaylist);
    config.writeEntry(key::ListOverPlayback, listOverPlayback);
    config.writeEntry(key::ChangeScreenWhenStop, changeScreenWhenStop);
    config.writeEntry(key::PlaylistSort, playlistSort);
    config.writeEntry(key::ChangePlaybackScreen, changePlaybackScreen);
    config.writeEntry(key::LastPlaylistFocus, lastPlaylistFocus);
    config.writeEntry(key::CurrentPlaylist, currentPlaylist);
    config.writeEntry(key::BufferSize, bufferSize);

    config.setGroup(group::Key);
    config.writeEntry(key::ListCancel, cancelKeyMode);
    config.writeEntry(key::ListLR, cursorKeyMode);
    config.writeEntry(key::PlayShuttle, shuttleKeyMode);

    config.setGroup(group::Library);
    // Written as a constant, with no field behind it: it marks that the player has saved once, so
    // that load() respects the stored list mode.
    config.writeEntry(key::LibraryFirst, false);
    config.writeEntry(key::LibraryMode, ui.libraryMode);
    config.writeEntry(key::CurrentLibrary, currentLibrary);
    config.writeEntry(key::LastFocusLibrary, lastFocusLibrary);
    config.writeEntry(key::LastFocusLibrary2, lastFocusLibrary2);
    config.writeEntry(key::InternalDir, useInternalDir);
    config.writeEntry(key::WmpDir, useWmpDir);
    config.writeEntry(key::CF, useCF);
    config.writeEntry(key::SD, useSD);
    config.writeEntry(key::Other, useOther);
    config.writeEntry(key::CFDir, cfDir);
    config.writeEntry(key::SDDir, sdDir);
    config.writeEntry(key::OtherDir, otherDir);
    config.writeEntry(key::EffectOn, effectOn);
    config.writeEntry(key::MusicNameOn, musicNameOn);
    config.writeEntry(key::NextTitleOn, nextTitleOn);
    config.writeEntry(key::NeedUpdateLibrary, library.libraryNeedsUpdate);
    config.writeEntry(key::LimitEnabled, library.libraryLimit.isEnabled());
    // Written as a number because load() reads it with readNumEntry() and compares it with 0.
    config.writeEntry(key::LimitAndOr, library.libraryLimit.andOr() ? 1 : 0);
    for (int n = 0; n < LibraryLimit::ConditionCount; ++n) {
        const LibraryCondition condition = library.libraryLimit.condition(n);
        config.writeEntry(key::limitItem(n), condition.item);
        config.writeEntry(key::limitStr(n), condition.value);
        config.writeEntry(key::limitMatchType(n), condition.matchType);
    }

    config.setGroup(group::Search);
    // Runs over all ten slots rather than over the list: with three strings, slots 0 to 2 are
    // written and 3 to 9 removed. Strings beyond the tenth are not saved.
    for (int n = 0; n < MaxSearchStrings; ++n) {
        const QString name = key::searchStr(n);
        if (n < searchStrings.size())
            config.writeEntry(name, searchStrings.at(n));
        else
            config.removeEntry(name); // a shorter list must not read back stale strings
    }

    config.setGroup(group::Random2);
    config.writeEntry(key::Random2Type, smartPlay.limitType());
    config.writeEntry(key::Random2Num, smartPlay.limitNum());
    config.writeEntry(key::Random2LastFile, smartPlay.lastFile());
    config.writeEntry(key::Random2LastFileTitle, smartPlay.lastFileTitle());
    config.writeEntry(key::Random2LastFileTime, smartPlay.lastFileTime());

    // The result of this write is the only failure reported to the caller; the single writeEntry()
    // calls above are not checked.
    return config.write();
}
