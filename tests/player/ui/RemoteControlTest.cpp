// The remote control's buttons: which playback command each press, hold and release gives, with
// and without a button held before, through a recording command sink.
#include "player/ui/window/RemoteControl.h"

#include "player/core/PlayControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kPlayWhenReady = -100; // recorded for a deferred play or pause

struct Recorder {
    std::vector<int> seen;
    RemoteControl remote { [this](int command) { seen.push_back(command); },
        [this] { seen.push_back(kPlayWhenReady); } };
};

TEST(RemoteControlTest, ButtonsGiveTheirCommands)
{
    struct Case {
        bool heldBefore; // a forward button was held before the message
        int button, pressed, held;
        std::vector<int> commands;
        bool heldAfter;
    };
    const Case cases[] = {
        { false, RemoteControl::ButtonPlay, 1, 0, { kPlayWhenReady }, false },
        { false, RemoteControl::ButtonPlay, 1, 1, {}, true },
        { false, RemoteControl::ButtonPlay, 0, 0, {}, false },
        { false, RemoteControl::ButtonStop, 1, 0, { CmdStop }, false },
        { false, RemoteControl::ButtonStop, 0, 0, {}, false },
        { false, RemoteControl::ButtonForward, 1, 1, { CmdFastForward }, true },
        { false, RemoteControl::ButtonForward, 1, 0, {}, false },
        // A quick press and release skips; the release of a held button only ends the seek.
        { false, RemoteControl::ButtonForward, 0, 0, { CmdNext }, false },
        { true, RemoteControl::ButtonForward, 0, 0, { CmdEndSeek }, false },
        { false, RemoteControl::ButtonBack, 1, 1, { CmdRewind }, true },
        { false, RemoteControl::ButtonBack, 0, 0, { CmdPrevious }, false },
        { true, RemoteControl::ButtonBack, 0, 0, { CmdEndSeek }, false },
        { false, RemoteControl::ButtonVolumeUp, 1, 0, { CmdVolumeUp }, false },
        { false, RemoteControl::ButtonVolumeUp, 1, 1, { CmdVolumeUp }, true },
        { false, RemoteControl::ButtonVolumeDown, 1, 0, { CmdVolumeDown }, false },
        { false, RemoteControl::ButtonVolumeDown, 0, 0, {}, false },
        { false, RemoteControl::ButtonMute, 1, 0, { CmdMute }, false },
        // Mute is refused while another button is held, which stays held.
        { true, RemoteControl::ButtonMute, 1, 0, {}, true },
        { false, 7, 1, 0, {}, false },
        { false, -1, 0, 0, {}, false },
    };
    for (const Case& c : cases) {
        Recorder recorder;
        if (c.heldBefore)
            recorder.remote.handle(RemoteControl::ButtonForward, 1, 1);
        recorder.seen.clear();
        recorder.remote.handle(c.button, c.pressed, c.held);
        const std::string where = "button " + std::to_string(c.button) + " pressed "
            + std::to_string(c.pressed) + " held " + std::to_string(c.held) + " before "
            + std::to_string(c.heldBefore);
        EXPECT_EQ(recorder.seen, c.commands) << where;
        EXPECT_EQ(recorder.remote.isHeld(), c.heldAfter) << where;
    }
}

TEST(RemoteControlTest, HeldForwardSeeksUntilItsReleaseThenSkipsAgain)
{
    Recorder recorder;
    RemoteControl& remote = recorder.remote;
    remote.handle(RemoteControl::ButtonForward, 1, 1);
    remote.handle(RemoteControl::ButtonForward, 1, 1);
    remote.handle(RemoteControl::ButtonForward, 0, 0);
    remote.handle(RemoteControl::ButtonForward, 1, 0);
    remote.handle(RemoteControl::ButtonForward, 0, 0);
    EXPECT_EQ(recorder.seen, std::vector<int>({ CmdFastForward, CmdFastForward, CmdEndSeek, CmdNext }));
}

} // namespace
