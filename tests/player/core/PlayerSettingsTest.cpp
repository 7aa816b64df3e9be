// The configuration file read and written by the settings alone, without the player's state
// owner: each stored value lands in its part (settings, view state, library model), and a save
// of what was read writes the same values back under the same groups and keys.
#include "player/core/PlayerSettings.h"

#include "tests/support/player/CoreTestSupport.h"

#include "player/core/LibraryModel.h"
#include "player/core/UiState.h"

#include <QSettings>

namespace {

// Drives one load and one save through a temporary home and checks both ends on their own terms.
// The text below is put in place before load(), and the values are then looked up in the settings,
// the view state and the library model. The saved file is read with plain QSettings, so a key that
// load() and save() both misspelled would still show up.
const QByteArray kStored = "[ColumnView]\n0=5\n0w=100\n1=4\n1w=90\nSortColumn=3\nAscending=0\n"
                           "[Parameters]\nListMode=1\nRepeatRandom=6\nRepeat=true\nBufferSize=65536\n"
                           "[Key]\nList-Cancel=2\n"
                           "[Library]\nLibraryFirst=false\nLibraryMode=3\nNeedUpdateLibrary=true\n"
                           "LimitEnabled=true\nLimitAndOr=1\nLimitItem1=3\nLimitStr1=abc\nLimitMatchType1=1\n"
                           "[Search]\nSearchStr0=first\nSearchStr1=second\n";

TEST(PlayerSettingsTest, ValuesGoToTheirPartsAndBackUnderTheirKeys)
{
    TempHome home;
    home.writeConfig(kStored);
    PlayerSettings settings;
    UiState ui;
    ui.screenWidth = 640;
    LibraryModel library;
    EXPECT_FALSE(settings.hasLoaded());
    settings.load(ui, library);
    EXPECT_TRUE(settings.hasLoaded());

    // Key "0" holds a column and "0w" its width, so index 0 must yield 5 here and index 1 must
    // yield 90 from "1w".
    EXPECT_EQ(settings.columnLayout[0], int(ColumnArtist));
    EXPECT_EQ(settings.columnWidths[1], 90);
    EXPECT_EQ(settings.sortColumn, 3);
    EXPECT_EQ(settings.ascending, 0);
    // RepeatRandom and Repeat are separate keys: 6 selects the order mode, while true sets only
    // the repeat flag.
    EXPECT_EQ(settings.playOrderMode, int(PlayOrderSmartplay));
    EXPECT_TRUE(settings.repeat);
    EXPECT_EQ(settings.bufferSize, 65536);
    EXPECT_EQ(settings.cancelKeyMode, 2);
    EXPECT_EQ(settings.searchStrings, QStringList({ QStringLiteral("first"), QStringLiteral("second") }));
    EXPECT_EQ(ui.listMode, int(ListModePlaylist));
    EXPECT_EQ(ui.libraryMode, int(LibraryViewAlbum));
    EXPECT_TRUE(library.libraryNeedsUpdate);
    EXPECT_TRUE(library.libraryLimit.isEnabled());
    // LimitAndOr is stored as 1 but read as a flag. It must be saved as "1" again, unlike
    // NeedUpdateLibrary, which is saved as "true".
    EXPECT_TRUE(library.libraryLimit.andOr());
    EXPECT_EQ(library.libraryLimit.condition(1).value, QStringLiteral("abc"));

    // With the stored file gone, whatever is found below can only have come from save().
    ASSERT_TRUE(QFile::remove(home.configFile()));
    ASSERT_TRUE(settings.save(ui, library));
    QSettings written(home.configFile(), QSettings::IniFormat);
    // Compared as text because an INI file holds text, which also pins the spelling of flags and
    // numbers.
    const struct {
        const char* key;
        const char* value;
    } expected[] = {
        { "ColumnView/0", "5" },
        { "ColumnView/1w", "90" },
        { "ColumnView/SortColumn", "3" },
        { "Parameters/ListMode", "1" },
        { "Parameters/RepeatRandom", "6" },
        { "Parameters/BufferSize", "65536" },
        { "Key/List-Cancel", "2" },
        { "Library/LibraryMode", "3" },
        { "Library/NeedUpdateLibrary", "true" },
        { "Library/LimitAndOr", "1" },
        { "Library/LimitStr1", "abc" },
        { "Search/SearchStr1", "second" },
    };
    for (const auto& e : expected)
        EXPECT_EQ(written.value(QLatin1String(e.key)).toString(), QLatin1String(e.value)) << e.key;
}

} // namespace
