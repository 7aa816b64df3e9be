// The views' key dispatch without a window: key presses, holds and releases in the player's codes
// through each view's column of the key table, seen as the playback commands its sink receives and
// the actions its own handlers run.
#include "player/core/KeyActionDispatcher.h"

#include "player/core/KeyTable.h"
#include "player/core/PlayControl.h"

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
