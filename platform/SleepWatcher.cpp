// The login manager's sleep signal to "powerOff()" and "resumed()".
#include "platform/SleepWatcher.h"

#include "platform/BusSignalWatch.h"
#include "platform/MessageChannel.h"

namespace platform {

SleepWatcher::SleepWatcher(QObject* parent)
    : QObject(parent)
{
    // Any other value, an unset variable included, selects the system bus.
    const bool onSession = qEnvironmentVariable("PLATFORM_SLEEP_BUS") == QLatin1String("session");
    auto* loginManager
        = new BusSignalWatch(onSession ? BusSignalWatch::Bus::Session : BusSignalWatch::Bus::System,
            { QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                QStringLiteral("b") },
            this);
    // first() needs a non-empty list; the signature "b" requested above is what puts one bool
    // there.
    connect(loginManager, &BusSignalWatch::received, this,
        [this](const QVariantList& arguments) { prepareForSleep(arguments.first().toBool()); });
    // Taken once, so isWatching() reports the state at construction and does not follow later
    // changes.
    isWatching_ = loginManager->isWatching();
}

void SleepWatcher::prepareForSleep(bool sleeping)
{
    // true comes before the sleep and sends "powerOff()"; false comes after waking and sends
    // "resumed()".
    MessageChannel::sendLocal(
        QStringLiteral("QPE/System"), QLatin1String(sleeping ? kPowerOffMessage : kResumedMessage));
}

} // namespace platform
