// A window manager for the tests on a real X server: it frames, places and focuses windows as on a
// desktop, with settings from a home of its own. On a loaded machine it may end before or after it
// took the screen; `ensureUp` then starts it again, a bounded number of times.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class TestWindowManager {
public:
    ~TestWindowManager() { stop(); }

    void start()
    {
        if (!home_)
            home_ = std::make_unique<QTemporaryDir>();
        process_ = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home_->path());
        process_->setProcessEnvironment(environment);
        process_->start("openbox", { "--sm-disable" });
        process_->waitForStarted();
    }

    // Running, and through its start. It names itself on the root window as soon as it holds the
    // screen, but a window mapped between then and the end of its start can be lost to it (never
    // framed nor shown); the work area it publishes on the root window last says the start is
    // over. The root's marks outlive a window manager that ended, so the process is asked too.
    bool isUp() const
    {
        if (!process_ || process_->state() != QProcess::Running)
            return false;
        QProcess xprop;
        xprop.start("xprop", { "-root", "_NET_SUPPORTING_WM_CHECK", "_NET_WORKAREA" });
        if (!xprop.waitForFinished(10000))
            return false;
        const QByteArray marks = xprop.readAllStandardOutput();
        return marks.contains("_NET_SUPPORTING_WM_CHECK(WINDOW): window id")
            && marks.contains("_NET_WORKAREA(CARDINAL) =");
    }

    // True once it is up, starting it again while it has ended, at most `attempts` starts.
    bool ensureUp(int attempts = 3)
    {
        for (int attempt = 0; attempt < attempts; ++attempt) {
            if (!process_ || process_->state() == QProcess::NotRunning)
                start();
            QDeadlineTimer deadline(15000);
            while (!isUp() && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (isUp())
                return true;
        }
        return false;
    }

    QString errors() const
    {
        return process_ ? QString::fromLocal8Bit(process_->readAllStandardError()) : QString();
    }

    void stop()
    {
        if (process_ && process_->state() != QProcess::NotRunning) {
            process_->terminate();
            process_->waitForFinished(10000);
        }
        process_.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> home_;
    std::unique_ptr<QProcess> process_;
};
