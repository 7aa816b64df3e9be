// The playing view over a tune that plays through the WAV output: the progress bar seeks and
// always ends its seek, held keys end theirs, rate taps cycle into the attribute file, a tap on
// the comment line edits a library tune's comment, the upcoming titles of a random order are
// shown and picked, and time events draw what they carry.
#include "tests/player/ui/playing/PlayingScreenFixture.h"
#include "tests/support/modal/ModalWatch.h"

#include "player/ui/dialogs/DlgComment.h"
#include "player/ui/playing/AudioWidget.h"

#include "player/core/TuneAttrStore.h"
#include "player/library/TuneAttributes.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

#include <cstdlib>

namespace {

using playingtest::PlayingScreenTest;
using playingtest::shownAt;

class AudioWidgetTest : public PlayingScreenTest {
protected:
    void SetUp() override
    {
        PlayingScreenTest::SetUp();
        view = std::make_unique<AudioWidget>(*global);
        QObject::connect(global->eventMsg(), &EventMsg::sigEvent, view.get(), &AudioWidget::slotEventMsg);
        view->resize(480, 400);
        view->show();
        view->drawNow(); // as the main window's switch to the playing view does
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        view.reset();
        PlayingScreenTest::TearDown();
    }
    // The point of the bar at `thousandths` of its width.
    QPoint barPoint(int thousandths) const
    {
        const QRect bar = skin.progressRect();
        return QPoint(bar.left() + thousandths * (bar.width() - 1) / 1000, bar.center().y());
    }
    // The seconds a tap at the point asks for: the skin's thousandths of the tune's length.
    int secondsAt(const QPoint& point, int length) { return skin.getProgressPos(0, point) * length / 1000; }

