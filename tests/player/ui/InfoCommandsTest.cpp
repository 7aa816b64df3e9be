// The main window's File commands for one tune: "Info..." opens the file information dialog with
// the decoder's tags and, for a library tune, its attributes (empty ones when it has no record
// yet); a tune that has gone gives message 5; "Web search" opens the search dialog filled from
// the tune's tags. Offscreen, over tunes made with sox and lame and read by the build's MP3
// decoder plug-in; the dialogs are looked at and closed as a user would.
#include "player/ui/browser/MediaSelector.h"
#include "player/ui/dialogs/info/DlgInfo.h"
#include "player/ui/dialogs/websearch/DlgWebSearch.h"
#include "player/ui/window/QPEAppCustom.h"
#include "player/ui/window/TuneDeck.h"

#include "player/core/DlgError.h"
#include "player/core/GlobalObj.h"
#include "player/core/LibraryServices.h"
#include "player/core/PluginManager.h"
#include "player/library/LibraryFile.h"
#include "player/library/MediaLookup.h"
#include "player/library/MusicLibraryServices.h"
#include "plugins/api/MediaInfo.h"

#include "tests/player/ui/OffscreenPlayer.h"

#include "tests/support/player/AnsweringPresenter.h"
#include "tests/support/player/CoreTestSupport.h"
#include "tests/support/player/SampleMusic.h"
#include "tests/support/player/TestApplication.h"
#include "tests/support/modal/ModalWatch.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What an information dialog showed while it was open.
struct InfoSeen {
    bool opened = false;
    bool wasDialogOpenMarked = false;
    QString title;
    QStringList tabs;
    QString playCount;
};

class InfoCommandsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { playertest::testApplication<QPEAppCustom>(); }

    void SetUp() override
    {
        if (sampleMusic().isEmpty())
            GTEST_SKIP() << "sox or lame is missing";
        const QString music = copySampleMusicInto(home.path());
        ASSERT_FALSE(music.isEmpty());
        tune = music + QStringLiteral("/季節の歌/02_natsu.mp3");
        openPlayerCore(global, services, presenter);
        showPlayerWindow(*global, window);
        window->mediaSelector()->showDocument(tune);
        ASSERT_EQ(window->mediaSelector()->currentFilePath(), tune);
    }
    void TearDown() override { closePlayer(global, window); }

    // Runs `look` on the next modal dialog of type D (named `what` when it does not come), then
    // closes it with Cancel.
    template <class D> void whenOpen(const QString& what, std::function<void(D&)> look)
    {
        modaltest::whenShown<D>(what, [look](D& dialog) {
            look(dialog);
            dialog.reject();
        });
    }
    InfoSeen runInfo()
    {
        InfoSeen seen;
        whenOpen<DlgInfo>(QStringLiteral("information dialog"), [this, &seen](DlgInfo& dialog) {
            seen.opened = true;
            seen.wasDialogOpenMarked = global->isDialogOpen;
            seen.title = dialog.findChild<QLabel*>(QStringLiteral("titleValue"))->text();
            const auto* tabs = dialog.findChild<QTabWidget*>(QStringLiteral("TabWidget2"));
            for (int i = 0; i < tabs->count(); ++i)
                seen.tabs << tabs->tabText(i);
            if (const auto* count = dialog.findChild<QLabel*>(QStringLiteral("playCountValue")))
                seen.playCount = count->text();
        });
        window->action("infoAction")->trigger();
        return seen;
    }
    void addToLibrary(const QString& path)
    {
        MediaInfo media = mediaInfoForPath(path);
        CodecInfo codec;
        libraryServices().fillCodecInfo(media, codec, false);
        global->libraryKeys << path;
        global->libraryEntries.insert(path, makeLibraryEntry(media, QFileInfo(path).lastModified()));
    }

    TempHome home;
    std::unique_ptr<MusicLibraryServices> services;
    AnsweringPresenter presenter { false }; // records every box, answers No
    std::unique_ptr<GlobalObj> global;
    std::unique_ptr<TuneDeck> window;
    QString tune;
};

TEST_F(InfoCommandsTest, InfoShowsTheTuneAndItsAttributesOnlyForALibraryTune)
{
    const QStringList withoutAttributes { QStringLiteral("File info"), QStringLiteral("Effect image") };
    const QStringList withAttributes { QStringLiteral("File info"), QStringLiteral("Play info"),
        QStringLiteral("Effect image") };

    InfoSeen outside = runInfo();
    EXPECT_TRUE(outside.opened);
    EXPECT_TRUE(outside.wasDialogOpenMarked);
    EXPECT_FALSE(global->isDialogOpen);
    EXPECT_EQ(outside.title, QStringLiteral("夏の夕立"));
    EXPECT_EQ(outside.tabs, withoutAttributes);

    addToLibrary(tune);
    InfoSeen fresh = runInfo();
    EXPECT_EQ(fresh.tabs, withAttributes);
    EXPECT_EQ(fresh.playCount, QStringLiteral("0"));

    MusicInfo record;
    record.playCount = 9;
    global->attrStore().set(tune, record);
    EXPECT_EQ(runInfo().playCount, QStringLiteral("9"));
    EXPECT_TRUE(presenter.shown.isEmpty());
}

TEST_F(InfoCommandsTest, InfoOnATuneThatHasGoneGivesMessage5)
{
    ASSERT_TRUE(QFile::remove(tune));
    const InfoSeen seen = runInfo();
    EXPECT_FALSE(seen.opened);
    EXPECT_EQ(presenter.shown, QList<int> { DlgError::UnableToFind });
}

TEST_F(InfoCommandsTest, WebSearchIsOfferedInTheFileMenuForTheCurrentTune)
{
    QAction* webSearch = window->action("webSearchAction");
    ASSERT_NE(webSearch, nullptr);
    const QMenu* fileMenu = window->menuBarEntry(TuneDeck::MenuFile)->menu();
    EXPECT_TRUE(fileMenu->actions().contains(webSearch));
    QString title;
    QString artist;
    whenOpen<DlgWebSearch>(QStringLiteral("web search dialog"), [&](DlgWebSearch& dialog) {
        title = dialog.findChild<QLineEdit*>(QStringLiteral("titleEdit"))->text();
        artist = dialog.findChild<QLineEdit*>(QStringLiteral("artistEdit"))->text();
    });
    webSearch->trigger();
    EXPECT_EQ(title, QStringLiteral("夏の夕立"));
    EXPECT_EQ(artist, QStringLiteral("桜木みどり"));
}

} // namespace
