// The playing screen inside the main window while a tune plays: the playing view's bar seeks,
// the display-off cover and the full-screen view come and go with their flags, and a held key
// on either ends its seek phase; the display comes back from the cover through the platform's
// display (a tap, the cover's close), and the view has the keys again after a menu.
#include "tests/player/ui/playing/PlayingScreenFixture.h"

#include "player/ui/playing/AudioWidget.h"
#include "player/ui/playing/BlankWidget.h"
#include "player/ui/playing/FullscreenWidget.h"
#include "player/ui/playing/PanelWidget.h"
#include "player/ui/window/TuneDeck.h"
#include "platform/DisplayWatcher.h"

#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>

namespace {

using playingtest::PlayingScreenTest;

class MainWindowPlayingTest : public PlayingScreenTest {
protected:
    void SetUp() override
    {
        PlayingScreenTest::SetUp();
        global->currentView = 0;
        window = std::make_unique<TuneDeck>(*global);
        global->mediaSelector = &browser; // the engine plays what the test chooses
        window->resize(480, 640);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kXServerExposeTimeoutMs));
    }
    void TearDown() override
    {
        engine->control(CmdStop);
        global->playControl = nullptr; // the fixture owns the engine, not the window
        window.reset();
        QCoreApplication::processEvents();
        global->playControl = engine.get();
        PlayingScreenTest::TearDown();
    }
    void expectPlayingOn()
    {
        EXPECT_FALSE(engine->isSeeking());
        EXPECT_FALSE(engine->isPaused());
        EXPECT_EQ(state(), PlayStatePlaying);
    }

    std::unique_ptr<TuneDeck> window;
};

TEST_F(MainWindowPlayingTest, SeeksEndInTheViewUnderTheCoverAndInFullScreen)
{
    playLongTune();
    global->eventMsg()->setView(1);
    AudioWidget* view = window->audioWidget();
    ASSERT_TRUE(view->isVisible());
    EXPECT_TRUE(window->panelWidget()->isVisible());
    // The window as it shows the playing screen, for a look (tests/playing-grabs).
    runUntil([&] { return skin.count("drawNextFile", 0) > 0; });
    const QString out = qEnvironmentVariable("LUMEN_BINARY_DIR") + "/tests/playing-grabs";
    QDir().mkpath(out);
    const QString platform = QGuiApplication::platformName();
    EXPECT_TRUE(window->grab().save(out + "/main-window-" + platform + ".png"));

    // The bar: press seeks, release ends the seek.
    const QPoint onBar = skin.progressRect().center();
    press(view, onBar);
    EXPECT_TRUE(engine->isSeeking());
    EXPECT_EQ(engine->seekPosition(), skin.getProgressPos(0, onBar) * 100 / 1000);
    release(view, onBar);
    expectPlayingOn();

    // The display goes off twice and gets one cover, which takes the keys.
    global->eventMsg()->setDisplayOff(1);
    QPointer<BlankWidget> cover = window->blankWidget();
    ASSERT_NE(cover, nullptr);
    global->eventMsg()->setDisplayOff(1, true);
    EXPECT_EQ(window->blankWidget(), cover.data());
    bool seeking = false;
    holdKey(cover, Qt::Key_Right, 2, [&] { seeking = engine->isSeeking(); });
    EXPECT_TRUE(seeking);
    expectPlayingOn();
    global->eventMsg()->setDisplayOff(0);
    EXPECT_EQ(window->blankWidget(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // goes once the loop comes round
    EXPECT_TRUE(cover.isNull());

    // Full screen: the held key ends its seek there too, and a tap goes back.
    global->eventMsg()->setFullscreen(1);
    QPointer<FullscreenWidget> fullscreen = window->fullscreenWidget();
    ASSERT_NE(fullscreen, nullptr);
    seeking = false;
    holdKey(fullscreen, Qt::Key_Left, 2, [&] { seeking = engine->isSeeking(); });
    EXPECT_TRUE(seeking);
    expectPlayingOn();
    // While full screen is shown the playing view draws nothing.
    skin.calls.clear();
    global->eventMsg()->sendEvent(EvPlayTime, 3, 1);
    EXPECT_EQ(skin.count("drawPlayTime", 0), 0);
    press(fullscreen, QPoint(5, 5));
    release(fullscreen, QPoint(5, 5));
    EXPECT_EQ(global->fullscreenFlag, 0);
    EXPECT_EQ(window->fullscreenWidget(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(fullscreen.isNull());
    // Back in the playing view, the strip and the view are drawn whole again.
    EXPECT_EQ(skin.count("drawBackground", 1), 1);
    runUntil([&] { return skin.count("drawBackground", 0) > 0; });
}

// The display's owner answers the display-off command; a cover the window manager closes lights
// the display (else the command would find it off and change nothing again), and a tap on the
// cover lights it once the tap is done with.
TEST_F(MainWindowPlayingTest, TheDisplayComesBackFromTheCover)
{
    platform::DisplayWatcher display;
    global->eventMsg()->setView(1);
    engine->control(CmdDisplayOff);
    QPointer<BlankWidget> cover = window->blankWidget();
    ASSERT_NE(cover, nullptr);
    cover->close();
    EXPECT_EQ(window->blankWidget(), nullptr);
    EXPECT_EQ(global->displayOffFlag, 0);

    engine->control(CmdDisplayOff);
    cover = window->blankWidget();
    ASSERT_NE(cover, nullptr);
    ASSERT_NE(cover->windowHandle(), nullptr);
    for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
        QMouseEvent event(type, QPointF(5, 5), cover->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(cover->windowHandle(), &event);
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window->blankWidget(), nullptr);
    EXPECT_EQ(global->displayOffFlag, 0);
}

// A menu of the bar opened with a tap and closed with Escape leaves the keys where they were: the
// next Escape reaches the playing view, not the bar.
TEST_F(MainWindowPlayingTest, AfterAMenuClosedWithEscapeTheViewHasTheKeys)
{
    global->eventMsg()->setView(1);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), kXServerExposeTimeoutMs));
    AudioWidget* view = window->audioWidget();
    view->setFocus();
    QMenuBar* bar = window->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    for (QAction* title : bar->actions()) {
        if (!title->isEnabled() || !title->menu())
            continue;
        SCOPED_TRACE(title->text().toStdString());
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return title->menu()->isVisible(); }, kXServerExposeTimeoutMs));
        QTest::keyClick(title->menu(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !title->menu()->isVisible(); }, kXServerExposeTimeoutMs));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(QApplication::focusWidget(), view);
    }
}

} // namespace
