// Test environment for engine tests: a GUI application object (offscreen), a fresh HOME and an
// empty display-font folder for each test, so that engine start finds no settings file and no
// fonts unless the test puts them there.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

inline void ensureTestApplication()
{
    static std::unique_ptr<QGuiApplication> app;
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "engine_test";
        static char* argv[] = { name, nullptr };
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
}

class EngineTestHome {
public:
    EngineTestHome()
    {
        ensureTestApplication();
        homePath = root.path() + "/home";
        fontPath = root.path() + "/fonts";
        QDir().mkpath(homePath);
        QDir().mkpath(fontPath);
        ::setenv("HOME", homePath.toLocal8Bit().constData(), 1);
        ::setenv("PLATFORM_FONT_DIR", fontPath.toLocal8Bit().constData(), 1);
    }
    QString settingsFile() const { return homePath + "/lumenReader"; }
    // Points HOME elsewhere (e.g. a folder that does not exist).
    void setHome(const QString& path) const { ::setenv("HOME", path.toLocal8Bit().constData(), 1); }

    QTemporaryDir root;
    QString homePath;
    QString fontPath;
};
