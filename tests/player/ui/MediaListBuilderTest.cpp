// The list building of the browser over a temporary home folder: the combo entries of a nested
// folder, what a folder listing shows, handed-over documents, the library views and the rebuild.
#include "MediaListFixture.h"

#include "player/core/LibraryServices.h"
#include "player/core/SystemHelpers.h"
#include "player/ui/browser/MediaListBuilder.h"
#include "player/ui/browser/MediaListItem.h"
#include "player/ui/browser/MediaListView.h"

#include "platform/LocalFiles.h"

#include <QSet>

#include <cstdio>

#include <sys/stat.h>

namespace {

// Runs a MediaListBuilder over real folders and an in-memory library, then reads the outcome from
// three places: the builder's combo state, the rows of the list it fills, and the GlobalObj that
// both share. Tests first put files or library entries in place, then hand over a document, reload
// a library view, ask for a rebuild or show a list mode. The builder's hooks to its browser only
// record what they are given, so a test that needs another list mode sets it by hand.
class MediaListBuilderTest : public MediaListFixture {
protected:
    void SetUp() override
    {
        // The base step comes first: it makes the music folder and sets the decoder plug-ins, the
        // column layout and the library services in the shared state that the tests use.
        MediaListFixture::SetUp();
        builder.clearViewCache = [this](int mode) { clearedCaches << mode; };
        builder.setListMode = [this](int mode) { switchedTo << mode; };
    }
    // Asks each item for ColumnName instead of reading a cell, because the fixture's layout of
    // Title, Artist and Play Time has no name column.
    QStringList rowNames() const
    {
        QStringList names;
        for (int row = 0; row < list.topLevelItemCount(); ++row)
            names << list.mediaItem(row)->columnText(ColumnName);
        return names;
    }
    // The leading spaces are kept because they carry the depth of an entry: five before
    // "Music_Files", six before a folder inside it.
    QStringList comboTexts() const
    {
        QStringList texts;
        for (const LocationComboEntry& e : builder.comboEntries)
            texts << e.text;
        return texts;
    }
    // An empty result means that no row is current, so a comparison with a real path fails cleanly
    // instead of using a null item.
    QString selectedPath() const
    {
        auto* item = static_cast<MediaListItem*>(list.currentItem());
        return item ? item->filePath() : QString();
    }

