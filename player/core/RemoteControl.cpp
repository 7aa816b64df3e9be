// Remote-control buttons to playback commands.
#include "player/core/RemoteControl.h"

#include "player/core/PlayControl.h"

#include <utility>

// Turns each button message into at most one callback: play goes to playWhenReady_, the rest to
// command_ through send(), and an empty function is skipped. Forward and back act on release,
// because only then is it known whether the press became a hold; a plain press of either sends
// nothing.
RemoteControl::RemoteControl(std::function<void(int)> command, std::function<void()> playWhenReady)
    : command_(std::move(command))
    , playWhenReady_(std::move(playWhenReady))
{
}

void RemoteControl::send(int command)
{
    if (command_)
        command_(command);
}

void RemoteControl::handle(int button, int pressed, int held)
{
    const bool isPress = pressed != 0;
    const bool isHold = held != 0;
    const bool isRelease = !isPress && !isHold;
    switch (button) {
    case ButtonPlay:
        if (isPress && !isHold && playWhenReady_)
            playWhenReady_();
        break;
    case ButtonStop:
        if (isPress && !isHold)
            send(CmdStop);
        break;
    case ButtonForward:
        if (isPress && isHold)
            send(CmdFastForward);
        else if (isRelease)
            send(held_ ? CmdEndSeek : CmdNext);
        break;
    case ButtonBack:
        if (isPress && isHold)
            send(CmdRewind);
        else if (isRelease)
            send(held_ ? CmdEndSeek : CmdPrevious);
        break;
    case ButtonVolumeUp:
        if (isPress)
            send(CmdVolumeUp);
        break;
    case ButtonVolumeDown:
        if (isPress)
            send(CmdVolumeDown);
        break;
    case ButtonMute:
        if (isPress && !held_)
            send(CmdMute);
        break;
    default:
        break;
    }
    // Updated after the switch, so that a release still sees the hold it ends: forward with (1,0),
    // (1,1), (0,0) gives nothing, CmdFastForward, CmdEndSeek. A plain press leaves the mark alone.
    if (isHold)
        held_ = true;
    else if (!isPress)
        held_ = false;
}
