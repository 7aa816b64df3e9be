// A held key read as one held key: key events as the X server's repeat gives them (a release and a
// press with one time stamp, flagged as auto-repeat or not, as the window system happened to read
// them) go through the application's filter to a window, which records what reaches it. The wait
// for a press that never comes is ended by hand (releaseHeld), as the filter's timer ends it.
#include "platform/KeyRepeat.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

QGuiApplication& app()
{
    static int argc = 1;
    static char name[] = "platform_key_repeat_test";
    static char* argv[] = { name, nullptr };
    static QGuiApplication* instance = new QGuiApplication(argc, argv);
    return *instance;
}

// "p" or "r" for a press or a release, "+" when flagged as auto-repeat, then the time stamp;
// "*" stands for the moment the filter's wait runs out.
struct Step {
    char kind; // 'p', 'r' or '*'
    bool autoRepeat;
    unsigned long timestamp;
    int key = Qt::Key_Right;
};

class RecordingWindow : public QWindow {
public:
    std::vector<std::string> seen;

protected:
    void keyPressEvent(QKeyEvent* event) override { record("p", event); }
    void keyReleaseEvent(QKeyEvent* event) override { record("r", event); }

private:
    void record(const char* kind, const QKeyEvent* event)
    {
        std::string text = kind;
        if (event->isAutoRepeat())
            text += "+";
        text += std::to_string(event->timestamp());
        if (event->key() != Qt::Key_Right)
            text += "/" + std::to_string(event->key());
        seen.push_back(text);
    }
};

std::vector<std::string> run(const std::vector<Step>& steps)
{
    app();
    RecordingWindow window;
    platform::KeyRepeatFilter filter(&app());
    for (const Step& step : steps) {
        if (step.kind == '*') {
            filter.releaseHeld();
            continue;
        }
        QKeyEvent event(step.kind == 'p' ? QEvent::KeyPress : QEvent::KeyRelease, step.key, Qt::NoModifier,
            113, 0, 0, QString(), step.autoRepeat);
        event.setTimestamp(step.timestamp);
        QCoreApplication::sendEvent(&window, &event);
    }
    filter.releaseHeld();
    return window.seen;
}

TEST(KeyRepeatTest, RepeatPairsReachTheWindowFlaggedWhateverTheWindowSystemFlagged)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        // As a desktop's X server and window system gave a held key: half the pairs unflagged.
        { "a held key",
            { { 'p', false, 100 }, { 'r', false, 760 }, { 'p', false, 760 }, { 'r', true, 800 },
                { 'p', true, 800 }, { 'r', false, 840 }, { 'p', false, 840 }, { 'r', false, 900 } },
            { "p100", "r+760", "p+760", "r+800", "p+800", "r+840", "p+840", "r900" } },
        { "a tap", { { 'p', false, 100 }, { 'r', false, 180 } }, { "p100", "r180" } },
        { "two taps", { { 'p', false, 100 }, { 'r', false, 180 }, { 'p', false, 300 }, { 'r', false, 380 } },
            { "p100", "r180", "p300", "r380" } },
        // The wait ran out before the press of the pair came: the key still reads as held.
        { "a press later than the wait",
            { { 'p', false, 100 }, { 'r', false, 760 }, { '*', false, 0 }, { 'p', false, 760 },
                { 'r', false, 900 } },
            { "p100", "r760", "p+760", "r900" } },
        { "another key with the same time stamp",
            { { 'p', false, 100 }, { 'r', false, 180 }, { 'p', false, 180, Qt::Key_Left } },
            { "p100", "r180", "p180/" + std::to_string(Qt::Key_Left) } },
        // Events the program made itself carry no time stamp and are never held back.
        { "no time stamps", { { 'p', false, 0 }, { 'r', false, 0 }, { 'p', false, 0 } },
            { "p0", "r0", "p0" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.steps), c.seen) << c.name;
}

TEST(KeyRepeatTest, AReleaseWaitsForWhatComesAfterIt)
{
    app();
    RecordingWindow window;
    platform::KeyRepeatFilter filter(&app());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, 113, 0, 0);
    press.setTimestamp(100);
    QCoreApplication::sendEvent(&window, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, 113, 0, 0);
    release.setTimestamp(180);
    QCoreApplication::sendEvent(&window, &release);
    EXPECT_TRUE(filter.isHolding());
    EXPECT_EQ(window.seen, std::vector<std::string>({ "p100" }));
    filter.releaseHeld();
    EXPECT_FALSE(filter.isHolding());
    EXPECT_EQ(window.seen, std::vector<std::string>({ "p100", "r180" }));
}

} // namespace
