// The "TuneDeck" configuration: defaults, clamps, the round trip and where files are written.
#include "player/core/GlobalObj.h"

#include "tests/support/player/CoreTestSupport.h"

#include "player/core/DlgError.h"
#include "player/core/LibraryServices.h"

#include "platform/LocalFiles.h"

#include <QSettings>

#include <algorithm>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Takes settings both ways between the configuration file and the global object. A test either
// writes a file through home, calls readConfig() and looks at the members, or changes members,
// calls writeConfig() and examines the result with QSettings or a second GlobalObj. An object that
// has read its settings also saves them when destroyed, so the lifetime of each GlobalObj matters
// to what is on disk.
class GlobalConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The screen size must be in the environment before the scale is set up, so that the
        // results do not depend on the machine's own display.
        qputenv("PLATFORM_SCREEN_SIZE", "640x480");
        global().initScreenScale();
    }
    void TearDown() override { qunsetenv("PLATFORM_SCREEN_SIZE"); }
    GlobalObj& global() { return *scope.global; }

    // Members are destroyed in reverse order, so scope goes first and a global object that saves
    // on destruction still finds the home folder. Swapping the two would break that.
    TempHome home;
    GlobalScope scope;
};

// Reading without a file must fill in usable values and also create an empty playlist on disk,
// since there is none to fall back on.
TEST_F(GlobalConfigTest, MissingFileGivesEveryDefaultAndAnEmptyPlaylist)
{
    global().readConfig();
    EXPECT_EQ(global().listMode, ListModeLibrary);
    EXPECT_EQ(global().playOrderMode, PlayOrderNormal);
    EXPECT_EQ(global().columnLayout[0], ColumnTitle);
    EXPECT_EQ(global().columnLayout[1], ColumnArtist);
    EXPECT_EQ(global().columnLayout[2], ColumnPlayTime);
    // The slots after the three default columns have to be marked as empty, whatever their number.
    for (int i = 3; i < GlobalObj::ColumnSlots; ++i)
        EXPECT_EQ(global().columnLayout[i], ColumnNone) << i;
    EXPECT_EQ(global().columnWidths[0], 320);
    EXPECT_EQ(global().columnWidths[1], 0);
    EXPECT_EQ(global().bufferSize, 2097152);
    EXPECT_EQ(global().numOfPlaylist, 1);
    EXPECT_EQ(global().displayColumn, 1);
    EXPECT_EQ(global().ascending, 1);
    EXPECT_EQ(global().currentDir, QStringLiteral(".")); // the music files folder does not exist
    EXPECT_TRUE(global().useInternalDir);
    EXPECT_FALSE(global().useWmpDir); // no music folder either
    EXPECT_TRUE(global().useCF);
    EXPECT_TRUE(global().useSD);
    EXPECT_FALSE(global().useOther);
    EXPECT_EQ(global().libraryLimit.condition(0).item, 2);
    EXPECT_EQ(global().libraryLimit.condition(1).item, 0);
    EXPECT_EQ(global().smartPlay.limitType(), SmartplayLimitOff);

    const QString playlist = home.path() + QStringLiteral("/Applications/TuneDeck/.playlist/Playlist.m3u");
    EXPECT_EQ(global().currentPlaylist, playlist);
    EXPECT_TRUE(QFileInfo(playlist).isFile());
    EXPECT_EQ(QFileInfo(playlist).size(), 0);
    EXPECT_TRUE(global().currentPlaylistFiles.isEmpty());

    ASSERT_TRUE(global().writeConfig());
    QSettings written(home.configFile(), QSettings::IniFormat);
    // A column is stored as a number under its slot, here 4 for the title and 8 for the play time,
    // and its width under the slot followed by "w".
    EXPECT_EQ(written.value(QStringLiteral("ColumnView/0")).toString(), QStringLiteral("4"));
    EXPECT_EQ(written.value(QStringLiteral("ColumnView/0w")).toString(), QStringLiteral("320"));
    EXPECT_EQ(written.value(QStringLiteral("ColumnView/2")).toString(), QStringLiteral("8"));
    EXPECT_EQ(written.value(QStringLiteral("Parameters/BufferSize")).toString(), QStringLiteral("2097152"));
    // With this key missing, reading chooses the library whatever ListMode says. It is written as
    // false so that the stored list mode counts from the next start on.
    EXPECT_EQ(written.value(QStringLiteral("Library/LibraryFirst")).toString(), QStringLiteral("false"));
}