    std::unique_ptr<AudioWidget> view;
};

TEST_F(AudioWidgetTest, ProgressBarSeeksWhileDraggedAndTheReleaseAlwaysEndsTheSeek)
{
    struct Case {
        const char* what;
        bool releaseOffTheBar; // dragged on to a rate star and let go there
    };
    const Case cases[] = { { "released on the bar", false }, { "released on a star", true } };
    for (int i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        playLongTune();
        global->libraryEntries.insert(global->playQueue()->currentPath, QString());
        press(view.get(), barPoint(250));
        EXPECT_TRUE(engine->isSeeking());
        EXPECT_TRUE(engine->isPaused());
        EXPECT_EQ(engine->seekPosition(), secondsAt(barPoint(250), 100));
        drag(view.get(), barPoint(500));
        const int target = secondsAt(barPoint(500), 100);
        EXPECT_EQ(engine->seekPosition(), target);
        EXPECT_GT(target, 40);
        const long long before = engine->samplesPlayed();
        const QPoint end = c.releaseOffTheBar ? skin.rateRect(2).center() : barPoint(500);
        if (c.releaseOffTheBar)
            drag(view.get(), end);
        release(view.get(), end);
        EXPECT_FALSE(engine->isSeeking());
        EXPECT_FALSE(engine->isPaused());
        EXPECT_EQ(state(), PlayStatePlaying);
        EXPECT_EQ(global->playQueue()->elapsed, target);
        // The release ended a seek; it rated nothing.
        const MusicInfo* record = global->attrStore().get(global->playQueue()->currentPath);
        EXPECT_EQ(record ? record->rate : 0, 0);

        // The written sound jumps from where it was to the target and goes on from there.
        runUntil([&] { return engine->samplesPlayed() >= target * kRate + 4000LL || stopped(); });
        engine->control(CmdStop);
        const std::vector<int16_t> got = enginetest::wavSamples(wavFile(i + 1));
        ASSERT_GT(got.size(), static_cast<size_t>(before) * 2);
        std::vector<int16_t> want = tdtone::expectedStereo(tune, 0, static_cast<uint32_t>(before));
        const std::vector<int16_t> after
            = tdtone::expectedStereo(tune, target * kRate, static_cast<uint32_t>(got.size() / 2 - before));
        want.insert(want.end(), after.begin(), after.end());
        EXPECT_EQ(got, want);
    }
}

TEST_F(AudioWidgetTest, TheBarSeeksOnlyWhenTheTuneHasALength)
{
    // Stopped, a seek still opens a phase that the next play starts from; with no length there
    // is no position to go to.
    PlayQueue& queue = *global->playQueue();
    queue.files = { makeTune("a.tdt", tone(100, 5)) };
    ASSERT_TRUE(queue.setStartIndex(0));
    struct Case {
        int length;
        bool seeks;
    };
    for (const Case c : { Case { 100, true }, Case { 0, false }, Case { -1, false } }) {
        SCOPED_TRACE(c.length);
        global->playQueue()->length = c.length;
        press(view.get(), barPoint(400));
        EXPECT_EQ(engine->isSeeking(), c.seeks);
        if (c.seeks) {
            EXPECT_EQ(engine->seekPosition(), secondsAt(barPoint(400), 100));
        }
        release(view.get(), barPoint(400));
        EXPECT_FALSE(engine->isSeeking());
    }
}

TEST_F(AudioWidgetTest, HeldLeftAndRightEndTheirSeekOnRelease)
{
    playLongTune();
    for (int qtKey : { Qt::Key_Right, Qt::Key_Left }) {
        SCOPED_TRACE(qtKey);
        bool seekingWhileHeld = false;
        holdKey(view.get(), qtKey, 3, [&] { seekingWhileHeld = engine->isSeeking() && engine->isPaused(); });
        EXPECT_TRUE(seekingWhileHeld);
        EXPECT_FALSE(engine->isSeeking());
        EXPECT_FALSE(engine->isPaused());
        EXPECT_EQ(state(), PlayStatePlaying);
    }
}

TEST_F(AudioWidgetTest, RateTapsCycleFromZeroToFiveAndLandInTheAttributeFile)
{
    const QString path = makeTune("rated.tdt", tone(1, 1));
    global->playQueue()->currentPath = path;
    const QString attributes = dir.filePath("library.attr2");

    // Outside the library a tap rates nothing.
    press(view.get(), skin.rateRect(0).center());
    release(view.get(), skin.rateRect(0).center());
    EXPECT_EQ(global->attrStore().get(path), nullptr);

    global->libraryEntries.insert(path, QString());
    global->attrStore().setNeedsLoad(false);
    const int expected[] = { 1, 2, 3, 4, 5, 0, 1 };
    for (int i = 0; i < 7; ++i) {
        // Every star acts alike; the last one touched counts even when let go elsewhere.
        press(view.get(), skin.rateRect(i % 5).center());
        drag(view.get(), QPoint(2, 2));
        release(view.get(), QPoint(2, 2));
        ASSERT_NE(global->attrStore().get(path), nullptr);
        EXPECT_EQ(global->attrStore().get(path)->rate, expected[i]);
        EXPECT_EQ(skin.lastRate, expected[i]);
    }
    ASSERT_TRUE(writeAttributeFile(attributes, global->attrStore()));
    TuneAttrStore reread;
    readAttributeFile(attributes, reread);
    ASSERT_NE(reread.get(path), nullptr);
    EXPECT_EQ(reread.get(path)->rate, 1);
}

TEST_F(AudioWidgetTest, CommentTapEditsTheCommentOfALibraryTuneOnlyAndCancelKeepsIt)
{
    const QString path = makeTune("commented.tdt", tone(1, 1));
    global->playQueue()->currentPath = path;
    global->playQueue()->currentFile = QFileInfo(path);
    struct Case {
        const char* what;
        bool inLibrary;
        const char* typed;
        bool accepted;
        bool opens;
        const char* comment; // the record's comment afterwards; null: the tune has no record
    };
    const Case cases[] = {
        { "outside the library", false, "外", true, false, nullptr },
        { "typed, OK", true, "静かな朝", true, true, "静かな朝" },
        { "pasted with a TAB and a line break, OK", true, "朝\t昼\n夜", true, true, "朝 昼 夜" },
        { "typed, cancelled", true, "消える", false, true, "朝 昼 夜" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.inLibrary)
            global->libraryEntries.insert(path, QString());
        auto watch
            = modaltest::whenShown<DlgComment>(QStringLiteral("comment dialog"), [&c](DlgComment& dialog) {
                  auto* edit = dialog.findChild<QLineEdit*>();
                  ASSERT_NE(edit, nullptr);
                  edit->setText(QString::fromUtf8(c.typed));
                  if (c.accepted)
                      dialog.accept();
                  else
                      dialog.reject();
              });
        press(view.get(), skin.commentRect().center());
        release(view.get(), skin.commentRect().center());
        // The dialog is modal: had it come, the release would have returned only after it closed.
        watch->cancelled = true;
        EXPECT_EQ(watch->answered, c.opens);
        const MusicInfo* record = global->attrStore().get(path);
        if (!c.comment) {
            EXPECT_EQ(record, nullptr);
            continue;
        }
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->comment, QString::fromUtf8(c.comment));
        EXPECT_FALSE(global->isDialogOpen);
    }
}

