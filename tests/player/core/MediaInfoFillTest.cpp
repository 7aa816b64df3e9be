// Tune records from a path without a decoder: what a folder and a file show, through the shared
// fill and through the core's stand-in library services, which must give the same records.
#include "player/core/MediaInfoFill.h"

#include "player/core/LibraryServices.h"
#include "plugins/api/MediaInfo.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The text is held as UTF-8 and turned into QString only when compared. A folder expects -1 for
// both numbers, in place of the 7 and 3 its record starts with.
struct Expected {
    const char* title;
    const char* artist;
    const char* album;
    const char* genre;
    int playTime, track;
};

// Uses EXPECT rather than ASSERT, so one wrong field doesn't hide the others. A failure is
// reported at a line in this helper, so the case name in `where` is what leads back to the table
// row.
void expectRecord(const MediaInfo& info, const Expected& e, const char* where)
{
    EXPECT_EQ(info.title, QString::fromUtf8(e.title)) << where;
    EXPECT_EQ(info.artist, QString::fromUtf8(e.artist)) << where;
    EXPECT_EQ(info.album, QString::fromUtf8(e.album)) << where;
    EXPECT_EQ(info.genre, QString::fromUtf8(e.genre)) << where;
    EXPECT_EQ(info.playTime, e.playTime) << where;
    EXPECT_EQ(info.track, e.track) << where;
}

TEST(MediaInfoFillTest, RecordsWithoutADecoder)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Only the folder is created. Songs/tune.mp3 never exists on disk, so the title expected for
    // it can come only from its path.
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Songs")));
    struct Case {
        const char* name;
        const char* relativePath;
        bool isFolder;
        const char* titleBefore;
        Expected media; // after the media fill
        Expected codec; // after the codec fill
    };
    const Case cases[] = {
        { "a folder shows its name and the marker", "Songs", true, "",
            { "Songs", "<DIR>", "<DIR>", "pop", -1, -1 }, { "Songs", "<DIR>", "<DIR>", "pop", -1, -1 } },
        { "a file without title shows its file name", "Songs/tune.mp3", false, "",
            { "tune.mp3", "a", "b", "pop", 7, 3 }, { "tune.mp3", "a", "b", "pop", 7, 3 } },
        // The media fill keeps a title it was given; the codec fill, without a decoder, falls back.
        { "a file keeps a title it has", "Songs/tune.mp3", false, "Song", { "Song", "a", "b", "pop", 7, 3 },
            { "tune.mp3", "a", "b", "pop", 7, 3 } },
    };
    for (const Case& c : cases) {
        // Builds a new record for each fill, because a fill writes into the record it is given and
        // would otherwise pass its results on to the next one. The preset values show what a fill
        // touches: for the folder, "a" and "b" must become "<DIR>" while "pop" stays.
        auto prepared = [&] {
            MediaInfo info;
            info.fileInfo = QFileInfo(home.path() + QLatin1Char('/') + QString::fromUtf8(c.relativePath));
            info.isFolder = c.isFolder;
            info.title = QString::fromUtf8(c.titleBefore);
            info.artist = QStringLiteral("a");
            info.album = QStringLiteral("b");
            info.genre = QStringLiteral("pop");
            info.playTime = 7;
            info.track = 3;
            return info;
        };
        MediaInfo shared = prepared();
        fillMediaInfoWith(nullptr, shared, false);
        expectRecord(shared, c.media, c.name);

        // Held to the same expected record as the shared fill above, so the two can't drift apart
        // unnoticed.
        StandInLibraryServices standIn;
        MediaInfo viaStandIn = prepared();
        standIn.fillMediaInfo(viaStandIn, false);
        expectRecord(viaStandIn, c.media, c.name);

        MediaInfo withCodec = prepared();
        // Starts with stale values, so that the 0 and the empty format checked below prove the
        // fill reset them; a default-constructed one might pass untouched.
        CodecInfo codec;
        codec.bitRate = 128;
        codec.format = QStringLiteral("old");
        fillCodecInfoWith(nullptr, withCodec, codec, false);
        expectRecord(withCodec, c.codec, c.name);
        EXPECT_EQ(codec.bitRate, 0) << c.name;
        EXPECT_TRUE(codec.format.isEmpty()) << c.name;

        MediaInfo codecViaStandIn = prepared();
        CodecInfo standInCodec;
        standIn.fillCodecInfo(codecViaStandIn, standInCodec, false);
        expectRecord(codecViaStandIn, c.codec, c.name);
    }
}

} // namespace
