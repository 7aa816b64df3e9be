// The driver side of the tests that run a program on a real X server: the driver's own Qt, which
// only reads screenshots, fonts and settings and needs no display, running the X tools, and
// waiting for what the program shows.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>
#include <optional>

// The one application object of the driver, offscreen; the first call names it.
inline QGuiApplication* offscreenDriverApplication(const char* programName)
{
    static QGuiApplication* app = [programName] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static QByteArray name(programName);
        static char* argv[] = { name.data(), nullptr };
        return new QGuiApplication(argc, argv);
    }();
    return app;
}

// Runs a tool to its end; its standard output, or nothing when it failed.
inline std::optional<QByteArray> runTool(
    const QString& program, const QStringList& arguments, int limitMs = 60000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(limitMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// Polls until `done` holds, `pauseMs` apart (the program runs in a process of its own, so the
// driver only sleeps); false once `limitMs` has passed without it, which only ends a test that
// fails.
inline bool pollUntil(const std::function<bool()>& done, int limitMs, int pauseMs)
{
    QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(static_cast<unsigned long>(pauseMs));
    }
    return true;
}
