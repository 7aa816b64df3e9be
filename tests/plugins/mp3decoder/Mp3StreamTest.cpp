// The MP3 stream and the decoder over it, on files that sox and lame make at test time: stream
// parameters and texts, play time, where seeks land, sample delivery and its independence from
// how the caller and the reader slice the data.
#include "plugins/mp3decoder/IppMp3Decoder.h"
#include "plugins/mp3decoder/Ippmp3PluginData.h"
#include "plugins/mp3decoder/MpegAudioParams.h"

#include "tests/support/tunes/Id3TestWriter.h"
#include "Mp3Fixtures.h"
#include "plugins/api/MediaInfo.h"
#include "tests/support/plugins/DecodeAll.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <cstring>

#include <sys/stat.h>

#include <gtest/gtest.h>

using namespace mp3test;

namespace {

#define REQUIRE_TOOLS()                                                                                      \
    if (!toolsAvailable())                                                                                   \
    GTEST_SKIP() << "sox and lame are needed to make the fixtures"

QString cbr128()
{
    return encode("cbr128", 44100, 2, mixedSignal(3), { "-b", "128", "--cbr", "-t", "-m", "j" });
}
QString vbr()
{
    return encode("vbr", 44100, 2, mixedSignal(5), { "-V", "2" });
}
QString monoLsf()
{
    return encode("mono_lsf", 22050, 1, { "synth", "2", "sine", "440" }, { "-b", "64", "--cbr", "-t" });
}
// With and without a CRC on every frame (lame -p), each with its information frame ("Info" at a
// constant rate, "Xing" at a variable one; at rates whose frames can hold it: from 64 kbit/s for
// LSF mono).
QString tagged(const char* name, int rate, int channels, const QStringList& lameArgs, bool crc)
{
    const QStringList signal = channels == 1 ? QStringList { "synth", "2", "sine", "440" } : mixedSignal(1);
    return encode(QString(name) + (crc ? "_crc" : ""), rate, channels, signal,
        lameArgs + (crc ? QStringList { "-p" } : QStringList {}));
}
QString dual()
{
    return encode("dual", 44100, 2, mixedSignal(1), { "-b", "128", "--cbr", "-t", "-m", "d" });
}

// Every call delivers what it was asked for until the end.
std::vector<short> decodeAll(TuneDeckDecoder& decoder, long framesPerCall, long limitFrames = -1)
{
    long total = 0;
    return decodertest::decodeAll(decoder, framesPerCall, limitFrames, [&](long got, bool more) {
        EXPECT_GE(got, 0);
        EXPECT_LE(got, framesPerCall);
        total += got;
        if (more && !(limitFrames >= 0 && total >= limitFrames)) {
            EXPECT_EQ(got, framesPerCall) << "a short count before the end";
        }
    });
}

MediaInfo infoFor(const QString& path)
{
    MediaInfo info;
    info.fileInfo = QFileInfo(path);
    return info;
}

TEST(MpegAudioParams, TablesMatchTheStandard)
{
    // Rows as the standard tabulates them: index, MPEG-1 Layer III kbit/s, LSF Layer III kbit/s.
    static const int bitRates[15][3] = { { 0, 0, 0 }, { 1, 32, 8 }, { 2, 40, 16 }, { 3, 48, 24 },
        { 4, 56, 32 }, { 5, 64, 40 }, { 6, 80, 48 }, { 7, 96, 56 }, { 8, 112, 64 }, { 9, 128, 80 },
        { 10, 160, 96 }, { 11, 192, 112 }, { 12, 224, 128 }, { 13, 256, 144 }, { 14, 320, 160 } };
    for (const auto& row : bitRates) {
        EXPECT_EQ(mpegaudio::bitRateKbps(1, row[0]), row[1]);
        EXPECT_EQ(mpegaudio::bitRateKbps(0, row[0]), row[2]);
    }
    EXPECT_EQ(mpegaudio::bitRateKbps(1, 15), 0);
    static const int frequencies[3][3] = { { 0, 44100, 22050 }, { 1, 48000, 24000 }, { 2, 32000, 16000 } };
    for (const auto& row : frequencies) {
        EXPECT_EQ(mpegaudio::frequencyHz(1, row[0]), row[1]);
        EXPECT_EQ(mpegaudio::frequencyHz(0, row[0]), row[2]);
    }
    // A reserved sampling index or free format has no frame length, and nothing divides by 0.
    MP3FrameHeader h {};
    h.versionId = 1;
    h.bitRateIndex = 9;
    h.samplingIndex = 3;
    EXPECT_EQ(mpegaudio::frameLengthBytes(h), 0);
    h.samplingIndex = 0;
    h.bitRateIndex = 0;
    EXPECT_EQ(mpegaudio::frameLengthBytes(h), 0);
    h.bitRateIndex = 9;
    h.paddingBit = 1;
    EXPECT_EQ(mpegaudio::frameLengthBytes(h), 418);
}

TEST(Mp3Stream, CodecInformationTable)
{
    REQUIRE_TOOLS();
    const QByteArray vbrFile = readAll(vbr());
    const VbrHeader xing = findVbrHeader(vbrFile, 0);
    ASSERT_TRUE(xing.found);
    ASSERT_EQ(xing.flags, 0x0fu);
    // The first frame of lame's VBR output is a 128 kbit/s frame of 417 bytes holding the header.
    const int vbrPlayTime = int(417LL * xing.frames / (128 * 125));
    const int vbrAverage = int(qint64(vbrFile.size()) * 8 / vbrPlayTime / 1000);

    struct Case {
        const char* name;
        QString path;
        int channels, bitRate, frequency, playTime;
        const char* format;
        QString display;
    };
    const qint64 cbrBytes = QFileInfo(cbr128()).size();
    const qint64 monoBytes = QFileInfo(monoLsf()).size();
    const Case cases[] = {
        { "mono_lsf_64", monoLsf(), 1, 64, 22050, int(monoBytes / 8000), "MPEG-2 LSF Layer 3",
            "MPEG-2 LSF Layer 3\nMono\n64kbps, 22.1kHz" },
        { "joint_stereo_128", cbr128(), 2, 128, 44100, int(cbrBytes / 16000), "MPEG-1 Layer 3",
            "MPEG-1 Layer 3\nJoint Stereo\n128kbps, 44.1kHz" },
        { "dual_channel_reports_one", dual(), 1, 128, 44100, int(QFileInfo(dual()).size() / 16000),
            "MPEG-1 Layer 3", "MPEG-1 Layer 3\nDual channel\n128kbps, 44.1kHz" },
        { "vbr_average", vbr(), 2, vbrAverage, 44100, vbrPlayTime, "MPEG-1 Layer 3",
            QString("MPEG-1 Layer 3\nJoint Stereo\n(VBR) %1kbps, 44.1kHz").arg(vbrAverage) },
    };
    IppMp3Decoder decoder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaInfo info = infoFor(c.path);
        CodecInfo codec;
        ASSERT_TRUE(decoder.getCodecInformation(info, codec));
        EXPECT_EQ(codec.channels, c.channels);
        EXPECT_EQ(codec.bitRate, c.bitRate);
        EXPECT_EQ(codec.frequency, c.frequency);
        EXPECT_EQ(codec.bitsPerSample, 16);
        EXPECT_EQ(codec.format, QString(c.format));
        EXPECT_EQ(codec.display, c.display);
        EXPECT_EQ(info.playTime, c.playTime);
        MediaInfo plain = infoFor(c.path);
        ASSERT_TRUE(decoder.getMediaInformation(plain));
        EXPECT_EQ(plain.playTime, c.playTime);
    }
}

