// End to end through the real sound-service backend: a private sound daemon with a null sink is
// started for the test, a tune is played by the engine, and the sink's monitor is recorded with
// parec. The recording must hold the tune's frames (compared by count, not by time). Skipped when
// the daemon or parec is not installed.
#include "tests/support/player/EngineFixture.h"

#include "plugins/api/MediaInfo.h"
#include "plugins/api/TuneDeckDecoder.h"
#include "tests/support/plugins/DecodeAll.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>

namespace {

using enginetest::EngineTest;

class PulsePlaybackTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        daemonPath = QStandardPaths::findExecutable("pulseaudio");
        parecPath = QStandardPaths::findExecutable("parec");
        if (daemonPath.isEmpty() || parecPath.isEmpty())
            GTEST_SKIP() << "pulseaudio or parec is not installed";
        runtime = dir.filePath("pulse");
        ASSERT_TRUE(QDir().mkpath(runtime));
        server = "unix:" + runtime + "/native";

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", runtime);
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("PULSE_RUNTIME_PATH", runtime);
        env.insert("PULSE_SERVER", server);
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        daemon.setProcessEnvironment(env);
        // The daemon and the recorder end with the test even when it dies.
        daemon.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        recorder.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        daemon.setStandardOutputFile(runtime + "/daemon.log");
        daemon.setStandardErrorFile(runtime + "/daemon.log");
        daemon.start(daemonPath,
            { "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no", "--disallow-exit",
                "--disable-shm=yes", "-L", "module-null-sink sink_name=lumen_null rate=44100 channels=2",
                "-L", "module-native-protocol-unix socket=" + runtime + "/native auth-anonymous=1" });
        ASSERT_TRUE(daemon.waitForStarted());
        setenv("PULSE_SERVER", server.toLocal8Bit().constData(), 1);
        setenv("PLATFORM_AUDIO", "pulse", 1);
        // Wait for the daemon to take clients (bounded, so that a broken daemon fails the test).
        bool reachable = false;
        for (int attempt = 0; attempt < 500 && !reachable; ++attempt) {
            QProcess probe;
            probe.setProcessEnvironment(env);
            probe.start(QStandardPaths::findExecutable("pactl"), { "info" });
            reachable = probe.waitForFinished() && probe.exitStatus() == QProcess::NormalExit
                && probe.exitCode() == 0;
            if (!reachable)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(reachable) << "the private sound daemon did not come up";

        recorder.setProcessEnvironment(env);
        recorder.setStandardOutputFile(runtime + "/rec.raw");
        recorder.start(parecPath,
            { "-d", "lumen_null.monitor", "--format=s16le", "--rate=44100", "--channels=2",
                "--latency-msec=20" });
        ASSERT_TRUE(recorder.waitForStarted());
        // Wait until the recorder's stream is connected, so that the tune's start is not missed.
        bool recording = false;
        for (int attempt = 0; attempt < 500 && !recording; ++attempt) {
            QProcess probe;
            probe.setProcessEnvironment(env);
            probe.start(QStandardPaths::findExecutable("pactl"), { "list", "short", "source-outputs" });
            recording = probe.waitForFinished() && !probe.readAllStandardOutput().trimmed().isEmpty();
            if (!recording)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(recording) << "parec did not connect";
    }

    void TearDown() override
    {
        for (QProcess* process : { &recorder, &daemon }) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished())
                    process->kill();
                process->waitForFinished();
            }
        }
        unsetenv("PULSE_SERVER");
        EngineTest::TearDown();
    }

    // Frames of the recording in which either channel is not silent.
    long long soundingFrames() const
    {
        QFile file(runtime + "/rec.raw");
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray bytes = file.readAll();
        long long n = 0;
        for (qsizetype at = 0; at + 4 <= bytes.size(); at += 4)
            n += bytes[at] || bytes[at + 1] || bytes[at + 2] || bytes[at + 3];
        return n;
    }

    // Plays the file and waits until the recording holds `frames` x 95 % sounding frames, or the
    // recorder has had ample time after the end of the tune.
    void playAndRecord(const QString& path, long long frames)
    {
        play({ path });
        ASSERT_EQ(state(), PlayStatePlaying) << "nothing played";
        runUntil([&] { return stopped(); });
        EXPECT_TRUE(shownMessages().empty());
        for (int attempt = 0; attempt < 200 && soundingFrames() * 100 < frames * 95; ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const long long recorded = soundingFrames();
        std::printf("recorded %lld sounding frames of %lld\n", recorded, frames);
        EXPECT_GE(recorded * 100, frames * 95) << recorded << " of " << frames << " frames";
    }

    QString daemonPath;
    QString parecPath;
    QString runtime;
    QString server;
    QProcess daemon;
    QProcess recorder;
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
    daemon.kill();
    daemon.waitForFinished();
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
