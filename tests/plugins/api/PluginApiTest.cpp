// The interface ids are the fixed values every plug-in and the player agree on; a typo in one
// constant would make a plug-in silently unloadable.
#include "plugins/api/FileReaderCallback.h"
#include "plugins/api/MediaInfo.h"
#include "plugins/api/MusicPluginInterface.h"
#include "plugins/api/MusicSkinPluginInterface.h"
#include "plugins/api/PluginEntry.h"
#include "plugins/api/TuneDeckDecoder.h"
#include "plugins/api/TuneDeckSkin.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(PluginApi, InterfaceIdsMatchTheirTexts)
{
    struct Case {
        QUuid id;
        const char* text;
    };
    static const Case cases[] = {
        { IID_QUnknown, "{1d8518cd-e8f5-4366-99e8-879fd7e482de}" },
        { IID_MusicPlugin, "{a5e7086b-59ac-4542-922e-b00d1c9f7d50}" },
        { IID_MusicSkinPlugin, "{fb0a422f-edab-4aa8-a569-55ffda1b8317}" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.id.toString(), QString::fromLatin1(c.text));
        EXPECT_EQ(c.id, QUuid::fromString(QLatin1String(c.text)));
    }
    EXPECT_NE(IID_MusicPlugin, IID_MusicSkinPlugin);
    EXPECT_STREQ(PluginEntrySymbol, "ucm_instantiate");
}

TEST(PluginApi, RecordsStartUnknown)
{
    MediaInfo info;
    EXPECT_EQ(info.playTime, -1);
    EXPECT_EQ(info.track, -1);
    EXPECT_FALSE(info.isFolder);
    EXPECT_TRUE(info.title.isEmpty());
    // Five entries in the player's order: start, stop, read, atEnd, seek.
    EXPECT_EQ(sizeof(FileReaderCallback), 5 * sizeof(void (*)()));
    EXPECT_EQ(offsetof(FileReaderCallback, seek), 4 * sizeof(void (*)()));
}

} // namespace
