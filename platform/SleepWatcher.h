// The machine going to sleep and waking, as the handheld announced them on "QPE/System":
// "powerOff()" before it sleeps and "resumed()" after it wakes. The source on a desktop is the
// login manager's signal "PrepareForSleep(bool)" (service "org.freedesktop.login1", interface
// "org.freedesktop.login1.Manager") on the system bus; PLATFORM_SLEEP_BUS=session listens on the
// session bus instead, so that a test can play the login manager. Without the bus nothing is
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

private slots:
    void prepareForSleep(bool sleeping);

private:
    bool isWatching_ = false;
};

} // namespace platform
