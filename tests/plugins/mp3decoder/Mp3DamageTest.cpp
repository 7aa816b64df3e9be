// Foreign and damaged files through the MP3 stream, made at test time with sox and lame: what
// holds no MPEG audio is refused; damage inside a tune is concealed (frames muted, the bit
// reservoir restarted) and never plays louder than the tune around it; a tune cut short plays up
// to the cut and says so.
#include "plugins/mp3decoder/IppMp3Decoder.h"
#include "plugins/mp3decoder/Ippmp3PluginData.h"

#include "tests/support/tunes/Id3TestWriter.h"
#include "Mp3Fixtures.h"
#include "plugins/api/MediaInfo.h"

#include <QFileInfo>

#include <cstdlib>
#include <random>

#include <gtest/gtest.h>

using namespace mp3test;

namespace {

#define REQUIRE_TOOLS()                                                                                      \
    if (!toolsAvailable())                                                                                   \
    GTEST_SKIP() << "sox and lame are needed to make the fixtures"

constexpr int InsertedBytes = 20 * 1024;

// Tones at -20 dB: noise decoded from damaged data would stand far above their peak.
QString quietCbr()
{
    return encode("quiet_cbr", 44100, 2, { "synth", "4", "sine", "300", "sine", "500", "gain", "-20" },
        { "-b", "128", "--cbr", "-t" });
}
// Variable rate, with its VBR information frame, and with a bit reservoir in use.
QString quietVbr()
{
    return encode(
        "quiet_vbr", 44100, 2, { "synth", "4", "sine", "300", "sine", "2500", "gain", "-20" }, { "-V", "4" });
}

QString write(const QString& name, const QByteArray& bytes)
{
    const QString path = fixtureDir().filePath(name);
    QFile::remove(path);
    EXPECT_TRUE(writeAll(path, bytes));
    return path;
}

QByteArray filler(const char* kind, int size)
{
    QByteArray bytes;
    if (std::string(kind) == "zeros")
        return QByteArray(size, '\0');
    if (std::string(kind) == "false headers") {
        // An MPEG-1 Layer III header at 44.1 kHz and 128 kbit/s, over and over: 417-byte frames
        // that never find the next header where it should be.
        while (bytes.size() < size)
            bytes += id3test::bytes({ 0xff, 0xfb, 0x90, 0x00 });
        return bytes.left(size);
    }
    std::mt19937 random(20240611);
    for (int i = 0; i < size; ++i)
        bytes.append(char(random() & 0xff));
    return bytes;
}

struct Decoded {
    bool opened = false;
    std::vector<short> pcm;
    Ippmp3PluginData::Damage damage;
};

Decoded decodeFile(const QString& path)
{
    Decoded d;
    Ippmp3PluginData stream;
    RecordingReader::instance().reset(4096);
    d.opened = stream.open(path, RecordingReader::table());
    if (!d.opened)
        return d;
    std::vector<short> buffer(2 * 4608);
    for (bool end = false; !end;) {
        long got = 0;
        end = stream.add(buffer.data(), 4608, got);
        d.pcm.insert(d.pcm.end(), buffer.begin(), buffer.begin() + 2 * got);
    }
    d.damage = stream.damage();
    return d;
}

int peakOf(const std::vector<short>& pcm)
{
    int peak = 0;
    for (short s : pcm)
        peak = std::max(peak, std::abs(int(s)));
    return peak;
}

// Neither the plug-in's open nor its information queries accept these files.
TEST(Mp3Damage, WhatHoldsNoMpegAudioIsRefused)
{
    REQUIRE_TOOLS();
    auto wavAsMp3 = [](const char* name, const QStringList& synth) {
        const QString wav = fixtureDir().filePath(QString(name) + ".wav");
        const QString mp3 = fixtureDir().filePath(QString(name) + ".mp3");
        if (!run("sox", QStringList { "-R", "-n", "-r", "44100", "-c", "2", "-b", "16", wav } + synth))
            return QString();
        QFile::remove(mp3);
        return QFile::rename(wav, mp3) ? mp3 : QString();
    };
    struct Case {
        const char* name;
        QString path;
    };
    const Case cases[] = {
        // MPEG-2.5 (the low rates below MPEG-2's) is not decoded: its frames never confirm.
        { "MPEG-2.5 8 kHz mono",
            encode("mpeg25_8k", 8000, 1, { "synth", "2", "sine", "440", "gain", "-6" }, { "-b", "16" }) },
        { "MPEG-2.5 11.025 kHz stereo",
            encode("mpeg25_11k", 11025, 2, { "synth", "2", "sine", "440", "sine", "660" }, { "-b", "32" }) },
        { "MPEG-2.5 12 kHz VBR",
            encode("mpeg25_12k", 12000, 1, { "synth", "2", "sine", "300-3000" }, { "-V", "5" }) },
        { "WAV of a tone renamed", wavAsMp3("wav_tone", { "synth", "3", "sine", "440", "sine", "1000" }) },
        { "WAV of a sweep renamed", wavAsMp3("wav_sweep", { "synth", "3", "sine", "20-20000" }) },
        { "WAV of noise renamed", wavAsMp3("wav_noise", { "synth", "3", "whitenoise" }) },
        { "20 KB of false headers", write("false_headers.mp3", filler("false headers", InsertedBytes)) },
        { "20 KB of zeros", write("zeros.mp3", filler("zeros", InsertedBytes)) },
        { "20 KB of random bytes", write("random.mp3", filler("random", InsertedBytes)) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.path.isEmpty());
        const Decoded d = decodeFile(c.path);
        EXPECT_FALSE(d.opened);
        IppMp3Decoder decoder;
        MediaInfo info;
        info.fileInfo = QFileInfo(c.path);
        CodecInfo codec;
        EXPECT_FALSE(decoder.getCodecInformation(info, codec));
        EXPECT_FALSE(decoder.open(c.path, nullptr));
    }
}

// 20 KB of foreign bytes put into the middle of a tune, inside a frame and between two frames.
// The frame before the damage is muted, the bytes are skipped, and decoding restarts at the next
// confirmed frame with an empty reservoir; at most a few frames are lost, and nothing plays
// more than 6 dB above the undamaged tune's peak.
TEST(Mp3Damage, InsertedBytesAreConcealed)
{
    REQUIRE_TOOLS();
    for (const QString& tune : { quietCbr(), quietVbr() }) {
        const QByteArray bytes = readAll(tune);
        const std::vector<qint64> frames = frameStarts(bytes, 0);
        ASSERT_GT(frames.size(), 100u);
        const Decoded clean = decodeFile(tune);
        ASSERT_TRUE(clean.opened);
        EXPECT_EQ(clean.damage.syncLosses, 0);
        const int cleanPeak = peakOf(clean.pcm);
        ASSERT_GT(cleanPeak, 1000);
        const qint64 middle = frames[frames.size() / 2];
        for (const char* kind : { "zeros", "random", "false headers" }) {
            for (const qint64 at : { middle + 150, middle }) {
                SCOPED_TRACE(QString("%1: %2 at %3 (frame at %4)")
                                 .arg(QFileInfo(tune).fileName(), kind)
                                 .arg(at)
                                 .arg(middle)
                                 .toStdString());
                const QByteArray damaged = bytes.left(at) + filler(kind, InsertedBytes) + bytes.mid(at);
                const Decoded d = decodeFile(write("damaged.mp3", damaged));
                ASSERT_TRUE(d.opened);
                EXPECT_LE(peakOf(d.pcm), 2 * cleanPeak) << "clean peak " << cleanPeak;
                // Frames lost: those whose main data began before the gap (with a variable rate
                // the reservoir spans several frames); a false header right behind the last whole
                // frame is itself muted, one frame of silence more.
                EXPECT_LE(d.pcm.size(), clean.pcm.size() + 2304);
                EXPECT_GE(d.pcm.size(), clean.pcm.size() - 10 * 2304);
                EXPECT_EQ(d.damage.syncLosses, 1);
                EXPECT_GE(d.damage.framesMuted, 1);
                EXPECT_GE(d.damage.bytesSkipped, InsertedBytes - 1441);
                EXPECT_LE(d.damage.bytesSkipped, InsertedBytes + 1441);
                EXPECT_FALSE(d.damage.truncated);
            }
        }
    }
}

// A tune cut inside a frame plays every whole frame before the cut and reports the cut; a frame
// that runs into a closing ID3v1 tag is muted.
TEST(Mp3Damage, TruncatedTunePlaysUpToTheCut)
{
    REQUIRE_TOOLS();
    const QByteArray bytes = readAll(quietCbr());
    const std::vector<qint64> frames = frameStarts(bytes, 0);
    const size_t k = frames.size() * 2 / 3;
    const QByteArray id3v1 = id3test::v1Tag("title", "artist", "album", 17);
    struct Case {
        const char* name;
        QByteArray file;
        size_t frames; // delivered, of 1152 sample frames each
        int muted;
    };
    const Case cases[] = {
        { "cut inside a frame", bytes.left(frames[k] + 200), k, 0 },
        { "cut inside a header", bytes.left(frames[k] + 2), k, 0 },
        { "cut, then an ID3v1 tag", bytes.left(frames[k] + 300) + id3v1, k + 1, 1 },
    };
    const int cleanPeak = peakOf(decodeFile(quietCbr()).pcm);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = decodeFile(write("truncated.mp3", c.file));
        ASSERT_TRUE(d.opened);
        EXPECT_EQ(d.pcm.size(), c.frames * 2304);
        EXPECT_TRUE(d.damage.truncated);
        EXPECT_EQ(d.damage.framesMuted, c.muted);
        EXPECT_EQ(d.damage.syncLosses, 0);
        EXPECT_LE(peakOf(d.pcm), 2 * cleanPeak);
    }
}