TEST_F(AudioWidgetTest, UpcomingTitlesOfARandomOrderAreShownAndALineCanBePicked)
{
    useWav(false);
    global->nextTitleOn = true;
    global->playOrderMode = PlayOrderRandom;
    int next = 0;
    global->playQueue()->setRandomSource([&next] { return next++ * 7; });
    QStringList files;
    for (const char* name : { "一の歌.tdt", "二の歌.tdt", "三の歌.tdt", "四の歌.tdt", "五の歌.tdt" })
        files << makeTune(QString::fromUtf8(name), tone(60, 3));
    play(files);
    ASSERT_EQ(state(), PlayStatePlaying);
    runUntil([&] { return !skin.lastTitles.isEmpty(); });

    // The first line is the tune that plays next; every line names the tune at the order
    // position after its TAB, which the skin hands back for taps.
    PlayQueue& queue = *global->playQueue();
    ASSERT_GE(skin.lastTitles.size(), 3);
    const auto baseNameAtPosition = [&](int position) {
        return QFileInfo(queue.files.at(queue.order().at(size_t(position)))).completeBaseName();
    };
    EXPECT_EQ(skin.nextTitleIndex[0], queue.orderPosition() + 1);
    for (int line = 0; line < 3; ++line) {
        const QString shown = skin.lastTitles.at(line).section(QLatin1Char('\t'), 0, 0);
        ASSERT_GE(skin.nextTitleIndex[line], 0);
        EXPECT_EQ(shown, baseNameAtPosition(skin.nextTitleIndex[line])) << line;
    }

    // Picking the third line makes its tune the next one.
    const QString third = skin.lastTitles.at(2).section(QLatin1Char('\t'), 0, 0);
    press(view.get(), skin.nextTitleRect(2).center());
    release(view.get(), skin.nextTitleRect(2).center());
    EXPECT_EQ(skin.count("setNextTitle", 0), 1);
    EXPECT_EQ(QFileInfo(queue.files.at(queue.peekIndex(0))).completeBaseName(), third);
    engine->control(CmdStop);
}

TEST_F(AudioWidgetTest, TimeEventsDrawWhatTheyCarryAndAReleaseBeforeAnyPressIsSwallowed)
{
    global->playQueue()->length = 200;
    skin.calls.clear();
    global->eventMsg()->sendEvent(EvPlayTime, 42, 1);
    ASSERT_NE(skin.last("drawPlayTime", 0), nullptr);
    EXPECT_EQ(skin.last("drawPlayTime", 0)->a, 200);
    EXPECT_EQ(skin.last("drawPlayTime", 0)->b, 42);
    global->eventMsg()->sendEvent(EvPlayTime, 42, 0);
    EXPECT_EQ(skin.last("drawPlayTime", 0)->a, 42);
    EXPECT_EQ(skin.last("drawPlayTime", 0)->b, 0);

    // While full screen is shown the view draws nothing.
    skin.calls.clear();
    global->fullscreenFlag = 1;
    global->eventMsg()->sendEvent(EvPlayTime, 43, 1);
    EXPECT_EQ(skin.count("drawPlayTime", 0), 0);
    global->fullscreenFlag = 0;

    // The release of the key that brought the view up does not stop playback.
    global->currentView = 1;
    key(view.get(), QEvent::KeyRelease, Qt::Key_Escape, false);
    EXPECT_EQ(global->currentView, 1);
    key(view.get(), QEvent::KeyPress, Qt::Key_Escape, false);
    EXPECT_EQ(global->currentView, 0);
}

TEST_F(AudioWidgetTest, ABurstOfRequestsGivesOneDelayedDrawAndStoppingStopsTheScrolling)
{
    // Several requests within the delay give one draw of the next titles. First the show's own
    // request is drawn, which a slow start may already have done: a timer that runs out after
    // its delay does so after it.
    bool shownDue = false;
    QTimer::singleShot(AudioWidget::DelayedDrawMs * 2, [&shownDue] { shownDue = true; });
    runUntil([&] { return shownDue; });
    const int settled = skin.count("drawNextFile", 0);
    for (int i = 0; i < 4; ++i)
        view->updateDisplay(false, false);
    // A timer that runs out after all of theirs.
    bool allDue = false;
    QTimer::singleShot(AudioWidget::DelayedDrawMs * 2, [&allDue] { allDue = true; });
    runUntil([&] { return allDue; });
    EXPECT_EQ(skin.count("drawNextFile", 0), settled + 1);

    // Texts that do not fit scroll while a tune plays and stop with it.
    skin.scrollRequest = 100;
    struct Step {
        int state;
        bool scrolls;
    };
    for (const Step s : { Step { PlayStatePlaying, true }, Step { PlayStatePaused, true },
             Step { PlayStateStopped, false }, Step { PlayStatePlaying, true } }) {
        SCOPED_TRACE(s.state);
        global->eventMsg()->setPlayState(s.state);
        if (s.state == PlayStatePlaying) // a new tune draws its texts and asks for scrolling
            global->eventMsg()->notifyTuneChanged();
        EXPECT_EQ(view->scrollTimerId() != 0, s.scrolls);
    }
}

