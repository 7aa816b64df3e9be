// The audio output's WAV backend (file per opening, exact PCM, format, pacing), software gain and
// mute, and the sound-service backend's failure when no service can be reached.
#include "platform/AudioOutput.h"

#include "platform/AudioBackend.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Builds the value byte by byte, lowest first, so it does not depend on the host's byte order or
// on alignment: 44 AC 00 00 gives 44100. The caller must know that four bytes exist at the offset.
uint32_t le32(const QByteArray& b, int at)
{
    // Plain char may be signed; a byte of 0x80 or more would then be sign-extended and spoil the
    // higher bits.
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const QByteArray& b, int at)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData()) + at;
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// The format fields may already be filled while ok is still false, so a test has to check ok
// before it trusts the rest.
struct WavFile {
    bool ok = false;
    int channels = 0;
    int rateHz = 0;
    int bits = 0;
    std::vector<int16_t> samples;
};

// Accepts one layout: a 44-byte header with the data chunk's name at offset 36. A file with
// another chunk in front of the data comes back with ok false.
WavFile readWav(const QString& path)
{
    WavFile wav;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return wav;
    const QByteArray bytes = file.readAll();
    // The length check also covers the reads at fixed offsets further down, which do no checking
    // themselves.
    if (bytes.size() < 44 || bytes.left(4) != "RIFF" || bytes.mid(8, 4) != "WAVE"
        || bytes.mid(36, 4) != "data")
        return wav;
    wav.channels = le16(bytes, 22);
    wav.rateHz = static_cast<int>(le32(bytes, 24));
    wav.bits = le16(bytes, 34);
    const uint32_t dataBytes = le32(bytes, 40);
    // Both stored sizes must match the real file. The RIFF size leaves out its own first 8 bytes,
    // so 12000 bytes of PCM need 12000 in the data size, 12036 in the RIFF size and 12044 bytes on
    // disk.
    if (dataBytes != static_cast<uint32_t>(bytes.size() - 44) || le32(bytes, 4) != 36 + dataBytes)
        return wav;
    wav.samples.resize(dataBytes / 2);
    // A header with no PCM is valid. The copy is skipped then, because an empty vector may hand
    // out a null pointer.
    if (!wav.samples.empty())
        std::memcpy(wav.samples.data(), bytes.constData() + 44, wav.samples.size() * 2);
    wav.ok = true;
    return wav;
}

// Makes interleaved stereo, 4 bytes a frame. Left climbs by 37 and right falls by 53, so swapped
// channels or a dropped frame change the comparison. Long ramps wrap around in 16 bits: left at
// frame 2999 is 90963, stored as 25427.
std::vector<int16_t> ramp(int frames)
{
    std::vector<int16_t> pcm;
    for (int i = 0; i < frames; ++i) {
        pcm.push_back(static_cast<int16_t>(i * 37 - 20000));
        pcm.push_back(static_cast<int16_t>(-i * 53 + 15000));
    }
    return pcm;
}

// Gives each test an empty folder and a fast WAV setting in PLATFORM_AUDIO. A test wanting another
// backend or file changes the variable before it calls openDevice.
class AudioOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        useWav(QStringLiteral("out.wav"), true);
    }
    // The environment belongs to the whole process, so the setting would otherwise carry over into
    // later tests.
    void TearDown() override { unsetenv("PLATFORM_AUDIO"); }

    // The name is taken inside the temporary folder. Without the ",fast" ending the device takes
    // data at playing speed, as the pacing test needs.
    void useWav(const QString& name, bool fast)
    {
        const QString value
            = QStringLiteral("wav:") + dir.filePath(name) + (fast ? QStringLiteral(",fast") : QString());
        setenv("PLATFORM_AUDIO", value.toLocal8Bit().constData(), 1);
    }

    // Opens the device as the player does: open first, then the format.
    void openAs(VxAudioOut& out, int rateHz)
    {
        // A failed assertion leaves only this helper; the calling test carries on with a closed
        // device.
        ASSERT_TRUE(out.openDevice());
        out.setFreq(rateHz);
        out.setChannel(2);
        out.setBitsPerSample(16);
        // The arguments are a count and a power of two, as the pacing test shows: 2 and 12 make
        // 8192 bytes there, so this asks for 3 pieces of 32768.
        out.setBufferFragment(3, 15);
    }

    // A new fixture, and so a new folder, is made for each test; file numbering therefore starts
    // afresh.
    QTemporaryDir dir;
};

