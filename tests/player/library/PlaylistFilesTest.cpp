// Playlist files: EUC-JP round trips, playlists other programs wrote (CR LF, no final LF, UTF-8,
// comments, empty lines), the modified flag, and the file operations of the playlist folder.
#include "player/library/PlaylistFiles.h"

#include "player/library/MusicLibraryServices.h"

#include "platform/LocalFiles.h"
#include "platform/TextCodecs.h"
#include "player/core/GlobalObj.h"
#include "player/core/LibraryServices.h"

#include "tests/support/player/CoreTestSupport.h"

#include <QBuffer>
#include <QStringEncoder>

#include <utility>

namespace {

// EUC-JP bytes from Qt's own converter, apart from the codec the player uses.
QByteArray eucJp(const QString& text)
{
    // The converter may be absent from a Qt build. The text returned then matches no expected
    // bytes, so a comparison fails with its cause in the message.
    QStringEncoder encoder("EUC-JP");
    return encoder.isValid() ? QByteArray(encoder(text)) : QByteArray("<no EUC-JP converter>");
}

// The modified flag is reached through free functions and outlives a fixture, so SetUp clears it
// to keep one test's flag out of the next. The home folder belongs to the test and is new each
// time.
class PlaylistFilesTest : public ::testing::Test {
protected:
    void SetUp() override { setPlaylistModified(false); }
    QString playlist(const QString& name) const { return playlistDir() + name; }
    TempHome home;
};

TEST_F(PlaylistFilesTest, PathsReadBackEqualAndJapaneseIsStoredInEucJp)
{
    // Without the player's own codec the byte comparisons below would fail one after another, so
    // the test stops here.
    ASSERT_NE(platform::codecForName("EUC-JP"), nullptr);
    const QString japanese = QStringLiteral("/home/u/Documents/Music_Files/日本の歌/さくら ｻｸﾗ～.mp3");
    // The wave dash U+301C of Linux file names has no place in the EUC-JP table (its A1C1 is
    // U+FF5E), nor has Hangul: both are kept in UTF-8.
    const QString waveDash = QStringLiteral("/music/波〜ダッシュ.mp3");
    // One slash, MaxPlaylistLineBytes - 5 letters and the four bytes of ".mp3" make exactly
    // MaxPlaylistLineBytes, the longest line that is still kept. One byte more is left out, as
    // PathsNoLineCanHoldAreLeftOut checks.
    const QString longest
        = QLatin1Char('/') + QString(MaxPlaylistLineBytes - 5, QLatin1Char('a')) + QStringLiteral(".mp3");
    // Names that are not UTF-8 (テスト in Shift_JIS, from a card written on the handheld) are kept
    // as their bytes, also below a folder named in Japanese.
    const QByteArray shiftJisName = "/\x83\x65\x83\x58\x83\x67.mp3";
    // decodeFileName() carries bytes that are not UTF-8 inside a QString in a form that
    // encodeFileName() turns back into the same bytes.
    const QString shiftJis = platform::decodeFileName("/mnt/card/Music" + shiftJisName);
    const QString shiftJisBelowJapanese
        = platform::decodeFileName(QStringLiteral("/music/日本の歌").toUtf8() + shiftJisName);
    // The repeated path must come back twice and the relative one unchanged: a playlist is an
    // ordered list, with no merging of duplicates and no resolving of paths.
    const QStringList paths = {
        japanese,
        QStringLiteral("/music/back\\slash ~tilde/a b.mp3"),
        waveDash,
        QStringLiteral("/music/한국어/노래.mp3"),
        QStringLiteral("/music/🎵/emoji.mp3"),
        QStringLiteral("/music/Café Über/ø.mp3"),
        QStringLiteral("/music/dup.mp3"),
        QStringLiteral("/music/dup.mp3"),
        QStringLiteral("relative/path.mp3"),
        longest,
        shiftJis,
        shiftJisBelowJapanese,
    };
    const QString path = playlist(QStringLiteral("round.m3u"));
    // The flag must be set first, since writePlaylistFile() leaves the file alone while the
    // playlist counts as unmodified.
    setPlaylistModified(true);
    ASSERT_TRUE(writePlaylistFile(path, paths));
    EXPECT_TRUE(isPlaylistModified()); // writing does not clear the flag

    const QByteArray bytes = readFileBytes(path);
    EXPECT_TRUE(bytes.startsWith("#EXTM3U\n"));
    // The LF on both sides makes this match a whole line, so extra bytes around the path would be
    // noticed.
    EXPECT_TRUE(bytes.contains("\n" + eucJp(japanese) + "\n"));
    EXPECT_TRUE(bytes.contains("\n" + waveDash.toUtf8() + "\n"));
    EXPECT_TRUE(bytes.contains(QStringLiteral("\n/music/한국어/노래.mp3\n").toUtf8()));
    EXPECT_TRUE(bytes.contains("\n/mnt/card/Music" + shiftJisName + "\n"));
    // One line has one encoding: a folder name that EUC-JP could hold stays in UTF-8 here, because
    // the Shift_JIS name after it has to keep its raw bytes.
    EXPECT_TRUE(bytes.contains("\n" + platform::encodeFileName(shiftJisBelowJapanese) + "\n"));

    // The stale entry must be gone afterwards: reading replaces the list, unlike
    // collectMusicFiles(), which appends to it.
    QStringList read { QStringLiteral("stale") };
    ASSERT_TRUE(readPlaylistFile(path, read));
    EXPECT_FALSE(isPlaylistModified());
    EXPECT_EQ(read, paths);
}

TEST_F(PlaylistFilesTest, PlaylistsOfOtherProgramsReadAsTheirPaths)
{
    struct ReadCase {
        const char* name;
        QByteArray bytes;
        QStringList expected;
    };
    // One byte over the limit, the shortest line that has to be skipped.
    const QByteArray overlong(MaxPlaylistLineBytes + 1, 'x');
    // A byte-order mark counts as one only at the very start of the file. With two in a row the
    // first is removed and the second is read as a path, U+FEFF. Inside the file, a mark before
    // "#x" keeps the line from starting with "#", so it is a path and not a comment. The byte B2
    // opens a two-byte EUC-JP character; with nothing after it on the line it is kept as a raw
    // byte.
    const ReadCase cases[] = {
        { "ours", "#EXTM3U\n/a.mp3\n/b.mp3\n", { "/a.mp3", "/b.mp3" } },
        { "no header", "/a.mp3\n", { "/a.mp3" } },
        { "CR LF line ends", "#EXTM3U\r\n/a.mp3\r\n/b.mp3\r\n", { "/a.mp3", "/b.mp3" } },
        { "last line without LF", "#EXTM3U\n/a.mp3\n/b.mp3", { "/a.mp3", "/b.mp3" } },
        { "last line without LF after CR LF", "/a.mp3\r\n/b.mp3", { "/a.mp3", "/b.mp3" } },
        { "comments anywhere", "#EXTM3U\n#EXTINF:123,Artist - Title\n/a.mp3\n# note\n/b.mp3\n",
            { "/a.mp3", "/b.mp3" } },
        { "empty lines are no entries", "\n/a.mp3\n\n\r\n/b.mp3\n\n", { "/a.mp3", "/b.mp3" } },
        { "an overlong line is skipped whole", "/a.mp3\n" + overlong + "\n/b.mp3\n", { "/a.mp3", "/b.mp3" } },
        { "a one-byte line", "/\n", { "/" } },
        { "EUC-JP", "#EXTM3U\n" + eucJp(QStringLiteral("/曲/あ.mp3")) + "\n",
            { QStringLiteral("/曲/あ.mp3") } },
        { "UTF-8 Japanese without a mark", QStringLiteral("/曲/さくら.mp3\n").toUtf8(),
            { QStringLiteral("/曲/さくら.mp3") } },
        { "UTF-8 with a byte-order mark", "\xEF\xBB\xBF#EXTM3U\r\n" + QStringLiteral("/é/ø.mp3\r\n").toUtf8(),
            { QStringLiteral("/é/ø.mp3") } },
        { "a character cut off at the line end keeps its byte", "/a\xB2\n\xB2",
            { platform::decodeFileName("/a\xB2"), platform::decodeFileName("\xB2") } },
        { "a byte-order mark inside the file is part of its line", "/a.mp3\n\xEF\xBB\xBF#x\n",
            { "/a.mp3", QStringLiteral("\uFEFF#x") } },
        { "a UTF-8 file's line that is a second mark", "\xEF\xBB\xBF\xEF\xBB\xBF",
            { QStringLiteral("\uFEFF") } },
        { "empty file", "", {} },
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // readPlaylist() takes any open device, so these cases need neither a file nor the
        // playlist folder.
        QBuffer buffer;
        buffer.setData(c.bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        QStringList read;
        readPlaylist(buffer, read);
        EXPECT_EQ(read, c.expected);
    }
}

TEST_F(PlaylistFilesTest, PathsNoLineCanHoldAreLeftOut)
{
    // Each of these would read back as something else. An empty path would be a blank line,
    // "#hash.mp3" a comment, the LF would split one path in two, and the final CR would be taken
    // as part of a CR LF line end. The long one is a slash plus MaxPlaylistLineBytes letters, one
    // byte over the limit.
    const QStringList paths = { QStringLiteral("/ok.mp3"), QString(), QStringLiteral("#hash.mp3"),
        QStringLiteral("/line\nbreak.mp3"), QStringLiteral("/ends in CR\r"),
        QLatin1Char('/') + QString(MaxPlaylistLineBytes, QLatin1Char('a')),
        // Shift_JIS bytes that EUC-JP would read as another name (ｶﾀ as one kanji).
        platform::decodeFileName("/card/\xB6\xC0.mp3") };
    // Paths that cannot be stored are dropped without spoiling the rest; the header and the good
    // path are still written.
    EXPECT_EQ(playlistText(paths), QByteArray("#EXTM3U\n/ok.mp3\n"));
}

TEST_F(PlaylistFilesTest, UnmodifiedPlaylistIsNotWritten)
{
    const QString path = playlist(QStringLiteral("same.m3u"));
    // The CR LF line ends give a rewrite away: playlistText() ends its lines with a bare LF.
    writeFileBytes(path, "#EXTM3U\r\n/a.mp3\r\n");
    const QDateTime stamp = QFileInfo(path).lastModified();
    // SetUp cleared the flag, so the new list is ignored. The call still returns true, because
    // having nothing to save is no failure.
    EXPECT_TRUE(writePlaylistFile(path, { QStringLiteral("/other.mp3") }));
    EXPECT_EQ(readFileBytes(path), QByteArray("#EXTM3U\r\n/a.mp3\r\n"));
    EXPECT_EQ(QFileInfo(path).lastModified(), stamp);
}

TEST_F(PlaylistFilesTest, MissingPlaylistReadsEmptyAndClearsTheFlag)
{
    // Both the flag and the list start out wrong on purpose: a failed read must still reset them,
    // so that no entries or pending change of the former playlist stay behind.
    setPlaylistModified(true);
    QStringList read { QStringLiteral("stale") };
    EXPECT_FALSE(readPlaylistFile(playlist(QStringLiteral("none.m3u")), read));
    EXPECT_TRUE(read.isEmpty());
    EXPECT_FALSE(isPlaylistModified());
    EXPECT_TRUE(QFileInfo(playlistDir()).isDir());
}

TEST_F(PlaylistFilesTest, NextNameIsTheFirstFreeNumberFromTwo)
{
    // The search takes the first gap and not the highest number plus one: with 2 and 4 present the
    // answer is 3. "playlist2.m3u" in lower case does not occupy the number 2.
    const std::pair<QStringList, const char*> cases[] = {
        { {}, "Playlist2" }, { { "Playlist2.m3u", "Playlist3.m3u" }, "Playlist4" },
        { { "Playlist2.m3u", "Playlist4.m3u" }, "Playlist3" },
        { { "Playlist.m3u", "playlist2.m3u" }, "Playlist2" }, // names are compared exactly
    };
    for (const auto& [files, expected] : cases) {
        // The files of the previous case would otherwise count as taken numbers.
        QDir(playlistDir()).removeRecursively();
        for (const QString& file : files)
            writeFileBytes(playlist(file), "#EXTM3U\n");
        EXPECT_EQ(nextPlaylistName(), QString::fromLatin1(expected)) << files.join(' ').toStdString();
    }
}

TEST_F(PlaylistFilesTest, CreateRefusesNamesThatAreNoPlaylistNamesAndExistingFiles)
{
    EXPECT_EQ(createPlaylistFile(QStringLiteral("mine")), playlist(QStringLiteral("mine.m3u")));
    // A new playlist is an empty file, without even the #EXTM3U header; that comes with the first
    // write.
    EXPECT_EQ(QFileInfo(playlist(QStringLiteral("mine.m3u"))).size(), 0);
    writeFileBytes(playlist(QStringLiteral("full.m3u")), "#EXTM3U\n/a.mp3\n");
    // Refused in turn for a dot in the name, a file that already exists, an empty name, and two
    // names with a slash that would leave the playlist folder or point below it.
    const char* refused[] = { "a.b", "full", "", "../escape", "sub/name" };
    for (const char* name : refused) {
        EXPECT_TRUE(createPlaylistFile(QString::fromLatin1(name)).isNull()) << name;
    }
    EXPECT_EQ(readFileBytes(playlist(QStringLiteral("full.m3u"))), QByteArray("#EXTM3U\n/a.mp3\n"));
    EXPECT_FALSE(QFileInfo::exists(playlist(QStringLiteral("a.b.m3u"))));
    // "../escape" would have landed here, one level above the playlist folder.
    EXPECT_FALSE(QFileInfo::exists(playerDataDir() + QStringLiteral("/escape.m3u")));
    EXPECT_TRUE(removePlaylistFile(playlist(QStringLiteral("mine.m3u"))));
    // Removing reports failure once the file is gone.
    EXPECT_FALSE(removePlaylistFile(playlist(QStringLiteral("mine.m3u"))));
}

TEST_F(PlaylistFilesTest, DefaultPlaylistIsMadeOnceAndBecomesCurrentWhenNoneIs)
{
    QString currentPlaylist;
    setPlaylistModified(true);
    // For the default playlist the %1 of the pattern is replaced by nothing, which gives
    // "Playlist.m3u". The second argument is read and written: an empty one receives the path of
    // the playlist.
    EXPECT_TRUE(createDefaultPlaylist(QStringLiteral("Playlist%1.m3u"), currentPlaylist));
    const QString path = playlist(QStringLiteral("Playlist.m3u"));
    EXPECT_FALSE(isPlaylistModified());
    EXPECT_EQ(currentPlaylist, path);
    EXPECT_EQ(QFileInfo(path).size(), 0);

    // The second call must find this content in place and leave it, and must not replace a current
    // playlist that is already set.
    writeFileBytes(path, "#EXTM3U\n/a.mp3\n");
    currentPlaylist = QStringLiteral("/elsewhere/x.m3u");
    EXPECT_TRUE(createDefaultPlaylist(QStringLiteral("Playlist%1.m3u"), currentPlaylist));
    EXPECT_EQ(readFileBytes(path), QByteArray("#EXTM3U\n/a.mp3\n"));
    EXPECT_EQ(currentPlaylist, QStringLiteral("/elsewhere/x.m3u"));
}

TEST_F(PlaylistFilesTest, FindTakesTheFirstPlaylistByNameIgnoringCase)
{
    EXPECT_EQ(findExistingPlaylist(), QString());
    EXPECT_TRUE(QFileInfo(playlistDir()).isDir());
    // The text file and the hidden playlist do not count. Of the other two, b.M3U comes first only
    // when case is ignored; by character code "C" would precede "b".
    for (const char* name : { "a.txt", "C.m3u", "b.M3U", ".hidden.m3u" })
        writeFileBytes(playlist(QString::fromLatin1(name)), "#EXTM3U\n");
    EXPECT_EQ(findExistingPlaylist(), playlist(QStringLiteral("b.M3U")));
}

TEST_F(PlaylistFilesTest, RenameMovesTheCurrentPlaylistFile)
{
    writeFileBytes(playlist(QStringLiteral("Old.m3u")), "#EXTM3U\n/a.mp3\n");
    writeFileBytes(playlist(QStringLiteral("Taken.m3u")), "#EXTM3U\n");
    const QString current = playlist(QStringLiteral("Old.m3u"));

    // The three refusals are a name in use, a name with a dot and a name with a slash. Each
    // returns a null string and leaves the old file where it was.
    EXPECT_TRUE(renamePlaylistFile(current, QStringLiteral("Taken")).isNull());
    EXPECT_TRUE(renamePlaylistFile(current, QStringLiteral("New.name")).isNull());
    EXPECT_TRUE(renamePlaylistFile(current, QStringLiteral("a/b")).isNull());
    EXPECT_TRUE(QFileInfo::exists(playlist(QStringLiteral("Old.m3u"))));

    // The new name is given without its extension; ".m3u" is added, and the full new path is
    // returned for the caller to keep as current.
    EXPECT_EQ(renamePlaylistFile(current, QStringLiteral("新しい")), playlist(QStringLiteral("新しい.m3u")));
    EXPECT_FALSE(QFileInfo::exists(playlist(QStringLiteral("Old.m3u"))));
    EXPECT_EQ(readFileBytes(playlist(QStringLiteral("新しい.m3u"))), QByteArray("#EXTM3U\n/a.mp3\n"));
}

// A playlist's name may fill a folder entry (255 bytes, with ".m3u"): it is made, saved over and
// read back, and nothing is left beside it.
TEST_F(PlaylistFilesTest, APlaylistWhoseNameFillsAFolderEntrySaves)
{
    QString name = QString(82, QChar(0x66F2)) + QStringLiteral("12345"); // 82 x 3 + 5 bytes
    const QString path = createPlaylistFile(name);
    ASSERT_FALSE(path.isNull());
    // 82 x 3 + 5 = 251 bytes, and ".m3u" makes 255. A temporary file named by adding anything to
    // this name would no longer fit in a folder entry, so saving must manage without one.
    ASSERT_EQ(platform::encodeFileName(QFileInfo(path).fileName()).size(), 255);
    const QStringList tunes { QStringLiteral("/m/a.mp3"), QStringLiteral("/m/曲.mp3") };
    setPlaylistModified(true);
    ASSERT_TRUE(writePlaylistFile(path, tunes));
    QStringList read;
    ASSERT_TRUE(readPlaylistFile(path, read));
    EXPECT_EQ(read, tunes);
    // Hidden files are listed too, so a leftover temporary file with a leading dot would also
    // show.
    EXPECT_EQ(QDir(playlistDir()).entryList(QDir::Files | QDir::Hidden),
        QStringList { QFileInfo(path).fileName() });
}

TEST_F(PlaylistFilesTest, InstalledLibraryServicesServeThePlayersPlaylistsFromTheseFiles)
{
    // The owner is declared first because the services are built on it, and locals are destroyed
    // in reverse order.
    GlobalObj owner;
    MusicLibraryServices services(owner);
    setLibraryServices(&services);
    const QString path = playlist(QStringLiteral("曲集.m3u"));
    writeFileBytes(path, "#EXTM3U\r\n/m/a.mp3\r\n\r\n/m/b.mp3");
    QStringList read;
    setPlaylistModified(true);
    EXPECT_TRUE(libraryServices().readPlaylistFile(path, read));
    EXPECT_EQ(read, QStringList({ QStringLiteral("/m/a.mp3"), QStringLiteral("/m/b.mp3") }));
    EXPECT_FALSE(isPlaylistModified());

    libraryServices().setPlaylistModified(true);
    EXPECT_TRUE(isPlaylistModified());
    // The second entry starts with "#" and would read back as a comment, so the file must equal
    // the text of the first path alone.
    const QStringList written = { QStringLiteral("/m/歌.mp3"), QStringLiteral("#not a tune") };
    EXPECT_TRUE(libraryServices().writePlaylistFile(path, written));
    EXPECT_EQ(readFileBytes(path), playlistText({ written.first() }));
    EXPECT_EQ(libraryServices().findExistingPlaylist(), path);
    // The services are a local of this test, so the installed pointer has to be cleared before
    // they are destroyed. The checks above are all EXPECTs, which do not return early, so a failed
    // one does not skip this line.
    setLibraryServices(nullptr);
}

} // namespace
