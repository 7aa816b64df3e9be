// One view's keys as actions, shared by the browser, the playing view and the display-off and
// full-screen covers: the key table turns a key event into the view's action, and the action runs.
// The playback actions each view forwards are a table here (an action's number is its playback
// command's), so a seek that a held key opens is ended by its release in every view; the view
// registers handlers only for the actions of its own. A held key seeks one step per
// HeldSeekIntervalMs, whatever the keyboard's repeat rate. Qt thread only.
#pragma once

#include <functional>
#include <map>
#include <vector>

class QKeyEvent;

class KeyActionDispatcher {
public:
    using CommandSink = std::function<void(int command)>;
    using Handler = std::function<void()>;

    // A held previous or next key moves the seek one step per this many milliseconds, as a held
    // button of the control panel does: a keyboard repeats far faster (25 times a second on a
    // desktop), and the steps grow, so a tune would be crossed in a moment. Repeats that come
    // sooner give no action.
    static constexpr int HeldSeekIntervalMs = 200;

    // `view` is a ViewIndex; `sink` takes the view's playback actions as commands.
    KeyActionDispatcher(int view, CommandSink sink);

    // The action the view handles itself; it replaces any earlier handler of that action.
    void setHandler(int action, Handler handler);

    // The playback actions `view` forwards to its command sink, in ascending order.
    static std::vector<int> commandActions(int view);

    // The action of a key in the player's codes for this view (ActionNotMapped: the view handles
    // the key itself).
    int actionFor(int key, bool pressed, bool autoRepeat, int state) const;
    // The same for a key event, with the seek steps of a held key paced by the events' time
    // stamps (HeldSeekIntervalMs; an event without a time stamp is never held back).
    int actionFor(const QKeyEvent& event, bool pressed) const;

    // Runs an action: ActionNone does nothing, a playback action goes to the sink, any other to
    // its handler; one the view has no use for is logged and dropped.
    void run(int action) const;

    // actionFor, then for a mapped key run and accept the event (a release of a mapped key, action
    // none, is taken too, so that it travels no further). False for a key the view handles itself;
    // the event is then left as it was.
    bool dispatch(QKeyEvent* event, bool pressed) const;

private:
    int view_;
    CommandSink sink_;
    std::map<int, Handler> handlers_;
    mutable unsigned long long lastSeekStep_ = 0; // time stamp of the last key seek step, 0: none
};
