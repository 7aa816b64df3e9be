// Display requests and the screen saver to "blankChanged(int)".
#include "platform/DisplayWatcher.h"

#include "platform/MessageChannel.h"

#include <QDBusConnection>

namespace platform {

namespace {
const char SystemChannel[] = "QPE/System";
} // namespace

DisplayWatcher::DisplayWatcher(QObject* parent)
    : QObject(parent)
{
    systemChannel_ = new MessageChannel(QLatin1String(SystemChannel), this);
    connect(systemChannel_, &MessageChannel::receivedArgs, this, &DisplayWatcher::systemMessage);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        isWatchingScreenSaver_ = bus.connect(QString(), QStringLiteral("/org/freedesktop/ScreenSaver"),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"), this,
            SLOT(screenSaverActiveChanged(bool)));
    }
}

void DisplayWatcher::systemMessage(const QString& message, const QVariantList& args)
{
    if (message == QLatin1String(kSetBlankMessage) && args.size() == 1)
        MessageChannel::sendLocal(
            QLatin1String(SystemChannel), QLatin1String(kBlankChangedMessage), { args.first().toInt() });
}

void DisplayWatcher::screenSaverActiveChanged(bool active)
{
    MessageChannel::sendLocal(
        QLatin1String(SystemChannel), QLatin1String(kBlankChangedMessage), { active ? 1 : 0 });
}

} // namespace platform
