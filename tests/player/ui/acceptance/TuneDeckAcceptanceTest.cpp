// TuneDeck as a user meets it, on a real X server: the main window is made and torn down as the
// program does, the input comes through QTest (mouse clicks on the rows, typed text in the
// dialogs), the home folder holds tunes made with sox and lame (Japanese tags, one untagged) and
// the sound goes into a WAV file that is compared with the decoder's own output.
#include "player/ui/browser/MediaListItem.h"
#include "player/ui/browser/MediaListView.h"
#include "player/ui/browser/MediaSelector.h"
#include "player/ui/playing/AudioWidget.h"
#include "player/ui/playing/PlayingLayout.h"
#include "player/ui/window/QPEAppCustom.h"
#include "player/ui/window/TuneDeck.h"

#include "player/core/DlgError.h"
#include "player/core/EventMsg.h"
#include "player/core/GlobalObj.h"
#include "player/core/LibraryServices.h"
#include "player/core/PlayQueue.h"
#include "player/core/PlayerTypes.h"
#include "player/core/PluginManager.h"
#include "player/core/TuneAttrStore.h"
#include "player/library/LibraryFile.h"
#include "player/library/MusicLibraryServices.h"
#include "player/library/TuneAttributes.h"

#include "platform/MessageChannel.h"
#include "plugins/api/TuneDeckSkin.h"

#include "tests/player/ui/acceptance/ReferenceDecode.h"
#include "tests/player/ui/acceptance/RunningPlayer.h"

#include "tests/support/player/CoreTestSupport.h"
#include "tests/support/player/QtPrinters.h"
#include "tests/support/player/SampleMusic.h"
#include "tests/support/player/TestApplication.h"
#include "tests/support/modal/ModalWatch.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace {

// Questions are answered Yes (the start's "build the library?" included) unless a test says No.
class TuneDeckAcceptanceTest : public ::testing::Test, protected RunningPlayer {
protected:
    void SetUp() override { prepareHomeWithSampleMusic(home.path(), "480x640"); }
    void TearDown() override
    {
        stop();
        qunsetenv("PLATFORM_AUDIO");
        qunsetenv("PLATFORM_SD_CARD");
        qunsetenv("PLATFORM_MOUNT_TABLE");
    }

    QStringList rowTitles() const
    {
        QStringList titles;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            titles << list()->mediaItem(i)->info.title;
        return titles;
    }
    QStringList rowPaths() const
    {
        QStringList paths;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            paths << list()->mediaItem(i)->filePath();
        return paths;
    }
    MediaListItem* rowOf(const QString& titleOrName) const
    {
        for (int i = 0; i < list()->topLevelItemCount(); ++i) {
            MediaListItem* item = list()->mediaItem(i);
            if (item->info.title == titleOrName || item->info.fileInfo.fileName() == titleOrName)
                return item;
        }
        return nullptr;
    }
    void clickRow(const QString& titleOrName)
    {
        MediaListItem* item = rowOf(titleOrName);
        ASSERT_NE(item, nullptr) << "no row " << titleOrName.toStdString() << " among "
                                 << rowTitles().join(QLatin1Char('|')).toStdString();
        click(item);
    }
    // The cursor keys move the list's cursor onto the row (a click would play it).
    void selectWithArrowKeys(const QString& title)
    {
        MediaListItem* target = rowOf(title);
        moveCursorTo(target);
    }
    // The folder-up button until the storage roots are shown.
    void goUpToTheRoots()
    {
        for (int i = 0; i < 8 && global->currentDir != QLatin1String("."); ++i)
            QTest::mouseClick(browser()->folderUpButton(), Qt::LeftButton);
        EXPECT_EQ(global->currentDir, QStringLiteral("."));
        EXPECT_EQ(browser()->comboBox()->currentIndex(), 0);
        EXPECT_FALSE(browser()->folderUpButton()->isEnabled());
        ASSERT_GE(list()->topLevelItemCount(), 1);
        EXPECT_NE(list()->mediaItem(0)->storageId, 0) << "a storage root";
    }
    QStringList onDisk(const QString& playlist) const
    {
        QStringList files;
        EXPECT_TRUE(libraryServices().readPlaylistFile(playlist, files)) << playlist.toStdString();
        return files;
    }
    QStringList shownPlaylist() const
    {
        QStringList files;
        browser()->collectFilePaths(files);
        return files;
    }
    // A pen tap, pressed and lifted, on the playing view where its skin answers `button`.
    void tapPlayingView(int button)
    {
        AudioWidget* view = window->audioWidget();
        ASSERT_TRUE(view && view->isVisible());
        TuneDeckSkin* skin = global->pluginManager() ? global->pluginManager()->currentSkin() : nullptr;
        ASSERT_NE(skin, nullptr);
        const QSize drawn = view->layout().buffer();
        QRect hit;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (skin->getButton(0, QPoint(x, y)) == button)
                    hit |= QRect(x, y, 1, 1);
        ASSERT_EQ(skin->getButton(0, hit.center()), button) << "the skin has no button " << button;
        const QPoint at = view->layout().toView(QRect(hit.center(), QSize(1, 1))).center();
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, at);
    }
    // The fields after the path of the tune's line in the attribute file's text: play count, last
    // play date, rate, comment.
    static QList<QByteArray> recordFields(const QByteArray& text, const QString& path)
    {
        const QByteArray start = '\n' + path.toUtf8() + '\t';
        const int at = text.indexOf(start);
        if (at < 0)
            return {};
        return text.mid(at + start.size()).split('\n').first().split('\t');
    }
    // Runs `answer` on the next modal dialog (named `what` when it does not come) once it is up.
    static void whenDialogOpens(const QString& what, std::function<void(QDialog*)> answer)
    {
        modaltest::whenShown<QDialog>(
            what, [answer](QDialog& dialog) { answer(&dialog); }, 20);
    }

    TempHome home;
};

