// The playing screen as a user meets it, on a real X server: the main window with the default
// skin plug-in the plug-in manager loads from the installation's plug-in folder, driven through
// QTest while a tune made with sox and lame plays into a WAV file. The tune is a rising sweep
// (200 Hz at the start, 50 Hz more each second, linearly), so the written samples tell which second of
// the tune they come from. Every place tapped is found through the skin's own hit test.
#include "player/ui/browser/MediaListItem.h"
#include "player/ui/browser/MediaListView.h"
#include "player/ui/browser/MediaSelector.h"
#include "player/ui/playing/AudioWidget.h"
#include "player/ui/playing/BlankWidget.h"
#include "player/ui/playing/FullscreenWidget.h"
#include "player/ui/playing/PanelWidget.h"
#include "player/ui/playing/PlayingSkin.h"
#include "player/ui/window/QPEAppCustom.h"
#include "player/ui/window/TuneDeck.h"

#include "player/core/DlgError.h"
#include "player/core/EffectImageStore.h"
#include "player/core/EventMsg.h"
#include "player/core/GlobalObj.h"
#include "player/core/LibraryServices.h"
#include "player/core/PlayControl.h"
#include "player/core/PlayQueue.h"
#include "player/core/PlayerTypes.h"
#include "player/core/PluginManager.h"
#include "player/core/TuneAttrStore.h"
#include "player/library/LibraryFile.h"
#include "player/library/MusicLibraryServices.h"
#include "player/library/TuneAttributes.h"
#include "plugins/api/TuneDeckSkin.h"

#include "tests/player/ui/acceptance/RunningPlayer.h"

#include "tests/support/player/CoreTestSupport.h"
#include "tests/support/player/TestApplication.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr int kSweepSeconds = 60;
constexpr double kSweepStartHz = 200;
constexpr double kSweepHzPerSecond = 50;
// The id the skin answers on the effect picture while pictures are shown.
constexpr int kEffectPictureButton = 18;
const QString kFolder = QStringLiteral("練習曲");
const QString kSweepTitle = QStringLiteral("上がり続ける音");
const QStringList kOtherTitles
    = { QStringLiteral("一の歌"), QStringLiteral("二の歌"), QStringLiteral("三の歌") };