TEST(Mp3Stream, TagsAreExcludedFromTheAudioData)
{
    REQUIRE_TOOLS();
    using namespace id3test;
    const QByteArray audio = readAll(cbr128());
    const QByteArray v2
        = tag(3, 0, frame(3, "TIT2", text(0, "Tagged")) + frame(3, "TRCK", text(0, "2/5")), 300);
    const QString path = fixtureDir().filePath("tagged.mp3");
    ASSERT_TRUE(writeAll(path, v2 + audio + v1Tag("Old title", "Old artist", "", 13)));

    Ippmp3PluginData stream;
    auto* file = new QFile(path);
    ASSERT_TRUE(file->open(QIODevice::ReadOnly));
    ASSERT_TRUE(stream.open(file, true, nullptr));
    EXPECT_EQ(stream.dataStart(), v2.size());
    EXPECT_EQ(stream.dataSize(), audio.size());
    EXPECT_EQ(stream.getPlayTime(), int(audio.size() / 16000));
    stream.close();

    IppMp3Decoder decoder;
    MediaInfo info = infoFor(path);
    ASSERT_TRUE(decoder.getMediaInformation(info));
    EXPECT_EQ(info.title, "Tagged");
    EXPECT_EQ(info.artist, "Old artist");
    EXPECT_EQ(info.genre, "Pop");
    EXPECT_EQ(info.track, 2);
    EXPECT_EQ(info.playTime, int(audio.size() / 16000));

    // Tags without any audio: no stream, but the tag fields are filled all the same.
    const QString tagsOnly = fixtureDir().filePath("tags_only.mp3");
    ASSERT_TRUE(writeAll(tagsOnly, v2 + QByteArray(500, '\0') + v1Tag("", "Someone", "", 255)));
    MediaInfo none = infoFor(tagsOnly);
    EXPECT_FALSE(decoder.getMediaInformation(none));
    EXPECT_EQ(none.title, "Tagged");
    EXPECT_EQ(none.artist, "Someone");
    EXPECT_FALSE(decoder.open(tagsOnly, nullptr));
    EXPECT_FALSE(decoder.isOpen());
}

