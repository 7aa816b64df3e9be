// The main window's Preferences command over a temporary home folder, offscreen: the dialog is
// edited and answered as a user would; each accepted value is in force at once and written to
// the configuration file; a change of the library's sources rebuilds the library (after the
// rebuild question), and removing the library asks first.
#include "player/ui/browser/MediaSelector.h"
#include "player/ui/dialogs/preferences/DlgPref.h"
#include "player/ui/window/QPEAppCustom.h"
#include "player/ui/window/TuneDeck.h"

#include "player/core/DlgError.h"
#include "player/core/GlobalObj.h"
#include "player/core/KeyTable.h"
#include "player/core/LibraryServices.h"
#include "player/core/PlayerConfigKeys.h"
#include "player/core/PlayerTypes.h"
#include "player/core/PluginManager.h"
#include "player/library/LibraryFile.h"
#include "player/library/MusicLibraryServices.h"

#include "platform/Config.h"

#include "tests/player/ui/OffscreenPlayer.h"

#include "tests/support/player/AnsweringPresenter.h"
#include "tests/support/player/CoreTestSupport.h"
#include "tests/support/player/TestApplication.h"
#include "tests/support/modal/ModalWatch.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class PreferencesCommandTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { playertest::testApplication<QPEAppCustom>(); }

    void SetUp() override
    {
        openPlayerCore(global, services, presenter);
        internalTune = home.touch(QStringLiteral("Documents/Music_Files/1.mp3"));
        otherTune = home.touch(QStringLiteral("Other/b.mp3"));
        showPlayerWindow(*global, window);
        ASSERT_EQ(global->listMode, ListModeLibrary);
        // The library as it stands before the preferences change it.
        presenter.answers = { true };
        ASSERT_TRUE(browser().updateLibrary(true));
        presenter.shown.clear();
        ASSERT_EQ(global->libraryKeys, QStringList { internalTune });
    }
    void TearDown() override
    {
        window.reset();
        resetKeyTable();
        DlgPref::setFolderChooser({});
        closePlayer(global, window);
    }

    MediaSelector& browser() { return *window->mediaSelector(); }

    // Runs the Preferences command from its menu entry; `edit` changes the dialog once it is
    // open, then OK (or Cancel) is pressed. False when no dialog opened.
    bool runPreferences(std::function<void(DlgPref&)> edit, bool accept = true)
    {
        bool opened = false;
        const auto watch = modaltest::whenShown<DlgPref>(
            QStringLiteral("Preferences dialog"), [edit, accept, &opened](DlgPref& dialog) {
                opened = true;
                edit(dialog);
                dialog.buttonBox->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
                // OK refused: the dialog is still there and is closed without taking anything.
                if (dialog.isVisible())
                    dialog.reject();
            });
        window->action("preferencesAction")->trigger();
        watch->cancelled = true;
        EXPECT_FALSE(global->isDialogOpen);
        return opened;
    }

    static QString written(const QString& group, const QString& key)
    {
        platform::Config config(playerconfig::FileName);
        config.setGroup(group);
        return config.readEntry(key, QStringLiteral("<none>"));
    }

    TempHome home; // outlives the global state, which writes the configuration under it
    std::unique_ptr<MusicLibraryServices> services;
    // Answers the questions in the planned order (No when the plan runs out), records every box.
    AnsweringPresenter presenter { false };
    std::unique_ptr<GlobalObj> global;
    std::unique_ptr<TuneDeck> window;
    QString internalTune;
    QString otherTune;
};

