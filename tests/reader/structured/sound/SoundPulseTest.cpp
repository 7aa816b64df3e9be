// Real sound: a private sound daemon with a null sink is started for the test, a sound entry of
// a book is played by the sound thread through the platform's sound-service output, and the
// sink's monitor is recorded with parec. The recording must hold the sound's frames (counted,
// not timed).
#include "reader/structured/anim/PageAnimations.h"
#include "reader/structured/sound/SoundThread.h"
#include "tests/reader/structured/sound/SoundFixture.h"
#include "tests/support/engine/GuiApplicationEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <thread>

namespace {

using namespace soundtest;

::testing::Environment* const application
    = ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment("sound_pulse_e2e_test"));

class SoundPulseTest : public SoundBookTest {
protected:
    void SetUp() override
    {
        SoundBookTest::SetUp();
        const QString daemonPath = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        const QString parecPath = QStandardPaths::findExecutable(QStringLiteral("parec"));
        ASSERT_FALSE(daemonPath.isEmpty() || parecPath.isEmpty()) << "pulseaudio and parec are needed";
        runtime = dir.filePath(QStringLiteral("pulse"));
        ASSERT_TRUE(QDir().mkpath(runtime));
        const QString server = "unix:" + runtime + "/native";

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
        ASSERT_TRUE(waitFor(env, { "info" }, false)) << "the private sound daemon did not come up";

        recorder.setProcessEnvironment(env);
        recorder.setStandardOutputFile(runtime + "/rec.raw");
        recorder.start(parecPath,
            { "-d", "lumen_null.monitor", "--format=s16le", "--rate=44100", "--channels=2",
                "--latency-msec=20" });
        ASSERT_TRUE(recorder.waitForStarted());
        // The sound's start must not be missed: wait until the recorder's stream is connected.
        ASSERT_TRUE(waitFor(env, { "list", "short", "source-outputs" }, true)) << "parec did not connect";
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
        unsetenv("PLATFORM_AUDIO");
        SoundBookTest::TearDown();
    }

    // Runs pactl until it succeeds (and, with `needsOutput`, prints something); a bounded number
    // of tries, so that a broken daemon fails the test.
    static bool waitFor(const QProcessEnvironment& env, const QStringList& arguments, bool needsOutput)
    {
        for (int attempt = 0; attempt < 500; ++attempt) {
            QProcess probe;
            probe.setProcessEnvironment(env);
            probe.start(QStandardPaths::findExecutable(QStringLiteral("pactl")), arguments);
            const bool ran = probe.waitForFinished() && probe.exitStatus() == QProcess::NormalExit
                && probe.exitCode() == 0;
            if (ran && (!needsOutput || !probe.readAllStandardOutput().trimmed().isEmpty()))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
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

    QString runtime;
    QProcess daemon;
    QProcess recorder;
};

TEST_F(SoundPulseTest, BookSoundComesOutOfTheSink)
{
    // An LSF sound: every decoded sample becomes two frames at 44.1 kHz.
    const long long frames = static_cast<long long>(decoderPcm("mono22").size()) * 2;
    ASSERT_GT(frames, 44100);
    SoundThread sound;
    int calls = 0;
    ASSERT_NE(sound.soundRequest(handle, "snd/mono22.mp3", [&] { ++calls; }), nullptr);
    sound.soundStartThread();
    while (calls == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The completion comes after the output was drained; the recorder may still lag a little.
    for (int attempt = 0; attempt < 200 && soundingFrames() * 100 < frames * 95; ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const long long recorded = soundingFrames();
    std::printf("recorded %lld sounding frames of %lld\n", recorded, frames);
    EXPECT_GE(recorded * 100, frames * 95) << recorded << " of " << frames << " frames";
}

TEST_F(SoundPulseTest, AnimationSoundOfABookComesOutOfTheSink)
{
    const long long frames = static_cast<long long>(decoderPcm("mono22").size()) * 2;
    SoundThread sound;
    EngineAnimationHost host(
        [this] { return static_cast<std::intptr_t>(handle); }, [&sound]() -> SoundThread& { return sound; });
    FlipAnimations animations(host);
    ASSERT_EQ(animations.load("anim/tone.anim", nullptr, "1", nullptr), 2);
    // Drawn on the page, the animation starts at once and its sound with it.
    animations.placed(animations.currentSlot(), 0, 0);
    ASSERT_TRUE(animations.soundRequested());
    while (animations.soundRequested())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    for (int attempt = 0; attempt < 200 && soundingFrames() * 100 < frames * 95; ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const long long recorded = soundingFrames();
    std::printf("animation: recorded %lld sounding frames of %lld\n", recorded, frames);
    EXPECT_GE(recorded * 100, frames * 95) << recorded << " of " << frames << " frames";
    // Its one pass ended with the sound: not requested again.
    EXPECT_EQ(animations.slot(animations.currentSlot()).state, kSoundNone);
}

} // namespace