// The information query reads through cached blocks and refills its ring a few KiB at a time;
// what it answers must be what the same tag readers and a playing stream take from a plain file.
// The cases put the reads where the blocks and the refills matter: a tag reaching past a block
// (a big frame skipped, texts after it), an unsynchronised tag read byte by byte, frames longer
// than the first fill, junk of several blocks before the first frame, and files with no frame.
TEST(Mp3Stream, InformationQueryAnswersAsAPlainRead)
{
    REQUIRE_TOOLS();
    using namespace id3test;
    const QByteArray cbr = readAll(cbr128());
    const QByteArray loud = readAll(encode("cbr320", 44100, 2, mixedSignal(1), { "-b", "320", "--cbr" }));
    ASSERT_FALSE(cbr.isEmpty());
    ASSERT_FALSE(loud.isEmpty());
    QByteArray picture(9000, '\0');
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = char(i * 13);
    const QByteArray texts = frame(3, "TIT2", text(1, utf16(QStringLiteral("題名"), false, true)))
        + frame(3, "TRCK", text(0, "7"));
    const QByteArray bigTag
        = tag(3, 0, frame(3, "APIC", picture) + texts + frame(3, "TPE1", text(0, "After")));
    QByteArray junk(3 * 4096 + 77, '\0');
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char(i % 7 == 0 ? 0xff : i);
    const struct {
        const char* name;
        QByteArray bytes;
        bool isTune;
        const char* title;
    } cases[] = {
        { "tag_past_a_block", bigTag + cbr + v1Tag("v1", "v1 artist", "v1 album", 17), true, "題名" },
        { "unsynchronised_tag",
            tag(3, 0x80, unsynchronise(texts + frame(3, "TALB", text(0, "\xff\xfe!")))) + cbr, true, "題名" },
        { "long_first_frames", tag(3, 0, texts, 500) + loud, true, "題名" },
        { "junk_before_the_frames", tag(3, 0, texts) + junk + cbr, true, "題名" },
        { "only_the_version_one_tag", cbr + v1Tag("Title", "Artist", "", 3, 4), true, "Title" },
        { "no_frame", bigTag + junk + v1Tag("v1", "", "", 255), false, "題名" },
        { "shorter_than_its_tail", QByteArray("ID3"), false, "" },
    };
    IppMp3Decoder decoder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = fixtureDir().filePath(QStringLiteral("plain_%1.mp3").arg(c.name));
        ASSERT_TRUE(writeAll(path, c.bytes));

        MediaInfo expected = infoFor(path);
        QFile tags(path);
        ASSERT_TRUE(tags.open(QIODevice::ReadOnly));
        decoder.getID3v2Tag(&tags, expected);
        decoder.getID3Tag(&tags, expected);
        auto* file = new QFile(path);
        ASSERT_TRUE(file->open(QIODevice::ReadOnly));
        Ippmp3PluginData stream;
        const bool isTune = stream.open(file, false, nullptr);
        ASSERT_EQ(isTune, c.isTune);
        EXPECT_EQ(expected.title, QString::fromUtf8(c.title));
        if (isTune)
            expected.playTime = stream.getPlayTime();

        MediaInfo info = infoFor(path);
        EXPECT_EQ(decoder.getMediaInformation(info), isTune);
        MediaInfo withCodec = infoFor(path);
        CodecInfo codec;
        EXPECT_EQ(decoder.getCodecInformation(withCodec, codec), isTune);
        for (const MediaInfo* got : { &info, &withCodec }) {
            EXPECT_EQ(got->title, expected.title);
            EXPECT_EQ(got->artist, expected.artist);
            EXPECT_EQ(got->album, expected.album);
            EXPECT_EQ(got->genre, expected.genre);
            EXPECT_EQ(got->track, expected.track);
            EXPECT_EQ(got->playTime, expected.playTime);
        }
        EXPECT_EQ(codec.bitRate, isTune ? stream.getBitRate() : 0);
        EXPECT_EQ(codec.frequency, isTune ? stream.getFrequency() : 0);
        EXPECT_EQ(codec.display, stream.getDisplayInfo());
    }
}

// The 8-bit text codec is looked up only when tag text needs it; both tags must still get it.
TEST(Mp3Stream, ShiftJisTagTextThroughTheDecoder)
{
    REQUIRE_TOOLS();
    using namespace id3test;
    const QByteArray nihon = bytes({ 0x93, 0xfa, 0x96, 0x7b }); // 日本 in Shift_JIS
    const QString path = fixtureDir().filePath("tagged_sjis.mp3");
    ASSERT_TRUE(writeAll(
        path, tag(3, 0, frame(3, "TIT2", text(0, nihon))) + readAll(cbr128()) + v1Tag("", nihon, "", 255)));
    IppMp3Decoder decoder;
    MediaInfo info = infoFor(path);
    ASSERT_TRUE(decoder.getMediaInformation(info));
    EXPECT_EQ(info.title, QString::fromUtf8("日本"));
    EXPECT_EQ(info.artist, QString::fromUtf8("日本"));
}