// What a tune may legitimately hold around its frames is no damage: tags at both ends, and two
// tagged tunes back to back.
TEST(Mp3Damage, TagsBetweenAndAfterTheFramesAreNoDamage)
{
    REQUIRE_TOOLS();
    using namespace id3test;
    const QByteArray tune = readAll(quietCbr());
    const size_t tuneFrames = frameStarts(tune, 0).size();
    const QByteArray v2 = tag(3, 0, frame(3, "TIT2", text(0, "a title")));
    const QByteArray v1 = v1Tag("a title", "an artist", "an album", 17);
    const QByteArray vbr = readAll(quietVbr());
    struct Case {
        const char* name;
        QByteArray file;
        size_t frames;
    };
    const Case cases[] = {
        { "ID3v2 and ID3v1", v2 + tune + v1, tuneFrames },
        { "two tagged tunes", v2 + tune + v1 + v2 + tune + v1, 2 * tuneFrames },
        // The VBR information frame yields no samples.
        { "VBR", vbr, frameStarts(vbr, 0).size() - 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = decodeFile(write("tagged.mp3", c.file));
        ASSERT_TRUE(d.opened);
        EXPECT_EQ(d.pcm.size(), c.frames * 2304);
        EXPECT_EQ(d.damage.syncLosses, 0);
        EXPECT_EQ(d.damage.framesMuted, 0);
        EXPECT_FALSE(d.damage.truncated);
    }
}

} // namespace