// The effect pictures of the sweep: each colour from its start second until the next one.
struct Picture {
    int start;
    const char* file;
    QRgb colour;
};
const Picture kPictures[] = {
    { 0, "red.png", qRgb(220, 30, 30) },
    { 20, "green.png", qRgb(30, 200, 40) },
    { 40, "blue.png", qRgb(30, 60, 220) },
};
QRgb pictureAt(int second)
{
    QRgb colour = kPictures[0].colour;
    for (const Picture& picture : kPictures)
        if (second >= picture.start)
            colour = picture.colour;
    return colour;
}
bool closeTo(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24
        && std::abs(qBlue(a) - qBlue(b)) < 24;
}

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// The tunes, made once for the whole program: the sweep and three short tones, tagged.
QString tunes()
{
    static QTemporaryDir dir;
    static const bool made = [] {
        if (QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty())
            return false;
        const QString folder = dir.path() + QStringLiteral("/") + kFolder;
        QDir().mkpath(folder);
        const QString wav = dir.path() + QStringLiteral("/tune.wav");
        struct Tune {
            QString file;
            QString title;
            QStringList synth;
        };
        const Tune made[] = {
            { QStringLiteral("sweep.mp3"), kSweepTitle,
                { QStringLiteral("synth"), QString::number(kSweepSeconds), QStringLiteral("sine"),
                    QStringLiteral("200:%1").arg(kSweepStartHz + kSweepHzPerSecond * kSweepSeconds),
                    QStringLiteral("gain"), QStringLiteral("-6") } },
            { QStringLiteral("one.mp3"), kOtherTitles[0],
                { QStringLiteral("synth"), QStringLiteral("8"), QStringLiteral("sine"), QStringLiteral("330"),
                    QStringLiteral("gain"), QStringLiteral("-12") } },
            { QStringLiteral("two.mp3"), kOtherTitles[1],
                { QStringLiteral("synth"), QStringLiteral("8"), QStringLiteral("sine"), QStringLiteral("440"),
                    QStringLiteral("gain"), QStringLiteral("-12") } },
            { QStringLiteral("three.mp3"), kOtherTitles[2],
                { QStringLiteral("synth"), QStringLiteral("8"), QStringLiteral("sine"), QStringLiteral("550"),
                    QStringLiteral("gain"), QStringLiteral("-12") } },
        };
        int track = 1;
        for (const Tune& tune : made) {
            QStringList sox = { QStringLiteral("-q"), QStringLiteral("-n"), QStringLiteral("-r"),
                QStringLiteral("44100"), QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-b"),
                QStringLiteral("16"), wav };
            if (!run(QStringLiteral("sox"), sox + tune.synth))
                return false;
            if (!run(QStringLiteral("lame"),
                    { QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("128"),
                        QStringLiteral("--id3v2-only"), QStringLiteral("--id3v2-utf16"),
                        QStringLiteral("--tt"), tune.title, QStringLiteral("--ta"),
                        QStringLiteral("試験楽団"), QStringLiteral("--tl"), kFolder, QStringLiteral("--tn"),
                        QString::number(track++), wav, folder + QStringLiteral("/") + tune.file }))
                return false;
        }
        // The sweep's pictures and its index beside it.
        const QString snq = folder + QStringLiteral("/snq");
        QDir().mkpath(snq);
        QByteArray index("#SNQTVXVGA\n");
        for (const Picture& picture : kPictures) {
            QImage image(160, 120, QImage::Format_RGB32);
            image.fill(picture.colour);
            if (!image.save(snq + QStringLiteral("/") + QLatin1String(picture.file)))
                return false;
            index += "#SNQINF:" + QByteArray::number(picture.start) + '\t' + picture.file + '\n';
        }
        writeFileBytes(snq + QStringLiteral("/sweep.snq"), index);
        return true;
    }();
    return made ? dir.path() : QString();
}

// The second of the sweep that `frames` frames of one channel, from `first` on, come from: read
// from the rate of upward zero crossings.
double sweepSecond(const QByteArray& pcm, int channels, int rate, qint64 first, int frames)
{
    int crossings = 0;
    int previous = 0;
    for (qint64 f = first; f < first + frames; ++f) {
        const qint64 at = f * channels * 2;
        const int sample = qint16(quint16(quint8(pcm[at])) | quint16(quint8(pcm[at + 1])) << 8);
        if (f > first && previous < 0 && sample >= 0)
            ++crossings;
        previous = sample;
    }
    const double hz = crossings * double(rate) / frames;
    return (hz - kSweepStartHz) / kSweepHzPerSecond;
}

struct ScreenSize {
    const char* name;
    const char* size;
};

// Every question is answered Yes: the first start builds the library.
class PlayingScreenTest : public ::testing::TestWithParam<ScreenSize>, protected RunningPlayer {
protected:
    void SetUp() override
    {
        playertest::testApplication<QPEAppCustom>();
        const QString made = tunes();
        if (made.isEmpty())
            GTEST_SKIP() << "sox or lame is missing";
        const QString documents = home.path() + QStringLiteral("/Documents");
        music = documents + QStringLiteral("/Music_Files");
        QDir().mkpath(music);
        ASSERT_TRUE(
            run(QStringLiteral("cp"), { QStringLiteral("-a"), made + QStringLiteral("/") + kFolder, music }));
        folder = music + QStringLiteral("/") + kFolder;
        sweep = folder + QStringLiteral("/sweep.mp3");
        sound = home.path() + QStringLiteral("/sound.wav");
        useSoundAndScreen(sound, GetParam().size);
        home.writeConfig("[Library]\nEffectOn=true\nNextTitleOn=true\n");
    }
    void TearDown() override
    {
        stop();
        qunsetenv("PLATFORM_AUDIO");
        qunsetenv("PLATFORM_SCREEN_SIZE");
    }

