// The player's event bus. Whoever changes a piece of shared state stores it in GlobalObj (or the
// play queue) and then announces it here; the windows and the playback engine connect their
// slotEventMsg(int,int,int) to sigEvent. Delivery is a direct signal on the Qt thread: every
// receiver has run when the emitting call returns. The setters store into the state the bus was
// made for (its owner). Qt thread only.
#pragma once

#include "player/core/PlayerTypes.h"

#include <QObject>

class GlobalObj;

class EventMsg : public QObject {
    Q_OBJECT
public:
    // `state` outlives the bus.
    explicit EventMsg(GlobalObj& state, QObject* parent = nullptr);

    void sendEvent(int id, int value, int flag) { emit sigEvent(id, value, flag); }

    // Each setter stores the value in the global state and emits only when it changed, or
    // always when force is set.
    void setPlayMode(int mode, bool force = false);
    void setListMode(int mode, bool force = false);
    void setView(int view, bool force = false);
    void setDisplayOff(int off, bool force = false);
    void setPlayState(int state, bool force = false);
    // Stores the play queue's elapsed seconds; emits (EvPlayTime, seconds, 1).
    void setPlayTime(int seconds, bool force = false);
    void setForeground(bool inFront, bool force = false);
    void setFullscreen(int shown, bool force = false);

    void notifyMediaChanged() { emit sigEvent(EvMediaChanged, 0, 0); }
    void notifyTuneChanged() { emit sigEvent(EvTuneChanged, 0, 0); }
    void notifyVolume(int volume) { emit sigEvent(EvVolume, volume, 0); }

signals:
    void sigEvent(int id, int value, int flag);

private:
    GlobalObj& state_;
};
