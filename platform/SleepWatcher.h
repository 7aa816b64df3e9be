// The machine going to sleep and waking, as the handheld announced them on "QPE/System":
// "powerOff()" before it sleeps and "resumed()" after it wakes. The source on a desktop is the
// login manager's signal "PrepareForSleep(bool)" (service "org.freedesktop.login1", interface
// "org.freedesktop.login1.Manager") on the system bus; PLATFORM_SLEEP_BUS=session listens on the
// session bus instead, so that a test can play the login manager (owning that name there). Any
// local user may send signals on the system bus: the signal is taken only from the owner of
// "org.freedesktop.login1" and only with the signature "b" (BusSignalWatch), so that nobody else
// can fake a sleep or end the program with arguments of another type. Without the bus nothing is
// announced. Delivered in this process only (every program has its own watcher). GUI thread only.
#pragma once

#include <QObject>

namespace platform {

inline constexpr char kPowerOffMessage[] = "powerOff()";
inline constexpr char kResumedMessage[] = "resumed()";

class SleepWatcher : public QObject {
    Q_OBJECT
public:
    explicit SleepWatcher(QObject* parent = nullptr);

    bool isWatching() const { return isWatching_; }

private:
    void prepareForSleep(bool sleeping);

    bool isWatching_ = false;
};

} // namespace platform
