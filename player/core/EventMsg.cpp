// The store-then-emit setters of the event bus.
#include "player/core/EventMsg.h"

#include "player/core/GlobalObj.h"
#include "player/core/PlayQueue.h"

EventMsg::EventMsg(GlobalObj& state, QObject* parent)
    : QObject(parent)
    , state_(state)
{
}

// Stores `value` into `slot` and emits (id, value, flag) when it changed or when forced; the
// value is stored first, so that every receiver already reads the new state.
template <typename T>
static void storeAndEmit(EventMsg* bus, T& slot, T value, bool force, int id, int flag = 0)
{
    if (slot == value && !force)
        return;
    slot = value;
    bus->sendEvent(id, int(value), flag);
}

void EventMsg::setPlayMode(int mode, bool force)
{
    storeAndEmit(this, state_.playOrderMode, mode, force, EvPlayMode);
}

void EventMsg::setListMode(int mode, bool force)
{
    storeAndEmit(this, state_.listMode, mode, force, EvListMode);
}

void EventMsg::setView(int view, bool force)
{
    storeAndEmit(this, state_.currentView, view, force, EvView);
}

void EventMsg::setDisplayOff(int off, bool force)
{
    storeAndEmit(this, state_.displayOffFlag, off, force, EvDisplayOff);
}

void EventMsg::setPlayState(int state, bool force)
{
    storeAndEmit(this, state_.playState, state, force, EvPlayState);
}

void EventMsg::setPlayTime(int seconds, bool force)
{
    PlayQueue* queue = state_.playQueue();
    if (!queue) {
        if (force)
            sendEvent(EvPlayTime, seconds, 1);
        return;
    }
    storeAndEmit(this, queue->elapsed, seconds, force, EvPlayTime, 1);
}

void EventMsg::setForeground(bool inFront, bool force)
{
    storeAndEmit(this, state_.isForeground, inFront, force, EvForeground);
}

void EventMsg::setFullscreen(int shown, bool force)
{
    storeAndEmit(this, state_.fullscreenFlag, shown, force, EvFullscreen);
}