TEST_F(GlobalConfigTest, ExistingMusicFolderIsTheDefaultFolder)
{
    // Touching the files creates their folders, and the folders are what changes the defaults: one
    // becomes the current folder, the other switches on useWmpDir.
    home.touch(QStringLiteral("Documents/Music_Files/a.mp3"));
    home.touch(QStringLiteral("Music/b.mp3"));
    global().readConfig();
    EXPECT_EQ(global().currentDir, home.path() + QStringLiteral("/Documents/Music_Files"));
    EXPECT_EQ(global().lastFocus, global().currentDir);
    EXPECT_TRUE(global().useWmpDir);
}

// One small configuration file and the single member it should affect; the function reads that
// member from a freshly loaded object.
struct ClampCase {
    const char* text; // the configuration file
    std::function<int(const GlobalObj&)> member;
    int expected;
    const char* name;
};

int bufferSize(const GlobalObj& g)
{
    return g.bufferSize;
}
int playlists(const GlobalObj& g)
{
    return g.numOfPlaylist;
}

// Bad values are handled in different ways. A buffer of 32767 or 8388609 bytes falls back to the
// default 2097152, not to the nearest limit, while the number of playlists is moved to the limit:
// 0 gives 1 and 500 gives 100. A column id wraps, so 20 gives 20 - 14 = 6, but a negative one
// becomes -1. Most choices, such as play order 7 or shuttle 9, go back to 0, whereas list mode 3
// gives 2.
const ClampCase clampCases[] = {
    { "[Parameters]\nBufferSize=32768\n", bufferSize, 32768, "smallest buffer" },
    { "[Parameters]\nBufferSize=32767\n", bufferSize, 2097152, "buffer one byte too small" },
    { "[Parameters]\nBufferSize=8388608\n", bufferSize, 8388608, "largest buffer" },
    { "[Parameters]\nBufferSize=8388609\n", bufferSize, 2097152, "buffer one byte too large" },
    { "[Parameters]\nBufferSize=lots\n", bufferSize, 2097152, "buffer not a number" },
    { "[Parameters]\nNumOfPlaylist=0\n", playlists, 1, "no playlists" },
    { "[Parameters]\nNumOfPlaylist=500\n", playlists, 100, "too many playlists" },
    { "[Parameters]\nNumOfPlaylist=42\n", playlists, 42, "playlists in range" },
    { "[ColumnView]\n0=20\n", [](const GlobalObj& g) { return g.columnLayout[0]; }, 6,
        "column id modulo 14" },
    { "[ColumnView]\n0=4\n1=-2\n", [](const GlobalObj& g) { return g.columnLayout[1]; }, -1,
        "negative column id" },
    { "[ColumnView]\n0=4\n1=-1\n", [](const GlobalObj& g) { return g.columnLayout[1]; }, -1, "no column" },
    { "[ColumnView]\n0=4\n3=13\n", [](const GlobalObj& g) { return g.columnLayout[3]; }, 13,
        "last column id" },
    { "[ColumnView]\n0=4\n0w=-5\n", [](const GlobalObj& g) { return g.columnWidths[0]; }, 0,
        "negative width" },
    { "[ColumnView]\n0=4\nSortColumn=14\n", [](const GlobalObj& g) { return g.sortColumn; }, 0,
        "sort column" },
    { "[ColumnView]\n0=4\nSortColumn=-3\n", [](const GlobalObj& g) { return g.sortColumn; }, 0,
        "negative sort column" },
    { "[ColumnView]\n0=4\nSortColumn=9\n", [](const GlobalObj& g) { return g.sortColumn; }, 9,
        "sort by track" },
    { "[Parameters]\nRepeatRandom=7\n", [](const GlobalObj& g) { return g.playOrderMode; }, 0,
        "play order 7" },
    { "[Parameters]\nRepeatRandom=-1\n", [](const GlobalObj& g) { return g.playOrderMode; }, 0,
        "play order -1" },
    { "[Parameters]\nRepeatRandom=6\n", [](const GlobalObj& g) { return g.playOrderMode; }, 6, "Smartplay" },
    { "[Parameters]\nListMode=3\n[Library]\nLibraryFirst=false\n",
        [](const GlobalObj& g) { return g.listMode; }, 2, "list mode 3" },
    { "[Parameters]\nListMode=1\n[Library]\nLibraryFirst=false\n",
        [](const GlobalObj& g) { return g.listMode; }, 1, "playlist mode" },
    { "[Parameters]\nListMode=1\n", [](const GlobalObj& g) { return g.listMode; }, 2, "library first" },
    { "[Library]\nLibraryMode=5\n", [](const GlobalObj& g) { return g.libraryMode; }, 0, "library mode 5" },
    { "[Library]\nLibraryMode=4\n", [](const GlobalObj& g) { return g.libraryMode; }, 4, "genre view" },
    { "[Key]\nList-Cancel=3\n", [](const GlobalObj& g) { return g.cancelKeyMode; }, 0, "cancel key 3" },
    { "[Key]\nList-LR=-1\n", [](const GlobalObj& g) { return g.cursorKeyMode; }, 0, "cursor key -1" },
    { "[Key]\nPlay-Shuttle=2\n", [](const GlobalObj& g) { return g.shuttleKeyMode; }, 2, "shuttle off" },
    { "[Key]\nPlay-Shuttle=9\n", [](const GlobalObj& g) { return g.shuttleKeyMode; }, 0, "shuttle 9" },
    { "[Parameters]\nChangePlaybackScreen=3\n", [](const GlobalObj& g) { return g.changePlaybackScreen; }, 0,
        "screen choice 3" },
    { "[Parameters]\nChangePlaybackScreen=2\n", [](const GlobalObj& g) { return g.changePlaybackScreen; }, 2,
        "display off on start" },
    { "[Random2]\nRandom2Type=4\nRandom2Num=9\n", [](const GlobalObj& g) { return g.smartPlay.limitType(); },
        0, "Smartplay type 4" },
    { "[Random2]\nRandom2Type=0\nRandom2Num=9\n", [](const GlobalObj& g) { return g.smartPlay.limitNum(); },
        0, "number ignored when off" },
    { "[Random2]\nRandom2Type=3\nRandom2Num=9\n", [](const GlobalObj& g) { return g.smartPlay.limitNum(); },
        9, "time of day" },
    { "[Parameters]\nRepeat=1\n", [](const GlobalObj& g) { return int(g.repeat); }, 1, "bool written as 1" },
};