TEST_F(TuneDeckAcceptanceTest, FirstStartBrowsesPlaysListsTheLibraryEditsPlaylistsAndIsRestored)
{
    start();
    // The library is built from the tags at the start (the question was answered Yes).
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tune Deck - Library"));
    ASSERT_TRUE(presenter->hasMessage(DlgError::BuildLibraryQuestion));
    QTRY_COMPARE_WITH_TIMEOUT(global->libraryKeys.size(), 7, 30000);
    EXPECT_EQ(rowTitles(), (QStringList { "Library All", "Artist", "Album", "Genre" }));

    // Each view lists its values from the tags, "Unknown" for the untagged tune.
    struct View {
        const char* name;
        QStringList values;
    };
    const View views[] = {
        { "Artist", { "Unknown", "桜木みどり", "音叉工房" } },
        { "Album", { "Unknown", "季節の歌", "音の練習" } },
        { "Genre", { "Classical", "Pop", "Unknown" } },
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        clickRow(QString::fromUtf8(view.name));
        QStringList values = rowTitles();
        values.sort();
        QStringList expected = view.values;
        expected.sort();
        EXPECT_EQ(values, expected);
        browser()->folderUpButton()->click();
        EXPECT_EQ(rowTitles().size(), 4);
    }
    clickRow(QStringLiteral("Artist"));
    clickRow(QStringLiteral("音叉工房"));
    QStringList tunes = rowTitles();
    tunes.sort();
    EXPECT_EQ(tunes, (QStringList { "ラの音", "上がる音" }));
    browser()->folderUpButton()->click();
    browser()->folderUpButton()->click();

    // The file list of a first start shows the music folder; above it, the documents folder and
    // the storage roots.
    window->viewEntry(TuneDeck::ViewFileList)->trigger();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tune Deck - Filelist"));
    EXPECT_EQ(global->currentDir, music);
    goUpToTheRoots();
    ASSERT_GE(list()->topLevelItemCount(), 1);

    // Down to a tune and play it to its end, alone.
    click(list()->mediaItem(0));
    clickRow(QStringLiteral("Music_Files"));
    clickRow(QStringLiteral("音の練習"));
    EXPECT_EQ(global->currentDir, music + QStringLiteral("/音の練習"));
    QStringList names;
    for (int i = 0; i < list()->topLevelItemCount(); ++i)
        names << list()->mediaItem(i)->info.fileInfo.fileName();
    names.sort();
    EXPECT_EQ(names, (QStringList { "ra_440.mp3", "sweep.mp3", "untagged.mp3" }));
    global->eventMsg()->setPlayMode(PlayOrderSingle);
    const QString tune = music + QStringLiteral("/音の練習/ra_440.mp3");
    clickRow(QStringLiteral("ラの音"));
    QTRY_COMPARE_WITH_TIMEOUT(global->playState, int(PlayStatePlaying), 10000);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ra_440.mp3 - Tune Deck"));
    QTRY_COMPARE_WITH_TIMEOUT(global->playState, int(PlayStateStopped), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(sound), 10000);
    // Playing brought the playing view; the window manager's close there returns to the list.
    EXPECT_EQ(global->currentView, 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tune Deck"));

    // The end of a play alone leaves the queue on the folder's first tune, which the playing view
    // shows. Taps there edit that tune's record in place: a rating mark gives it one mark, and the
    // comment line opens the comment dialog, whose typed text and OK become the comment beside
    // the mark; the record of the tune that played keeps what the play counted.
    const QString shown = music + QStringLiteral("/音の練習/untagged.mp3");
    ASSERT_EQ(global->playQueue()->currentPath, shown);
    ASSERT_NE(global->attrStore().get(tune), nullptr) << "the play made the played tune's record";
    const MusicInfo played = *global->attrStore().get(tune);
    EXPECT_EQ(played.playCount, 1);
    EXPECT_NE(played.lastPlayDate, 0u);
    EXPECT_EQ(global->attrStore().get(shown), nullptr);
    ASSERT_NO_FATAL_FAILURE(tapPlayingView(AudioWidget::ButtonRateFirst));
    whenDialogOpens(QStringLiteral("comment dialog"), [this](QDialog* dialog) {
        EXPECT_TRUE(global->isDialogOpen);
        // A tune without tags is named by its file.
        QStringList labels;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            labels << label->text();
        EXPECT_TRUE(labels.contains(QStringLiteral("untagged.mp3")))
            << labels.join(QLatin1Char('|')).toStdString();
        auto* edit = dialog->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->clear();
        // Japanese text arrives from the input method as a committed string.
        QInputMethodEvent typed;
        typed.setCommitString(QStringLiteral("澄んだ音"));
        QCoreApplication::sendEvent(edit, &typed);
        QTest::keyClick(edit, Qt::Key_Return);
    });
    ASSERT_NO_FATAL_FAILURE(tapPlayingView(AudioWidget::ButtonComment));
    EXPECT_FALSE(global->isDialogOpen);
    const MusicInfo* commented = global->attrStore().get(shown);
    ASSERT_NE(commented, nullptr);
    EXPECT_EQ(commented->comment, QStringLiteral("澄んだ音"));
    EXPECT_EQ(commented->rate, 1);
    EXPECT_EQ(commented->playCount, 0);
    EXPECT_EQ(commented->lastPlayDate, 0u);
    const MusicInfo* playedAfter = global->attrStore().get(tune);
    ASSERT_NE(playedAfter, nullptr);
    EXPECT_EQ(playedAfter->playCount, played.playCount);
    EXPECT_EQ(playedAfter->lastPlayDate, played.lastPlayDate);
    EXPECT_EQ(playedAfter->rate, played.rate);
    EXPECT_EQ(playedAfter->comment, played.comment);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(global->currentView, 0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tune Deck - Filelist"));
    const QByteArray written = readFileBytes(sound).mid(44);
    const QByteArray reference = decodedPcm(tune, home.path());
    ASSERT_FALSE(reference.isEmpty());
    EXPECT_EQ(written.size(), reference.size());
    EXPECT_TRUE(written == reference) << "the written samples differ from the decoder's";

    // Playlists: created with tunes, an entry moved, renamed, another removed; the files on disk
    // hold what is shown after each step.
    const QStringList chosen = { music + QStringLiteral("/季節の歌/01_haru.mp3"),
        music + QStringLiteral("/季節の歌/03_aki.mp3"), tune };
    window->viewEntry(TuneDeck::ViewPlaylist)->trigger();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tune Deck - Playlist"));
    ASSERT_TRUE(browser()->createPlaylist(QStringLiteral("夜の歌"), chosen));
    const QString created = playlistDir() + QStringLiteral("夜の歌.m3u");
    EXPECT_EQ(global->currentPlaylist, created);
    EXPECT_EQ(browser()->comboBox()->currentText(), QStringLiteral("夜の歌"));
    EXPECT_EQ(shownPlaylist(), chosen);
    EXPECT_EQ(rowTitles(), (QStringList { "春の和音", "秋の月", "ラの音" }));

    QTreeWidgetItem* moved = list()->takeTopLevelItem(2);
    list()->insertTopLevelItem(0, moved);
    libraryServices().setPlaylistModified(true);
    ASSERT_TRUE(browser()->renamePlaylist(QStringLiteral("歌集")));
    const QString renamed = playlistDir() + QStringLiteral("歌集.m3u");
    EXPECT_FALSE(QFileInfo::exists(created));
    const QStringList movedOrder = { chosen[2], chosen[0], chosen[1] };
    EXPECT_EQ(onDisk(renamed), movedOrder);
    EXPECT_EQ(shownPlaylist(), movedOrder);

    ASSERT_TRUE(browser()->createPlaylist(QStringLiteral("消す"), { chosen[1] }));
    ASSERT_TRUE(browser()->removePlaylist());
    EXPECT_FALSE(QFileInfo::exists(playlistDir() + QStringLiteral("消す.m3u")));
    EXPECT_NE(global->currentPlaylist, playlistDir() + QStringLiteral("消す.m3u"));
    EXPECT_EQ(shownPlaylist(), onDisk(global->currentPlaylist));
    QStringList combo;
    for (int i = 0; i < browser()->comboBox()->count(); ++i)
        combo << browser()->comboBox()->itemText(i);
    EXPECT_FALSE(combo.contains(QStringLiteral("消す"))) << combo.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(combo.contains(QStringLiteral("歌集")));
    // The playlist to come back to.
    const int index = combo.indexOf(QStringLiteral("歌集"));
    browser()->comboSelected(index);
    EXPECT_EQ(global->currentPlaylist, renamed);

    // Left in the file list on a tune of the second folder, with the playlist made current.
    window->viewEntry(TuneDeck::ViewFileList)->trigger();
    selectWithArrowKeys(QStringLiteral("上がる音"));
    const QString focused = music + QStringLiteral("/音の練習/sweep.mp3");
    EXPECT_EQ(global->lastFocus, focused);
    const QString attributes = attributeFilePath(libraryFilePath());
    stop();

    // Closing wrote the playlist, the attribute file and the configuration.
    EXPECT_EQ(onDisk(renamed), movedOrder);
    const QByteArray attributeText = readFileBytes(attributes);
    // Count, date, rate and comment of each record as they were in the store.
    struct Line {
        QString path;
        QList<QByteArray> fields;
    };
    const Line lines[] = {
        { shown, { "0", "0", "1", QStringLiteral("澄んだ音").toUtf8() } },
        { tune,
            { QByteArray::number(played.playCount), QByteArray::number(played.lastPlayDate),
                QByteArray::number(played.rate), played.comment.toUtf8() } },
    };
    for (const Line& line : lines) {
        const QList<QByteArray> fields = recordFields(attributeText, line.path);
        ASSERT_GE(fields.size(), 4) << line.path.toStdString() << " in " << attributeText.constData();
        EXPECT_EQ(fields.mid(0, 4), line.fields) << line.path.toStdString();
    }
    const QByteArray config = readFileBytes(home.configFile());
    EXPECT_TRUE(config.contains("ListMode=0")) << config.constData();
    EXPECT_TRUE(config.contains(QStringLiteral("歌集.m3u").toUtf8())) << config.constData();

    // A second start comes back where the first one ended.
    start();
    EXPECT_EQ(global->listMode, int(ListModeFile));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tune Deck - Filelist"));
    EXPECT_EQ(global->currentDir, music + QStringLiteral("/音の練習"));
    ASSERT_NE(list()->currentItem(), nullptr);
    EXPECT_EQ(static_cast<MediaListItem*>(list()->currentItem())->filePath(), focused);
    EXPECT_EQ(global->currentPlaylist, renamed);
    EXPECT_EQ(global->attrStore().get(shown) ? global->attrStore().get(shown)->comment : QString(),
        QStringLiteral("澄んだ音"));
    window->viewEntry(TuneDeck::ViewPlaylist)->trigger();
    EXPECT_EQ(browser()->comboBox()->currentText(), QStringLiteral("歌集"));
    EXPECT_EQ(shownPlaylist(), movedOrder);
}

TEST_F(TuneDeckAcceptanceTest, LibraryIndicatorIsLitOnlyInTheLibraryView)
{
    answerQuestionsYes = false; // no library is built at the start: it needs an update
    start();
    ASSERT_TRUE(presenter->hasMessage(DlgError::BuildLibraryQuestion));
    QAction* indicator = window->action("needUpdateLibraryAction");
    ASSERT_NE(indicator, nullptr);
    EXPECT_TRUE(global->libraryNeedsUpdate);
    EXPECT_TRUE(indicator->isEnabled());
    struct Step {
        int view;
        bool lit;
    };
    const Step steps[] = { { TuneDeck::ViewFileList, false }, { TuneDeck::ViewLibrary, true },
        { TuneDeck::ViewPlaylist, false }, { TuneDeck::ViewLibrary, true } };
    for (const Step& step : steps) {
        window->viewEntry(step.view)->trigger();
        EXPECT_EQ(indicator->isEnabled(), step.lit) << "after view entry " << step.view;
    }
    // The playing view hides it too.
    window->slotmenuChangeView();
    EXPECT_FALSE(indicator->isEnabled());
    window->slotmenuChangeView();
    EXPECT_TRUE(indicator->isEnabled());
}

TEST_F(TuneDeckAcceptanceTest, SecondStartInThePlaylistComesBackToItsCurrentEntry)
{
    const QStringList tunes = { music + QStringLiteral("/季節の歌/01_haru.mp3"),
        music + QStringLiteral("/季節の歌/02_natsu.mp3"), music + QStringLiteral("/音の練習/sweep.mp3") };
    QByteArray text("\xEF\xBB\xBF#EXTM3U\n");
    for (const QString& tune : tunes)
        text += tune.toUtf8() + '\n';
    const QString playlist = home.path() + QStringLiteral("/Applications/TuneDeck/.playlist/朝.m3u");
    writeFileBytes(playlist, text);
    home.writeConfig("[Library]\nLibraryFirst=false\n[Parameters]\nListMode=1\n");
    start();
    ASSERT_EQ(rowPaths(), tunes);
    selectWithArrowKeys(QStringLiteral("上がる音"));
    stop();

    start();
    EXPECT_EQ(global->listMode, int(ListModePlaylist));
    EXPECT_EQ(global->currentPlaylist, playlist);
    EXPECT_EQ(rowPaths(), tunes);
    ASSERT_NE(list()->currentItem(), nullptr);
    EXPECT_EQ(static_cast<MediaListItem*>(list()->currentItem())->filePath(), tunes[2]);
}

TEST_F(TuneDeckAcceptanceTest, PlaylistNamingMissingTunesShowsThemRedAndTellsWhenPlayed)
{
    const QString present = music + QStringLiteral("/季節の歌/02_natsu.mp3");
    const QString missing = music + QStringLiteral("/季節の歌/消えた歌.mp3");
    writeFileBytes(home.path() + QStringLiteral("/Applications/TuneDeck/.playlist/残り.m3u"),
        QByteArray("\xEF\xBB\xBF#EXTM3U\n") + missing.toUtf8() + '\n' + present.toUtf8() + '\n');
    home.writeConfig("[Library]\nLibraryFirst=false\n[Parameters]\nListMode=1\n");
    start();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tune Deck - Playlist"));
    ASSERT_EQ(rowPaths(), (QStringList { missing, present }));
    const QColor red(Qt::red);
    EXPECT_EQ(list()->mediaItem(0)->data(0, Qt::ForegroundRole).value<QBrush>().color(), red);
    EXPECT_NE(list()->mediaItem(1)->data(0, Qt::ForegroundRole).value<QBrush>().color(), red);

    click(list()->mediaItem(0));
    ASSERT_TRUE(presenter->hasMessage(DlgError::UnableToFind));
    EXPECT_EQ(presenter->boxes.last().argument, missing) << "the missing tune is named";
    EXPECT_EQ(global->playState, int(PlayStateStopped));
    EXPECT_EQ(rowPaths(), (QStringList { missing, present }));
}

TEST_F(TuneDeckAcceptanceTest, FolderThatCannotBeReadFallsBackToTheRoots)
{
    home.writeConfig("[Library]\nLibraryFirst=false\n[Parameters]\nListMode=0\n");
    start();
    EXPECT_EQ(global->currentDir, music);
    // Each folder is replaced while its row is on screen.
    struct Case {
        const char* folder;
        std::function<bool(const QString&)> replace;
    };
    const Case cases[] = {
        { "季節の歌",
            [this](const QString& path) {
                return QFile::link(home.path() + QStringLiteral("/nowhere"), path);
            } },
        { "音の練習",
            [](const QString& path) {
                QFile file(path);
                return file.open(QIODevice::WriteOnly) && file.write("not a folder") > 0;
            } },
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.folder);
        SCOPED_TRACE(c.folder);
        if (global->currentDir != music) {
            click(list()->mediaItem(0));
            clickRow(QStringLiteral("Music_Files"));
        }
        ASSERT_EQ(global->currentDir, music);
        ASSERT_NE(rowOf(name), nullptr);
        const QString folder = music + QLatin1Char('/') + name;
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(c.replace(folder));
        clickRow(name);
        EXPECT_EQ(global->currentDir, QStringLiteral("."));
        EXPECT_EQ(browser()->comboBox()->currentIndex(), 0);
        ASSERT_GE(list()->topLevelItemCount(), 1);
        EXPECT_NE(list()->mediaItem(0)->storageId, 0);
        EXPECT_FALSE(browser()->folderUpButton()->isEnabled());
    }
}

TEST_F(TuneDeckAcceptanceTest, CardThatVanishesWhileShownFallsBackToTheRoots)
{
    const QString card = home.path() + QStringLiteral("/card");
    QDir().mkpath(card + QStringLiteral("/曲"));
    ASSERT_TRUE(
        QFile::copy(music + QStringLiteral("/音の練習/ra_440.mp3"), card + QStringLiteral("/曲/ra.mp3")));
    const QString mounts = home.path() + QStringLiteral("/mounts");
    writeFileBytes(mounts, "/dev/mmcblk0p1 " + card.toUtf8() + " vfat rw 0 0\n");
    qputenv("PLATFORM_SD_CARD", card.toUtf8());
    qputenv("PLATFORM_MOUNT_TABLE", mounts.toUtf8());
    home.writeConfig("[Library]\nLibraryFirst=false\n[Parameters]\nListMode=0\n");
    start();
    goUpToTheRoots();
    MediaListItem* cardRow = nullptr;
    for (int i = 0; i < list()->topLevelItemCount(); ++i) {
        if (list()->mediaItem(i)->filePath() == card)
            cardRow = list()->mediaItem(i);
    }
    ASSERT_NE(cardRow, nullptr) << rowPaths().join(QLatin1Char('|')).toStdString();
    click(cardRow);
    clickRow(QStringLiteral("曲"));
    EXPECT_EQ(global->currentDir, card + QStringLiteral("/曲"));
    ASSERT_EQ(list()->topLevelItemCount(), 1);

    // The card is taken out: unmounted, its folder empty.
    ASSERT_TRUE(QDir(card + QStringLiteral("/曲")).removeRecursively());
    writeFileBytes(mounts, QByteArray());
    platform::MessageChannel::send(QStringLiteral("QPE/Card"), QStringLiteral("mtabChanged()"));
    QTRY_COMPARE_WITH_TIMEOUT(global->currentDir, QStringLiteral("."), 10000);
    EXPECT_EQ(browser()->comboBox()->currentIndex(), 0);
    EXPECT_FALSE(rowPaths().contains(card)) << "the card is no storage root any more";
    EXPECT_GE(list()->topLevelItemCount(), 1);
}

} // namespace
