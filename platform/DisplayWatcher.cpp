// Display requests and the screen saver to "blankChanged(int)".
#include "platform/DisplayWatcher.h"

#include "platform/BusSignalWatch.h"
#include "platform/MessageChannel.h"

namespace platform {

namespace {
const char SystemChannel[] = "QPE/System";
} // namespace

DisplayWatcher::DisplayWatcher(QObject* parent)
    : QObject(parent)
{
    systemChannel_ = new MessageChannel(QLatin1String(SystemChannel), this);
    connect(systemChannel_, &MessageChannel::receivedArgs, this, &DisplayWatcher::systemMessage);
    auto* screenSaver = new BusSignalWatch(BusSignalWatch::Bus::Session,
        { QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"),
            QStringLiteral("b") },
        this);
    connect(screenSaver, &BusSignalWatch::received, this,
        [this](const QVariantList& arguments) { screenSaverActiveChanged(arguments.first().toBool()); });
    isWatchingScreenSaver_ = screenSaver->isWatching();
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