    // What main() does, then the library built, the file list opened on the tunes' folder and
    // `title` played in `order`.
    void startPlaying(const QString& title, int order)
    {
        ASSERT_NO_FATAL_FAILURE(start());
        QTRY_COMPARE_WITH_TIMEOUT(global->libraryKeys.size(), 4, 30000);

        // The real skin, from the installation's plug-in folder.
        ASSERT_NE(global->pluginManager(), nullptr);
        const QStringList skins = global->pluginManager()->skinLibraries();
        ASSERT_EQ(skins.size(), 1) << skins.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(skins[0].endsWith(QStringLiteral("plugins/music/libvxdefskinplugin.so")))
            << skins[0].toStdString();
        skin = global->pluginManager()->currentSkin();
        ASSERT_NE(skin, nullptr);
        ASSERT_EQ(playing::skin(*global), skin) << "the screen draws with the plug-in's skin";
        const QStringList screen = QString::fromLatin1(GetParam().size).split(QLatin1Char('x'));
        EXPECT_EQ(window->size(), QSize(screen[0].toInt(), screen[1].toInt()));

        window->viewEntry(TuneDeck::ViewFileList)->trigger();
        ASSERT_EQ(global->currentDir, music);
        ASSERT_NO_FATAL_FAILURE(clickRow(kFolder));
        ASSERT_EQ(global->currentDir, folder);
        global->eventMsg()->setPlayMode(order);
        ASSERT_NO_FATAL_FAILURE(clickRow(title));
        engine = global->playControl;
        ASSERT_NE(engine, nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(global->playState, int(PlayStatePlaying), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(engine->samplesPlayed() > 0, 10000);
        ASSERT_EQ(global->currentView, 1) << "playing brings the playing view";
        view = window->audioWidget();
        panel = window->panelWidget();
        ASSERT_TRUE(view && view->isVisible());
        ASSERT_TRUE(panel && panel->isVisible());
    }
    // From the playing view or the list.
    void stop()
    {
        RunningPlayer::stop(true);
        engine = nullptr;
    }

    void clickRow(const QString& titleOrName)
    {
        MediaListView* list = window->mediaSelector()->list();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            MediaListItem* item = list->mediaItem(i);
            if (item->info.title != titleOrName && item->info.fileInfo.fileName() != titleOrName)
                continue;
            list->scrollToItem(item);
            QTest::mouseClick(
                list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
            QCoreApplication::processEvents();
            return;
        }
        FAIL() << "no row " << titleOrName.toStdString();
    }

    // Where the skin answers `id` in `area` of `widget`: the bounding box of those points.
    QRect hitArea(QWidget* widget, int area, int id) const
    {
        QRect box;
        for (int y = 0; y < widget->height(); ++y)
            for (int x = 0; x < widget->width(); ++x)
                if (skin->getButton(area, QPoint(x, y)) == id)
                    box |= QRect(x, y, 1, 1);
        return box;
    }
    // The first point of the bar whose position is at least `thousandths`.
    QPoint onBar(int thousandths) const
    {
        const QRect bar = hitArea(view, 0, AudioWidget::ButtonProgress);
        for (int x = bar.left(); x <= bar.right(); ++x)
            if (skin->getProgressPos(0, QPoint(x, bar.center().y())) >= thousandths)
                return QPoint(x, bar.center().y());
        return {};
    }
    int secondsAt(const QPoint& point) const
    {
        return int(qint64(skin->getProgressPos(0, point)) * global->playQueue()->length / 1000);
    }

    // A key held long enough to repeat, then let go.
    static void holdKey(QWidget* widget, Qt::Key key, const std::function<void()>& whileHeld)
    {
        QTest::simulateEvent(widget, true, key, Qt::NoModifier, QString(), false);
        for (int i = 0; i < 3; ++i) {
            QTest::simulateEvent(widget, false, key, Qt::NoModifier, QString(), true);
            QTest::simulateEvent(widget, true, key, Qt::NoModifier, QString(), true);
        }
        whileHeld();
        QTest::simulateEvent(widget, false, key, Qt::NoModifier, QString(), false);
    }
    // After a release: no seek phase left open, and half a second of sound written from the
    // second the engine landed on, which is kept to be found in the samples later.
    void expectPlayingOn(const char* what)
    {
        SCOPED_TRACE(what);
        EXPECT_FALSE(engine->isSeeking());
        EXPECT_FALSE(engine->isPaused());
        EXPECT_EQ(global->playState, int(PlayStatePlaying));
        landings.push_back(global->playQueue()->elapsed);
        const long long before = engine->samplesPlayed();
        QTRY_VERIFY_WITH_TIMEOUT(engine->samplesPlayed() > before + 22050, kXServerExposeTimeoutMs);
    }

    QRgb shownIn(QWidget* widget, const QPoint& point) const { return widget->grab().toImage().pixel(point); }

    TempHome home;
    QString folder;
    QString sweep;
    PlayControl* engine = nullptr;
    TuneDeckSkin* skin = nullptr;
    AudioWidget* view = nullptr;
    PanelWidget* panel = nullptr;
    std::vector<int> landings; // seconds of the tune each seek went to
};

TEST_P(PlayingScreenTest, BarSeeksAndEveryHeldSeekEndsOnItsRelease)
{
    startPlaying(kSweepTitle, PlayOrderSingle);
    ASSERT_EQ(global->playQueue()->length, kSweepSeconds);
    // A second of the start, then a press at a quarter of the bar dragged to three quarters.
    QTRY_VERIFY_WITH_TIMEOUT(engine->samplesPlayed() >= 44100, 10000);
    const QPoint pressed = onBar(250);
    const QPoint dragged = onBar(750);
    ASSERT_FALSE(pressed.isNull());
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, pressed);
    EXPECT_TRUE(engine->isSeeking());
    EXPECT_TRUE(engine->isPaused()) << "nothing plays while the seek is chosen";
    EXPECT_EQ(engine->seekPosition(), secondsAt(pressed));
    QTest::mouseMove(view, dragged);
    const int target = secondsAt(dragged);
    EXPECT_EQ(engine->seekPosition(), target);
    EXPECT_GE(target, 40);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, dragged);
    expectPlayingOn("after the bar");
    EXPECT_GE(global->playQueue()->elapsed, target);