// A view as wide as the handheld's landscape screen draws one to one; the same view in a desktop
// window draws the same picture at that size and shows it scaled, centred, and maps taps back.
TEST_F(AudioWidgetTest, ATapOnTheEffectPictureAsksForTheFullScreenView)
{
    playLongTune();
    int asked = 0;
    QObject receiver;
    QObject::connect(global->eventMsg(), &EventMsg::sigEvent, &receiver,
        [&](int id, int value, int) { asked += id == EvFullscreen && value == 1; });
    struct Case {
        const char* what;
        bool effectOn;
        QPoint tap;
        bool opens;
    };
    const QPoint picture = shownAt(view->layout(), skin.effectRect().center());
    const QPoint beside
        = shownAt(view->layout(), QPoint(skin.effectRect().left() - 2, skin.effectRect().top() + 2));
    const Case cases[] = {
        { "the picture, with the effect pictures off", false, picture, false },
        { "beside the picture", true, beside, false },
        { "the picture", true, picture, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        global->fullscreenFlag = 0;
        asked = 0;
        skin.setEffectMode(c.effectOn, false, false);
        press(view.get(), c.tap);
        release(view.get(), c.tap);
        EXPECT_EQ(global->fullscreenFlag, c.opens ? 1 : 0);
        EXPECT_EQ(asked, c.opens ? 1 : 0);
        // A tap is no seek: the tune plays on.
        EXPECT_FALSE(engine->isSeeking());
        EXPECT_EQ(state(), PlayStatePlaying);
    }
    global->fullscreenFlag = 0;
}

TEST_F(AudioWidgetTest, ADesktopWindowShowsTheHandheldPictureScaledAndTapsHitTheSameButtons)
{
    playLongTune();
    // The whole picture: the elements drawn a moment after the rest (the next titles) included.
    const auto grabbed = [this](AudioWidget& w) {
        w.drawNow();
        runUntil([&w] { return !w.isDelayedDrawPending(); });
        return w.grab().toImage();
    };
    AudioWidget handheld(*global);
    handheld.resize(640, 380);
    handheld.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(handheld.layout().isDirect());
    EXPECT_EQ(handheld.layout().screen(), QSize(640, 480));
    const QImage small = grabbed(handheld);
    handheld.hide();

    QWidget window;
    window.resize(1280, 900);
    auto* desktop = new AudioWidget(*global, &window);
    desktop->setGeometry(0, 60, 1280, 740);
    window.show();
    QCoreApplication::processEvents();
    const PlayingLayout& fit = desktop->layout();
    ASSERT_FALSE(fit.isDirect());
    EXPECT_EQ(fit.buffer(), QSize(640, 380));
    EXPECT_EQ(fit.screen(), QSize(640, 480));
    EXPECT_EQ(skin.sizes[0], QSize(640, 380));
    // 380 rows stretched to 740 sets the factor; the width follows it and is centred.
    EXPECT_EQ(fit.target(), QRect(17, 0, 1246, 740));
    const QImage large = grabbed(*desktop);

    struct Element {
        const char* what;
        QRect rect;
        int id; // the button a tap on it hits, -1 for none
    };
    const Element elements[] = {
        { "title", skin.titleRect(0), -1 },
        { "progress bar", skin.progressRect(), AudioWidget::ButtonProgress },
        { "comment", skin.commentRect(), AudioWidget::ButtonComment },
        { "first star", skin.rateRect(0), AudioWidget::ButtonRateFirst },
        { "last star", skin.rateRect(4), AudioWidget::ButtonRateLast },
        { "first next title", skin.nextTitleRect(0), AudioWidget::ButtonNextTitle0 },
        { "last next title", skin.nextTitleRect(2), AudioWidget::ButtonNextTitle2 },
    };
    for (const Element& e : elements) {
        SCOPED_TRACE(e.what);
        // A corner of the element's box, clear of its text.
        const QPoint corner(e.rect.right() - 3, e.rect.bottom() - 3);
        EXPECT_EQ(large.pixelColor(shownAt(fit, corner)), small.pixelColor(corner));
        if (e.id < 0)
            continue;
        press(desktop, shownAt(fit, e.rect.center()));
        EXPECT_EQ(desktop->pressedButton(), e.id);
        release(desktop, shownAt(fit, e.rect.center()));
    }
    // A drag along the scaled bar seeks to the times of the same places on the handheld's bar.
    press(desktop, shownAt(fit, barPoint(250)));
    EXPECT_TRUE(engine->isSeeking());
    EXPECT_EQ(engine->seekPosition(), secondsAt(barPoint(250), 100));
    drag(desktop, shownAt(fit, barPoint(500)));
    const int target = secondsAt(barPoint(500), 100);
    EXPECT_EQ(engine->seekPosition(), target);
    release(desktop, shownAt(fit, barPoint(500)));
    EXPECT_FALSE(engine->isSeeking());
    EXPECT_EQ(global->playQueue()->elapsed, target);
    // The bands beside the picture continue its edge; a tap there touches nothing.
    EXPECT_EQ(large.pixelColor(5, 370), small.pixelColor(0, 185));
    press(desktop, QPoint(5, 370));
    EXPECT_EQ(desktop->pressedButton(), -1);
    release(desktop, QPoint(5, 370));
    runUntil([&] { return engine->samplesPlayed() > 0; });
    EXPECT_EQ(state(), PlayStatePlaying);
}

TEST(PlayingLayout, HandheldSizesDrawDirectlyAndOtherSizesFitScaled)
{
    struct Case {
        const char* what;
        QSize view, window;
        int scale;
        QSize screen, buffer;
        QRect target;
    };
    const Case cases[] = {
        { "landscape 2", { 640, 380 }, { 640, 480 }, 2, { 640, 480 }, { 640, 380 }, { 0, 0, 640, 380 } },
        { "portrait 2", { 480, 482 }, { 480, 640 }, 2, { 480, 640 }, { 480, 482 }, { 0, 0, 480, 482 } },
        { "landscape 1", { 320, 190 }, { 320, 240 }, 1, { 320, 240 }, { 320, 190 }, { 0, 0, 320, 190 } },
        { "portrait 1", { 240, 200 }, { 240, 320 }, 1, { 240, 320 }, { 240, 200 }, { 0, 0, 240, 200 } },
        { "handheld width, too tall", { 640, 400 }, { 640, 500 }, 2, { 640, 480 }, { 640, 380 },
            { 0, 10, 640, 380 } },
        { "desktop landscape", { 1280, 740 }, { 1280, 900 }, 2, { 640, 480 }, { 640, 380 },
            { 17, 0, 1246, 740 } },
        { "desktop portrait", { 900, 1100 }, { 900, 1280 }, 2, { 480, 640 }, { 480, 540 },
            { 0, 43, 900, 1013 } },
        { "smaller than scale 1", { 300, 150 }, { 300, 250 }, 1, { 320, 240 }, { 320, 190 },
            { 23, 0, 253, 150 } },
        { "no size", { 0, 0 }, { 0, 0 }, 2, { 640, 480 }, { 640, 380 }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlayingLayout fit = PlayingLayout::choose(c.view, c.window, c.scale);
        EXPECT_EQ(fit.screen(), c.screen);
        EXPECT_EQ(fit.buffer(), c.buffer);
        EXPECT_EQ(fit.target(), c.target);
        if (fit.target().isEmpty()) {
            EXPECT_EQ(fit.toBuffer(QPointF(5, 5)), QPoint(-1, -1));
            continue;
        }
        // Corners and middle of the buffer come back from where they show (to a pixel when the
        // picture is shrunk, as view pixels then cover more than one), and the view rectangle of
        // a buffer pixel covers that place.
        const QSize b = fit.buffer();
        const int slack = fit.target().width() < b.width() ? 1 : 0;
        for (const QPoint p :
            { QPoint(0, 0), QPoint(b.width() - 1, b.height() - 1), QPoint(b.width() / 2, 7) }) {
            const QPoint shown = shownAt(fit, p);
            EXPECT_TRUE(fit.target().contains(shown));
            const QPoint back = fit.toBuffer(QPointF(shown));
            EXPECT_LE(std::abs(back.x() - p.x()), slack);
            EXPECT_LE(std::abs(back.y() - p.y()), slack);
            EXPECT_TRUE(fit.toView(QRect(p, QSize(1, 1))).contains(shown));
        }
    }
}

} // namespace
