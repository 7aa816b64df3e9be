// The whole player in one run, as a user goes through it on a real X server: the first start
// builds the library, a playlist is filled from a folder, an artist and the tune that plays, and
// edited; it is played in random order with a Smartplay limit in minutes that ends on a chosen
// last tune, paused, seeked and rated on the playing screen drawn by the real skin, with the
// real MP3 decoder writing its sound to WAV files. Closing writes the configuration, the playlist
// and the attribute file, and a second start comes back to them.
#include "player/ui/browser/MediaListItem.h"
#include "player/ui/browser/MediaListView.h"
#include "player/ui/browser/MediaSelector.h"
#include "player/ui/dialogs/DlgInput.h"
#include "player/ui/dialogs/DlgRandomOpt.h"
#include "player/ui/playing/AudioWidget.h"
#include "player/ui/playing/PanelWidget.h"
#include "player/ui/playing/PlayingSkin.h"
#include "player/ui/window/QPEAppCustom.h"
#include "player/ui/window/TuneDeck.h"

#include "player/core/DlgError.h"
#include "player/core/EventMsg.h"
#include "player/core/GlobalObj.h"
#include "player/core/LibraryServices.h"
#include "player/core/PlayQueue.h"
#include "player/core/PlayerTypes.h"
#include "player/core/TuneAttrStore.h"
#include "player/library/LibraryFile.h"
#include "player/library/MusicLibraryServices.h"
#include "player/library/TuneAttributes.h"
#include "plugins/api/TuneDeckSkin.h"

#include "tests/player/ui/acceptance/ReferenceDecode.h"
#include "tests/player/ui/acceptance/RunningPlayer.h"

#include "tests/support/player/CoreTestSupport.h"
#include "tests/support/player/QtPrinters.h"
#include "tests/support/player/SampleMusic.h"
#include "tests/support/player/TestApplication.h"
#include "tests/support/modal/ModalWatch.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

// One record of the attribute file: play count and rate.
struct Attributes {
    int playCount = 0;
    int rate = 0;
};

QMap<QString, Attributes> attributeRecords(const QString& path)
{
    QMap<QString, Attributes> records;
    const QList<QByteArray> lines = readFileBytes(path).split('\n');
    for (int i = 1; i < lines.size(); ++i) { // the first line is the storage snapshot
        const QStringList fields = QString::fromUtf8(lines.at(i)).split(QLatin1Char('\t'));
        if (fields.size() >= 5)
            records.insert(fields[0], { fields[1].toInt(), fields[3].toInt() });
    }
    return records;
}

// Every question is answered Yes (the first start's "build the library?" included).
class WholePlayerTest : public ::testing::Test, protected RunningPlayer {
protected:
    void SetUp() override { prepareHomeWithSampleMusic(home.path(), "480x640"); }
    void TearDown() override
    {
        stop();
        qunsetenv("PLATFORM_AUDIO");
    }

    QStringList shownPaths() const
    {
        QStringList paths;
        browser()->collectFilePaths(paths);
        return paths;
    }
    MediaListItem* rowOf(const QString& titleOrName) const
    {
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            MediaListItem* item = list()->mediaItem(i);
            if (item->info.title == titleOrName || item->info.fileInfo.fileName() == titleOrName
                || item->filePath() == titleOrName)
                return item;
        }
        return nullptr;
    }
    void clickRow(const QString& titleOrName)
    {
        MediaListItem* item = rowOf(titleOrName);
        ASSERT_NE(item, nullptr) << "no row " << titleOrName.toStdString();
        click(item);
    }
    // The cursor keys move the list's cursor onto the row.
    void selectWithArrowKeys(const QString& titleOrName)
    {
        MediaListItem* target = rowOf(titleOrName);
        ASSERT_NE(target, nullptr) << "no row " << titleOrName.toStdString();
        moveCursorTo(target);
    }
    // A click on the tool button of the action.
    void clickToolButton(const char* actionName)
    {
        auto* bar = window->findChild<QToolBar*>(QStringLiteral("ToolBtnBar"));
        ASSERT_NE(bar, nullptr);
        QAction* action = window->action(actionName);
        ASSERT_NE(action, nullptr);
        QWidget* button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr) << actionName;
        ASSERT_TRUE(button->isEnabled()) << actionName;
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Where the skin puts a button on the playing screen (area 0) or its control strip (area 1):
    // the middle of the points it answers with the button's id.
    QPoint buttonCentre(QWidget* widget, int area, int id) const
    {
        TuneDeckSkin* skin = playing::skin(*global);
        if (!skin)
            return { -1, -1 };
        QRect hits;
        for (int y = 0; y < widget->height(); y += 2) {
            for (int x = 0; x < widget->width(); x += 2) {
                if (skin->getButton(area, QPoint(x, y)) == id)
                    hits |= QRect(x, y, 1, 1);
            }
        }
        return hits.isEmpty() ? QPoint(-1, -1) : hits.center();
    }
    void clickPanelButton(int id)
    {
        PanelWidget* panel = window->panelWidget();
        const QPoint at = buttonCentre(panel, 1, id);
        ASSERT_GE(at.x(), 0) << "no panel button " << id;
        QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
    }
    // Answers the next name dialog with typed text and OK.
    void answerNameDialog(const QString& text)
    {
        modaltest::whenShown<DlgInput>(QStringLiteral("playlist name dialog"), [text](DlgInput& dialog) {
            auto* line = dialog.findChild<QLineEdit*>();
            line->selectAll();
            for (const QChar ch : text) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                QCoreApplication::sendEvent(line, &press);
            }
            dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
    }

    TempHome home;
    // Members, so that a test cut short still finds them while the player closes.
    QStringList started; // every tune heard, in order
    QString changedTo; // the tune made current, until its time runs
    long long clock = 0; // Smartplay's clock, in seconds since 1970
};