TEST_F(GlobalConfigTest, OutOfRangeValuesTakeTheirDefaults)
{
    for (const ClampCase& c : clampCases) {
        SCOPED_TRACE(c.name);
        home.writeConfig(c.text);
        // A new object for each row keeps a value read from an earlier file from passing as the
        // result of this one. It saves its settings when the pass ends, which does no harm because
        // the next row writes its own file before reading.
        GlobalObj fresh;
        // The fixture scales only its own global object, so this one gets its screen width by
        // hand.
        fresh.screenWidth = 640;
        fresh.readConfig();
        EXPECT_EQ(c.member(fresh), c.expected);
    }
}

// The last focus is kept only when it belongs to the current folder, but that check applies only
// when the stored folder exists. All three outcomes are covered: emptied, kept inside the folder,
// and kept untouched beside a missing folder.
TEST_F(GlobalConfigTest, LastFocusOutsideTheCurrentFolderIsEmptied)
{
    const QString folder = QFileInfo(home.touch(QStringLiteral("tunes/x.mp3"))).absolutePath();
    home.writeConfig("[Parameters]\nCurrentDir=" + folder.toUtf8() + "\nLastFocus=/elsewhere/y.mp3\n");
    global().readConfig();
    EXPECT_EQ(global().currentDir, folder);
    EXPECT_EQ(global().lastFocus, QString());

    home.writeConfig(
        "[Parameters]\nCurrentDir=" + folder.toUtf8() + "\nLastFocus=" + folder.toUtf8() + "/x.mp3\n");
    global().readConfig();
    EXPECT_EQ(global().lastFocus, folder + QStringLiteral("/x.mp3"));

    // The missing folder is replaced by ".", and the focus stays although it lies elsewhere.
    home.writeConfig("[Parameters]\nCurrentDir=/no/such/folder\nLastFocus=/elsewhere/y.mp3\n");
    global().readConfig();
    EXPECT_EQ(global().currentDir, QStringLiteral("."));
    EXPECT_EQ(global().lastFocus, QStringLiteral("/elsewhere/y.mp3"));
}