TEST_F(AudioOutputTest, WavHoldsExactPcmInTheFormatSetAfterOpening)
{
    VxAudioOut out;
    openAs(out, 22050);
    const std::vector<int16_t> pcm = ramp(3000);
    // Pieces of uneven sizes, as a player's passes write them.
    size_t at = 0;
    // The pieces are whole frames and add up to 12000 bytes, which is 3000 frames of 4 bytes.
    for (int piece : { 4096, 100, 4, 4096, 3704 }) {
        ASSERT_TRUE(out.canWrite());
        // The offset counts bytes while the pointer steps in 16-bit samples, hence the halving.
        ASSERT_EQ(out.write(pcm.data() + at / 2, piece), piece);
        at += static_cast<size_t>(piece);
    }
    ASSERT_EQ(at, pcm.size() * 2);
    out.sync();
    out.closeDevice();

    const WavFile wav = readWav(dir.filePath("out.wav"));
    ASSERT_TRUE(wav.ok);
    EXPECT_EQ(wav.rateHz, 22050);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.bits, 16);
    EXPECT_EQ(wav.samples, pcm);
    // Once the device is closed, no partial file may remain beside the finished one.
    EXPECT_FALSE(QFile::exists(dir.filePath("out.wav.part")));
}

TEST_F(AudioOutputTest, EachOpeningWritesItsOwnFile)
{
    VxAudioOut out;
    for (int opening = 1; opening <= 3; ++opening) {
        // Rate, length and sample value all follow the opening's number, so a mix-up shows: the
        // second file has 16000 Hz and four samples of 2.
        openAs(out, 8000 * opening);
        const std::vector<int16_t> pcm(static_cast<size_t>(opening) * 2, static_cast<int16_t>(opening));
        ASSERT_EQ(out.write(pcm.data(), static_cast<int>(pcm.size() * 2)), static_cast<int>(pcm.size() * 2));
        out.closeDevice();
    }
    const char* names[] = { "out.wav", "out-2.wav", "out-3.wav" };
    for (int i = 0; i < 3; ++i) {
        const WavFile wav = readWav(dir.filePath(names[i]));
        ASSERT_TRUE(wav.ok) << names[i];
        EXPECT_EQ(wav.rateHz, 8000 * (i + 1));
        EXPECT_EQ(
            wav.samples, std::vector<int16_t>(static_cast<size_t>(i + 1) * 2, static_cast<int16_t>(i + 1)));
    }
}

