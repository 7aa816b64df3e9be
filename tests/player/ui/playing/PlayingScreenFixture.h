// The playing-screen tests' fixture: the headless player core of the engine tests (WAV output,
// the test decoder's tunes) under a widget application, the fake skin put in place, and helpers
// that press, drag and release on a widget and send keys as a held key sends them.
#pragma once

#include "tests/support/plugins/RecordingSkin.h"
#include "tests/support/player/EngineFixture.h"
#include "tests/support/player/TestApplication.h"

#include "player/ui/playing/PlayingLayout.h"
#include "player/ui/playing/PlayingSkin.h"

#include "player/core/KeyTable.h"
#include "tests/support/xserver/ExposeWait.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace playingtest {

// Where the playing view shows the middle of the back buffer's pixel `p`.
inline QPoint shownAt(const PlayingLayout& fit, const QPoint& p)
{
    const QRect t = fit.target();
    const QSize b = fit.buffer();
    return QPoint(t.x() + int((p.x() + 0.5) * t.width() / b.width()),
        t.y() + int((p.y() + 0.5) * t.height() / b.height()));
}

class PlayingScreenTest : public enginetest::EngineTest {
protected:
    void SetUp() override
    {
        playertest::testApplication<QApplication>();
        EngineTest::SetUp();
        resetKeyTable();
        playing::setSkinOverride(&skin);
        global->currentView = 1;
    }
    void TearDown() override
    {
        playing::setSkinOverride(nullptr);
        playing::setEffectPictureSource(nullptr);
        EngineTest::TearDown();
    }

    static void mouse(QWidget* widget, QEvent::Type type, const QPoint& point)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(point), widget->mapToGlobal(QPointF(point)),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    static void press(QWidget* w, const QPoint& p) { mouse(w, QEvent::MouseButtonPress, p); }
    static void drag(QWidget* w, const QPoint& p) { mouse(w, QEvent::MouseMove, p); }
    static void release(QWidget* w, const QPoint& p) { mouse(w, QEvent::MouseButtonRelease, p); }

    static void key(QWidget* widget, QEvent::Type type, int qtKey, bool autoRepeat)
    {
        QKeyEvent event(type, qtKey, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(widget, &event);
    }
    // A key held down long enough to repeat `repeats` times, then let go.
    static void holdKey(QWidget* widget, int qtKey, int repeats, const std::function<void()>& whileHeld = {})
    {
        key(widget, QEvent::KeyPress, qtKey, false);
        for (int i = 0; i < repeats; ++i) {
            key(widget, QEvent::KeyRelease, qtKey, true);
            key(widget, QEvent::KeyPress, qtKey, true);
        }
        if (whileHeld)
            whileHeld();
        key(widget, QEvent::KeyRelease, qtKey, false);
    }

    tdtone::Header tone(uint32_t seconds, uint32_t seed) const
    {
        tdtone::Header h;
        h.rateHz = kRate;
        h.frames = seconds * kRate;
        h.seed = seed;
        h.channels = 1;
        return h;
    }
    // Plays a long tune in real time and waits until sound has gone out.
    void playLongTune(uint32_t seconds = 100)
    {
        useWav(false);
        tune = tone(seconds, 7);
        play({ makeTune("long.tdt", tune) });
        runUntil([&] { return engine->samplesPlayed() > 0 || stopped(); });
        ASSERT_EQ(state(), PlayStatePlaying);
    }

    static constexpr uint32_t kRate = 32000;
    RecordingSkin skin;
    tdtone::Header tune;
};

} // namespace playingtest