// Sets members to values that can be told from the defaults, saves them, and loads them into a
// second object. A setting that is written but not read, or stored under the wrong key, then shows
// up as a difference.
TEST_F(GlobalConfigTest, EveryValueRoundTripsThroughTheFile)
{
    GlobalObj& g = global();
    g.readConfig();
    for (int i = 0; i < GlobalObj::ColumnSlots; ++i) {
        // 5 and 14 have no common factor, so fourteen slots in a row get fourteen different ids
        // (0, 5, 10, 1 and so on), and a mixed-up slot cannot go unnoticed.
        g.columnLayout[i] = (i * 5) % 14;
        g.columnWidths[i] = 10 + i;
    }
    g.sortColumn = 7;
    g.ascending = 0;
    // The folder has to exist on disk, since reading replaces a missing one by ".". The current
    // playlist further down is created for a similar reason: another one is chosen when the stored
    // file is gone.
    g.currentDir = QFileInfo(home.touch(QStringLiteral("tunes/a.mp3"))).absolutePath();
    g.lastFocus = g.currentDir + QStringLiteral("/a.mp3");
    g.listMode = ListModePlaylist;
    g.playOrderMode = PlayOrderRandomRepeat;
    g.repeat = true;
    g.displayColumn = 3;
    g.numOfPlaylist = 12;
    g.listOverPlayback = 1;
    g.changeScreenWhenStop = 1;
    g.playlistSort = 1;
    g.changePlaybackScreen = 2;
    g.lastPlaylistFocus = QStringLiteral("/x/y.mp3");
    g.currentPlaylist = home.touch(QStringLiteral("Applications/TuneDeck/.playlist/Mine.m3u"));
    // Any size from 32768 to 8388608 survives reading; a value outside would come back as the
    // default and fail the comparison.
    g.bufferSize = 65536;
    g.cancelKeyMode = 2;
    g.cursorKeyMode = 1;
    g.shuttleKeyMode = 2;
    g.libraryMode = 3;
    g.currentLibrary = QStringLiteral("Artist");
    // Non-ASCII text here, and a comma and an equals sign in the next value, test the escaping: an
    // INI file uses both signs itself, and QSettings reads a bare comma as a list separator.
    g.lastFocusLibrary = QStringLiteral("歌手");
    g.lastFocusLibrary2 = QStringLiteral("a, b = c");
    g.useInternalDir = false;
    g.useWmpDir = false;
    g.useCF = false;
    g.useSD = false;
    g.useOther = true;
    g.cfDir = QStringLiteral("cf/music");
    g.sdDir = QStringLiteral("sd/music");
    g.otherDir = QStringLiteral("/opt/music");
    g.effectOn = true;
    g.musicNameOn = true;
    g.nextTitleOn = true;
    g.libraryNeedsUpdate = true;
    g.libraryLimit.setEnabled(true);
    g.libraryLimit.setAndOr(true);
    g.libraryLimit.setCondition(0, 3, QStringLiteral("Band"), 1);
    g.libraryLimit.setCondition(1, 7, QStringLiteral("012"), 6); // a play count, held as nine digits
    g.libraryLimit.setCondition(2, 6, QStringLiteral("Jazz"), 2);
    g.searchStrings = QStringList { QStringLiteral("one"), QStringLiteral("two") };
    g.smartPlay.setLimitType(SmartplayLimitMinutes);
    g.smartPlay.setLimitNum(1800);
    g.smartPlay.setLastFile(QStringLiteral("/m/final.mp3"), QStringLiteral("Final"), 215);
    ASSERT_TRUE(g.writeConfig());
    {
        // The play count is written as plain 12, without leading zeros, yet the comparison further
        // down requires it to come back in the form held in memory.
        QSettings written(home.configFile(), QSettings::IniFormat);
        EXPECT_EQ(written.value(QStringLiteral("Library/LimitAndOr")).toString(), QStringLiteral("1"));
        EXPECT_EQ(written.value(QStringLiteral("Library/LimitStr1")).toString(), QStringLiteral("12"));
    }

    // The second object gets its values from the file alone, so nothing can match merely because
    // it was still in memory.
    GlobalObj r;
    r.readConfig();
    for (int i = 0; i < GlobalObj::ColumnSlots; ++i) {
        EXPECT_EQ(r.columnLayout[i], g.columnLayout[i]) << i;
        EXPECT_EQ(r.columnWidths[i], g.columnWidths[i]) << i;
    }
    EXPECT_EQ(r.sortColumn, 7);
    EXPECT_EQ(r.ascending, 0);
    EXPECT_EQ(r.currentDir, g.currentDir);
    EXPECT_EQ(r.lastFocus, g.lastFocus);
    EXPECT_EQ(r.listMode, ListModePlaylist); // "LibraryFirst" is written false
    EXPECT_EQ(r.playOrderMode, PlayOrderRandomRepeat);
    EXPECT_TRUE(r.repeat);
    EXPECT_EQ(r.displayColumn, 3);
    EXPECT_EQ(r.numOfPlaylist, 12);
    EXPECT_EQ(r.listOverPlayback, 1);
    EXPECT_EQ(r.changeScreenWhenStop, 1);
    EXPECT_EQ(r.playlistSort, 1);
    EXPECT_EQ(r.changePlaybackScreen, 2);
    EXPECT_EQ(r.lastPlaylistFocus, g.lastPlaylistFocus);
    EXPECT_EQ(r.currentPlaylist, g.currentPlaylist);
    EXPECT_EQ(r.bufferSize, 65536);
    EXPECT_EQ(r.cancelKeyMode, 2);
    EXPECT_EQ(r.cursorKeyMode, 1);
    EXPECT_EQ(r.shuttleKeyMode, 2);
    EXPECT_EQ(r.libraryMode, 3);
    EXPECT_EQ(r.currentLibrary, g.currentLibrary);
    EXPECT_EQ(r.lastFocusLibrary, g.lastFocusLibrary);
    EXPECT_EQ(r.lastFocusLibrary2, g.lastFocusLibrary2);
    EXPECT_FALSE(r.useInternalDir);
    EXPECT_FALSE(r.useWmpDir);
    EXPECT_FALSE(r.useCF);
    EXPECT_FALSE(r.useSD);
    EXPECT_TRUE(r.useOther);
    EXPECT_EQ(r.cfDir, g.cfDir);
    EXPECT_EQ(r.sdDir, g.sdDir);
    EXPECT_EQ(r.otherDir, g.otherDir);
    EXPECT_TRUE(r.effectOn);
    EXPECT_TRUE(r.musicNameOn);
    EXPECT_TRUE(r.nextTitleOn);
    EXPECT_TRUE(r.libraryNeedsUpdate);
    EXPECT_TRUE(r.libraryLimit.isEnabled());
    EXPECT_TRUE(r.libraryLimit.andOr());
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(r.libraryLimit.condition(n).item, g.libraryLimit.condition(n).item) << n;
        EXPECT_EQ(r.libraryLimit.condition(n).value, g.libraryLimit.condition(n).value) << n;
        EXPECT_EQ(r.libraryLimit.condition(n).matchType, g.libraryLimit.condition(n).matchType) << n;
    }
    EXPECT_EQ(r.searchStrings, g.searchStrings);
    EXPECT_EQ(r.smartPlay.limitType(), SmartplayLimitMinutes);
    EXPECT_EQ(r.smartPlay.limitNum(), 1800);
    EXPECT_EQ(r.smartPlay.lastFile(), QStringLiteral("/m/final.mp3"));
    EXPECT_EQ(r.smartPlay.lastFileTitle(), QStringLiteral("Final"));
    EXPECT_EQ(r.smartPlay.lastFileTime(), 215);

    // A shorter search list must not bring back the strings it lost.
    r.searchStrings = QStringList { QStringLiteral("only") };
    // The file still holds two search strings from the first save; this one has to drop the
    // second, or it would be read back along with "only".
    ASSERT_TRUE(r.writeConfig());
    GlobalObj again;
    again.readConfig();
    EXPECT_EQ(again.searchStrings, QStringList { QStringLiteral("only") });

    // Group and key names as stored.
    QFile file(home.configFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The line breaks around a key make each search match a whole line, so "0=0" cannot be found
    // inside "10=0". The line "13w=23" follows from the widths set above: 10 + 13.
    for (const char* needle :
        { "[ColumnView]", "[Parameters]", "[Key]", "[Library]", "[Search]", "[Random2]", "\n0=0\n",
            "\n0w=10\n", "\n13w=23\n", "\nLimitItem0=3\n", "\nLimitStr2=Jazz\n", "\nList-Cancel=2\n",
            "\nPlay-Shuttle=2\n", "\nRandom2LastFileTime=215\n", "\nSearchStr0=only\n" }) {
        EXPECT_TRUE(text.contains(needle)) << needle;
    }
}

