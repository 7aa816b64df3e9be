// The views' playback actions and the key-to-action dispatch.
#include "player/core/KeyActionDispatcher.h"

#include "player/core/KeyTable.h"
#include "player/core/PlayControl.h"
#include "player/core/PlayerLog.h"

#include <QKeyEvent>

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

struct ViewCommands {
    const char* name; // in the log line of an action the view has no use for
    std::vector<int> actions;
};

// Per ViewIndex. The list takes play and volume keys for its own use (open, focus), so it forwards
// only skips, seeks and the display-off key; the playing view also stops (a stop command bound to
// a key there).
const ViewCommands& commandsOf(int view)
{
    // Built once, on the first call, so the returned references stay valid. The rows must keep the
    // order of ViewIndex, which is their index.
    static const ViewCommands table[ViewCount] = {
        { "List",
            { ActionPrevious, ActionNext, ActionFastForward, ActionRewind, ActionEndSeek,
                ActionDisplayOff } },
        { "Play",
            { ActionPlayPause, CmdStop, ActionVolumeUp, ActionVolumeDown, ActionPrevious, ActionNext,
                ActionFastForward, ActionRewind, ActionEndSeek, ActionDisplayOff } },
        { "Blank",
            { ActionPlayPause, ActionVolumeUp, ActionVolumeDown, ActionPrevious, ActionNext,
                ActionFastForward, ActionRewind, ActionEndSeek } },
        { "Fullscreen",
            { ActionPlayPause, ActionVolumeUp, ActionVolumeDown, ActionPrevious, ActionNext,
                ActionFastForward, ActionRewind, ActionEndSeek } },
    };
    // The second modulo brings negative views into range: -1 gives (-1 + 4) % 4 = 3, the
    // full-screen row. assignedAction folds a view the same way, so both pick the same one.
    return table[((view % ViewCount) + ViewCount) % ViewCount];
}

} // namespace

KeyActionDispatcher::KeyActionDispatcher(int view, CommandSink sink)
    : view_(view)
    , sink_(std::move(sink))
{
}

void KeyActionDispatcher::setHandler(int action, Handler handler)
{
    handlers_[action] = std::move(handler);
}

std::vector<int> KeyActionDispatcher::commandActions(int view)
{
    // A copy is sorted, as the table is shared and constant.
    std::vector<int> actions = commandsOf(view).actions;
    std::sort(actions.begin(), actions.end());
    return actions;
}

int KeyActionDispatcher::actionFor(int key, bool pressed, bool autoRepeat, int state) const
{
    // Pass each event only once: keyToAction remembers a held key. The release after a hold gives
    // ActionEndSeek and clears that memory, so asking again would give ActionPrevious or
    // ActionNext.
    return keyToAction(view_, key, pressed, autoRepeat, state);
}

int KeyActionDispatcher::actionFor(const QKeyEvent& event, bool pressed) const
{
    const int action = actionFor(
        fromQtKey(event.key()), pressed, event.isAutoRepeat(), fromQtModifiers(int(event.modifiers())));
    if (action != ActionFastForward && action != ActionRewind)
        return action;
    const unsigned long long now = event.timestamp();
    // With repeats every 40 ms after a step at 1000, those from 1040 to 1160 are dropped and 1200
    // passes. ActionNone, not ActionNotMapped, lets dispatch still accept the dropped ones.
    if (now != 0 && lastSeekStep_ != 0 && now >= lastSeekStep_ && now - lastSeekStep_ < HeldSeekIntervalMs)
        return ActionNone;
    // Only a step that passes moves the mark; if dropped repeats moved it too, a fast keyboard
    // would never get a second step.
    lastSeekStep_ = now;
    return action;
}

void KeyActionDispatcher::run(int action) const
{
    if (action == ActionNone)
        return;
    const ViewCommands& commands = commandsOf(view_);
    // The table comes before the handlers, so a handler set for a forwarded action never runs.
    // Without a sink the action is dropped silently.
    if (std::find(commands.actions.begin(), commands.actions.end(), action) != commands.actions.end()) {
        if (sink_)
            sink_(action);
        return;
    }
    const auto handler = handlers_.find(action);
    // Calling an empty std::function would throw, so an empty handler counts as none and the
    // action is logged.
    if (handler != handlers_.end() && handler->second) {
        handler->second();
        return;
    }
    qCDebug(lcPlayer, "%s::Unexpected action(%d)", commands.name, action);
}

bool KeyActionDispatcher::dispatch(QKeyEvent* event, bool pressed) const
{
    const int action = actionFor(*event, pressed);
    if (action == ActionNotMapped)
        return false;
    run(action);
    event->accept();
    return true;
}
