// The control strip over a tune that plays: taps step, holds repeat and seek, a hold let go
// anywhere ends its seek, the order button walks every play order, and time events draw even
// while a full draw is pending.
#include "tests/player/ui/playing/PlayingScreenFixture.h"

#include "player/ui/playing/PanelWidget.h"

namespace {

using playingtest::PlayingScreenTest;

// Drives a PanelWidget with synthetic mouse events against a headless engine and a recording skin,
// then checks the engine's state, the queue's position, the events sent and the skin calls
// recorded. A press, drag or release lands at a point taken from the fake skin's button
// rectangles, so the tests hold no layout of their own. Engine and player events travel back to
// the panel through the connection made in SetUp. The base fixture must be up before the panel
// exists and must outlive it, since the panel works on the fixture's global state and skin.
class PanelWidgetTest : public PlayingScreenTest {
protected:
    void SetUp() override
    {
        // The base set-up creates the QApplication, without which no QWidget may be built, and
        // puts the fake skin in place before the panel can ask for one.
        PlayingScreenTest::SetUp();
        panel = std::make_unique<PanelWidget>(*global);
        // Without this connection the panel would not hear the events that the time and volume
        // test sends.
        QObject::connect(global->eventMsg(), &EventMsg::sigEvent, panel.get(), &PanelWidget::slotEventMsg);
        panel->resize(480, 50);
        panel->show();
        panel->redrawNow();
    }
    void TearDown() override
    {
        // The panel goes first, while the skin override and the player state it refers to still
        // exist.
        panel.reset();
        PlayingScreenTest::TearDown();
    }
    QPoint on(int id) const { return skin.buttonRect(id).center(); }
    // Holds the button until the engine has seeked (the repeat started), then lets go at `at`.
    void holdUntilSeeking(int id, const QPoint& at)
    {
        press(panel.get(), on(id));
        // A hold turns into a seek only after some time, so the helper runs until the engine
        // reports it instead of assuming a delay.
        runUntil([&] { return engine->isSeeking(); });
        EXPECT_TRUE(panel->isRepeating());
        EXPECT_TRUE(engine->isPaused());
        // A release on the button itself needs no move; any other point is reached by a drag
        // first, as a sliding finger would.
        if (at != on(id))
            drag(panel.get(), at);
        release(panel.get(), at);
    }