    // A drag that leaves the bar and ends on no button still ends its seek, at the last second
    // chosen on the bar.
    const QPoint nowhere(view->width() - 1, view->height() - 1);
    ASSERT_EQ(skin->getButton(0, nowhere), -1);
    const QPoint back = onBar(500);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, back);
    EXPECT_TRUE(engine->isSeeking());
    QTest::mouseMove(view, nowhere);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, nowhere);
    expectPlayingOn("after a drag off the bar");
    EXPECT_EQ(landings.back(), secondsAt(back));

    // Held keys and buttons in every view each open a seek phase, and their release ends it.
    bool seeking = false;
    holdKey(view, Qt::Key_Left, [&] { seeking = engine->isSeeking() && engine->isPaused(); });
    EXPECT_TRUE(seeking);
    expectPlayingOn("left in the playing view");
    holdKey(view, Qt::Key_Right, [&] { seeking = engine->isSeeking() && engine->isPaused(); });
    EXPECT_TRUE(seeking);
    expectPlayingOn("right in the playing view");

    struct Hold {
        const char* name;
        int button;
        bool releasedOff; // the pen leaves the button before it is lifted
    };
    const Hold holds[] = {
        { "rewind button", PanelWidget::ButtonPrevious, false },
        { "fast-forward button", PanelWidget::ButtonNext, false },
        { "fast-forward button, let go beside it", PanelWidget::ButtonNext, true },
    };
    for (const Hold& hold : holds) {
        SCOPED_TRACE(hold.name);
        const QRect button = hitArea(panel, 1, hold.button);
        ASSERT_FALSE(button.isEmpty());
        QTest::mousePress(panel, Qt::LeftButton, Qt::NoModifier, button.center());
        QTRY_VERIFY_WITH_TIMEOUT(engine->isSeeking(), kXServerExposeTimeoutMs);
        EXPECT_TRUE(engine->isPaused());
        QPoint lifted = button.center();
        if (hold.releasedOff) {
            lifted = QPoint(button.center().x(), panel->height() - 1);
            if (skin->getButton(1, lifted) == hold.button)
                lifted = QPoint(panel->width() - 1, 0);
            ASSERT_NE(skin->getButton(1, lifted), hold.button);
            QTest::mouseMove(panel, lifted);
        }
        QTest::mouseRelease(panel, Qt::LeftButton, Qt::NoModifier, lifted);
        expectPlayingOn(hold.name);
    }

    global->eventMsg()->setFullscreen(1);
    FullscreenWidget* fullscreen = window->fullscreenWidget();
    ASSERT_NE(fullscreen, nullptr);
    for (Qt::Key key : { Qt::Key_Left, Qt::Key_Right }) {
        seeking = false;
        holdKey(fullscreen, key, [&] { seeking = engine->isSeeking() && engine->isPaused(); });
        EXPECT_TRUE(seeking);
        expectPlayingOn("full screen");
    }
    global->eventMsg()->setFullscreen(0);

    global->eventMsg()->setDisplayOff(1);
    BlankWidget* cover = window->blankWidget();
    ASSERT_NE(cover, nullptr);
    for (Qt::Key key : { Qt::Key_Left, Qt::Key_Right }) {
        seeking = false;
        holdKey(cover, key, [&] { seeking = engine->isSeeking() && engine->isPaused(); });
        EXPECT_TRUE(seeking);
        expectPlayingOn("display off");
    }
    global->eventMsg()->setDisplayOff(0);
    stop();

    // The written samples: the start, then at the release a jump to the chosen second, from
    // which the tune goes on.
    const QByteArray wav = readFileBytes(sound);
    ASSERT_GT(wav.size(), 44 + 44100 * 4);
    const int channels = quint8(wav[22]);
    const int rate = int(quint8(wav[24]) | quint8(wav[25]) << 8 | quint8(wav[26]) << 16);
    ASSERT_EQ(rate, 44100);
    const QByteArray pcm = wav.mid(44);
    const int window = rate / 10;
    const qint64 frames = pcm.size() / (channels * 2);
    std::vector<double> seconds;
    for (qint64 first = 0; first + window <= frames; first += window)
        seconds.push_back(sweepSecond(pcm, channels, rate, first, window));
    // Runs of steady play (three windows or more, each 0.1 s on from the one before) start
    // where the sound started, then where each seek landed, in order.
    std::vector<double> runStarts;
    std::size_t runFirst = 1;
    for (std::size_t i = 2; i <= seconds.size(); ++i) {
        if (i < seconds.size() && std::abs(seconds[i] - seconds[i - 1]) <= 0.6)
            continue;
        if (i - runFirst >= 3)
            runStarts.push_back(seconds[runFirst]);
        runFirst = i;
    }
    QString runs;
    for (double start : runStarts)
        runs += QString::number(start, 'f', 1) + QLatin1Char(' ');
    ASSERT_EQ(runStarts.size(), landings.size() + 1) << "runs from " << runs.toStdString();
    EXPECT_LT(runStarts[0], 1.5) << "the sound starts at the tune's start";
    for (std::size_t i = 0; i < landings.size(); ++i)
        EXPECT_NEAR(runStarts[i + 1], landings[i], 1.5)
            << "seek " << i << "; runs from " << runs.toStdString();
    EXPECT_EQ(landings[0], target) << "the bar's release goes on from the chosen second";
}

