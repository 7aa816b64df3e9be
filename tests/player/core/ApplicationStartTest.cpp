// GlobalObj::initialize with a plug-in folder of its own under a temporary installation folder.
#include "player/core/EventMsg.h"
#include "player/core/FileReader.h"
#include "player/core/PlayQueue.h"
#include "player/core/PluginManager.h"
#include "tests/support/player/CoreTestSupport.h"
#include "tests/support/player/TestApplication.h"

#include <QSettings>

namespace {

// Runs one start and stop of GlobalObj against a throwaway home and installation folder: the
// folder, the environment variables and the configuration are prepared first, initialize() is
// checked through the object's state, and the configuration file is read after the object has
// gone.
TEST(ApplicationStartTest, InitializeCreatesTheOwnedObjectsAndLoadsThePlugins)
{
    playertest::testApplication<QCoreApplication>();
    TempHome home;
    QTemporaryDir install;
    // QFile::copy creates no folders, so the target folder has to exist before the libraries are
    // copied.
    QDir().mkpath(install.path() + QStringLiteral("/plugins/music"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(FIXTURE_PLUGIN_DIR "/libfixture_deca.so"),
        install.path() + QStringLiteral("/plugins/music/libdecA.so")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(FIXTURE_PLUGIN_DIR "/libfixture_skin.so"),
        install.path() + QStringLiteral("/plugins/music/libskin.so")));
    qputenv("PLATFORM_INSTALL_DIR", install.path().toUtf8());
    qputenv("PLATFORM_SCREEN_SIZE", "320x240");
    home.writeConfig("[Key]\nList-Cancel=1\n[Library]\nEffectOn=true\n");
    {
        // The inner block ends the object's life before the file is read below.
        GlobalObj global;
        ASSERT_TRUE(global.initialize());
        EXPECT_EQ(global.screenWidth, 320);
        EXPECT_EQ(global.resolutionScale, 1);
        EXPECT_EQ(global.columnWidths[0], 160);
        ASSERT_NE(global.eventMsg(), nullptr);
        ASSERT_NE(global.libraryStorage(), nullptr);
        ASSERT_NE(global.fileReader(), nullptr);
        ASSERT_NE(global.playQueue(), nullptr);
        // These assertions stop the test on a null pointer, as the plug-in manager is dereferenced
        // next.
        ASSERT_NE(global.pluginManager(), nullptr);
        EXPECT_TRUE(global.pluginManager()->isSupportedExtension(QStringLiteral("tst")));
        EXPECT_NE(global.pluginManager()->currentSkin(), nullptr);
        EXPECT_TRUE(global.effectOn);
    }
    // The destructor wrote the configuration back.
    QSettings written(home.configFile(), QSettings::IniFormat);
    EXPECT_EQ(written.value(QStringLiteral("Key/List-Cancel")).toString(), QStringLiteral("1"));
    // The configuration written above has no ColumnView group; 160 matches columnWidths[0], half
    // of the 320 screen width.
    EXPECT_EQ(written.value(QStringLiteral("ColumnView/0w")).toString(), QStringLiteral("160"));
    // The environment belongs to the whole process, so later tests would otherwise see these
    // values.
    qunsetenv("PLATFORM_INSTALL_DIR");
    qunsetenv("PLATFORM_SCREEN_SIZE");
}

} // namespace