TEST(Mp3Stream, OpenRefusals)
{
    REQUIRE_TOOLS();
    IppMp3Decoder decoder;
    const QString notMp3 = fixtureDir().filePath("tune.wav");
    ASSERT_TRUE(QFile::copy(cbr128(), notMp3));
    EXPECT_FALSE(decoder.open(notMp3, nullptr));
    const QString upper = fixtureDir().filePath("tune.x.MP3");
    ASSERT_TRUE(QFile::copy(cbr128(), upper));
    EXPECT_TRUE(decoder.open(upper, nullptr));
    EXPECT_FALSE(decoder.open(fixtureDir().filePath("missing.mp3"), nullptr));
    EXPECT_FALSE(decoder.isOpen());
    const QString empty = fixtureDir().filePath("empty.mp3");
    ASSERT_TRUE(writeAll(empty, QByteArray()));
    EXPECT_FALSE(decoder.open(empty, nullptr));
    MediaInfo info = infoFor(empty);
    EXPECT_FALSE(decoder.getMediaInformation(info));
    // A closed decoder has no time, ignores seeks and reports the end of the audio.
    EXPECT_EQ(decoder.getCurTime(), 0);
    decoder.setCurTime(5);
    short buffer[8] = {};
    long got = 7;
    EXPECT_FALSE(decoder.readSamples(buffer, 4, got));
    EXPECT_EQ(got, 0);
}

QStringList* caughtWarnings = nullptr;
void catchWarning(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (caughtWarnings)
        caughtWarnings->append(message);
}

// A FIFO or a folder named like a tune is refused by type before it is opened (a FIFO would block
// the open, in the information query the library runs on every file), and the search for a
// frame is bounded: an endless stream without one, or a long file without one, ends.
TEST(Mp3Stream, SpecialFilesAndFramelessStreamsEnd)
{
    IppMp3Decoder decoder;
    const QString fifo = fixtureDir().filePath("stream_fifo.mp3");
    QFile::remove(fifo);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = fixtureDir().filePath("stream_folder.mp3");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& path : { fifo, folder }) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(decoder.open(path, nullptr));
        MediaInfo info = infoFor(path);
        EXPECT_FALSE(decoder.getMediaInformation(info));
    }

    // An endless stream, handed over already open as a caller with its own file may do.
    auto* zero = new QFile(QStringLiteral("/dev/zero"));
    ASSERT_TRUE(zero->open(QIODevice::ReadOnly));
    Ippmp3PluginData stream;
    EXPECT_FALSE(stream.open(zero, true, nullptr, QStringLiteral("/dev/zero")));

    const QString frameless = fixtureDir().filePath("frameless.mp3");
    ASSERT_TRUE(writeAll(frameless, QByteArray(Ippmp3PluginData::kMaxSyncSearchBytes + (1 << 20), '\0')));
    QStringList warnings;
    caughtWarnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(catchWarning);
    MediaInfo info = infoFor(frameless);
    const bool known = decoder.getMediaInformation(info);
    qInstallMessageHandler(previous);
    caughtWarnings = nullptr;
    EXPECT_FALSE(known);
    EXPECT_TRUE(warnings.join(QLatin1Char('\n')).contains(QLatin1String("the search stops there")))
        << warnings.join(QLatin1Char('\n')).toStdString();
}

TEST(Mp3Stream, DeliversEveryFrameAndMonoAsLeftEqualsRight)
{
    REQUIRE_TOOLS();
    struct Case {
        const char* name;
        QString path;
        int samplesPerFrame;
        bool mono;
        size_t informationFrames; // the VBR information frame yields no samples
    };
    const Case cases[] = {
        { "stereo", cbr128(), 1152, false, 0 },
        { "mono_lsf", monoLsf(), 576, true, 0 },
        { "vbr", vbr(), 1152, false, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<qint64> frames = frameStarts(readAll(c.path), 0);
        IppMp3Decoder decoder;
        RecordingReader::instance().reset();
        ASSERT_TRUE(decoder.open(c.path, RecordingReader::table()));
        EXPECT_EQ(RecordingReader::instance().starts, 1);
        EXPECT_EQ(RecordingReader::instance().startPosition, 0);
        const std::vector<short> pcm = decodeAll(decoder, 4608);
        EXPECT_EQ(pcm.size() / 2, (frames.size() - c.informationFrames) * size_t(c.samplesPerFrame));
        bool anyDifferent = false;
        bool anyNonZero = false;
        for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
            anyDifferent |= pcm[i] != pcm[i + 1];
            anyNonZero |= pcm[i] != 0;
        }
        EXPECT_TRUE(anyNonZero);
        EXPECT_EQ(anyDifferent, !c.mono);
        decoder.close();
        EXPECT_EQ(RecordingReader::instance().stops, 1);
        EXPECT_FALSE(decoder.isOpen());
    }
}

