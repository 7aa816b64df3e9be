// Tune records and library look-ups: the one rule for folders, untitled tunes and tunes no
// decoder reads; the order of a folder's music files; titles from the library without the file.
#include "ScanFixture.h"

#include "player/library/MediaLookup.h"
#include "plugins/api/MediaInfo.h"
#include "tests/support/tunes/TaggedTunes.h"

#include <QTemporaryDir>

namespace {

class MediaLookupTest : public TuneScanFixture {
protected:
    // Writes the fixture audio with the given tags below the internal music folder. The path is
    // returned even if writing failed; the failure is then reported by the EXPECT and the test
    // goes on.
    QString put(const QString& relative, const tunes::TuneTags& tags = tunes::TuneTags()) const
    {
        const QString path = internalRoot() + QLatin1Char('/') + relative;
        EXPECT_TRUE(tunes::writeTaggedTune(path, audio_, tags));
        return path;
    }
};

TEST_F(MediaLookupTest, RecordsOfFoldersAndFiles)
{
    const QString tagged
        = put(QStringLiteral("tagged.mp3"), tunes::tuneTags(QStringLiteral("題"), QStringLiteral("人")));
    const QString untitled
        = put(QStringLiteral("untitled.mp3"), tunes::tuneTags(QString(), QStringLiteral("人")));
    // This holds the same audio as the tagged tunes, so its empty record follows from the file
    // name's extension and not from unreadable content.
    const QString unknown = put(QStringLiteral("sound.xyz"));
    QFile broken(internalRoot() + QStringLiteral("/broken.mp3"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a tune at all");
    // Closing flushes the buffered text; the decoder must find these bytes on disk when it opens
    // the file below.
    broken.close();

    struct Case {
        QString path;
        QString title, artist, album;
        int playTime;
    };
    // A play time of -1 stands where no length was found. The untitled tune shows that fields fall
    // back one by one: its title becomes the file name while the artist from its tags stays.
    const Case cases[] = {
        { internalRoot(), QStringLiteral("Music_Files"), QStringLiteral("<DIR>"), QStringLiteral("<DIR>"),
            -1 },
        { tagged, QStringLiteral("題"), QStringLiteral("人"), QString(), 1 },
        { untitled, QStringLiteral("untitled.mp3"), QStringLiteral("人"), QString(), 1 },
        { unknown, QStringLiteral("sound.xyz"), QString(), QString(), -1 },
        { broken.fileName(), QStringLiteral("broken.mp3"), QString(), QString(), -1 },
    };
    for (const Case& c : cases) {
        MediaInfo info = mediaInfoForPath(c.path);
        // Filling returns true for each of these, also for the folder and the two files that
        // cannot be decoded, so the result does not tell whether tags were read.
        EXPECT_TRUE(fillMediaInfoWith(global_.pluginManager(), info, false));
        EXPECT_EQ(info.title, c.title) << c.path.toStdString();
        EXPECT_EQ(info.artist, c.artist) << c.path.toStdString();
        EXPECT_EQ(info.album, c.album) << c.path.toStdString();
        EXPECT_EQ(info.playTime, c.playTime) << c.path.toStdString();
    }

    // A decoder that fails leaves zero codec numbers, empty texts and the file name as title.
    MediaInfo info = mediaInfoForPath(broken.fileName());
    // The stale values tell a record that was reset from one that was merely left alone when the
    // decoder failed.
    CodecInfo codec;
    codec.frequency = 1;
    codec.format = QStringLiteral("stale");
    EXPECT_TRUE(fillCodecInfoWith(global_.pluginManager(), info, codec, false));
    EXPECT_EQ(codec.frequency, 0);
    EXPECT_TRUE(codec.format.isEmpty());
    EXPECT_EQ(info.title, QStringLiteral("broken.mp3"));
}

TEST_F(MediaLookupTest, CollectsMusicFilesInNameOrderWithSubFoldersInPlace)
{
    // The order ignores case: "B" comes between "a" and "f", while by character code it would come
    // first. The extension is matched without regard to case as well, as c.MP3 shows.
    const QStringList expected = { put(QStringLiteral("a.mp3")), put(QStringLiteral("B/c.MP3")),
        put(QStringLiteral("B/d/e.mp3")), put(QStringLiteral("f.mp3")) };
    // None of the next four may appear in the list: a hidden file, a tune in a hidden folder, a
    // .wav file, and a name with a TAB, the character that separates the fields of a library line.
    put(QStringLiteral(".g.mp3"));
    put(QStringLiteral(".h/i.mp3"));
    put(QStringLiteral("j.wav"));
    put(QStringLiteral("k\tl.mp3"));
    // This link leads back to the root. A walk that followed it would meet a.mp3 again below
    // B/d/loop, so the expected list would gain repeats.
    ASSERT_TRUE(QFile::link(internalRoot(), internalRoot() + QStringLiteral("/B/d/loop")));

    // The entry already in the list has to survive: tunes are appended to the caller's list.
    QStringList list { QStringLiteral("kept") };
    EXPECT_TRUE(collectMusicFiles(global_.pluginManager(), internalRoot(), list));
    EXPECT_EQ(list, QStringList { QStringLiteral("kept") } + expected);

    EXPECT_FALSE(collectMusicFiles(global_.pluginManager(), internalRoot() + QStringLiteral("/none"), list));
    EXPECT_FALSE(collectMusicFiles(global_.pluginManager(), QString(), list));
    // One kept entry and four tunes: the two failed calls added and removed nothing.
    EXPECT_EQ(list.size(), 5);
}

TEST_F(MediaLookupTest, LibraryTunesAreLookedUpWithoutTheirFiles)
{
    // Neither file exists: a title can only come from the library, or be the file name.
    const QString inLibrary = internalRoot() + QStringLiteral("/gone.mp3");
    global_.libraryKeys = { inLibrary };
    // An entry is a library line without its path, TAB-separated, starting with title, artist and
    // album.
    global_.libraryEntries.insert(inLibrary, QStringLiteral("古い題\t古い人\t古い盤\t\t5\t1\t0\t"));
    QString title, artist, album;
    EXPECT_TRUE(lookupTitleArtistAlbum(global_, global_.pluginManager(), inLibrary, title, artist, album));
    EXPECT_EQ(title, QStringLiteral("古い題"));
    EXPECT_EQ(artist, QStringLiteral("古い人"));
    EXPECT_EQ(album, QStringLiteral("古い盤"));
    EXPECT_TRUE(findInLibraryList(global_, inLibrary));

    const QString outside = internalRoot() + QStringLiteral("/other.mp3");
    // The three strings still hold the values of the first tune, so the empty artist shows that
    // the look-up overwrites them.
    EXPECT_TRUE(lookupTitleArtistAlbum(global_, global_.pluginManager(), outside, title, artist, album));
    EXPECT_EQ(title, QStringLiteral("other.mp3"));
    EXPECT_TRUE(artist.isEmpty());
    EXPECT_FALSE(findInLibraryList(global_, outside));
    EXPECT_TRUE(libraryEntryFor(global_, outside).isEmpty());
}

} // namespace