// Files an earlier run left (or is still writing) are never overwritten: this run's openings are
// numbered past the highest of them. Names that only look alike do not count.
TEST_F(AudioOutputTest, OpeningsAreNumberedPastFilesAlreadyThere)
{
    struct Case {
        const char* name;
        std::vector<const char*> existing;
        const char* written[2]; // by the two openings of this run
    };
    // The highest number decides, not the first free one: "gap-2.wav" is free but skipped. A
    // ".part" file counts like a finished one. In "alike" nothing counts: no number, a leading
    // zero, another extension, no dash, another stem.
    const Case cases[] = {
        { "none", {}, { "none.wav", "none-2.wav" } },
        { "first", { "first.wav" }, { "first-2.wav", "first-3.wav" } },
        { "gap", { "gap.wav", "gap-3.wav" }, { "gap-4.wav", "gap-5.wav" } },
        { "part", { "part-2.wav.part" }, { "part-3.wav", "part-4.wav" } },
        { "alike", { "alike-x.wav", "alike-07.wav", "alike-5.mp3", "alike2.wav", "alikes-9.wav" },
            { "alike.wav", "alike-2.wav" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString sub = dir.filePath(c.name);
        ASSERT_TRUE(QDir().mkpath(sub));
        for (const char* name : c.existing) {
            QFile file(sub + "/" + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write("kept"), 4);
        }
        setenv("PLATFORM_AUDIO", ("wav:" + sub + "/" + c.name + ".wav,fast").toLocal8Bit().constData(), 1);
        VxAudioOut out;
        for (const char* name : c.written) {
            // Nothing is written between opening and closing, so this also checks that an empty
            // recording is still a readable WAV file.
            openAs(out, 8000);
            out.closeDevice();
            EXPECT_TRUE(readWav(sub + "/" + name).ok) << name;
        }
        for (const char* name : c.existing) {
            QFile file(sub + "/" + name);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("kept")) << name;
        }
    }
}

TEST_F(AudioOutputTest, GainAndMuteApplyPerChannelAndLeaveTheCallersBuffer)
{
    struct Case {
        const char* name;
        int left, right;
        bool mute;
        int16_t inL, inR, outL, outR;
    };
    // Volumes are percentages, and the scaled value is cut towards zero: 1001 at 50 is 500.5 and
    // gives 500, while -1001 gives -500 and not -501.
    static const Case cases[] = {
        { "unity", 100, 100, false, 32767, -32768, 32767, -32768 },
        { "half", 50, 50, false, 1001, -1001, 500, -500 },
        { "left only", 100, 0, false, 1234, 1234, 1234, 0 },
        { "silent", 0, 0, false, 32767, -32768, 0, 0 },
        { "muted", 100, 100, true, 32767, -32768, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VxAudioOut out;
        // The variable is changed after the object is constructed, so this relies on the setting
        // being read when the device opens.
        useWav(QStringLiteral("%1.wav").arg(c.name), true);
        openAs(out, 8000);
        out.setVolume(c.left, c.right, true);
        out.setMute(c.mute);
        const int16_t frame[2] = { c.inL, c.inR };
        ASSERT_EQ(out.write(frame, 4), 4);
        EXPECT_EQ(frame[0], c.inL);
        out.closeDevice();
        const WavFile wav = readWav(dir.filePath(QStringLiteral("%1.wav").arg(c.name)));
        ASSERT_TRUE(wav.ok);
        EXPECT_EQ(wav.samples, (std::vector<int16_t> { c.outL, c.outR }));
    }
}

TEST_F(AudioOutputTest, VolumeStartsAtUnityAndStepsWithinRange)
{
    // No device is opened here: the volume is kept and limited by the object itself.
    VxAudioOut out;
    int left = 0;
    int right = 0;
    out.getVolume(left, right);
    EXPECT_EQ(left, 100);
    EXPECT_EQ(right, 100);
    out.increaseVolume();
    out.getVolume(left, right);
    EXPECT_EQ(left, 100);
    for (int i = 0; i < 3; ++i)
        out.decreaseVolume();
    out.getVolume(left, right);
    // This and the check for 0 below bound the step: three steps must not pass 0, and all 33 must
    // reach it, so it has to lie between 4 and 33.
    EXPECT_EQ(left, 100 - 3 * VxAudioOut::kVolumeStep);
    for (int i = 0; i < 30; ++i)
        out.decreaseVolume();
    out.getVolume(left, right);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 0);
    // Each channel is limited on its own: 150 becomes 100 and -3 becomes 0.
    out.setVolume(150, -3, true);
    out.getVolume(left, right);
    EXPECT_EQ(left, 100);
    EXPECT_EQ(right, 0);
    EXPECT_FALSE(out.getMute());
}

TEST_F(AudioOutputTest, PacedDeviceFillsUpAndDrains)
{
    useWav(QStringLiteral("paced.wav"), false);
    VxAudioOut out;
    ASSERT_TRUE(out.openDevice());
    out.setFreq(8000);
    out.setChannel(2);
    out.setBitsPerSample(16);
    out.setBufferFragment(2, 12); // 8192 bytes, about a quarter of a second
    EXPECT_EQ(out.getBufferSize(), 8192);
    // 2048 frames of 4 bytes fill the 8192-byte buffer exactly.
    const std::vector<int16_t> pcm = ramp(2048);
    ASSERT_TRUE(out.canWrite());
    EXPECT_EQ(out.millisecondsUntilWritable(), 0);
    ASSERT_EQ(out.write(pcm.data(), 8192), 8192);
    // Full: a writer is told to rest at most until a period (4096 bytes, 128 ms) has played, and
    // the drain takes at most the whole buffer (256 ms).
    const int rest = out.millisecondsUntilWritable();
    // Only bounds can be checked, since the device keeps playing between the write and the
    // question.
    EXPECT_GE(rest, 0);
    EXPECT_LE(rest, 128);
    EXPECT_LE(out.queuedMilliseconds(), 256);
    out.sync();
    EXPECT_TRUE(out.canWrite());
    EXPECT_EQ(out.millisecondsUntilWritable(), 0);
    EXPECT_EQ(out.queuedMilliseconds(), 0);
    // A write larger than the room waits for the device instead of failing.
    ASSERT_EQ(out.write(pcm.data(), 8192), 8192);
    ASSERT_EQ(out.write(pcm.data(), 4096), 4096);
    out.closeDevice();
    const WavFile wav = readWav(dir.filePath("paced.wav"));
    ASSERT_TRUE(wav.ok);
    // Counted in samples: the three writes of 8192, 8192 and 4096 bytes make 20480 bytes, or 10240
    // samples.
    EXPECT_EQ(wav.samples.size(), static_cast<size_t>(4096 + 4096 + 2048));
}

TEST_F(AudioOutputTest, UnreachableDevicesFailToOpen)
{
    {
        setenv("PLATFORM_AUDIO", "wav:", 1);
        VxAudioOut out;
        EXPECT_FALSE(out.openDevice());
        EXPECT_FALSE(out.isOpen());
        EXPECT_EQ(out.write("abcd", 4), -1);
    }
    {
        setenv("PLATFORM_AUDIO",
            (QStringLiteral("wav:") + dir.filePath("missing/dir/x.wav")).toLocal8Bit().constData(), 1);
        VxAudioOut out;
        EXPECT_FALSE(out.openDevice());
    }
    {
        setenv("PLATFORM_AUDIO", "pulse", 1);
        // Points the client at a socket that does not exist, so opening fails even on a machine
        // where a sound service runs.
        setenv("PULSE_SERVER",
            (QStringLiteral("unix:") + dir.filePath("no-such-socket")).toLocal8Bit().constData(), 1);
        VxAudioOut out;
        EXPECT_FALSE(out.openDevice());
        EXPECT_EQ(out.write("abcd", 4), -1);
        // TearDown clears PLATFORM_AUDIO only, so this variable has to be removed here.
        unsetenv("PULSE_SERVER");
    }
}

TEST_F(AudioOutputTest, SettingNamesABackendOrIsRefused)
{
    struct Case {
        const char* value; // null: unset
        AudioBackendChoice::Kind kind;
        const char* wavPath;
        bool fast;
    };
    // Unset and empty both mean pulse. Names are case-sensitive, "wav" needs its colon and path,
    // and ",fast" is taken off the path.
    const Case cases[] = {
        { nullptr, AudioBackendChoice::Pulse, "", false },
        { "", AudioBackendChoice::Pulse, "", false },
        { "pulse", AudioBackendChoice::Pulse, "", false },
        { "wav:/tmp/o.wav", AudioBackendChoice::Wav, "/tmp/o.wav", false },
        { "wav:/tmp/o.wav,fast", AudioBackendChoice::Wav, "/tmp/o.wav", true },
        { "alsa", AudioBackendChoice::Unknown, "", false },
        { "Pulse", AudioBackendChoice::Unknown, "", false },
        { "wav", AudioBackendChoice::Unknown, "", false },
        { "/tmp/o.wav", AudioBackendChoice::Unknown, "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            setenv("PLATFORM_AUDIO", c.value, 1);
        else
            unsetenv("PLATFORM_AUDIO");
        const AudioBackendChoice choice = audioBackendChoice();
        EXPECT_EQ(choice.kind, c.kind);
        EXPECT_EQ(choice.wavPath, c.wavPath);
        EXPECT_EQ(choice.fast, c.fast);
        const std::string error = VxAudioOut::settingError();
        // Accepted settings stop here unopened, so the table neither needs a sound service nor
        // records to /tmp.
        if (c.kind != AudioBackendChoice::Unknown) {
            EXPECT_EQ(error, "");
            continue;
        }
        // The value cannot be null here, because the unset case expects Pulse and has already
        // moved on.
        EXPECT_EQ(error,
            std::string("unknown PLATFORM_AUDIO value \"") + c.value
                + "\" (use pulse or wav:DIR/NAME.wav[,fast])");
        VxAudioOut out;
        EXPECT_FALSE(out.openDevice());
        EXPECT_EQ(out.write("abcd", 4), -1);
    }
}

} // namespace