TEST_P(PlayingScreenTest, EffectPictureFollowsThePlayPositionAlsoInFullScreen)
{
    startPlaying(kSweepTitle, PlayOrderSingle);
    ASSERT_TRUE(global->effectOn);
    const QRect place = hitArea(view, 0, kEffectPictureButton);
    ASSERT_FALSE(place.isEmpty()) << "the skin's effect picture answers taps";
    const QPoint middle = place.center();
    QTRY_VERIFY_WITH_TIMEOUT(closeTo(shownIn(view, middle), pictureAt(0)), kXServerExposeTimeoutMs);

    // Seeks through the bar to each second of the table; the picture of that second shows, in
    // the playing view and in full screen.
    const int seconds[] = { 25, 45, 5, 39, 21, 2 };
    for (int wanted : seconds) {
        SCOPED_TRACE(wanted);
        const QPoint point = onBar(wanted * 1000 / kSweepSeconds + 1);
        const int target = secondsAt(point);
        ASSERT_NEAR(target, wanted, 1);
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, point);
        ASSERT_FALSE(engine->isSeeking());
        QTRY_VERIFY_WITH_TIMEOUT(
            closeTo(shownIn(view, middle), pictureAt(global->playQueue()->elapsed)), 5000);
        EXPECT_TRUE(closeTo(shownIn(view, middle), pictureAt(target)));

        global->eventMsg()->setFullscreen(1);
        FullscreenWidget* fullscreen = window->fullscreenWidget();
        ASSERT_NE(fullscreen, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(fullscreen, kXServerExposeTimeoutMs));
        const QPoint centre = fullscreen->rect().center();
        QTRY_VERIFY_WITH_TIMEOUT(
            closeTo(shownIn(fullscreen, centre), pictureAt(global->playQueue()->elapsed)), 5000);
        EXPECT_TRUE(closeTo(shownIn(fullscreen, centre), pictureAt(target)));
        global->eventMsg()->setFullscreen(0);
        QTRY_VERIFY_WITH_TIMEOUT(view->isVisible(), kXServerExposeTimeoutMs);
    }

    // In full screen, held keys carry the tune past a picture's start: the next picture follows.
    ASSERT_LT(global->playQueue()->elapsed, 20);
    global->eventMsg()->setFullscreen(1);
    FullscreenWidget* fullscreen = window->fullscreenWidget();
    ASSERT_NE(fullscreen, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fullscreen, kXServerExposeTimeoutMs));
    const QPoint centre = fullscreen->rect().center();
    QTRY_VERIFY_WITH_TIMEOUT(closeTo(shownIn(fullscreen, centre), pictureAt(0)), kXServerExposeTimeoutMs);
    for (int hold = 0; hold < 2 && global->playQueue()->elapsed < 20; ++hold)
        holdKey(fullscreen, Qt::Key_Right, [] {});
    const int reached = global->playQueue()->elapsed;
    ASSERT_GE(reached, 20);
    ASSERT_LT(reached, 38);
    QTRY_VERIFY_WITH_TIMEOUT(closeTo(shownIn(fullscreen, centre), pictureAt(20)), kXServerExposeTimeoutMs);
    global->eventMsg()->setFullscreen(0);
}

