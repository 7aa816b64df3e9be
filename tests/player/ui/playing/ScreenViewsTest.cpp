// The full-screen view and the display-off cover over a tune that plays (held keys end their
// seek in both, taps leave full screen and do nothing on the cover, the cover's keys without a
// display-off action and its close ask for the display, the shown picture outlives the store's),
// and grabs of the whole playing screen at the handheld's sizes.
#include "tests/player/ui/playing/PlayingScreenFixture.h"

#include "player/ui/playing/AudioWidget.h"
#include "player/ui/playing/BlankWidget.h"
#include "player/ui/playing/FullscreenWidget.h"
#include "player/ui/playing/PanelWidget.h"
#include "platform/MessageChannel.h"

#include <QDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

using playingtest::PlayingScreenTest;
using playingtest::shownAt;

// Pictures by position: one per started ten seconds, each a distinct size; like the store, it
// hands a picture out only when it changed, unless forced, and drops its pictures on clear().
class FakePictures : public EffectPictureSource {
public:
    QImage imageAt(int seconds, bool force) override
    {
        ++asked;
        const int slot = seconds / 10;
        if (!force && slot == lastSlot)
            return QImage();
        lastSlot = slot;
        if (!pictures.contains(slot)) {
            QImage picture(20 + slot, 10, QImage::Format_RGB32);
            picture.fill(QColor::fromHsv((slot * 40) % 360, 200, 220));
            pictures.insert(slot, picture);
        }
        return pictures.value(slot);
    }
    QImage noEffectImage() override { return QImage(); }
    void forgetCurrent() override { lastSlot = -1; }
    void clear()
    {
        pictures.clear();
        lastSlot = -1;
    }

    QMap<int, QImage> pictures;
    int lastSlot = -1;
    int asked = 0;
};

class ScreenViewsTest : public PlayingScreenTest {
protected:
    void SetUp() override
    {
        PlayingScreenTest::SetUp();
        playing::setEffectPictureSource(&pictures);
    }
    FakePictures pictures;
};

TEST_F(ScreenViewsTest, HeldKeysEndTheirSeekInFullScreenAndUnderTheCover)
{
    playLongTune();
    FullscreenWidget fullscreen(*global);
    fullscreen.resize(320, 240);
    fullscreen.show();
    BlankWidget cover(*global);
    struct Case {
        const char* what;
        QWidget* view;
        int qtKey;
    };
    const Case cases[] = {
        { "full screen, right", &fullscreen, Qt::Key_Right },
        { "full screen, left", &fullscreen, Qt::Key_Left },
        { "display off, right", &cover, Qt::Key_Right },
        { "display off, left", &cover, Qt::Key_Left },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool seekingWhileHeld = false;
        holdKey(c.view, c.qtKey, 3, [&] { seekingWhileHeld = engine->isSeeking() && engine->isPaused(); });
        EXPECT_TRUE(seekingWhileHeld);
        EXPECT_FALSE(engine->isSeeking());
        EXPECT_FALSE(engine->isPaused());
        EXPECT_EQ(state(), PlayStatePlaying);
    }
    // Stop stays out of full screen: the key only writes its trace.
    key(&fullscreen, QEvent::KeyPress, Qt::Key_Delete, false);
    EXPECT_EQ(state(), PlayStatePlaying);
    engine->control(CmdStop);
}

TEST_F(ScreenViewsTest, ATapLeavesFullScreenAndDoesNothingOnTheCover)
{
    global->fullscreenFlag = 1;
    FullscreenWidget fullscreen(*global);
    fullscreen.resize(320, 240);
    fullscreen.show();
    press(&fullscreen, QPoint(10, 10));
    drag(&fullscreen, QPoint(20, 20));
    EXPECT_EQ(global->fullscreenFlag, 1);
    release(&fullscreen, QPoint(20, 20));
    EXPECT_EQ(global->fullscreenFlag, 0);
    EXPECT_EQ(countEvents(EvFullscreen, 0), 1);

    BlankWidget cover(*global);
    cover.resize(320, 240);
    cover.show();
    int clicks = 0;
    QObject::connect(&cover, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    const size_t before = events.size();
    press(&cover, QPoint(10, 10));
    release(&cover, QPoint(10, 10));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(events.size(), before);

    // A key without an assignment in the display-off column is left to others.
    QKeyEvent unassigned(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    unassigned.accept();
    QApplication::sendEvent(&cover, &unassigned);
    EXPECT_FALSE(unassigned.isAccepted());
    QKeyEvent none(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    none.ignore();
    QApplication::sendEvent(&cover, &none);
    EXPECT_TRUE(none.isAccepted());
}

// The device lights its display for a key that does nothing with the display off; the cover asks
// for it on a desktop, and so does a close of the cover by the window manager. A key that acts
// with the display off leaves it off.
TEST_F(ScreenViewsTest, TheCoversIdleKeysAndItsCloseAskForTheDisplay)
{
    platform::MessageChannel system(QStringLiteral("QPE/System"));
    QStringList asked;
    QObject::connect(&system, &platform::MessageChannel::receivedArgs,
        [&asked](const QString& message, const QVariantList& args) {
            if (message == QLatin1String("setBlankLCD(int)"))
                asked << args.value(0).toString();
        });
    BlankWidget cover(*global);
    struct Case {
        const char* name;
        int qtKey;
        bool lights;
    };
    const Case cases[] = {
        { "escape", Qt::Key_Escape, true },
        { "space", Qt::Key_Space, true },
        { "delete", Qt::Key_Delete, true },
        { "a key without a row", Qt::Key_A, true },
        { "return plays or pauses", Qt::Key_Return, false },
        { "up: volume", Qt::Key_Up, false },
        { "right: next on its release", Qt::Key_Right, false },
        { "alt: only the start of a combination", Qt::Key_Alt, false },
    };
    for (const Case& c : cases) {
        asked.clear();
        key(&cover, QEvent::KeyPress, c.qtKey, false);
        EXPECT_EQ(asked, c.lights ? QStringList { "0" } : QStringList {}) << c.name;
    }
    asked.clear();
    cover.show();
    cover.close();
    EXPECT_EQ(asked, QStringList { "0" });
}

TEST_F(ScreenViewsTest, TheFullScreenPictureFollowsThePositionAndOutlivesTheStore)
{
    global->playQueue()->elapsed = 25;
    FullscreenWidget fullscreen(*global);
    QObject::connect(global->eventMsg(), &EventMsg::sigEvent, &fullscreen, &FullscreenWidget::slotEventMsg);
    fullscreen.resize(320, 240);
    fullscreen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fullscreen, kXServerExposeTimeoutMs));
    EXPECT_EQ(fullscreen.shownPicture().width(), 22); // forced at start: the picture of 20..29 s

    struct Step {
        int seconds;
        int width; // of the picture shown after the tick
        bool redrawn;
    };
    const Step steps[]
        = { { 26, 22, false }, { 29, 22, false }, { 30, 23, true }, { 31, 23, false }, { 5, 20, true } };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.seconds);
        const int draws = skin.count("drawEffectImageFull");
        global->eventMsg()->sendEvent(EvPlayTime, s.seconds, 1);
        EXPECT_EQ(fullscreen.shownPicture().width(), s.width);
        EXPECT_EQ(skin.count("drawEffectImageFull") > draws, s.redrawn);
    }

    // The store lets its pictures go; the view still paints the one it shows.
    pictures.clear();
    fullscreen.repaint();
    EXPECT_EQ(skin.lastEffect.width(), 20);
    EXPECT_EQ(skin.lastEffect.pixel(0, 0), QColor::fromHsv(0, 200, 220).rgb());
}

