// A player state for the media list tests: a fresh home folder with "Documents/Music_Files", the
// build's MP3 decoder plug-in (so ".mp3" is a supported extension), a GlobalObj with the Title,
// Artist, Play Time layout, the music library's services, and the offscreen application.
#pragma once

#include "player/core/DlgError.h"
#include "player/core/GlobalObj.h"
#include "player/core/LibraryServices.h"
#include "player/core/PluginManager.h"
#include "player/library/MusicLibraryServices.h"
#include "tests/support/player/CoreTestSupport.h"
#include "tests/support/player/TestApplication.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

class MediaListFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { playertest::testApplication<QApplication>(); }

    void SetUp() override
    {
        QDir().mkpath(musicRoot());
        QDir().mkpath(playerDataDir());
        global_.setPluginManager(std::make_unique<PluginManager>(
            QString::fromLocal8Bit(qgetenv("LUMEN_BINARY_DIR")) + QStringLiteral("/bin/plugins/music")));
        for (int i = 0; i < GlobalObj::ColumnSlots; ++i) {
            global_.columnLayout[i] = ColumnNone;
            global_.columnWidths[i] = 0;
        }
        setLayout({ ColumnTitle, ColumnArtist, ColumnPlayTime });
        global_.unknownText = QStringLiteral("Unknown");
        global_.currentDir = QStringLiteral(".");
        setLibraryServices(&services_);
        DlgError::clearShownLog();
    }
    void TearDown() override { setLibraryServices(nullptr); }

    void setLayout(std::initializer_list<int> ids)
    {
        int position = 0;
        for (int i = 0; i < GlobalObj::ColumnSlots; ++i)
            global_.columnLayout[i] = ColumnNone;
        for (int id : ids)
            global_.columnLayout[position++] = id;
    }

    QString musicRoot() const { return home_.path() + QStringLiteral("/Documents/Music_Files"); }

    // A file of `size` bytes (not a tune: its title is its file name).
    QString putFile(const QString& relative, qint64 size = 10) const
    {
        const QString path = home_.path() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_TRUE(file.resize(size));
        return path;
    }
    QString putFolder(const QString& relative) const
    {
        const QString path = home_.path() + QLatin1Char('/') + relative;
        QDir().mkpath(path);
        return path;
    }

    // An entry text of the library file's form.
    static QString entry(const QString& title, const QString& artist, const QString& album = QString(),
        const QString& genre = QString(), int playTime = 60, int track = -1)
    {
        return QStringList { title, artist, album, genre, QString::number(playTime), QString::number(track),
            QStringLiteral("0") }
                   .join(QLatin1Char('\t'))
            + QLatin1Char('\t');
    }
    void addLibraryTune(const QString& path, const QString& entryText)
    {
        global_.libraryKeys << path;
        global_.libraryEntries.insert(path, entryText);
    }

    TempHome home_;
    GlobalObj global_;
    MusicLibraryServices services_ { global_ };
};