TEST_P(PlayingScreenTest, RatingTapsCycleAndUpcomingTitlesFollowTheRandomOrder)
{
    startPlaying(kSweepTitle, PlayOrderRandom);
    // The upcoming lines: the next tune of the random order first, then other tunes of the
    // order, each line naming its place in the order.
    QTRY_COMPARE_WITH_TIMEOUT(global->smartPlay.upcomingTitles.size(), 3, kXServerExposeTimeoutMs);
    PlayQueue* queue = global->playQueue();
    const QMap<QString, QString> titleOfFile = { { QStringLiteral("one.mp3"), kOtherTitles[0] },
        { QStringLiteral("two.mp3"), kOtherTitles[1] }, { QStringLiteral("three.mp3"), kOtherTitles[2] } };
    const auto titleOf = [&](const QString& path) { return titleOfFile.value(QFileInfo(path).fileName()); };
    QStringList shown;
    for (int line = 0; line < 3; ++line) {
        const QString entry = global->smartPlay.upcomingTitles[line];
        shown << entry.section(QLatin1Char('\t'), 0, 0);
        const int position = entry.section(QLatin1Char('\t'), -1).toInt();
        EXPECT_EQ(skin->nextTitleIndex[line], position) << "line " << line;
        ASSERT_GT(position, queue->orderPosition());
        ASSERT_LT(position, int(queue->order().size()));
        EXPECT_EQ(shown[line], titleOf(queue->files.value(queue->order()[std::size_t(position)])))
            << "line " << line << " at order position " << position;
    }
    EXPECT_EQ(global->smartPlay.upcomingTitles[0].section(QLatin1Char('\t'), -1).toInt(),
        queue->orderPosition() + 1);
    EXPECT_EQ(titleOf(queue->nextFile()), shown[0]) << "the first line is the tune that plays next";
    // The screen as the user sees it, kept for a look (tests/playing-grabs).
    const QString grabs = qEnvironmentVariable("LUMEN_BINARY_DIR") + QStringLiteral("/tests/playing-grabs");
    QDir().mkpath(grabs);
    EXPECT_TRUE(window->grab().save(
        grabs + QStringLiteral("/playing-screen-%1.png").arg(QLatin1String(GetParam().name))));
    QStringList sorted = shown;
    sorted.sort();
    QStringList others = kOtherTitles;
    others.sort();
    EXPECT_EQ(sorted, others) << shown.join(QLatin1Char('|')).toStdString();

    // Rating taps on the marks: 1 to 5, then 0 again; eight taps leave 2.
    const QRect marks
        = hitArea(view, 0, AudioWidget::ButtonRateFirst) | hitArea(view, 0, AudioWidget::ButtonRateLast);
    ASSERT_FALSE(marks.isEmpty());
    const int expected[] = { 1, 2, 3, 4, 5, 0, 1, 2 };
    for (int rate : expected) {
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, marks.center());
        ASSERT_NE(global->attrStore().get(sweep), nullptr);
        EXPECT_EQ(global->attrStore().get(sweep)->rate, rate);
    }

    // A tap on the third line makes its tune the next one, which the next button then plays.
    const QRect third = hitArea(view, 0, AudioWidget::ButtonNextTitle2);
    ASSERT_FALSE(third.isEmpty());
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, third.center());
    EXPECT_EQ(titleOf(queue->nextFile()), shown[2]);
    const QRect next = hitArea(panel, 1, PanelWidget::ButtonNext);
    ASSERT_FALSE(next.isEmpty());
    QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, next.center());
    QTRY_COMPARE_WITH_TIMEOUT(queue->mediaInfo.title, shown[2], kXServerExposeTimeoutMs);

    const QString attributes = attributeFilePath(libraryFilePath());
    stop();
    const QByteArray text = readFileBytes(attributes);
    const QByteArray start = (sweep + QStringLiteral("\t")).toUtf8();
    const int at = text.indexOf(start);
    ASSERT_GE(at, 0) << text.constData();
    const QList<QByteArray> fields = text.mid(at + start.size()).split('\n').first().split('\t');
    ASSERT_GE(fields.size(), 3);
    EXPECT_EQ(fields[2], "2") << "the rate field of the sweep's record";
}

INSTANTIATE_TEST_SUITE_P(Screens, PlayingScreenTest,
    ::testing::Values(ScreenSize { "landscape", "640x480" }, ScreenSize { "portrait", "480x640" }),
    [](const ::testing::TestParamInfo<ScreenSize>& info) { return std::string(info.param.name); });

} // namespace
