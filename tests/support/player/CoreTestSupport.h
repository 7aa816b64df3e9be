// Shared fixture pieces for the player core tests: a temporary home folder, a GlobalObj with
// library services whose titles and artists the test chooses, and whole-file reads and
// writes.
#pragma once

#include "player/core/GlobalObj.h"
#include "player/core/LibraryServices.h"
#include "plugins/api/MediaInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The file's bytes; "<unreadable>" when it cannot be read.
inline QByteArray readFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Makes the file (and its folders) hold exactly these bytes.
inline void writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Titles are the file's base name; artists come from a table (empty when absent); every tune
// plays `playTime` seconds.
class FakeLibraryServices : public StandInLibraryServices {
public:
    QHash<QString, QString> artists;
    int playTime = 100;
    int fillCount = 0;

    bool fillCodecInfo(MediaInfo& info, CodecInfo& codec, bool) override
    {
        ++fillCount;
        codec = CodecInfo();
        codec.frequency = 44100;
        info.title = info.fileInfo.completeBaseName();
        info.artist = artists.value(info.fileInfo.filePath());
        info.playTime = playTime;
        return true;
    }
    bool lookupTitleArtistAlbum(const QString& path, QString& title, QString& artist, QString& album) override
    {
        title = QFileInfo(path).completeBaseName();
        artist = artists.value(path);
        album.clear();
        return true;
    }
};

// Points HOME and the config folder at a fresh temporary folder for the fixture's lifetime.
class TempHome {
public:
    TempHome()
        : oldHome_(qgetenv("HOME"))
        , oldXdg_(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", dir_.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
    }
    ~TempHome()
    {
        qputenv("HOME", oldHome_);
        if (oldXdg_.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldXdg_);
    }
    QString path() const { return dir_.path(); }
    QString configFile() const { return dir_.path() + QStringLiteral("/.config/TuneDeck.conf"); }

    // Writes a configuration file with exactly this text.
    void writeConfig(const QByteArray& text) const
    {
        QDir().mkpath(dir_.path() + QStringLiteral("/.config"));
        QFile file(configFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    // Creates an empty file (and its folders) under the home folder; returns its path.
    QString touch(const QString& relative) const
    {
        const QString path = dir_.path() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        (void)file.open(QIODevice::WriteOnly);
        return path;
    }

private:
    QTemporaryDir dir_;
    QByteArray oldHome_;
    QByteArray oldXdg_;
};

// A GlobalObj with the fake library services installed; removed again at the end.
class GlobalScope {
public:
    GlobalScope()
        : global(std::make_unique<GlobalObj>())
    {
        setLibraryServices(&library);
    }
    ~GlobalScope()
    {
        setLibraryServices(nullptr);
        global.reset();
    }
    FakeLibraryServices library;
    std::unique_ptr<GlobalObj> global;
};
