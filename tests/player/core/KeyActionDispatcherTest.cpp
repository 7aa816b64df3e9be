// The views' key dispatch without a window: key presses, holds and releases in the player's codes
// through each view's column of the key table, seen as the playback commands its sink receives and
// the actions its own handlers run.
#include "player/core/KeyActionDispatcher.h"

#include "player/core/KeyTable.h"
#include "player/core/PlayControl.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kHandled = 1000; // recorded as kHandled + action for an action a view handler ran

struct Recorder {
    explicit Recorder(int view)
        : keys(view, [this](int command) { seen.push_back(command); })
    {
        for (int action = ActionNone; action <= ActionLeaveFullscreen; ++action)
            keys.setHandler(action, [this, action] { seen.push_back(kHandled + action); });
    }

    // Press (with `repeats` auto-repeated presses, as a held key gives) and release; the
    // actions the key table gave, in order.
    std::vector<int> tap(int key, int repeats = 0, int state = 0)
    {
        std::vector<int> actions;
        actions.push_back(keys.actionFor(key, true, false, state));
        for (int i = 0; i < repeats; ++i)
            actions.push_back(keys.actionFor(key, true, true, state));
        actions.push_back(keys.actionFor(key, false, false, state));
        for (int action : actions) {
            if (action != ActionNotMapped)
                keys.run(action);
        }
        return actions;
    }

    std::vector<int> seen;
    KeyActionDispatcher keys;
};

class KeyActionDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override { resetKeyTable(); }
    void TearDown() override { resetKeyTable(); }
};

TEST_F(KeyActionDispatcherTest, KeysGiveTheirViewsCommandsAndActions)
{
    struct Case {
        const char* name;
        int view, key, repeats, state;
        std::vector<int> seen;
    };
    const Case cases[] = {
        { "playing: next on release", ViewPlaying, KeyRight, 0, 0, { ActionNext } },
        { "playing: held next seeks, release ends it", ViewPlaying, KeyRight, 2, 0,
            { ActionFastForward, ActionFastForward, ActionEndSeek } },
        { "playing: escape goes back to the list", ViewPlaying, KeyEscape, 0, 0,
            { kHandled + ActionBackToList } },
        { "playing: delete puts the display off", ViewPlaying, KeyDelete, 0, 0, { ActionDisplayOff } },
        { "playing: return plays or pauses", ViewPlaying, KeyReturn, 0, 0, { ActionPlayPause } },
        { "display off: held previous seeks back", ViewDisplayOff, KeyLeft, 1, 0,
            { ActionRewind, ActionEndSeek } },
        { "display off: up is volume up", ViewDisplayOff, KeyUp, 0, 0, { ActionVolumeUp } },
        { "display off: escape does nothing", ViewDisplayOff, KeyEscape, 0, 0, {} },
        { "full screen: held next seeks", ViewFullscreen, KeyRight, 1, 0,
            { ActionFastForward, ActionEndSeek } },
        { "full screen: escape leaves", ViewFullscreen, KeyEscape, 0, 0,
            { kHandled + ActionLeaveFullscreen } },
        { "list: right opens", ViewList, KeyRight, 0, 0, { kHandled + ActionOpen } },
        { "list: left goes up a folder", ViewList, KeyLeft, 0, 0, { kHandled + ActionParentFolder } },
        { "list: escape stops", ViewList, KeyEscape, 0, 0, { kHandled + ActionStop } },
        { "list: tab moves the focus on", ViewList, KeyTab, 0, 0, { kHandled + ActionChangeFocus } },
        { "list: shift tab moves it back", ViewList, KeyTab, 0, KeyStateShift,
            { kHandled + ActionFocusBackward } },
        { "list: delete puts the display off", ViewList, KeyDelete, 0, 0, { ActionDisplayOff } },
        { "list: up is the list's own", ViewList, KeyUp, 0, 0, {} },
        { "a key outside the table", ViewPlaying, 'a', 0, 0, {} },
    };
    for (const Case& c : cases) {
        Recorder recorder(c.view);
        recorder.tap(c.key, c.repeats, c.state);
        EXPECT_EQ(recorder.seen, c.seen) << c.name;
    }
}