TEST_F(GlobalConfigTest, OldUserFolderIsWrittenAsTheHomeFolder)
{
    global().readConfig();
    // Paths under the old user folder are set directly in the members, so it is the save that has
    // to replace the first part: "/home/root/Documents/Music_Files" is stored as the same folder
    // under the home path.
    global().currentDir = QStringLiteral("/home/root/Documents/Music_Files");
    global().lastFocus = QStringLiteral("/home/root/Documents/Music_Files/a.mp3");
    ASSERT_TRUE(global().writeConfig());
    QSettings written(home.configFile(), QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("Parameters/CurrentDir")).toString(),
        home.path() + QStringLiteral("/Documents/Music_Files"));
    EXPECT_EQ(written.value(QStringLiteral("Parameters/LastFocus")).toString(),
        home.path() + QStringLiteral("/Documents/Music_Files/a.mp3"));
    // A stored handheld path reads as the same place under the home folder.
    home.touch(QStringLiteral("Documents/Music_Files/a.mp3"));
    home.writeConfig("[Parameters]\nCurrentDir=/home/tavrin/Documents/Music_Files\n");
    // The folder had to be created first: reading checks that the translated folder exists and
    // would otherwise give ".".
    global().readConfig();
    EXPECT_EQ(global().currentDir, home.path() + QStringLiteral("/Documents/Music_Files"));
}