TEST_F(WholePlayerTest, StartScanPlaySmartplayPauseSeekRateCloseAndResume)
{
    const QString haru = music + QStringLiteral("/季節の歌/01_haru.mp3");
    const QString natsu = music + QStringLiteral("/季節の歌/02_natsu.mp3");
    const QString aki = music + QStringLiteral("/季節の歌/03_aki.mp3");
    const QString fuyu = music + QStringLiteral("/季節の歌/04_fuyu.mp3");
    const QString ra = music + QStringLiteral("/音の練習/ra_440.mp3");
    const QString sweep = music + QStringLiteral("/音の練習/sweep.mp3");
    const QString untagged = music + QStringLiteral("/音の練習/untagged.mp3");

    // The first start asks to build the library and scans the music folder.
    start();
    ASSERT_TRUE(presenter->shown.contains(DlgError::BuildLibraryQuestion));
    QTRY_COMPARE_WITH_TIMEOUT(global->libraryKeys.size(), 7, 30000);
    EXPECT_TRUE(QFileInfo(libraryFilePath()).isFile()) << libraryFilePath().toStdString();

    // Every tune that is heard, in order: a tune made current counts once its time runs.
    QObject::connect(global->eventMsg(), &EventMsg::sigEvent, window.get(), [this](int id, int, int) {
        const PlayQueue* queue = global->playQueue();
        if (id == EvTuneChanged && queue) {
            changedTo = queue->currentPath;
        } else if (id == EvPlayTime && global->playState == PlayStatePlaying && !changedTo.isEmpty()) {
            started << changedTo;
            changedTo.clear();
        }
    });
    // Smartplay's clock stands still until the test moves it.
    clock = QDateTime::currentSecsSinceEpoch();
    global->smartPlay.setClock([this] { return clock; }, [this] { return int(clock % 86400); });

    // A new playlist, named in its dialog.
    answerNameDialog(QStringLiteral("通し"));
    window->playlistEntry(TuneDeck::PlaylistCreate)->trigger();
    const QString playlist = playlistDir() + QStringLiteral("通し.m3u");
    ASSERT_EQ(global->currentPlaylist, playlist);
    EXPECT_EQ(global->listMode, int(ListModePlaylist));

    // Add on a folder of the file list: every tune below it.
    window->viewEntry(TuneDeck::ViewFileList)->trigger();
    ASSERT_EQ(global->currentDir, music);
    selectWithArrowKeys(QStringLiteral("季節の歌"));
    clickToolButton("addAction");
    // Add on an artist of the library: every tune of it.
    window->viewEntry(TuneDeck::ViewLibrary)->trigger();
    clickRow(QStringLiteral("Artist"));
    selectWithArrowKeys(QStringLiteral("音叉工房"));
    clickToolButton("addAction");
    // Add in the playing view: the tune that plays.
    window->viewEntry(TuneDeck::ViewFileList)->trigger();
    clickRow(QStringLiteral("音の練習"));
    window->modeEntry(TuneDeck::ModeOne)->trigger();
    clickRow(QStringLiteral("untagged.mp3"));
    QTRY_COMPARE_WITH_TIMEOUT(global->playState, int(PlayStatePlaying), 10000);
    ASSERT_EQ(global->currentView, 1);
    clickToolButton("addAction");
    clickPanelButton(PanelWidget::ButtonStop);
    EXPECT_EQ(global->playState, int(PlayStateStopped));
    clickToolButton("changeViewAction");
    ASSERT_EQ(global->currentView, 0);

    window->viewEntry(TuneDeck::ViewPlaylist)->trigger();
    const QStringList added = { haru, natsu, aki, fuyu, ra, sweep, untagged };
    ASSERT_EQ(shownPaths(), added);
    // Moved and removed through the tool buttons.
    selectWithArrowKeys(sweep);
    clickToolButton("upAction");
    selectWithArrowKeys(natsu);
    clickToolButton("removeAction");
    const QStringList edited = { haru, aki, fuyu, sweep, ra, untagged };
    ASSERT_EQ(shownPaths(), edited);

    // Mode > Random2, then the Smartplay limit of one minute ending on "ラの音", chosen in the
    // random preferences with its row under the cursor.
    window->modeEntry(TuneDeck::ModeRandom2)->trigger();
    EXPECT_EQ(global->playOrderMode, int(PlayOrderSmartplay));
    EXPECT_TRUE(window->modeEntry(TuneDeck::ModeRandom2)->isChecked());
    selectWithArrowKeys(ra);
    bool answered = false;
    const auto watch = modaltest::whenShown<DlgRandomOpt>(
        QStringLiteral("random preferences dialog"), [&answered](DlgRandomOpt& shown) {
            DlgRandomOpt* dialog = &shown;
            // Radio buttons take a click on their mark.
            const auto clickMark = [](QAbstractButton* button) {
                QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
            };
            clickMark(dialog->limitGroup()->button(2));
            QTest::keyClicks(dialog->minutesEdit(), QStringLiteral("1"));
            QAbstractButton* chosen = dialog->lastFileGroup()->button(2);
            EXPECT_EQ(chosen->text(), QStringLiteral("ラの音"));
            clickMark(chosen);
            EXPECT_TRUE(chosen->isChecked());
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            answered = true;
        });
    window->action("randomPreferencesAction")->trigger();
    watch->cancelled = true;
    ASSERT_TRUE(answered);
    EXPECT_EQ(global->smartPlay.limitType(), int(SmartplayLimitMinutes));
    EXPECT_EQ(global->smartPlay.limitNum(), 60);
    EXPECT_EQ(global->smartPlay.lastFile(), ra);
    EXPECT_EQ(global->smartPlay.lastFileTime(), 4);

    // Play from "秋の月": the playing screen comes, drawn by the skin plug-in.
    started.clear();
    clickRow(aki);
    QTRY_COMPARE_WITH_TIMEOUT(global->playState, int(PlayStatePlaying), 10000);
    ASSERT_EQ(global->currentView, 1);
    ASSERT_NE(playing::skin(*global), nullptr) << "the default skin plug-in is loaded";
    const QString first = global->playQueue()->currentPath;
    EXPECT_EQ(first, aki);

    // Pause, seek to the middle of the tune on the progress bar, play on.
    clickPanelButton(PanelWidget::ButtonPlayPause);
    EXPECT_EQ(global->playState, int(PlayStatePaused));
    AudioWidget* screen = window->audioWidget();
    QPoint bar = buttonCentre(screen, 0, AudioWidget::ButtonProgress);
    ASSERT_GE(bar.x(), 0);
    const int thousandths = playing::skin(*global)->getProgressPos(0, bar);
    const int length = global->playQueue()->length;
    ASSERT_EQ(length, 7);
    QTest::mouseClick(screen, Qt::LeftButton, Qt::NoModifier, bar);
    EXPECT_EQ(global->playState, int(PlayStatePaused));
    EXPECT_EQ(global->playQueue()->elapsed, thousandths * length / 1000);
    EXPECT_GE(global->playQueue()->elapsed, 2);
    clickPanelButton(PanelWidget::ButtonPlayPause);
    EXPECT_EQ(global->playState, int(PlayStatePlaying));

    // Rate it with two taps on the rate stars.
    const QPoint star = buttonCentre(screen, 0, AudioWidget::ButtonRateFirst);
    ASSERT_GE(star.x(), 0);
    QTest::mouseClick(screen, Qt::LeftButton, Qt::NoModifier, star);
    QTest::mouseClick(screen, Qt::LeftButton, Qt::NoModifier, star);
    ASSERT_NE(global->attrStore().get(first), nullptr);
    EXPECT_EQ(global->attrStore().get(first)->rate, 2);

    // The limit's time comes near: the last tune is due once the one playing ends.
    const long long end = global->smartPlay.endTime();
    clock = end - global->smartPlay.lastFileTime();
    QTRY_VERIFY_WITH_TIMEOUT(global->playQueue()->currentPath == ra, 30000);
    EXPECT_EQ(global->playState, int(PlayStatePlaying));
    // It plays to the limit, and playing stops.
    clock = end - 1;
    QTRY_COMPARE_WITH_TIMEOUT(global->playState, int(PlayStateStopped), 30000);
    ASSERT_FALSE(started.isEmpty());
    EXPECT_EQ(started.first(), aki);
    EXPECT_EQ(started.last(), ra);
    EXPECT_EQ(started.count(ra), 1) << "the last tune comes once, at the end";
    // One WAV file per tune heard; the last tune's is the whole tune as the decoder gives it.
    const int heard = int(started.size()) + 1; // with "untagged.mp3" before
    EXPECT_EQ(QDir(home.path()).entryList({ QStringLiteral("sound*.wav") }).size(), heard);
    const QByteArray lastSound
        = readFileBytes(home.path() + QStringLiteral("/sound-%1.wav").arg(heard)).mid(44);
    const QByteArray reference = decodedPcm(ra, home.path());
    ASSERT_FALSE(reference.isEmpty());
    EXPECT_EQ(lastSound.size(), reference.size());
    EXPECT_TRUE(lastSound == reference) << "the last tune's samples differ from the decoder's";
    for (const QString& tune : started)
        EXPECT_TRUE(edited.contains(tune)) << tune.toStdString();

    // Back to the list, and the program closes.
    EXPECT_FALSE(window->close());
    ASSERT_EQ(global->currentView, 0);
    selectWithArrowKeys(fuyu);
    const QString attributes = attributeFilePath(libraryFilePath());
    QStringList countedTunes = started;
    countedTunes << untagged;
    stop();

    // On disk: the playlist as edited, the play counts and the rate, the configuration.
    QStringList onDisk;
    {
        GlobalObj owner;
        MusicLibraryServices reader(owner);
        ASSERT_TRUE(reader.readPlaylistFile(playlist, onDisk));
    }
    EXPECT_EQ(onDisk, edited);
    const QMap<QString, Attributes> records = attributeRecords(attributes);
    for (const QString& tune : added) {
        SCOPED_TRACE(tune.toStdString());
        EXPECT_EQ(records.value(tune).playCount, countedTunes.count(tune));
        EXPECT_EQ(records.value(tune).rate, tune == first ? 2 : 0);
    }
    QSettings config(home.configFile(), QSettings::IniFormat);
    struct Key {
        const char* name;
        QString value;
    };
    const Key keys[] = {
        { "Parameters/ListMode", QString::number(ListModePlaylist) },
        { "Parameters/RepeatRandom", QString::number(PlayOrderSmartplay) },
        { "Parameters/CurrentPlaylist", playlist },
        { "Parameters/LastPlaylistFocus", fuyu },
        { "Library/LibraryFirst", QStringLiteral("false") },
        { "Random2/Random2Type", QString::number(SmartplayLimitMinutes) },
        { "Random2/Random2Num", QStringLiteral("60") },
        { "Random2/Random2LastFile", ra },
        { "Random2/Random2LastFileTitle", QStringLiteral("ラの音") },
        { "Random2/Random2LastFileTime", QStringLiteral("4") },
    };
    for (const Key& key : keys)
        EXPECT_EQ(config.value(QLatin1String(key.name)).toString(), key.value) << key.name;

    // The second start comes back: the playlist shown with its row, Smartplay with its limit,
    // the rate.
    start();
    EXPECT_FALSE(presenter->shown.contains(DlgError::BuildLibraryQuestion));
    EXPECT_EQ(global->listMode, int(ListModePlaylist));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tune Deck - Playlist"));
    EXPECT_EQ(global->currentPlaylist, playlist);
    EXPECT_EQ(shownPaths(), edited);
    ASSERT_NE(browser()->currentItem(), nullptr);
    EXPECT_EQ(browser()->currentFilePath(), fuyu);
    EXPECT_EQ(global->playOrderMode, int(PlayOrderSmartplay));
    EXPECT_TRUE(window->modeEntry(TuneDeck::ModeRandom2)->isChecked());
    EXPECT_EQ(global->smartPlay.limitType(), int(SmartplayLimitMinutes));
    EXPECT_EQ(global->smartPlay.limitNum(), 60);
    EXPECT_EQ(global->smartPlay.lastFile(), ra);
    EXPECT_EQ(global->libraryKeys.size(), 7);
    for (const QString& tune : added) {
        SCOPED_TRACE(tune.toStdString());
        const MusicInfo* record = global->attrStore().get(tune);
        EXPECT_EQ(record ? record->playCount : 0, countedTunes.count(tune));
        EXPECT_EQ(record ? int(record->rate) : 0, tune == first ? 2 : 0);
    }
}

} // namespace