    // The builder keeps to this list, so the list is declared first: members go in reverse order,
    // the builder before the list, and both before the fixture's global_.
    MediaListView list { &global_ };
    MediaListBuilder builder { global_, &list };
    QList<int> clearedCaches;
    QList<int> switchedTo;
};

TEST_F(MediaListBuilderTest, FolderListingKeepsFoldersAndSupportedTunes)
{
    const QString folder = putFolder(QStringLiteral("Documents/Music_Files/f"));
    putFolder(QStringLiteral("Documents/Music_Files/f/sub"));
    // Each name tries one filter: a dot file is left out although its extension is supported, an
    // upper-case extension counts, and a text file has no decoder.
    putFile(QStringLiteral("Documents/Music_Files/f/.hidden.mp3"));
    putFile(QStringLiteral("Documents/Music_Files/f/x.mp3"));
    putFile(QStringLiteral("Documents/Music_Files/f/Y.MP3"));
    putFile(QStringLiteral("Documents/Music_Files/f/y.txt"));
    bool listed = false;
    // "x.mp3" before "Y.MP3" shows that the order ignores case; by character code 'Y' (0x59) would
    // come before 'x' (0x78).
    EXPECT_EQ(MediaListBuilder::folderEntries(global_.pluginManager(), folder, &listed),
        (QStringList { folder + "/sub", folder + "/x.mp3", folder + "/Y.MP3" }));
    EXPECT_TRUE(listed);
    // The flag is still true from the call above, so the missing folder has to set it back to
    // false. That is how a caller tells a failed listing from an empty folder.
    MediaListBuilder::folderEntries(global_.pluginManager(), folder + "/missing", &listed);
    EXPECT_FALSE(listed);

    struct Case {
        const char* lastFocus;
        const char* expected;
    };
    // These are plain path texts with nothing on disk. The result is the direct child of the
    // folder on the way to the last focus, so "/m/f/sub/deep/t.mp3" seen from "/m/f" is cut to
    // "/m/f/sub"; a path outside the folder gives an empty text.
    const Case cases[] = {
        { "/m/f/sub/deep/t.mp3", "/m/f/sub" },
        { "/m/f/x.mp3", "/m/f/x.mp3" },
        { "/m/fg/x.mp3", "" }, // a sibling folder whose name begins alike
        { "/elsewhere/x.mp3", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediaListBuilder::focusInFolder(QStringLiteral("/m/f"), QString::fromLatin1(c.lastFocus)),
            QString::fromLatin1(c.expected))
            << c.lastFocus;
}

TEST_F(MediaListBuilderTest, HandedOverFileShowsItsFolderLevelsAndIsSelected)
{
    const QString tune = putFile(QStringLiteral("Documents/Music_Files/a/b/x.mp3"));
    putFile(QStringLiteral("Documents/Music_Files/a/b/w.mp3"));
    builder.showDocument(tune);

    ASSERT_GE(builder.storageEntryCount, 2);
    const QStringList texts = comboTexts();
    // The root that holds the tune is entry 1, and its three levels Music_Files, a and b go in
    // directly behind it at 2 to 4. So the selected entry is 1 + 3 = 4, and further storage roots
    // would follow the levels.
    ASSERT_EQ(texts.size(), builder.storageEntryCount + 3);
    EXPECT_EQ(texts.mid(2, 3), (QStringList { "     Music_Files", "      a", "       b" }));
    EXPECT_EQ(builder.comboIndex, 4);
    EXPECT_EQ(builder.rootIndex, 1);
    EXPECT_EQ(builder.rootPaths.value(4), musicRoot() + "/a/b");
    EXPECT_EQ(global_.currentDir, musicRoot() + "/a/b");
    EXPECT_EQ(rowNames(), (QStringList { "w.mp3", "x.mp3" }));
    EXPECT_EQ(selectedPath(), tune);
    EXPECT_TRUE(builder.isFolderUpEnabled);
    EXPECT_TRUE(clearedCaches.contains(ListModeFile));

    // A file of the folder already shown is selected without rebuilding anything.
    const QString other = musicRoot() + "/a/b/w.mp3";
    const QStringList combo = comboTexts();
    builder.showDocument(other);
    EXPECT_EQ(selectedPath(), other);
    EXPECT_EQ(comboTexts(), combo);
    // The short way moves the selection but leaves lastFocus as the full showing set it, so it
    // still names the first tune.
    EXPECT_EQ(global_.lastFocus, tune);

    // Outside the file list the browser is switched to it.
    builder.listMode = ListModeLibrary;
    // Folder "a" has no w.mp3 of its own, yet currentDir becomes "a": the folder has to exist, the
    // tune need not. The exact list on the next check also shows that the two earlier calls asked
    // for no switch.
    builder.showDocument(musicRoot() + "/a/w.mp3");
    EXPECT_EQ(switchedTo, QList<int> { ListModeFile });
    EXPECT_EQ(global_.currentDir, musicRoot() + "/a");
}

// A card written on the handheld names its folders and tunes in Shift_JIS: a tune handed over
// there shows its folder and itself by their decoded names (歌, テスト.mp3), with its size and
// date, and is selected.
TEST_F(MediaListBuilderTest, TuneNamedInShiftJisIsListedByItsDecodedName)
{
    // The folder is made with mkdir() on raw bytes, because Qt would encode a QString name in the
    // system's encoding and not in Shift_JIS.
    const QByteArray folder = QFile::encodeName(musicRoot()) + "/\x89\xcc"; // 歌
    ASSERT_EQ(::mkdir(folder.constData(), 0777), 0);
    // The tune starts under an ASCII name so that QFile can set its size and date, and is then
    // renamed to the raw bytes, which changes neither.
    const QString plain = putFile(QStringLiteral("Documents/Music_Files/plain.mp3"), 2048);
    {
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(12, 0)), QFileDevice::FileModificationTime));
    }
    const QByteArray tuneBytes = folder + "/\x83\x65\x83\x58\x83\x67.mp3"; // テスト.mp3
    ASSERT_EQ(std::rename(QFile::encodeName(plain).constData(), tuneBytes.constData()), 0);
    // A second tune that sorts before テスト.mp3 puts the handed-over one in row 1, so its selection
    // is not merely that of the first row.
    ASSERT_EQ(std::fclose(std::fopen((folder + "/a.mp3").constData(), "w")), 0);
    const QString tune = platform::decodeFileName(tuneBytes);

    builder.showDocument(tune);
    EXPECT_EQ(global_.currentDir, platform::decodeFileName(folder));
    EXPECT_EQ(comboTexts().value(builder.comboIndex), QStringLiteral("      歌"));
    EXPECT_EQ(rowNames(), (QStringList { "a.mp3", "テスト.mp3" }));
    EXPECT_EQ(selectedPath(), tune);
    ASSERT_EQ(list.topLevelItemCount(), 2);
    const MediaListItem* item = list.mediaItem(1);
    EXPECT_EQ(item->columnText(ColumnTitle), QStringLiteral("テスト.mp3"));
    // 2048 / 1024 gives 2; the trailing space is part of the column's text.
    EXPECT_EQ(item->columnText(ColumnSize), QStringLiteral("2 KB "));
    EXPECT_EQ(item->columnText(ColumnDate), QStringLiteral("2001/02/03"));
}