// What the player hears against Debian's mpg123 as the reference decoder, judged by the
// accuracy limits of the MPEG audio compliance standard (ISO/IEC 11172-4) for 16-bit output:
// full accuracy is an RMS difference below 2^-15 / sqrt(12) of full scale, every difference
// within 2^-14 (here 0.29 and 2 LSB). Neither decoder plays the VBR information frame, with or
// without a CRC.
TEST(Mp3Stream, MatchesTheReferenceDecoder)
{
    REQUIRE_TOOLS();
    const QString mpg123 = QStandardPaths::findExecutable("mpg123");
    if (mpg123.isEmpty())
        GTEST_SKIP() << "mpg123 not installed";
    constexpr double MaxRmsLsb = 0.28867513459481287; // 2^-15 / sqrt(12) of 2^15 LSB
    constexpr int MaxAbsLsb = 2;
    struct Case {
        const char* name;
        QString path;
    };
    const Case cases[] = {
        { "cbr_stereo", cbr128() },
        { "mono_lsf", monoLsf() },
        { "vbr", vbr() },
        { "tag_stereo_crc", tagged("tag_stereo", 44100, 2, { "-b", "128", "--cbr", "-m", "j" }, true) },
        { "tag_lsf_mono_crc", tagged("tag_lsf_mono", 22050, 1, { "-b", "64", "--cbr" }, true) },
        { "tag_vbr_crc", tagged("tag_vbr", 44100, 2, { "-V", "4" }, true) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString rawPath = c.path + ".s16";
        ASSERT_TRUE(
            mp3test::run(mpg123, { "-q", "-s", "--no-gapless", "--stereo", "-e", "s16", c.path }, rawPath));
        const QByteArray raw = mp3test::readAll(rawPath);
        ASSERT_GT(raw.size(), 0);
        std::vector<short> reference(size_t(raw.size()) / 2);
        std::memcpy(reference.data(), raw.constData(), reference.size() * 2);

        IppMp3Decoder decoder;
        ASSERT_TRUE(decoder.open(c.path, RecordingReader::table()));
        const std::vector<short> pcm = decodeAll(decoder, 4608);
        ASSERT_EQ(pcm.size(), reference.size());
        double sum = 0;
        int worst = 0;
        for (size_t i = 0; i < reference.size(); ++i) {
            const int d = pcm[i] - reference[i];
            sum += double(d) * d;
            worst = std::max(worst, std::abs(d));
        }
        EXPECT_LT(std::sqrt(sum / double(reference.size())), MaxRmsLsb);
        EXPECT_LE(worst, MaxAbsLsb);
    }
}

// A CRC on every frame moves the main data two bytes on, but encoders write the information tag
// where they do without it: the information frame is passed over in both cases, so the same tune
// gives the same samples (one frame less than the file holds), and a VBR tag's frame count gives
// the same play time.
TEST(Mp3Stream, CrcProtectedStreamsDecodeLikeUnprotectedOnes)
{
    REQUIRE_TOOLS();
    struct Case {
        const char* name;
        int rate, channels, samplesPerFrame;
        QStringList lameArgs;
    };
    const Case cases[] = {
        { "tag_stereo", 44100, 2, 1152, { "-b", "128", "--cbr", "-m", "j" } },
        { "tag_mono", 44100, 1, 1152, { "-b", "64", "--cbr" } },
        { "tag_lsf_stereo", 22050, 2, 576, { "-b", "64", "--cbr", "-m", "s" } },
        { "tag_lsf_mono", 22050, 1, 576, { "-b", "64", "--cbr" } },
        { "tag_vbr", 44100, 2, 1152, { "-V", "4" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        long samples[2] = {};
        int playTime[2] = {};
        for (const bool crc : { false, true }) {
            const QString path = tagged(c.name, c.rate, c.channels, c.lameArgs, crc);
            ASSERT_FALSE(path.isEmpty());
            const QByteArray bytes = readAll(path);
            ASSERT_EQ((uchar(bytes[1]) & 1) == 0, crc) << "lame wrote no CRC";
            ASSERT_TRUE(findVbrHeader(bytes, 0).found);
            const size_t frames = frameStarts(bytes, 0).size();
            IppMp3Decoder decoder;
            RecordingReader::instance().reset();
            ASSERT_TRUE(decoder.open(path, RecordingReader::table()));
            samples[crc] = long(decodeAll(decoder, 4608).size() / 2);
            EXPECT_EQ(samples[crc], long(frames - 1) * c.samplesPerFrame)
                << (crc ? "with" : "without") << " CRC";
            MediaInfo info = infoFor(path);
            ASSERT_TRUE(decoder.getMediaInformation(info));
            playTime[crc] = info.playTime;
        }
        EXPECT_EQ(samples[1], samples[0]);
        EXPECT_EQ(playTime[1], playTime[0]);
    }
}

TEST(Mp3Stream, DeliveryIgnoresHowCallsAndReadsAreSliced)
{
    REQUIRE_TOOLS();
    for (const QString& path : { monoLsf(), cbr128() }) {
        IppMp3Decoder decoder;
        RecordingReader::instance().reset();
        ASSERT_TRUE(decoder.open(path, RecordingReader::table()));
        const std::vector<short> reference = decodeAll(decoder, 4608);
        ASSERT_FALSE(reference.empty());
        for (long framesPerCall : { 1L, 300L, 1000L, 4608L }) {
            for (int chunk : { 1, 7, 4096 }) {
                if (chunk == 1 && framesPerCall < 1000)
                    continue; // the slowest pairs add nothing the others miss
                SCOPED_TRACE(
                    QString("%1 frames per call, reads of %2").arg(framesPerCall).arg(chunk).toStdString());
                RecordingReader::instance().reset(chunk);
                ASSERT_TRUE(decoder.open(path, RecordingReader::table()));
                EXPECT_EQ(decodeAll(decoder, framesPerCall), reference);
            }
        }
    }
}

TEST(Mp3Stream, InformationQueryDuringPlaybackLeavesItAlone)
{
    REQUIRE_TOOLS();
    IppMp3Decoder decoder;
    RecordingReader::instance().reset();
    ASSERT_TRUE(decoder.open(cbr128(), RecordingReader::table()));
    const std::vector<short> reference = decodeAll(decoder, 4608);

    RecordingReader::instance().reset();
    ASSERT_TRUE(decoder.open(cbr128(), RecordingReader::table()));
    std::vector<short> pcm = decodeAll(decoder, 4608, 20000);
    const long timeBefore = decoder.getCurTime();
    MediaInfo info = infoFor(vbr());
    CodecInfo codec;
    ASSERT_TRUE(decoder.getCodecInformation(info, codec));
    EXPECT_EQ(decoder.getCurTime(), timeBefore);
    const std::vector<short> rest = decodeAll(decoder, 4608);
    pcm.insert(pcm.end(), rest.begin(), rest.end());
    EXPECT_EQ(pcm, reference);
}

// After a seek, what plays is what a fresh decoder plays from the first frame at or after the
// byte position the seek asked the reader for.
void expectLandsOnFrameAfter(const QString& path, const std::vector<qint64>& frames, long seekPosition,
    const std::vector<short>& afterSeek)
{
    const auto it = std::lower_bound(frames.begin(), frames.end(), qint64(seekPosition));
    ASSERT_NE(it, frames.end());
    const QString tail = fixtureDir().filePath("tail.mp3");
    QFile::remove(tail);
    ASSERT_TRUE(writeAll(tail, readAll(path).mid(*it)));
    IppMp3Decoder fresh;
    ASSERT_TRUE(fresh.open(tail, nullptr));
    const std::vector<short> expected
        = decodeAll(fresh, long(afterSeek.size() / 2), long(afterSeek.size() / 2));
    ASSERT_EQ(expected.size(), afterSeek.size());
    const auto mismatch = std::mismatch(expected.begin(), expected.end(), afterSeek.begin());
    EXPECT_TRUE(mismatch.first == expected.end())
        << "seek to " << seekPosition << " did not land on frame at " << *it << ": sample "
        << (mismatch.first - expected.begin()) << " differs";
}

TEST(Mp3Stream, SeekByBitRate)
{
    REQUIRE_TOOLS();
    const QString path = cbr128();
    const QByteArray bytes = readAll(path);
    const std::vector<qint64> frames = frameStarts(bytes, 0);
    const int playTime = int(bytes.size() / 16000);
    ASSERT_GE(playTime, 5);

    struct Case {
        long target;
        long expectedPosition;
        long expectedTime;
    };
    const Case cases[] = {
        { -5, 0, 0 },
        { 0, 0, 0 },
        { 2, 2 * 128 * 125, 2 },
        { 4, 4 * 128 * 125, 4 },
        { 1000, long(playTime) * 128 * 125, playTime },
    };
    IppMp3Decoder decoder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        RecordingReader::instance().reset();
        ASSERT_TRUE(decoder.open(path, RecordingReader::table()));
        std::vector<short> before(2 * 1152);
        long got = 0;
        ASSERT_TRUE(decoder.readSamples(before.data(), 1152, got));
        decoder.setCurTime(c.target);
        ASSERT_EQ(RecordingReader::instance().seeks.size(), 1u);
        EXPECT_EQ(RecordingReader::instance().seeks[0], c.expectedPosition);
        EXPECT_EQ(decoder.getCurTime(), c.expectedTime);
        if (c.target < playTime) {
            expectLandsOnFrameAfter(path, frames, c.expectedPosition, decodeAll(decoder, 1152, 4 * 1152));
            // The clock runs on from the target, not from what was played before the seek.
            EXPECT_EQ(decoder.getCurTime(), c.expectedTime);
        }
    }

    // Back from second 3 to second 1: the clock follows the target.
    RecordingReader::instance().reset();
    ASSERT_TRUE(decoder.open(path, RecordingReader::table()));
    decodeAll(decoder, 4410, 3 * 44100);
    EXPECT_EQ(decoder.getCurTime(), 3);
    decoder.setCurTime(1);
    decodeAll(decoder, 1152, 1152);
    EXPECT_EQ(decoder.getCurTime(), 1);
}

// Without the player's reader the stream seeks its own file, to the same place.
TEST(Mp3Stream, SeekWithoutReaderMovesTheFile)
{
    REQUIRE_TOOLS();
    IppMp3Decoder withReader;
    RecordingReader::instance().reset();
    ASSERT_TRUE(withReader.open(cbr128(), RecordingReader::table()));
    withReader.setCurTime(2);
    const std::vector<short> expected = decodeAll(withReader, 1152, 4 * 1152);

    IppMp3Decoder withoutReader;
    ASSERT_TRUE(withoutReader.open(cbr128(), nullptr));
    withoutReader.setCurTime(2);
    EXPECT_EQ(withoutReader.getCurTime(), 2);
    EXPECT_EQ(decodeAll(withoutReader, 1152, 4 * 1152), expected);
}

// A byte pair that looks like a frame sync between the seek position and the next frame must
// not be taken for a frame: decoding it would play garbage and swallow the true frame.
TEST(Mp3Stream, SeekSkipsFalseSyncBeforeTheFrame)
{
    REQUIRE_TOOLS();
    QByteArray bytes = readAll(cbr128());
    const std::vector<qint64> frames = frameStarts(bytes, 0);
    const int playTime = int(bytes.size() / 16000);
    long target = -1;
    qint64 position = 0;
    for (long t = 1; t < playTime && target < 0; ++t) {
        position = qint64(t) * 16000;
        const auto next = std::lower_bound(frames.begin(), frames.end(), position);
        if (next != frames.end() && *next - position >= 36)
            target = t;
    }
    ASSERT_GE(target, 0);
    // A silent MPEG-1 frame header with empty side information: it decodes without complaint.
    bytes.replace(int(position), 36, id3test::bytes({ 0xff, 0xfb, 0x90, 0x00 }) + QByteArray(32, 0));
    const QString path = fixtureDir().filePath("false_sync.mp3");
    ASSERT_TRUE(writeAll(path, bytes));

    IppMp3Decoder decoder;
    RecordingReader::instance().reset();
    ASSERT_TRUE(decoder.open(path, RecordingReader::table()));
    decoder.setCurTime(target);
    ASSERT_EQ(RecordingReader::instance().seeks, std::vector<long> { long(position) });
    expectLandsOnFrameAfter(path, frames, long(position), decodeAll(decoder, 1152, 4 * 1152));
}

TEST(Mp3Stream, SeekThroughTheVbrTable)
{
    REQUIRE_TOOLS();
    const QString path = vbr();
    const QByteArray bytes = readAll(path);
    const std::vector<qint64> frames = frameStarts(bytes, 0);
    const VbrHeader xing = findVbrHeader(bytes, 0);
    ASSERT_TRUE(xing.found && (xing.flags & 4));
    IppMp3Decoder decoder;
    MediaInfo info = infoFor(path);
    ASSERT_TRUE(decoder.getMediaInformation(info));
    const int playTime = info.playTime;
    ASSERT_GE(playTime, 8);
    const qint64 dataSize = bytes.size();

    for (long target : { 0L, 1L, long(playTime / 2), long(playTime - 1), 999L }) {
        SCOPED_TRACE(target);
        const long t = std::min<long>(target, playTime);
        const int index = std::min(99, int(t * 100 / playTime));
        const qint64 v = xing.toc[index];
        const long expected = long(v * dataSize / 255);
        RecordingReader::instance().reset();
        ASSERT_TRUE(decoder.open(path, RecordingReader::table()));
        decoder.setCurTime(target);
        ASSERT_EQ(RecordingReader::instance().seeks.size(), 1u);
        EXPECT_EQ(RecordingReader::instance().seeks[0], expected);
        EXPECT_EQ(decoder.getCurTime(), long(v * playTime * 1000 / 255 / 1000));
        if (target < playTime)
            expectLandsOnFrameAfter(path, frames, expected, decodeAll(decoder, 1152, 4 * 1152));
    }
}

// Rewrites lame's VBR header flags in a copy of the VBR fixture.
QString vbrWithFlags(const char* name, quint32 flags, qint64 appendZeros = 0)
{
    QByteArray bytes = readAll(vbr());
    const VbrHeader xing = findVbrHeader(bytes, 0);
    EXPECT_TRUE(xing.found);
    bytes.replace(xing.offset + 4, 4, id3test::be(flags, 4));
    const QString path = fixtureDir().filePath(QString(name) + ".mp3");
    EXPECT_TRUE(writeAll(path, bytes));
    if (appendZeros > 0) {
        QFile f(path);
        EXPECT_TRUE(f.resize(bytes.size() + appendZeros)); // sparse where the file system allows
    }
    return path;
}

TEST(Mp3Stream, VbrHeaderVariants)
{
    REQUIRE_TOOLS();
    const QByteArray bytes = readAll(vbr());
    const VbrHeader xing = findVbrHeader(bytes, 0);
    const int playTime = int(417LL * xing.frames / (128 * 125));

    // Frame and byte counts without a table: seeks go by the average bit rate.
    {
        IppMp3Decoder decoder;
        const QString path = vbrWithFlags("vbr_no_toc", 0x3);
        MediaInfo info = infoFor(path);
        CodecInfo codec;
        ASSERT_TRUE(decoder.getCodecInformation(info, codec));
        EXPECT_EQ(info.playTime, playTime);
        RecordingReader::instance().reset();
        ASSERT_TRUE(decoder.open(path, RecordingReader::table()));
        decoder.setCurTime(3);
        ASSERT_EQ(RecordingReader::instance().seeks.size(), 1u);
        EXPECT_EQ(RecordingReader::instance().seeks[0], 3L * codec.bitRate * 125);
        EXPECT_EQ(decoder.getCurTime(), 3);
    }
    // A byte count alone (or a frame count of 0) gives no play time of its own: the first frame's
    // rate stands in, and nothing divides by zero.
    for (quint32 flags : { 0x2u, 0x6u }) {
        IppMp3Decoder decoder;
        const QString path = vbrWithFlags("vbr_bytes_only", flags);
        MediaInfo info = infoFor(path);
        CodecInfo codec;
        ASSERT_TRUE(decoder.getCodecInformation(info, codec));
        EXPECT_EQ(info.playTime, int(bytes.size() / 16000));
        EXPECT_EQ(codec.bitRate, 128);
        EXPECT_TRUE(codec.display.contains("(VBR) 128kbps"));
        RecordingReader::instance().reset();
        ASSERT_TRUE(decoder.open(path, RecordingReader::table()));
        decoder.setCurTime(2);
        EXPECT_EQ(RecordingReader::instance().seeks.size(), 1u);
        EXPECT_GT(decodeAll(decoder, 4608).size(), 0u);
    }
}

TEST(Mp3Stream, LargeFilesUse64BitArithmetic)
{
    REQUIRE_TOOLS();
    const QByteArray bytes = readAll(vbr());
    const VbrHeader xing = findVbrHeader(bytes, 0);
    const int playTime = int(417LL * xing.frames / (128 * 125));
    IppMp3Decoder decoder;

    // 9 MB of data: "table entry x data size" passes 2^31.
    const qint64 nineMb = 9LL << 20;
    const QString big = vbrWithFlags("vbr_9mb", 0xf, nineMb - bytes.size());
    RecordingReader::instance().reset();
    ASSERT_TRUE(decoder.open(big, RecordingReader::table()));
    decoder.setCurTime(playTime / 2);
    const qint64 v = xing.toc[std::min(99, (playTime / 2) * 100 / playTime)];
    ASSERT_EQ(RecordingReader::instance().seeks.size(), 1u);
    EXPECT_GT(v, 0);
    EXPECT_EQ(RecordingReader::instance().seeks[0], long(v * nineMb / 255));
    decoder.close();

    // 300 MB: "data size x 8" passes 2^31 in the average bit rate.
    const qint64 huge = 300LL << 20;
    const QString hugePath = vbrWithFlags("vbr_300mb", 0xf, huge - bytes.size());
    MediaInfo info = infoFor(hugePath);
    CodecInfo codec;
    ASSERT_TRUE(decoder.getCodecInformation(info, codec));
    EXPECT_EQ(codec.bitRate, int(huge * 8 / playTime / 1000));
    QFile::remove(hugePath);
    QFile::remove(big);
}

TEST(Mp3Stream, ReadSamplesCountsAtTheEnd)
{
    REQUIRE_TOOLS();
    const QString path = cbr128();
    const size_t totalFrames = frameStarts(readAll(path), 0).size() * 1152;
    IppMp3Decoder decoder;
    ASSERT_TRUE(decoder.open(path, RecordingReader::table()));
    std::vector<short> buffer(2 * 4608);
    size_t delivered = 0;
    long got = 0;
    ASSERT_TRUE(decoder.readSamples(buffer.data(), 4608, got));
    EXPECT_EQ(got, 4608);
    delivered += size_t(got);
    while (decoder.readSamples(buffer.data(), 4608, got))
        delivered += size_t(got);
    delivered += size_t(got);
    EXPECT_EQ(got, long(totalFrames % 4608));
    EXPECT_EQ(delivered, totalFrames);
    // Once at the end, it stays there.
    EXPECT_FALSE(decoder.readSamples(buffer.data(), 4608, got));
    EXPECT_EQ(got, 0);
}

} // namespace
