// The login manager's sleep signal to "powerOff()" and "resumed()".
#include "platform/SleepWatcher.h"

#include "platform/MessageChannel.h"

#include <QDBusConnection>

namespace platform {

SleepWatcher::SleepWatcher(QObject* parent)
    : QObject(parent)
{
    const bool onSession = qEnvironmentVariable("PLATFORM_SLEEP_BUS") == QLatin1String("session");
    QDBusConnection bus = onSession ? QDBusConnection::sessionBus() : QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    isWatching_ = bus.connect(QString(), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(prepareForSleep(bool)));
}

void SleepWatcher::prepareForSleep(bool sleeping)
{
    MessageChannel::sendLocal(
        QStringLiteral("QPE/System"), QLatin1String(sleeping ? kPowerOffMessage : kResumedMessage));
}

} // namespace platform