QString flag(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

TEST_F(PreferencesCommandTest, EachSettingIsAppliedAtOnceAndWritten)
{
    namespace group = playerconfig::group;
    namespace key = playerconfig::key;
    struct Case {
        const char* name;
        std::function<void(DlgPref&)> edit;
        QString group;
        QString key;
        QString value; // as written, and as the setting reads in memory
        std::function<QString(const GlobalObj&)> applied;
    };
    const std::vector<Case> cases = {
        { "Cancel Key", [](DlgPref& d) { d.m_cbCancelKey->setCurrentIndex(2); }, group::Key, key::ListCancel,
            "2", [](const GlobalObj& g) { return QString::number(g.cancelKeyMode); } },
        { "Left/Right Cursor Key", [](DlgPref& d) { d.m_cbLRKey->setCurrentIndex(1); }, group::Key,
            key::ListLR, "1", [](const GlobalObj& g) { return QString::number(g.cursorKeyMode); } },
        { "Playback Starting View", [](DlgPref& d) { d.m_cbChangeScreen->setCurrentIndex(2); },
            group::Parameters, key::ChangePlaybackScreen, "2",
            [](const GlobalObj& g) { return QString::number(g.changePlaybackScreen); } },
        { "sort in playlist", [](DlgPref& d) { d.m_chkPlaylistSort->setChecked(true); }, group::Parameters,
            key::PlaylistSort, "1", [](const GlobalObj& g) { return QString::number(g.playlistSort); } },
        { "Shuttle Key", [](DlgPref& d) { d.m_cbJogKey->setCurrentIndex(1); }, group::Key, key::PlayShuttle,
            "1", [](const GlobalObj& g) { return QString::number(g.shuttleKeyMode); } },
        { "list view while playback", [](DlgPref& d) { d.m_chkNonStopList->setChecked(true); },
            group::Parameters, key::ListOverPlayback, "1",
            [](const GlobalObj& g) { return QString::number(g.listOverPlayback); } },
        { "next titles", [](DlgPref& d) { d.m_Check8->setChecked(true); }, group::Library, key::NextTitleOn,
            "true", [](const GlobalObj& g) { return flag(g.nextTitleOn); } },
        { "effect pictures", [](DlgPref& d) { d.m_Check6->click(); }, group::Library, key::EffectOn, "true",
            [](const GlobalObj& g) { return flag(g.effectOn); } },
        { "buffer size", [](DlgPref& d) { d.m_sliderBufSize->setValue(4); }, group::Parameters,
            key::BufferSize, "4194304", [](const GlobalObj& g) { return QString::number(g.bufferSize); } },
        { "CF source off", [](DlgPref& d) { d.m_Check3->setChecked(false); }, group::Library, key::CF,
            "false", [](const GlobalObj& g) { return flag(g.useCF); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter.shown.clear();
        EXPECT_NE(c.applied(*global), c.value);
        ASSERT_TRUE(runPreferences(c.edit));
        EXPECT_EQ(c.applied(*global), c.value);
        EXPECT_EQ(written(c.group, c.key), c.value);
    }
    // The key modes are in force at once: the keys now do what was chosen.
    const auto action = [](int key, int view) {
        for (int i = 0; i < keyTableRowCount; ++i) {
            if (keyTable[i].key == key)
                return keyTable[i].action[view];
        }
        return int(ActionNotMapped);
    };
    EXPECT_EQ(action(KeyEscape, ViewList), ActionChangeFocus);
    EXPECT_EQ(action(KeyLeft, ViewList), ActionPrevious);
    EXPECT_EQ(action(KeyShuttleUp, ViewPlaying), ActionVolumeUp);
}

TEST_F(PreferencesCommandTest, CancelKeepsSettingsAndFile)
{
    ASSERT_TRUE(runPreferences([](DlgPref&) {}));
    const QByteArray before = readFileBytes(home.configFile());
    ASSERT_NE(before, QByteArray("<unreadable>"));
    ASSERT_TRUE(runPreferences(
        [](DlgPref& d) {
            d.m_cbCancelKey->setCurrentIndex(2);
            d.m_Check1->setChecked(false);
            d.m_sliderBufSize->setValue(5);
        },
        false));
    EXPECT_EQ(global->cancelKeyMode, 0);
    EXPECT_TRUE(global->useInternalDir);
    EXPECT_EQ(global->bufferSize, GlobalObj::DefaultBufferSize);
    EXPECT_EQ(readFileBytes(home.configFile()), before);
    EXPECT_TRUE(presenter.shown.isEmpty()); // the library is there: no rebuild is offered
}

TEST_F(PreferencesCommandTest, ChangedSourcesRebuildTheLibrary)
{
    const QString library = libraryFilePath();
    const QByteArray before = readFileBytes(library);
    // Unchanged sources: nothing is rebuilt.
    ASSERT_TRUE(runPreferences([](DlgPref& d) { d.m_cbJogKey->setCurrentIndex(2); }));
    EXPECT_TRUE(presenter.shown.isEmpty());
    EXPECT_EQ(readFileBytes(library), before);

    // The Other folder is added: after the rebuild question its tune is in the library.
    DlgPref::setFolderChooser(
        [this](QWidget*, const QString&, const QString&) { return home.path() + "/Other"; });
    presenter.answers = { true };
    ASSERT_TRUE(runPreferences([](DlgPref& d) {
        d.m_Check5->setChecked(true);
        d.btn->click();
    }));
    EXPECT_EQ(presenter.shown, (QList<int> { DlgError::BuildLibraryQuestion }));
    EXPECT_EQ(global->libraryKeys, (QStringList { internalTune, otherTune }));
    EXPECT_TRUE(readFileBytes(library).contains(otherTune.toUtf8()));
    EXPECT_EQ(written(playerconfig::group::Library, playerconfig::key::Other), QStringLiteral("true"));
    EXPECT_EQ(written(playerconfig::group::Library, playerconfig::key::OtherDir), home.path() + "/Other");

    // The internal folder is dropped, and the rebuild declined: the library waits for an update.
    presenter.shown.clear();
    presenter.answers = { false };
    ASSERT_TRUE(runPreferences([](DlgPref& d) { d.m_Check1->setChecked(false); }));
    EXPECT_EQ(presenter.shown, (QList<int> { DlgError::BuildLibraryQuestion }));
    EXPECT_TRUE(global->libraryNeedsUpdate);
    EXPECT_EQ(global->libraryKeys, (QStringList { internalTune, otherTune }));
    // Already on disk: a program killed now still knows at its next start.
    EXPECT_EQ(
        written(playerconfig::group::Library, playerconfig::key::NeedUpdateLibrary), QStringLiteral("true"));
}

TEST_F(PreferencesCommandTest, LibraryNotYetReadIsNotTakenForEmpty)
{
    window->slotmenuView(TuneDeck::ViewFileList);
    global->libraryKeys.clear();
    global->libraryEntries.clear();
    ASSERT_TRUE(runPreferences([](DlgPref&) {}, false));
    EXPECT_TRUE(presenter.shown.isEmpty());
    EXPECT_FALSE(global->libraryNeedsUpdate);
    EXPECT_EQ(global->libraryKeys, QStringList { internalTune });
}

TEST_F(PreferencesCommandTest, OtherSourceWithoutFolderIsRefused)
{
    ASSERT_TRUE(runPreferences([](DlgPref& d) { d.m_Check5->setChecked(true); }));
    EXPECT_EQ(presenter.shown, (QList<int> { DlgError::SelectDirectory }));
    EXPECT_FALSE(global->useOther);
}

TEST_F(PreferencesCommandTest, RemovingTheLibraryAsksFirst)
{
    const QString library = libraryFilePath();
    const QByteArray before = readFileBytes(library);
    ASSERT_NE(before, QByteArray("<unreadable>"));

    presenter.answers = { false };
    ASSERT_TRUE(runPreferences([](DlgPref& d) { d.btnExec->click(); }, false));
    EXPECT_EQ(presenter.shown, (QList<int> { DlgError::DeleteLibraryQuestion }));
    EXPECT_EQ(readFileBytes(library), before);
    EXPECT_EQ(global->libraryKeys, QStringList { internalTune });

    // Removed with the effect-picture indexes, then (even though the dialog is cancelled) the
    // empty library is rebuilt.
    presenter.shown.clear();
    presenter.answers = { true, true, true };
    bool wasRemoved = false;
    ASSERT_TRUE(runPreferences(
        [&](DlgPref& d) {
            d.btnExec->click();
            wasRemoved = !QFileInfo::exists(library) && global->libraryKeys.isEmpty();
        },
        false));
    EXPECT_TRUE(wasRemoved);
    EXPECT_EQ(presenter.shown,
        (QList<int> { DlgError::DeleteLibraryQuestion, DlgError::DeleteEffectImagesQuestion,
            DlgError::BuildLibraryQuestion }));
    EXPECT_EQ(global->libraryKeys, QStringList { internalTune });
    EXPECT_TRUE(QFileInfo::exists(library));
}

} // namespace
