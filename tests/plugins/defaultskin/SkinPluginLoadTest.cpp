// The built skin library as the player meets it: loaded by the player's plug-in manager from a
// plug-in folder, entered through ucm_instantiate, asked for its interfaces, and drawing.
#include "player/core/PluginManager.h"
#include "plugins/api/MusicPluginInterface.h"
#include "plugins/api/MusicSkinPluginInterface.h"
#include "plugins/api/PluginEntry.h"
#include "plugins/api/TuneDeckSkin.h"

#include "GuiEnvironment.h"

#include <QFile>
#include <QLibrary>
#include <QPixmap>
#include <QRegion>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// When LUMEN_BINARY_DIR is unset, qgetenv gives an empty array and the path starts at "/bin", so
// the copy or load assertion in the calling test fails.
QString builtPlugin()
{
    return QString::fromLocal8Bit(qgetenv("LUMEN_BINARY_DIR")) + "/bin/plugins/music/libvxdefskinplugin.so";
}

TEST(SkinPluginLoad, PluginManagerMakesItTheCurrentSkin)
{
    QTemporaryDir folder;
    // The copy is alone in a fresh folder, which is why the manager must report exactly one skin
    // and no decoder. The folder is declared before the manager, so it is removed only after the
    // manager is destroyed.
    ASSERT_TRUE(QFile::copy(builtPlugin(), folder.path() + QStringLiteral("/libvxdefskinplugin.so")));
    PluginManager manager(folder.path());
    EXPECT_TRUE(manager.decoderLibraries().isEmpty());
    ASSERT_EQ(manager.skinLibraries().size(), 1);
    TuneDeckSkin* skin = manager.currentSkin();
    ASSERT_NE(skin, nullptr);

    skin->setEffectMode(false, true, true);
    skin->setWindowRect(0, QSize(640, 380), QSize(640, 480));
    EXPECT_EQ(skin->getButton(1, QPoint(310, 52)), 0);
    EXPECT_EQ(skin->getProgressPos(0, QPoint(164, 0)), 500);
    // Its pictures came with it: the panel's background is drawn.
    QPixmap panel(640, 100);
    // A new pixmap has undefined contents; the fill gives each pixel a known colour, so a change
    // at two opposite corners shows that drawing reached both.
    panel.fill(Qt::magenta);
    skin->drawBackground(&panel, 1);
    const QImage shown = panel.toImage();
    EXPECT_NE(shown.pixel(0, 0), QColor(Qt::magenta).rgb());
    EXPECT_NE(shown.pixel(639, 99), QColor(Qt::magenta).rgb());
    QRegion region;
    skin->drawVolume(&panel, 1, 100, region);
    EXPECT_EQ(region.boundingRect(), QRect(506, 62, 60, 24));
}

// The object starts with one reference. addRef reports the count before its increment (1) and
// release the count after its decrement (1 again), so the last release must report 0.
TEST(SkinPluginLoad, AnswersItsInterfacesAndCountsReferences)
{
    QLibrary library(builtPlugin());
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    // The cast is unchecked: the exported symbol must really have the signature of
    // UcmInstantiateFunction.
    auto instantiate = reinterpret_cast<UcmInstantiateFunction>(library.resolve(PluginEntrySymbol));
    ASSERT_NE(instantiate, nullptr);
    QUnknownInterface* unknown = instantiate();
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->addRef(), 1u);
    EXPECT_EQ(unknown->release(), 1u);

    struct Case {
        const char* name;
        QUuid id;
        long status;
    };
    const Case cases[] = {
        { "base", IID_QUnknown, QueryInterfaceSupported },
        { "skin plug-in", IID_MusicSkinPlugin, QueryInterfaceSupported },
        { "decoder plug-in", IID_MusicPlugin, QueryInterfaceNotSupported },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A non-null start value, never dereferenced, shows that a refused query itself writes
        // null.
        QUnknownInterface* out = reinterpret_cast<QUnknownInterface*>(0x1);
        EXPECT_EQ(unknown->queryInterface(c.id, &out), c.status);
        if (c.status == QueryInterfaceSupported) {
            EXPECT_EQ(out, unknown);
            // A successful query hands out a reference of its own; giving it back returns the
            // count to 1 for the next case.
            EXPECT_EQ(unknown->release(), 1u);
        } else {
            EXPECT_EQ(out, nullptr);
        }
    }

    QUnknownInterface* iface = nullptr;
    ASSERT_EQ(unknown->queryInterface(IID_MusicSkinPlugin, &iface), QueryInterfaceSupported);
    auto* plugin = static_cast<MusicSkinPluginInterface*>(iface);
    TuneDeckSkin* skin = plugin->skin();
    ASSERT_NE(skin, nullptr);
    // Asking twice must yield the same skin, not a second one.
    EXPECT_EQ(plugin->skin(), skin);
    EXPECT_EQ(plugin->release(), 1u);
    // The last release deletes the object and its skin (the leak checker sees the rest).
    EXPECT_EQ(unknown->release(), 0u);
}

} // namespace