TEST_F(MediaListBuilderTest, MissingUnmountedOrUnreadableFoldersFallBackToTheRoots)
{
    const QString card = putFolder(QStringLiteral("card"));
    putFile(QStringLiteral("card/NotAvailable"));
    const QString locked = putFolder(QStringLiteral("Documents/Music_Files/locked"));
    putFile(QStringLiteral("Documents/Music_Files/locked/t.mp3"));
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    // Root ignores permission bits and can still list the folder, so the unreadable case is tried
    // only when this probe finds nothing.
    const bool canStillRead = QDir(locked).entryList(QDir::Files).size() == 1; // running as root

    builder.showDocument(card + QStringLiteral("/t.mp3"));
    // "." stands for the list of storage roots: the first combo entry is chosen, there is no
    // folder above, and the rows carry the storage names.
    EXPECT_EQ(global_.currentDir, QStringLiteral("."));
    EXPECT_EQ(builder.comboIndex, 0);
    EXPECT_FALSE(builder.isFolderUpEnabled);
    EXPECT_TRUE(rowNames().contains(storageDisplayName(StorageInternal)));

    builder.showDocument(home_.path() + QStringLiteral("/nowhere/t.mp3"));
    EXPECT_EQ(global_.currentDir, QStringLiteral("."));

    if (!canStillRead) {
        // A real folder is set first, so that the "." checked below has to come from the reload
        // and is not left over from the calls above.
        global_.currentDir = musicRoot();
        EXPECT_TRUE(builder.reloadLibraryView(locked));
        EXPECT_EQ(global_.currentDir, QStringLiteral("."));
        EXPECT_EQ(builder.shownLocation, QStringLiteral("."));
    }
    // Access is given back because a folder that cannot be listed cannot be emptied when the
    // temporary home is removed.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(MediaListBuilderTest, LibraryTopLevelViewsAndAlbumTracks)
{
    const QString base = musicRoot() + QLatin1Char('/');
    // Track 2 is added before track 1, so the order One, Two at the end is not simply the order of
    // adding.
    addLibraryTune(base + "t2.mp3", entry("Two", "A", "Al", "", 60, 2));
    addLibraryTune(base + "t1.mp3", entry("One", "A", "Al", "", 60, 1));
    addLibraryTune(base + "u.mp3", entry("Other", "B", "Bl"));
    // The builder and GlobalObj each hold a list mode, and both are set because no browser is
    // there to keep them in step.
    builder.listMode = ListModeLibrary;
    global_.listMode = ListModeLibrary;
    global_.libraryMode = LibraryViewLibrary;

    ASSERT_TRUE(builder.reloadLibraryView(QString()));
    EXPECT_EQ(rowNames(), (QStringList { "Library All", "Artist", "Album", "Genre" }));
    EXPECT_FALSE(list.isSortIndicatorShown());
    EXPECT_FALSE(builder.isFolderUpEnabled);
    EXPECT_EQ(comboTexts(), (QStringList { "Library", " Library All", " Artist", " Album", " Genre" }));

    // Opening "Album", then one album: its tunes by track, the Track column added.
    builder.reloadLibraryView(QStringLiteral("Album"));
    EXPECT_EQ(global_.libraryMode, LibraryViewAlbum);
    EXPECT_EQ(rowNames(), (QStringList { "Al", "Bl" }));
    builder.reloadLibraryView(QStringLiteral("Al"));
    // "Library", " Library All", " Artist" and " Album" take 0 to 3, so the opened album goes in
    // below its view at 4, one space deeper.
    EXPECT_EQ(comboTexts().value(4), QStringLiteral("  Al"));
    EXPECT_EQ(builder.comboIndex, 4);
    // The fixture's layout fills positions 0 to 2, so Track takes the first free one and the list
    // grows to four columns.
    EXPECT_EQ(global_.columnLayout[3], int(ColumnTrack));
    ASSERT_EQ(list.columnCount(), 4);
    EXPECT_EQ(list.headerItem()->text(3), QStringLiteral("Track"));
    QStringList titles;
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        titles << list.mediaItem(row)->columnText(ColumnTitle);
    EXPECT_EQ(titles, (QStringList { "One", "Two" }));

    // A value that names no view leads back to the top level, never a list of paths.
    global_.libraryMode = LibraryViewLibrary;
    builder.reloadLibraryView(QStringLiteral("Not a view"));
    // The library holds three tunes, so four rows are the four views and not the paths.
    EXPECT_EQ(list.topLevelItemCount(), 4);
}

TEST_F(MediaListBuilderTest, RebuildAsksFirstUnlessNothingIsToBeDone)
{
    QList<int> asked;
    bool answer = false;
    // The hook reads answer by reference, so setting it to true further down changes the reply
    // without a new hook.
    builder.askQuestion = [&](int question) {
        asked << question;
        return answer;
    };
    addLibraryTune(musicRoot() + "/t.mp3", entry("T", "A"));
    builder.listMode = ListModeLibrary;
    global_.listMode = ListModeLibrary;

    EXPECT_FALSE(builder.updateLibrary(false));
    EXPECT_TRUE(asked.isEmpty()) << "a library with entries is not rebuilt unasked";
    EXPECT_FALSE(builder.updateLibrary(true));
    EXPECT_EQ(asked, QList<int> { 20 });
    EXPECT_EQ(global_.libraryKeys.size(), 1) << "answered no: kept";

    // Only the builder's own mode changes; GlobalObj still says library. The ready answer is now
    // yes, so the missing second question shows that the builder's mode alone stops the rebuild.
    builder.listMode = ListModeFile;
    answer = true;
    EXPECT_FALSE(builder.updateLibrary(true));
    EXPECT_EQ(asked.size(), 1);
}

TEST_F(MediaListBuilderTest, ListModesBuildTheirCombosColoursAndLists)
{
    const QString dir = playlistDir();
    QDir().mkpath(dir);
    for (const char* name : { "a.m3u", "B.M3U", "c.txt" })
        putFile(QDir(home_.path()).relativeFilePath(dir + QLatin1String(name)));
    const QString tune = putFile(QStringLiteral("Documents/Music_Files/p/t.mp3"));
    global_.currentPlaylist = dir + QStringLiteral("B.M3U");
    global_.currentPlaylistFiles = QStringList { tune };
    global_.listMode = ListModePlaylist;

    builder.showListMode(ListModePlaylist, false);
    // The combo drops the extension, leaves out the text file and ignores case in its order; the
    // current playlist, B.M3U, gives the index 1.
    EXPECT_EQ(comboTexts(), (QStringList { "a", "B" }));
    EXPECT_EQ(builder.comboIndex, 1);
    EXPECT_EQ(builder.rootPaths.value(1), dir + QStringLiteral("B.M3U")) << "opened by its real name";
    EXPECT_TRUE(builder.isComboEnabled);
    EXPECT_TRUE(builder.isFolderUpEnabled);
    EXPECT_EQ(rowNames(), QStringList { "t.mp3" });
    EXPECT_EQ(list.palette().color(QPalette::Base), QColor(239, 251, 139));

    // The file list comes back at the remembered folder, with its levels in the combo.
    global_.listMode = ListModeFile;
    global_.currentDir = musicRoot() + QStringLiteral("/p");
    global_.lastFocus = tune;
    builder.showListMode(ListModeFile, false);
    EXPECT_EQ(comboTexts().mid(2, 2), (QStringList { "     Music_Files", "      p" }));
    EXPECT_EQ(selectedPath(), tune);
    EXPECT_EQ(list.palette().color(QPalette::Base), QColor(Qt::white));

    // Parked items: the combo is rebuilt, the list is left for the browser to restore.
    list.clear();
    // The list was emptied by hand, so no rows afterwards shows that this call did not fill it.
    // The combo still gets Music_Files at 2 and "p" at 3.
    builder.showListMode(ListModeFile, true);
    EXPECT_EQ(list.topLevelItemCount(), 0);
    EXPECT_EQ(builder.comboIndex, 3);

    // A current folder under no storage root shows the roots.
    global_.currentDir = QStringLiteral("/");
    builder.showListMode(ListModeFile, false);
    EXPECT_EQ(global_.currentDir, QStringLiteral("."));
    EXPECT_FALSE(builder.isFolderUpEnabled);
}

} // namespace