TEST_F(KeyActionDispatcherTest, KeysTheViewHandlesItselfAreNotMapped)
{
    struct Case {
        int view, key;
    };
    const Case cases[] = { { ViewList, KeyUp }, { ViewList, KeyDown }, { ViewList, KeyShuttleUp },
        { ViewPlaying, KeyTab }, { ViewFullscreen, 'a' } };
    for (const Case& c : cases) {
        Recorder recorder(c.view);
        for (int action : recorder.tap(c.key))
            EXPECT_EQ(action, ActionNotMapped) << "view " << c.view << " key " << c.key;
    }
}

// Whatever the preferences make of the table, a key that seeks in a view also ends the seek there
// on its release: a view that dropped the end would leave playback paused in the seek.
TEST_F(KeyActionDispatcherTest, EveryHeldKeyThatSeeksEndsItsSeek)
{
    for (int mode = 0; mode < 3; ++mode) {
        resetKeyTable();
        setCursorKeyMode(mode);
        setShuttleKeyMode(mode);
        for (int view = 0; view < ViewCount; ++view) {
            for (int device = 0; device < 2; ++device) {
                setKeyDevice(device);
                for (int row = 0; row < keyTableRowCount; ++row) {
                    Recorder recorder(view);
                    recorder.tap(keyTable[row].key, 2);
                    const bool seeks = !recorder.seen.empty()
                        && (recorder.seen.front() == ActionFastForward
                            || recorder.seen.front() == ActionRewind);
                    if (!seeks)
                        continue;
                    EXPECT_EQ(recorder.seen.back(), ActionEndSeek)
                        << "mode " << mode << " view " << view << " key " << keyTable[row].key;
                }
            }
        }
    }
}

// A held key seeks one step per interval whatever the keyboard's repeat rate (a desktop repeats 25
// times a second, and each step is 5 s or more): the repeats between steps give nothing, and the
// release still ends the seek. Time stamps are the key events' own.
TEST_F(KeyActionDispatcherTest, AHeldKeySeeksAtItsOwnPace)
{
    static int argc = 1;
    static char name[] = "player_key_actions_test";
    static char* argv[] = { name, nullptr };
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
    struct Case {
        const char* name;
        int view, qtKey;
        unsigned long firstRepeat, repeatEvery;
        int repeats;
        std::vector<int> seen;
    };
    constexpr int Interval = KeyActionDispatcher::HeldSeekIntervalMs;
    const Case cases[] = {
        { "a desktop's repeat: a step every fifth", ViewPlaying, Qt::Key_Right, 1660, 40, 11,
            { ActionFastForward, ActionFastForward, ActionFastForward, ActionEndSeek } },
        { "a slow repeat: a step each", ViewPlaying, Qt::Key_Left, 1660, Interval + 50, 3,
            { ActionRewind, ActionRewind, ActionRewind, ActionEndSeek } },
        { "display off", ViewDisplayOff, Qt::Key_Right, 1660, 40, 6,
            { ActionFastForward, ActionFastForward, ActionEndSeek } },
        { "no time stamps: a step each", ViewPlaying, Qt::Key_Right, 0, 0, 3,
            { ActionFastForward, ActionFastForward, ActionFastForward, ActionEndSeek } },
    };
    for (const Case& c : cases) {
        Recorder recorder(c.view);
        const auto send = [&recorder](QEvent::Type type, int key, bool autoRepeat, unsigned long at) {
            QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
            event.setTimestamp(at);
            recorder.keys.dispatch(&event, type == QEvent::KeyPress);
        };
        send(QEvent::KeyPress, c.qtKey, false, c.firstRepeat ? 1000 : 0);
        for (int i = 0; i < c.repeats; ++i) {
            const unsigned long at = c.firstRepeat ? c.firstRepeat + i * c.repeatEvery : 0;
            send(QEvent::KeyRelease, c.qtKey, true, at);
            send(QEvent::KeyPress, c.qtKey, true, at);
        }
        send(QEvent::KeyRelease, c.qtKey, false,
            c.firstRepeat ? c.firstRepeat + c.repeats * c.repeatEvery : 0);
        EXPECT_EQ(recorder.seen, c.seen) << c.name;
    }
}

TEST_F(KeyActionDispatcherTest, AnActionWithoutAHandlerIsDropped)
{
    std::vector<int> commands;
    KeyActionDispatcher keys(ViewPlaying, [&commands](int command) { commands.push_back(command); });
    keys.run(ActionLeaveFullscreen);
    keys.run(ActionSwitchList);
    keys.run(ActionNone);
    keys.run(CmdStop);
    EXPECT_EQ(commands, std::vector<int>({ CmdStop }));
}

} // namespace