// When the stored playlist is missing, one already in the folder is taken, even with its suffix in
// capitals, and no new Playlist.m3u is created. The header line of the file does not count as an
// entry.
TEST_F(GlobalConfigTest, ExistingPlaylistIsReadWhenTheStoredOneIsGone)
{
    const QString dir = home.path() + QStringLiteral("/Applications/TuneDeck/.playlist/");
    QDir().mkpath(dir);
    QFile file(dir + QStringLiteral("B.M3U"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#EXTM3U\n/m/one.mp3\n/m/two.mp3\n");
    file.close();
    home.writeConfig("[Parameters]\nCurrentPlaylist=" + dir.toUtf8() + "Gone.m3u\n");
    global().readConfig();
    EXPECT_EQ(global().currentPlaylist, dir + QStringLiteral("B.M3U"));
    EXPECT_EQ(global().currentPlaylistFiles,
        (QStringList { QStringLiteral("/m/one.mp3"), QStringLiteral("/m/two.mp3") }));
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("Playlist.m3u")));
}

// Only an object that has read its settings saves them when destroyed. Otherwise a short-lived
// object could replace the user's file with values it never loaded.
TEST_F(GlobalConfigTest, DestructorWritesOnlyWhatWasRead)
{
    {
        GlobalObj untouched;
    }
    EXPECT_FALSE(QFile::exists(home.configFile()));
    {
        GlobalObj used;
        used.readConfig();
        // Changed after reading and never saved explicitly, so 40000 can reach the file only
        // through the destructor.
        used.bufferSize = 40000;
    }
    QSettings written(home.configFile(), QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("Parameters/BufferSize")).toString(), QStringLiteral("40000"));
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from an empty one, so the comparisons
    // below cannot take one for the other.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A full disk, or here a file-size limit, cuts every save short: the playlist and the settings
