// The remote control's buttons: which playback command each press, hold and release gives, with
// and without a button held before, through a recording command sink.
#include "player/core/RemoteControl.h"

#include "player/core/PlayControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sends button messages to a remote control and compares the commands it gives with tables of
// expected ones. Both callbacks write into one list, so the order of ordinary commands and
// deferred plays is checked together; this marker must therefore differ from every command number.
// Single messages are tried with and without an earlier hold, then whole sequences. The hold is
// one flag for all buttons: a message with pressed and held at 1 sets it, a release clears it, and
// a press without hold leaves it as it was.
constexpr int kPlayWhenReady = -100; // recorded for a deferred play or pause

struct Recorder {
    std::vector<int> seen;
    // The callbacks capture this recorder's address, so a recorder must stay where it was made; a
    // copy would still write to the first one's list.
    RemoteControl remote { [this](int command) { seen.push_back(command); },
        [this] { seen.push_back(kPlayWhenReady); } };
};

TEST(RemoteControlTest, ButtonsGiveTheirCommands)
{
    struct Case {
        bool heldBefore; // a forward button was held before the message
        int button, pressed, held;
        std::vector<int> commands;
        // Checked as well as the commands, because some messages change only the flag: a held play
        // gives no command but leaves the hold set.
        bool heldAfter;
    };
    // Volume up acts on a held press too, so it repeats, while play and mute act on a plain press.
    // The numbers 7 and -1 belong to no button and must do nothing.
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
        // A new recorder for each row keeps the hold left by one row out of the next.
        Recorder recorder;
        if (c.heldBefore)
            recorder.remote.handle(RemoteControl::ButtonForward, 1, 1);
        // Making the hold records a fast forward of its own, which is dropped so that only the
        // tested message counts.
        recorder.seen.clear();
        recorder.remote.handle(c.button, c.pressed, c.held);
        // The row's values are spelled out because the table has no names to tell a failing row
        // by.
        const std::string where = "button " + std::to_string(c.button) + " pressed "
            + std::to_string(c.pressed) + " held " + std::to_string(c.held) + " before "
            + std::to_string(c.heldBefore);
        EXPECT_EQ(recorder.seen, c.commands) << where;
        EXPECT_EQ(recorder.remote.isHeld(), c.heldAfter) << where;
    }
}

TEST(RemoteControlTest, HeldForwardSeeksUntilItsReleaseThenSkipsAgain)
{
    // Five messages give four commands: each held press seeks, the first release ends the seek,
    // the plain press gives nothing, and its release skips since no hold is left.
    Recorder recorder;
    RemoteControl& remote = recorder.remote;
    remote.handle(RemoteControl::ButtonForward, 1, 1);
    remote.handle(RemoteControl::ButtonForward, 1, 1);
    remote.handle(RemoteControl::ButtonForward, 0, 0);
    remote.handle(RemoteControl::ButtonForward, 1, 0);
    remote.handle(RemoteControl::ButtonForward, 0, 0);
    EXPECT_EQ(recorder.seen, std::vector<int>({ CmdFastForward, CmdFastForward, CmdEndSeek, CmdNext }));
}

// Whole presses as the remote sends them: the held state set by one button decides what the next
// release or mute does, whichever button that is.
TEST(RemoteControlTest, SequencesGiveTheirCommands)
{
    // The fields are in the order handle() takes them, so { Back, 1, 1 } is a held press and {
    // Back, 0, 0 } a release.
    struct Message {
        int button, pressed, held;
    };
    struct Case {
        const char* name;
        std::vector<Message> messages;
        std::vector<int> commands;
        bool heldAfter;
    };
    constexpr int Fwd = RemoteControl::ButtonForward;
    constexpr int Back = RemoteControl::ButtonBack;
    constexpr int Mute = RemoteControl::ButtonMute;
    constexpr int Play = RemoteControl::ButtonPlay;
    constexpr int Up = RemoteControl::ButtonVolumeUp;
    // In the last row the held back press rewinds and sets the hold, the mute release clears it
    // without a command, and the back release then finds no hold and gives CmdPrevious instead of
    // CmdEndSeek.
    const Case cases[] = {
        { "quick back press", { { Back, 1, 0 }, { Back, 0, 0 } }, { CmdPrevious }, false },
        { "held back seeks back until released",
            { { Back, 1, 0 }, { Back, 1, 1 }, { Back, 1, 1 }, { Back, 0, 0 } },
            { CmdRewind, CmdRewind, CmdEndSeek }, false },
        { "mute refused while forward is held, accepted after its release",
            { { Fwd, 1, 1 }, { Mute, 1, 0 }, { Fwd, 0, 0 }, { Mute, 1, 0 } },
            { CmdFastForward, CmdEndSeek, CmdMute }, false },
        { "a held volume button makes the next forward release end a seek", { { Up, 1, 1 }, { Fwd, 0, 0 } },
            { CmdVolumeUp, CmdEndSeek }, false },
        { "a press without hold keeps a hold already made", { { Fwd, 1, 1 }, { Fwd, 1, 0 }, { Mute, 1, 0 } },
            { CmdFastForward }, true },
        { "play waits for the start, once per press", { { Play, 1, 0 }, { Play, 0, 0 }, { Play, 1, 0 } },
            { kPlayWhenReady, kPlayWhenReady }, false },
        { "a release of another button clears the hold", { { Back, 1, 1 }, { Mute, 0, 0 }, { Back, 0, 0 } },
            { CmdRewind, CmdPrevious }, false },
    };
    for (const Case& c : cases) {
        Recorder recorder;
        // All messages of a row go to the same remote, since the hold carried from one to the next
        // is what is tested.
        for (const Message& m : c.messages)
            recorder.remote.handle(m.button, m.pressed, m.held);
        EXPECT_EQ(recorder.seen, c.commands) << c.name;
        EXPECT_EQ(recorder.remote.isHeld(), c.heldAfter) << c.name;
    }
}

} // namespace
