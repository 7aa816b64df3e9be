// End to end through the real sound-service backend: a private sound daemon with a null sink is
// started for the test, a tune is played by the engine, and the sink's monitor is recorded with
// parec. The recording must hold the tune's frames (compared by count, not by time). Skipped when
// the daemon or parec is not installed.
#include "tests/support/player/EngineFixture.h"

#include "plugins/api/MediaInfo.h"
#include "plugins/api/TuneDeckDecoder.h"
#include "tests/support/plugins/DecodeAll.h"
#include "tests/support/sound/PrivateSoundDaemon.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>

namespace {

using enginetest::EngineTest;
using soundtest_support::PrivateSoundDaemon;

class PulsePlaybackTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (!PrivateSoundDaemon::available())
            GTEST_SKIP() << "pulseaudio or parec is not installed";
        QString error;
        ASSERT_TRUE(sink.start(dir.filePath("pulse"), &error)) << error.toStdString();
    }

    void TearDown() override
    {
        sink.stop();
        EngineTest::TearDown();
    }

    // Plays the file and waits until the recording holds `frames` x 95 % sounding frames, or the
    // recorder has had ample time after the end of the tune.
    void playAndRecord(const QString& path, long long frames)
    {
        play({ path });
        ASSERT_EQ(state(), PlayStatePlaying) << "nothing played";
        runUntil([&] { return stopped(); });
        EXPECT_TRUE(shownMessages().empty());
        const long long recorded = sink.awaitSoundingFrames(frames);
        std::printf("recorded %lld sounding frames of %lld\n", recorded, frames);
        EXPECT_GE(recorded * 100, frames * 95) << recorded << " of " << frames << " frames";
    }

    PrivateSoundDaemon sink;
};

TEST_F(PulsePlaybackTest, TestToneComesOutOfTheSink)
{
    tdtone::Header header;
    header.rateHz = 44100;
    header.frames = 2 * 44100;
    header.seed = 11;
    playAndRecord(makeTune("tone.tdt", header), header.frames);
}

// The sound service going away in the middle of a tune stops the player with message 4.
TEST_F(PulsePlaybackTest, ServiceLostWhilePlayingStopsWithMessage4)
{
    tdtone::Header header;
    header.rateHz = 44100;
    header.frames = 30 * 44100;
    play({ makeTune("long.tdt", header) });
    ASSERT_EQ(state(), PlayStatePlaying);
    runUntil([&] { return engine->samplesPlayed() > 44100 || stopped(); });
    sink.kill();
    runUntil([&] { return stopped(); });
    EXPECT_EQ(shownMessages(), std::vector<int> { DlgError::UnableToOpenAudio });
    EXPECT_FALSE(engine->isDecoderOpen());
}

// With the MP3 plug-in built and Debian's sox and lame at hand: a generated MP3 plays too.
TEST_F(PulsePlaybackTest, GeneratedMp3ComesOutOfTheSink)
{
    const QString mp3Plugin
        = qEnvironmentVariable("LUMEN_BINARY_DIR") + "/bin/plugins/music/libvxippplugin.so";
    const QString sox = QStandardPaths::findExecutable("sox");
    const QString lame = QStandardPaths::findExecutable("lame");
    if (!QFile::exists(mp3Plugin) || sox.isEmpty() || lame.isEmpty())
        GTEST_SKIP() << "no MP3 plug-in, sox or lame";
    const QString wav = dir.filePath("sine.wav");
    const QString mp3 = dir.filePath("sine.mp3");
    ASSERT_EQ(
        QProcess::execute(sox,
            { "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "2", "sine", "1000", "vol", "0.5" }),
        0);
    ASSERT_EQ(QProcess::execute(lame, { "--quiet", "-b", "192", wav, mp3 }), 0);

    const QString plugins = dir.filePath("install/plugins/music");
    ASSERT_TRUE(QDir().mkpath(plugins));
    ASSERT_TRUE(QFile::link(mp3Plugin, plugins + "/libvxippplugin.so"));
    global->setPluginManager(std::make_unique<PluginManager>(plugins));

    // The tune's frames, counted through the decoder itself.
    TuneDeckDecoder* decoder = global->pluginManager()->decoderForExtension("mp3");
    ASSERT_NE(decoder, nullptr);
    ASSERT_TRUE(decoder->open(mp3, nullptr));
    const long long frames = static_cast<long long>(decodertest::decodeAll(*decoder, 1152).size() / 2);
    decoder->close();
    ASSERT_GT(frames, 44100);
    playAndRecord(mp3, frames);
}

// With the service gone the engine reports that the device cannot be opened and stays stopped.
TEST_F(EngineTest, DeadSoundServiceGivesMessage4)
{
    setenv("PLATFORM_AUDIO", "pulse", 1);
    setenv("PULSE_SERVER", ("unix:" + dir.filePath("dead-socket")).toLocal8Bit().constData(), 1);
    tdtone::Header header;
    header.rateHz = 44100;
    header.frames = 4410;
    play({ makeTune("tone.tdt", header) });
    EXPECT_EQ(shownMessages(), std::vector<int> { DlgError::UnableToOpenAudio });
    EXPECT_TRUE(stopped());
    EXPECT_EQ(countEvents(EvPlayState, PlayStatePlaying), 0);
    unsetenv("PULSE_SERVER");
}

} // namespace