// The playing view above its strip, at the handheld's sizes, grabbed into PNG files for a look
// (tests/playing-grabs under the build folder) and probed where the skin put its elements.
TEST_F(ScreenViewsTest, ThePlayingScreenIsWholeAtEverySize)
{
    PlayQueue& queue = *global->playQueue();
    for (const char* name : { "朝の歌.tdt", "昼の歌.tdt", "夕べの歌.tdt", "夜の歌.tdt" })
        queue.files << makeTune(QString::fromUtf8(name), tone(1, 1));
    ASSERT_TRUE(queue.setStartIndex(0));
    global->nextTitleOn = true;
    global->effectOn = true;
    queue.mediaInfo.title = QStringLiteral("春の海辺で聴く長いタイトルの歌");
    queue.mediaInfo.artist = QStringLiteral("架空の楽団");
    queue.length = 245;
    queue.elapsed = 83;
    const QString out = qEnvironmentVariable("LUMEN_BINARY_DIR") + "/tests/playing-grabs";
    QDir().mkpath(out);
    struct Size {
        const char* name;
        int width, height, scale;
    };
    const Size sizes[] = { { "portrait-1", 480, 640, 1 }, { "landscape-1", 640, 480, 1 },
        { "portrait-2", 960, 1280, 2 }, { "landscape-2", 1280, 960, 2 } };
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.name);
        global->resolutionScale = s.scale;
        QWidget page;
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* view = new AudioWidget(*global, &page);
        auto* panel = new PanelWidget(*global, &page);
        layout->addWidget(view, 1);
        layout->addWidget(panel);
        page.resize(s.width, s.height);
        page.show();
        QCoreApplication::processEvents();
        view->refreshAll();
        panel->redrawNow();
        // The effect picture and the next titles follow a moment later.
        const int titleDraws = skin.count("drawNextFile", 0);
        runUntil([&] { return skin.count("drawNextFile", 0) > titleDraws; });
        const QImage grab = page.grab().toImage();
        ASSERT_TRUE(grab.save(out + QStringLiteral("/%1.png").arg(QLatin1String(s.name))));

        // The strip keeps its height, the view takes the rest; the skin draws the view at a
        // handheld size, shown scaled in it, and the strip at its own size.
        EXPECT_EQ(panel->height(), PanelWidget::Height * s.scale);
        EXPECT_EQ(view->height() + panel->height(), s.height);
        const PlayingLayout& fit = view->layout();
        EXPECT_EQ(skin.sizes[0], fit.buffer());
        EXPECT_TRUE(view->rect().contains(fit.target()));
        EXPECT_EQ(skin.sizes[1], panel->size());
        // The progress bar shows a third of the tune done (83 of 245 s), at the view's place.
        const QRect bar = skin.progressRect();
        const auto shown = [&](int x, int y) { return grab.pixelColor(shownAt(fit, QPoint(x, y))); };
        EXPECT_EQ(shown(bar.left() + bar.width() / 4, bar.center().y()), QColor(60, 60, 200));
        EXPECT_EQ(shown(bar.left() + bar.width() * 3 / 4, bar.center().y()), QColor(200, 200, 255));
        // The next titles and the effect picture are there.
        EXPECT_EQ(skin.lastTitles.size(), 3);
        EXPECT_EQ(skin.lastTitles.value(0), QStringLiteral("1:昼の歌"));
        EXPECT_EQ(
            grab.pixel(shownAt(fit, skin.effectRect().center())), pictures.pictures.value(8).pixel(0, 0));
        // The strip's buttons sit below the view.
        const QPoint button = skin.buttonRect(0).topLeft() + QPoint(1, 1 + view->height());
        EXPECT_EQ(grab.pixelColor(button), QColor(180, 180, 200));
    }
}

} // namespace