// keep their old bytes, the playlist save says it failed instead of "write=ok", and the settings
// save at the end tells the user through message 16 with the path.
TEST_F(GlobalConfigTest, SavesCutShortKeepTheOldFilesAndAreReported)
{
    const QByteArray oldConfig = "[Parameters]\nBufferSize=100\n";
    home.writeConfig(oldConfig);
    const QString playlist = playlistDir() + QStringLiteral("Three.m3u");
    QDir().mkpath(playlistDir());
    const QByteArray oldPlaylist = "#EXTM3U\n/m/one.mp3\n/m/two.mp3\n/m/three.mp3\n";
    {
        QFile file(playlist);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(oldPlaylist);
    }
    global().readConfig();
    // The limit is the size of the larger old file, here the 43 bytes of the playlist against 28
    // of the settings. The old contents fit within it, but the new playlist, with two names of 40
    // characters, does not.
    const rlim_t limit = rlim_t(std::max(oldConfig.size(), oldPlaylist.size()));

    // The limit applies to a whole process and a lowered hard limit cannot normally be raised
    // again, so the saves run in a child. It leaves through _exit, which skips the destructors and
    // keeps it from removing the home folder the parent still needs. Its exit code tells what went
    // wrong: 90 for the limit itself, 1 for a playlist save that claimed success, 2 for a wrong or
    // missing message.
    const pid_t child = ::fork();
    if (child == 0) {
        struct rlimit small = { limit, limit };
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
            ::_exit(90);
        // Messages shown before the fork were copied into the child, so the log is emptied to
        // count only its own.
        DlgError::clearShownLog();
        scope.library.setPlaylistModified(true);
        const QStringList longer { QString(40, QLatin1Char('a')), QString(40, QLatin1Char('b')) };
        if (scope.library.writePlaylistFile(playlist, longer))
            ::_exit(1);
        global().bufferSize = 40000;
        scope.global.reset(); // saves the settings, as at the end of a run
        const QVector<DlgError::Shown>& shown = DlgError::shownLog();
        // Exactly one message is accepted, the one for the settings; the failed playlist save
        // reports through its return value and must not add another.
        const bool told = shown.size() == 1 && shown[0].number == DlgError::UnableToSave
            && shown[0].argument == home.configFile();
        ::_exit(told ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Going over the file-size limit raises SIGXFSZ, which ends a process by default. A normal
    // exit shows that the saves got an ordinary write error instead and could report it.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The child's memory is gone, but the files are shared, so the parent can compare them with
    // the old bytes.
    EXPECT_EQ(fileBytes(home.configFile()), oldConfig);
    EXPECT_EQ(fileBytes(playlist), oldPlaylist);
    // Hidden files are listed too, so a half-written temporary file left beside the playlist would
    // appear here.
    EXPECT_EQ(QDir(playlistDir()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("Three")),
        QStringList { QStringLiteral("Three.m3u") });
}

// A save cut short (a crash, a power cut) leaves its fresh file beside the target; the next start
// removes those of the settings and of the playlists, and nothing else.
TEST_F(GlobalConfigTest, LeftoversOfInterruptedSavesAreRemovedAtStart)
{
    home.writeConfig("[Parameters]\nBufferSize=100\n");
    const QStringList leftovers { home.configFile() + QStringLiteral(".Q7xk2P"),
        playlistDir() + QStringLiteral("Mine.m3u.b5R0tT") };
    // These names come close to those of leftovers. ".broken" also has six characters after the
    // dot, and the notes file carries the same ending as a real leftover but does not belong to a
    // playlist.
    const QStringList kept { home.configFile() + QStringLiteral(".broken"),
        playlistDir() + QStringLiteral("Mine.m3u"), playlistDir() + QStringLiteral("Notes.txt.b5R0tT") };
    QDir().mkpath(playlistDir());
    for (const QString& path : leftovers + kept) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    }
    // A playlist whose name fills a folder entry is saved through a hidden file of its own form.
    std::string longLeftover;
    // 251 letters and ".m3u" make 255 characters, the usual limit for one name, so no further
    // ending can be added to it.
    const QString longPlaylist = playlistDir() + QString(251, QLatin1Char('L')) + QStringLiteral(".m3u");
    // Uses the real routine to make the temporary file and hand back its path, so the test needs
    // no knowledge of how such names are formed. Closing the descriptor without finishing the save
    // leaves the file behind as an interruption would.
    const int fd = platform::createSaveTemporary(longPlaylist.toUtf8().constData(), longLeftover);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // Reading the settings is what triggers the cleaning, so every file has to be in place before
    // this call.
    global().readConfig();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(longLeftover)));
    for (const QString& path : leftovers)
        EXPECT_FALSE(QFile::exists(path)) << qPrintable(path);
    for (const QString& path : kept)
        EXPECT_TRUE(QFile::exists(path)) << qPrintable(path);
}