    std::unique_ptr<PanelWidget> panel;
};

TEST_F(PanelWidgetTest, AHeldSeekButtonEndsItsSeekWhereverItIsLetGo)
{
    playLongTune();
    struct Case {
        const char* what;
        int button;
        bool offTheButton;
    };
    const Case cases[] = {
        { "fast forward, on the button", PanelWidget::ButtonNext, false },
        { "rewind, on the button", PanelWidget::ButtonPrevious, false },
        { "fast forward, slid off", PanelWidget::ButtonNext, true },
        { "rewind, slid off", PanelWidget::ButtonPrevious, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Events pile up over the loop, so each case compares against the count at its own start
        // rather than against zero.
        const int tuneChanges = countEvents(EvTuneChanged, 0);
        // The point (470, 5) lies near the top right corner of the 480 x 50 panel, away from the
        // button held.
        holdUntilSeeking(c.button, c.offTheButton ? QPoint(470, 5) : on(c.button));
        EXPECT_FALSE(engine->isSeeking());
        EXPECT_FALSE(engine->isPaused());
        EXPECT_EQ(state(), PlayStatePlaying);
        EXPECT_FALSE(panel->isRepeating());
        EXPECT_EQ(countEvents(EvTuneChanged, 0), tuneChanges); // a hold never steps to another tune
    }
    engine->control(CmdStop);
}

TEST_F(PanelWidgetTest, ShortTapsStepAndAReleaseElsewhereSendsNothing)
{
    useWav(false);
    // Three tunes leave room for a step too many: one tap moves the index from 0 to 1, and a
    // second step would show as 2.
    play({ makeTune("a.tdt", tone(60, 1)), makeTune("b.tdt", tone(60, 2)), makeTune("c.tdt", tone(60, 3)) });
    ASSERT_EQ(state(), PlayStatePlaying);
    PlayQueue& queue = *global->playQueue();

    press(panel.get(), on(PanelWidget::ButtonNext));
    release(panel.get(), on(PanelWidget::ButtonNext));
    EXPECT_EQ(queue.rawCurrentIndex(), 1);
    EXPECT_FALSE(engine->isSeeking());

    // Pressed on one button and let go on another, neither acts: the index stays at 1 and the stop
    // button does not stop the tune.
    press(panel.get(), on(PanelWidget::ButtonNext));
    drag(panel.get(), on(PanelWidget::ButtonStop));
    release(panel.get(), on(PanelWidget::ButtonStop));
    EXPECT_EQ(queue.rawCurrentIndex(), 1);
    EXPECT_EQ(state(), PlayStatePlaying);

    press(panel.get(), on(PanelWidget::ButtonPlayPause));
    release(panel.get(), on(PanelWidget::ButtonPlayPause));
    EXPECT_EQ(state(), PlayStatePaused);
    press(panel.get(), on(PanelWidget::ButtonStop));
    release(panel.get(), on(PanelWidget::ButtonStop));
    EXPECT_EQ(state(), PlayStateStopped);

    // The button shows pressed while held and released after.
    skin.calls.clear();
    press(panel.get(), on(PanelWidget::ButtonDisplayOff + 1));
    // The assertion guards the next line, which dereferences the recorded call; its field b holds
    // 1 for pressed and 0 for released.
    ASSERT_NE(skin.last("drawButton", 1), nullptr);
    EXPECT_EQ(skin.last("drawButton", 1)->b, 1);
    release(panel.get(), on(PanelWidget::ButtonDisplayOff + 1));
    EXPECT_EQ(skin.last("drawButton", 1)->b, 0);
}

TEST_F(PanelWidgetTest, SevenTapsOnTheOrderButtonWalkEveryOrderOnce)
{
    // The orders expected after each tap, starting from PlayOrderNormal; the seventh tap closes
    // the circle by coming back to it.
    const int walk[] = { PlayOrderRepeatAll, PlayOrderRandom, PlayOrderRandomRepeat, PlayOrderSingle,
        PlayOrderRepeatOne, PlayOrderSmartplay, PlayOrderNormal };
    global->playOrderMode = PlayOrderNormal;
    for (int expected : walk) {
        press(panel.get(), on(PanelWidget::ButtonPlayOrder));
        release(panel.get(), on(PanelWidget::ButtonPlayOrder));
        EXPECT_EQ(global->playOrderMode, expected);
        // Exactly one event per order shows that no tap announced an order twice.
        EXPECT_EQ(countEvents(EvPlayMode, expected), 1);
    }
}

TEST_F(PanelWidgetTest, TimeEventsDrawEvenWhileAFullDrawIsPending)
{
    global->playQueue()->length = 90;
    panel->releaseBuffer();
    panel->resize(480, 50);
    panel->drawAll(); // the buffer is back, the full draw still pending
    // Cleared after drawAll, so whatever is recorded from here on comes from the two events below.
    skin.calls.clear();
    global->eventMsg()->sendEvent(EvPlayTime, 30, 1);
    global->eventMsg()->notifyVolume(40);
    ASSERT_NE(skin.last("drawPlayTime", 1), nullptr);
    // The recorded call carries the queue's length of 90 in a and the event's 30 seconds in b.
    EXPECT_EQ(skin.last("drawPlayTime", 1)->a, 90);
    EXPECT_EQ(skin.last("drawPlayTime", 1)->b, 30);
    // The volume event, in contrast to the time event, draws nothing while the full draw is
    // pending.
    EXPECT_EQ(skin.count("drawVolume", 1), 0);
}

} // namespace
