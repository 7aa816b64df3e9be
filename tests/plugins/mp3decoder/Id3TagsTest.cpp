// ID3v2 and ID3v1 tags read into a MediaInfo, from tags written by our own tiny writer and by the
// Debian tag editors. Each case states the bytes in the file and the fields that must come out.
#include "plugins/mp3decoder/Id3Tags.h"

#include "tests/support/tunes/Id3TestWriter.h"
#include "plugins/api/MediaInfo.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>

using namespace id3test;

namespace {

// Passed to both tag readers. Text under encoding byte 0 goes through it, so 93 fa 96 7b comes out
// as 日本. Qt owns the codec, so nobody deletes it.
QTextCodec* sjis()
{
    return QTextCodec::codecForName("Shift_JIS");
}

// The tables fill this by position, and four members share a type, so swapped values would still
// compile. A track of -1 means that no reader set one; 0 is a different result, given by a track
// frame whose text is no number.
struct Fields {
    QString title, artist, album, genre;
    int track = -1;
};

// Runs the version 2 reader and then, unless told not to, the version 1 reader on the same
// MediaInfo, so the second sees what the first filled in. The version 2 return value goes out
// through v2Result when the caller wants it; it never stops the version 1 pass.
Fields read(const QByteArray& file, bool* v2Result = nullptr, bool readV1 = true)
{
    // QBuffer works on the array it is pointed to and needs a non-const one, so this local must
    // outlive the buffer.
    QByteArray data = file;
    QBuffer buffer(&data);
    EXPECT_TRUE(buffer.open(QIODevice::ReadOnly));
    MediaInfo info;
    const bool ok = id3::readID3v2Tag(buffer, sjis(), info);
    if (v2Result)
        *v2Result = ok;
    if (readV1) {
        // True does not mean that a tag was found: files without one, or shorter than one, must
        // return true as well and leave the fields alone. The buffer is not rewound after the
        // version 2 pass, so the reader has to find its own position.
        EXPECT_TRUE(id3::readID3v1Tag(buffer, sjis(), info));
    }
    return { info.title, info.artist, info.album, info.genre, info.track };
}

// Bytes after a tag that must never be read as part of it: they look like a title frame.
const QByteArray audioBait = frame(3, "TIT2", text(0, "BAIT")) + QByteArray(64, '\x55');

// The result and the fields are checked separately, because one does not follow from the other: a
// file without a tag gives true with nothing filled, and a walk that stops at a bad frame gives
// false but keeps the artist read before it.
struct V2Case {
    const char* name;
    QByteArray file;
    bool result;
    Fields expected;
};

TEST(Id3v2, TagTable)
{
    // 299 characters, of which the first 197 must come out; the "abc" start shows that the
    // beginning is what is kept. The artist frame behind it must still be found, so the walk has
    // to advance by the frame's full size and not by the shortened text.
    QByteArray longTitle(299, 'x');
    longTitle.replace(0, 3, "abc");
    const QByteArray sjisNihon = bytes({ 0x93, 0xfa, 0x96, 0x7b }); // 日本 in Shift_JIS
    const QString nihon = QString::fromUtf8("日本");

    // Some cases depend on exact byte counts. The truncated frame keeps 22 bytes: 10 of tag
    // header, 10 of frame header, then the encoding byte and one letter of "Title", so it fails.
    // The tag larger than its file is cut at 40, behind a complete 22-byte frame and inside the
    // padding, so its title is still read. The bad extended header states a size of 2, less than
    // the 4 bytes of the size field itself. In the case where the walk ends at the tag's end, a
    // title frame follows directly, and the title must stay empty.
    const V2Case cases[] = {
        { "v24_utf16_le_mark", tag(4, 0, frame(4, "TIT2", text(1, bytes({ 0xff, 0xfe, 0x41, 0, 0x42, 0 })))),
            true, { "AB", "", "", "", -1 } },
        { "v24_utf16_be_mark", tag(4, 0, frame(4, "TIT2", text(1, utf16(nihon, true, true)))), true,
            { nihon, "", "", "", -1 } },
        { "v24_utf16_no_mark_is_le", tag(4, 0, frame(4, "TIT2", text(1, utf16(nihon, false, false)))), true,
            { nihon, "", "", "", -1 } },
        { "v24_utf16be_encoding2", tag(4, 0, frame(4, "TPE1", text(2, utf16(nihon, true, false)))), true,
            { "", nihon, "", "", -1 } },
        { "v24_utf8", tag(4, 0, frame(4, "TALB", text(3, QString::fromUtf8("é日本").toUtf8()))), true,
            { "", "", QString::fromUtf8("é日本"), "", -1 } },
        { "v23_sjis", tag(3, 0, frame(3, "TIT2", text(0, sjisNihon + QByteArray(1, 0) + "junk"))), true,
            { nihon, "", "", "", -1 } },
        { "v23_track_and_genre",
            tag(3, 0, frame(3, "TRCK", text(0, "7/12")) + frame(3, "TCON", text(0, "(17)")), 20), true,
            { "", "", "", "Rock", 7 } },
        { "v23_genre_200_left_alone", tag(3, 0, frame(3, "TCON", text(0, "(200)"))), true,
            { "", "", "", "", -1 } },
        { "v23_genre_word", tag(3, 0, frame(3, "TCON", text(0, "Shoegaze"))), true,
            { "", "", "", "Shoegaze", -1 } },
        { "v23_genre_remix_not_blues", tag(3, 0, frame(3, "TCON", text(0, "(RX)"))), true,
            { "", "", "", "(RX)", -1 } },
        { "v23_track_not_number", tag(3, 0, frame(3, "TRCK", text(0, "x"))), true, { "", "", "", "", 0 } },
        { "v22_all_fields",
            tag(2, 0,
                frame(2, "TT2", text(0, "T")) + frame(2, "TP1", text(0, "P")) + frame(2, "TAL", text(0, "A"))
                    + frame(2, "TRK", text(0, "3")) + frame(2, "TCO", text(0, "(8)")),
                10),
            true, { "T", "P", "A", "Jazz", 3 } },
        { "v22_compressed_refused", tag(2, 0x40, frame(2, "TT2", text(0, "T"))), false,
            { "", "", "", "", -1 } },
        { "v23_long_frame_capped_then_next",
            tag(3, 0, frame(3, "TIT2", text(0, longTitle)) + frame(3, "TPE1", text(0, "after"))), true,
            { QString(longTitle.left(197)), "after", "", "", -1 } },
        { "v23_unknown_frames_skipped",
            tag(3, 0,
                frame(3, "APIC", QByteArray(5000, '\xff')) + frame(3, "TXXX", text(0, "x"))
                    + frame(3, "TIT2", text(0, "T"))),
            true, { "T", "", "", "", -1 } },
        { "v23_extended_header", tag(3, 0x40, be(6, 4) + QByteArray(6, 0) + frame(3, "TIT2", text(0, "T"))),
            true, { "T", "", "", "", -1 } },
        { "v24_extended_header", tag(4, 0x40, syncsafe(6) + bytes({ 1, 0 }) + frame(4, "TIT2", text(0, "T"))),
            true, { "T", "", "", "", -1 } },
        { "v23_unsynchronised_tag",
            tag(3, 0x80, unsynchronise(frame(3, "TIT2", text(1, utf16(nihon, false, true))))), true,
            { nihon, "", "", "", -1 } },
        { "v22_unsynchronised_tag",
            tag(2, 0x80, unsynchronise(frame(2, "TT2", text(1, utf16(nihon, false, true))))), true,
            { nihon, "", "", "", -1 } },
        { "v24_unsynchronised_frame_with_length",
            tag(4, 0,
                frame(4, "TIT2", syncsafe(9) + unsynchronise(text(1, utf16(nihon, false, true))), 0x03)),
            true, { nihon, "", "", "", -1 } },
        { "v24_tag_unsync_flag_applies_to_frames",
            tag(4, 0x80, frame(4, "TIT2", unsynchronise(text(1, utf16(nihon, false, true))))), true,
            { nihon, "", "", "", -1 } },
        { "v23_grouped_frame", tag(3, 0, frame(3, "TIT2", QByteArray(1, 7) + text(0, "T"), 0x20)), true,
            { "T", "", "", "", -1 } },
        { "v23_compressed_frame_skipped",
            tag(3, 0, frame(3, "TIT2", QByteArray(12, 1), 0x80) + frame(3, "TPE1", text(0, "P"))), true,
            { "", "P", "", "", -1 } },
        { "major_5_refused", tag(5, 0, frame(4, "TIT2", text(0, "T"))), false, { "", "", "", "", -1 } },
        { "frame_size_zero_then_next",
            tag(3, 0, frame(3, "TIT2", QByteArray()) + frame(3, "TPE1", text(0, "P"))), true,
            { "", "P", "", "", -1 } },
        { "frame_past_tag_stops_walk",
            tag(3, 0, frame(3, "TPE1", text(0, "P")) + frame(3, "TIT2", text(0, "T"), 0, 150)) + audioBait
                + QByteArray(300, 0),
            false, { "", "P", "", "", -1 } },
        { "walk_ends_at_tag_end", tag(3, 0, frame(3, "TPE1", text(0, "P"))) + audioBait, true,
            { "", "P", "", "", -1 } },
        { "tag_larger_than_file", tag(3, 0, frame(3, "TIT2", text(0, "T")), 100).left(40), true,
            { "T", "", "", "", -1 } },
        { "truncated_frame_at_file_end", tag(3, 0, frame(3, "TIT2", text(0, "Title"))).left(22), false,
            { "", "", "", "", -1 } },
        { "no_tag", QByteArray("not a tag at all"), true, { "", "", "", "", -1 } },
        { "bad_extended_header", tag(4, 0x40, syncsafe(2) + frame(4, "TIT2", text(0, "T"))), false,
            { "", "", "", "", -1 } },
    };
    for (const V2Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool result = false;
        // Version 1 is left out, so a field can be filled only by the version 2 reader.
        const Fields f = read(c.file, &result, false);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(f.title, c.expected.title);
        EXPECT_EQ(f.artist, c.expected.artist);
        EXPECT_EQ(f.album, c.expected.album);
        EXPECT_EQ(f.genre, c.expected.genre);
        EXPECT_EQ(f.track, c.expected.track);
    }
}

// These files do not begin with a version 2 header, so the first reader adds nothing and the
// fields show the version 1 reader alone.
TEST(Id3v1, TagTable)
{
    struct Case {
        const char* name;
        QByteArray file;
        Fields expected;
    };
    const QString nihon = QString::fromUtf8("日本");
    // The tag is the last 128 bytes of the file, so 127 bytes hold none. Genre 147 still has a
    // name, while 148 and 255 leave the field empty. A title of 30 bytes fills its field with no
    // terminator, so reading must stop at the field's width. A track byte of 0 leaves the track at
    // -1; 5 gives track 5.
    const Case cases[] = {
        { "space_padded", QByteArray(200, 0) + v1Tag("Song", "Band", "Disc", 17, 0, ' '),
            { "Song", "Band", "Disc", "Rock", -1 } },
        { "zero_padded_v11_track", QByteArray(200, 0) + v1Tag("Song", "Band", "Disc", 147, 5),
            { "Song", "Band", "Disc", "Synthpop", 5 } },
        { "genre_148_left_empty", QByteArray(10, 0) + v1Tag("S", "", "", 148), { "S", "", "", "", -1 } },
        { "sjis_title", v1Tag(QByteArray::fromHex("93fa967b"), "", "", 255), { nihon, "", "", "", -1 } },
        { "full_30_bytes", v1Tag(QByteArray(30, 'a'), "", "", 255), { QString(30, u'a'), "", "", "", -1 } },
        { "too_short", v1Tag("S", "", "", 1).left(127), { "", "", "", "", -1 } },
        { "no_tag", QByteArray(300, 'x'), { "", "", "", "", -1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Fields f = read(c.file);
        EXPECT_EQ(f.title, c.expected.title);
        EXPECT_EQ(f.artist, c.expected.artist);
        EXPECT_EQ(f.album, c.expected.album);
        EXPECT_EQ(f.genre, c.expected.genre);
        EXPECT_EQ(f.track, c.expected.track);
    }
}

// Version 2 wins field by field, not as a whole tag: its title stays, while the artist it lacks
// comes from version 1. Genre number 0 is a real genre, Blues, and must not be taken for "none".
TEST(Id3, VersionOneFillsOnlyWhatVersionTwoLeftEmpty)
{
    const QByteArray v2 = tag(3, 0, frame(3, "TIT2", text(0, "V2 title")) + frame(3, "TRCK", text(0, "0")));
    const Fields f = read(v2 + QByteArray(100, 0) + v1Tag("V1 title", "V1 artist", "", 0, 9));
    EXPECT_EQ(f.title, "V2 title");
    EXPECT_EQ(f.artist, "V1 artist");
    EXPECT_EQ(f.album, "");
    EXPECT_EQ(f.genre, "Blues");
    EXPECT_EQ(f.track, 9); // the v2 track was 0, below 1

    const QByteArray v2Track = tag(3, 0, frame(3, "TRCK", text(0, "4")));
    // A version 2 track of 1 or more is kept, so 4 stands against version 1's 9.
    EXPECT_EQ(read(v2Track + v1Tag("", "", "", 0, 9)).track, 4);
}

TEST(Id3, MajorVersionFiveStillReadsVersionOne)
{
    // Starts as true, so the check below passes only if the reader really reported the refusal.
    bool result = true;
    const Fields f = read(tag(5, 0, frame(4, "TIT2", text(0, "x"))) + v1Tag("V1", "", "", 255), &result);
    EXPECT_FALSE(result);
    EXPECT_EQ(f.title, "V1");
}

// A syncsafe number carries seven bits in each byte: 01 02 03 04 is 2097152 + 32768 + 384 + 4 =
// 2130308, where plain big-endian would give 16909060.
TEST(Id3, SyncsafeAndHeaderSize)
{
    const unsigned char b[4] = { 0x01, 0x02, 0x03, 0x04 };
    EXPECT_EQ(id3::getSyncsafeValue(b), (1 << 21) + (2 << 14) + (3 << 7) + 4);
    // Flag 0x10 announces a version 2.4 footer, and the tag body is 1000 bytes long.
    const QByteArray t = tag(4, 0x10, QByteArray(), 1000);
    id3::ID3V2TAG header;
    ASSERT_TRUE(
        id3::parseID3V2Header(reinterpret_cast<const unsigned char*>(t.constData()), t.size(), header));
    // 10 bytes of header and 1000 of body; the footer is not counted here, and the next call adds
    // its 10 bytes.
    EXPECT_EQ(id3::getSizeFromID3(header), 1010);
    EXPECT_EQ(id3::tagBytesWithFooter(header), 1020);
}

// Tags written by the Debian tag editors onto a small file: their readers are the oracle.
TEST(Id3, TagsWrittenByDebianTools)
{
    const QString eyeD3 = QStandardPaths::findExecutable("eyeD3");
    const QString id3v2 = QStandardPaths::findExecutable("id3v2");
    // findExecutable gives an empty string for a program that is not on the path. If either is
    // missing, the whole test is skipped, including the cases that need only the other.
    if (eyeD3.isEmpty() || id3v2.isEmpty())
        GTEST_SKIP() << "eyeD3 or id3v2 not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A few MPEG-1 Layer III frame headers with silent bodies are all the editors need.
    QByteArray audio;
    // 4 header bytes and 413 zeros make 417, the length of an unpadded frame at 128 kbit/s and
    // 44.1 kHz (144 * 128000 / 44100, rounded down), so each header sits where the one before it
    // says.
    for (int i = 0; i < 8; ++i)
        audio += bytes({ 0xff, 0xfb, 0x90, 0x64 }) + QByteArray(413, 0);

    const QString nihon = QString::fromUtf8("日本語");
    struct Case {
        const char* name;
        QStringList command; // program first; the file name is appended
        Fields expected;
    };
    // --no-config keeps a user's own eyeD3 settings out of the result. Track 7 of 12 must be read
    // back as plain 7.
    const QStringList eyeD3Common = { eyeD3, "-Q", "--no-config", "-t", nihon, "-a", "Artist", "-A",
        QString::fromUtf8("Älbum"), "-n", "7", "-N", "12", "-G", "Rock" };
    const Case cases[] = {
        { "eyeD3_v24_utf8", eyeD3Common + QStringList { "--to-v2.4", "--encoding", "utf8" },
            { nihon, "Artist", QString::fromUtf8("Älbum"), "Rock", 7 } },
        { "eyeD3_v24_utf16be", eyeD3Common + QStringList { "--to-v2.4", "--encoding", "utf16-be" },
            { nihon, "Artist", QString::fromUtf8("Älbum"), "Rock", 7 } },
        { "eyeD3_v23_utf16", eyeD3Common + QStringList { "--to-v2.3", "--encoding", "utf16" },
            { nihon, "Artist", QString::fromUtf8("Älbum"), "Rock", 7 } },
        { "id3v2_v23_and_v1",
            { id3v2, "-t", "Title", "-a", "Artist", "-A", "Album", "-T", "3/9", "-g", "17" },
            { "Title", "Artist", "Album", "Rock", 3 } },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new file for each case, so no tag written by one command can be read in the next.
        const QString path = dir.filePath(QString("t%1.mp3").arg(n++));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(audio), audio.size());
        // Closing flushes the buffered audio to disk before another process opens the file.
        out.close();
        QProcess p;
        p.setProgram(c.command.first());
        p.setArguments(c.command.mid(1) + QStringList { path });
        p.start();
        // Also false when the program could not be started; the exit code means something only
        // once the process has finished.
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        // Both readers run here, version 2 first, so a version 1 tag can only add to what the
        // version 2 tag gave.
        const Fields f = read(in.readAll());
        EXPECT_EQ(f.title, c.expected.title);
        EXPECT_EQ(f.artist, c.expected.artist);
        EXPECT_EQ(f.album, c.expected.album);
        EXPECT_EQ(f.genre, c.expected.genre);
        EXPECT_EQ(f.track, c.expected.track);
    }
}

} // namespace