// The first two fields are the input and the other three the answers expected from the queries.
struct ModeCase {
    int mode;
    bool repeat;
    int repeatKind;
    bool isRandom;
    bool isSingle;
};

TEST_F(GlobalConfigTest, RepeatKindAndModeQueries)
{
    // The repeat flag matters for order 6, where it turns the repeat kind from 0 into 2. With
    // order 0 it has no effect, as the last row shows; orders 1, 2 and 4 give their repeat kind
    // with the flag off.
    const ModeCase cases[] = {
        { 0, false, 0, false, false },
        { 1, false, 2, false, false },
        { 2, false, 1, false, false },
        { 3, false, 0, true, false },
        { 4, false, 2, true, false },
        { 5, false, 0, false, true },
        { 6, false, 0, true, false },
        { 6, true, 2, true, false },
        { 0, true, 0, false, false },
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        global().playOrderMode = c.mode;
        global().repeat = c.repeat;
        EXPECT_EQ(global().repeatKind(), c.repeatKind);
        EXPECT_EQ(global().isRandomMode(), c.isRandom);
        EXPECT_EQ(global().isSingleMode(), c.isSingle);
    }
    global().nextTitleOn = true;
    global().effectOn = true;
    global().currentView = 1;
    EXPECT_TRUE(global().isNextTitleActive());
    EXPECT_TRUE(global().isEffectActive());
    // Full screen suppresses the next title but leaves the effect running; only switching the
    // display off below stops the effect as well. The steps build on each other, since no flag is
    // put back in between.
    global().fullscreenFlag = 1;
    EXPECT_FALSE(global().isNextTitleActive());
    EXPECT_TRUE(global().isEffectActive());
    global().displayOffFlag = 1;
    EXPECT_FALSE(global().isEffectActive());
}

} // namespace
