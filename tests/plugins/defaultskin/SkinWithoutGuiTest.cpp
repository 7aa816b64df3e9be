// The built skin loaded into a process without a GUI application (a command-line player, a
// library scan): the plug-in manager takes it, and its hit tests answer, though it can draw
// nothing there.
#include "player/core/PluginManager.h"
#include "plugins/api/TuneDeckSkin.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegion>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

void loadAndAsk()
{
    QTemporaryDir folder;
    const QString built
        = QString::fromLocal8Bit(qgetenv("LUMEN_BINARY_DIR")) + "/bin/plugins/music/libvxdefskinplugin.so";
    ASSERT_TRUE(QFile::copy(built, folder.path() + QStringLiteral("/libvxdefskinplugin.so")));
    PluginManager manager(folder.path());
    TuneDeckSkin* skin = manager.currentSkin();
    ASSERT_NE(skin, nullptr);
    skin->setEffectMode(true, true, true);
    skin->setWindowRect(0, QSize(640, 380), QSize(640, 480));
    EXPECT_EQ(skin->getButton(1, QPoint(310, 52)), 0);
    EXPECT_EQ(skin->getButton(0, QPoint(400, 100)), 18);
    EXPECT_EQ(skin->getProgressPos(0, QPoint(164, 0)), 500);
    QRegion region;
    skin->drawBackground(nullptr, 0);
    skin->drawVolume(nullptr, 1, 50, region);
    EXPECT_TRUE(region.isEmpty());
}

TEST(SkinWithoutGui, LoadsAndHitTestsWithNoApplication)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    loadAndAsk();
}

TEST(SkinWithoutGui, LoadsAndHitTestsUnderACoreApplication)
{
    int argc = 1;
    char name[] = "defaultskin_headless_test";
    char* argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);
    loadAndAsk();
}

} // namespace
