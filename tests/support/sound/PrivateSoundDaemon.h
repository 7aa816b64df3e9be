// A sound daemon of the test's own, with a null sink ("lumen_null") taking 44.1 kHz stereo and
// parec recording its monitor into a raw file: what is played through the sound service can be
// counted afterwards. While it runs, the process's PULSE_SERVER and PLATFORM_AUDIO point the
// platform's sound output at it.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>
#include <thread>

namespace soundtest_support {

class PrivateSoundDaemon {
public:
    PrivateSoundDaemon() = default;
    PrivateSoundDaemon(const PrivateSoundDaemon&) = delete;
    PrivateSoundDaemon& operator=(const PrivateSoundDaemon&) = delete;
    ~PrivateSoundDaemon() { stop(); }

    // Both the daemon and parec are installed.
    static bool available()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()
            && !QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty();
    }

    // Starts the daemon with its files in `runtime` (made if missing), waits until it takes
    // clients and the recorder's stream is connected, so that no sound's start is missed. On
    // failure, what failed is in `error`.
    bool start(const QString& runtimeFolder, QString* error)
    {
        runtime_ = runtimeFolder;
        if (!QDir().mkpath(runtime_))
            return fail(error, QStringLiteral("no runtime folder"));
        const QString server = "unix:" + runtime_ + "/native";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", runtime_);
        env.insert("XDG_RUNTIME_DIR", runtime_);
        env.insert("PULSE_RUNTIME_PATH", runtime_);
        env.insert("PULSE_SERVER", server);
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        daemon_.setProcessEnvironment(env);
        // The daemon and the recorder end with the test even when it dies.
        daemon_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        recorder_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        daemon_.setStandardOutputFile(runtime_ + "/daemon.log");
        daemon_.setStandardErrorFile(runtime_ + "/daemon.log");
        daemon_.start(QStandardPaths::findExecutable(QStringLiteral("pulseaudio")),
            { "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no", "--disallow-exit",
                "--disable-shm=yes", "-L", "module-null-sink sink_name=lumen_null rate=44100 channels=2",
                "-L", "module-native-protocol-unix socket=" + runtime_ + "/native auth-anonymous=1" });
        if (!daemon_.waitForStarted())
            return fail(error, QStringLiteral("the private sound daemon did not start"));
        setenv("PULSE_SERVER", server.toLocal8Bit().constData(), 1);
        setenv("PLATFORM_AUDIO", "pulse", 1);
        if (!waitForPactl(env, { "info" }, false))
            return fail(error, QStringLiteral("the private sound daemon did not come up"));

        recorder_.setProcessEnvironment(env);
        recorder_.setStandardOutputFile(runtime_ + "/rec.raw");
        recorder_.start(QStandardPaths::findExecutable(QStringLiteral("parec")),
            { "-d", "lumen_null.monitor", "--format=s16le", "--rate=44100", "--channels=2",
                "--latency-msec=20" });
        if (!recorder_.waitForStarted())
            return fail(error, QStringLiteral("parec did not start"));
        if (!waitForPactl(env, { "list", "short", "source-outputs" }, true))
            return fail(error, QStringLiteral("parec did not connect"));
        return true;
    }

    // Ends the recorder and the daemon and takes the process's sound settings back.
    void stop()
    {
        for (QProcess* process : { &recorder_, &daemon_ }) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished())
                    process->kill();
                process->waitForFinished();
            }
        }
        unsetenv("PULSE_SERVER");
        unsetenv("PLATFORM_AUDIO");
    }

    // The daemon dies at once, as a sound service that goes away.
    void kill()
    {
        daemon_.kill();
        daemon_.waitForFinished();
    }

    // Frames of the recording in which either channel is not silent.
    long long soundingFrames() const
    {
        QFile file(runtime_ + "/rec.raw");
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray bytes = file.readAll();
        long long n = 0;
        for (qsizetype at = 0; at + 4 <= bytes.size(); at += 4)
            n += bytes[at] || bytes[at + 1] || bytes[at + 2] || bytes[at + 3];
        return n;
    }

    // Waits, a bounded while, until the recording holds 95 % of `frames` as sounding frames (the
    // recorder may lag behind the end of the sound); the sounding frames then recorded.
    long long awaitSoundingFrames(long long frames) const
    {
        for (int attempt = 0; attempt < 200 && soundingFrames() * 100 < frames * 95; ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return soundingFrames();
    }

private:
    static bool fail(QString* error, const QString& what)
    {
        if (error)
            *error = what;
        return false;
    }

    // Runs pactl until it succeeds (and, with `needsOutput`, prints something); a bounded number
    // of tries, so that a broken daemon fails the test.
    static bool waitForPactl(const QProcessEnvironment& env, const QStringList& arguments, bool needsOutput)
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

    QString runtime_;
    QProcess daemon_;
    QProcess recorder_;
};

} // namespace soundtest_support
