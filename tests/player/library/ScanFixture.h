// A player state for the library scan tests: a fresh home folder (the internal source is its
// "Documents/Music_Files"), SD and CF card folders listed in a mount table the test rewrites, the
// real MP3 decoder plug-in of the build, and the music library's services installed; and the
// same with fixture tunes.
#pragma once

#include "player/core/DlgError.h"
#include "player/core/GlobalObj.h"
#include "player/core/LibraryServices.h"
#include "player/core/PluginManager.h"
#include "player/library/LibraryFile.h"
#include "player/library/LibraryScan.h"
#include "player/library/MusicLibraryServices.h"
#include "tests/support/player/CoreTestSupport.h"
#include "tests/support/tunes/TaggedTunes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class EnvOverride {
public:
    EnvOverride(const char* name, const QByteArray& value)
        : name_(name)
        , old_(qgetenv(name))
        , wasSet_(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~EnvOverride()
    {
        if (wasSet_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    const char* name_;
    QByteArray old_;
    bool wasSet_;
};

inline QString musicPluginFolder()
{
    return QString::fromLocal8Bit(qgetenv("LUMEN_BINARY_DIR")) + QStringLiteral("/bin/plugins/music");
}

class ScanFixture : public ::testing::Test {
protected:
    ScanFixture()
        : sdEnv_("PLATFORM_SD_CARD", (home_.path() + QStringLiteral("/sd")).toUtf8())
        , cfEnv_("PLATFORM_CF_CARD", (home_.path() + QStringLiteral("/cf")).toUtf8())
        , mountEnv_("PLATFORM_MOUNT_TABLE", (home_.path() + QStringLiteral("/mounts")).toUtf8())
    {
    }

    void SetUp() override
    {
        QDir().mkpath(internalRoot());
        QDir().mkpath(sdRoot());
        QDir().mkpath(cfRoot());
        QDir().mkpath(playerDataDir());
        setCardsMounted(true, true);
        global_.useInternalDir = true;
        global_.useWmpDir = false;
        global_.useSD = true;
        global_.useCF = true;
        global_.useOther = false;
        global_.setPluginManager(std::make_unique<PluginManager>(musicPluginFolder()));
        setLibraryServices(&services_);
        DlgError::clearShownLog();
    }
    void TearDown() override { setLibraryServices(nullptr); }

    QString internalRoot() const { return home_.path() + QStringLiteral("/Documents/Music_Files"); }
    QString sdRoot() const { return home_.path() + QStringLiteral("/sd"); }
    QString cfRoot() const { return home_.path() + QStringLiteral("/cf"); }
    QString libraryFile() const { return libraryFilePath(); }

    void setCardsMounted(bool sd, bool cf) const
    {
        QByteArray table = "proc /proc proc rw 0 0\n";
        if (sd)
            table += "/dev/mmcblk0p1 " + sdRoot().toUtf8() + " vfat rw 0 0\n";
        if (cf)
            table += "/dev/sdb1 " + cfRoot().toUtf8() + " vfat rw 0 0\n";
        QFile file(home_.path() + QStringLiteral("/mounts"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(table);
    }

    LibraryScanReport rescan()
    {
        LibraryScanReport report;
        rescanLibrary(global_, libraryFile(), global_.libraryKeys, global_.libraryEntries, &report);
        return report;
    }

    QByteArray libraryBytes() const
    {
        QFile file(libraryFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
    }

    TempHome home_;
    EnvOverride sdEnv_;
    EnvOverride cfEnv_;
    EnvOverride mountEnv_;
    GlobalObj global_;
    MusicLibraryServices services_ { global_ };
};

// The scan fixture with the audio of the fixture tunes, made once per test with sox and lame (the
// test is skipped without them) in a work folder outside the sources.
class TuneScanFixture : public ScanFixture {
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        if (!tunes::toolsAvailable())
            GTEST_SKIP() << "sox and lame are needed to make the tunes";
        audio_ = tunes::baseTuneAudio(work_.path());
        ASSERT_FALSE(audio_.isEmpty());
    }

    QTemporaryDir work_;
    QByteArray audio_;
};
