// The remote control's buttons as playback commands. Each message names a button, whether it is
// pressed and whether it is held; a held forward or back button seeks, and its release then only
// ends the seek instead of skipping a tune. Mute is refused while another button is held. The
// window hands every message here unless one of its dialogs is open. Qt thread only.
#pragma once

#include <functional>

class RemoteControl {
public:
    // Buttons of the remote control.
    enum Button {
        ButtonPlay = 0,
        ButtonStop = 1,
        ButtonForward = 2,
        ButtonBack = 3,
        ButtonVolumeUp = 4,
        ButtonVolumeDown = 5,
        ButtonMute = 6
    };

    // `command` receives a playback command (ControlCommand); `playWhenReady` asks for play or
    // pause once the program's start has finished.
    RemoteControl(std::function<void(int)> command, std::function<void()> playWhenReady);

    void handle(int button, int pressed, int held);
    // Whether a message leaves its button down (pressed, or held) rather than let go.
    static bool isDown(int pressed, int held) { return pressed != 0 || held != 0; }
    // Whether a button is being held (set by a held message, cleared by a release).
    bool isHeld() const { return held_; }

private:
    void send(int command);

    std::function<void(int)> command_;
    std::function<void()> playWhenReady_;
    bool held_ = false;
};
