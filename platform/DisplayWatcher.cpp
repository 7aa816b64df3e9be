// Display requests and the screen saver to "blankChanged(int)".
#include "platform/DisplayWatcher.h"

#include "platform/BusSignalWatch.h"
#include "platform/MessageChannel.h"

#include <QCoreApplication>
#include <QEvent>

namespace platform {

namespace {
const char SystemChannel[] = "QPE/System";
} // namespace

DisplayWatcher::DisplayWatcher(QObject* parent)
    : QObject(parent)
{
    systemChannel_ = new MessageChannel(QLatin1String(SystemChannel), this);
    connect(systemChannel_, &MessageChannel::receivedArgs, this, &DisplayWatcher::systemMessage);
    // The watch is a child of this object, so it goes when the watcher does.
    auto* screenSaver = new BusSignalWatch(BusSignalWatch::Bus::Session,
        { QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
            QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("ActiveChanged"),
            QStringLiteral("b") },
        this);
    // The signature "b" asked for above means one boolean argument, which is why first() is taken
    // without a size check.
    connect(screenSaver, &BusSignalWatch::received, this,
        [this](const QVariantList& arguments) { screenSaverActiveChanged(arguments.first().toBool()); });
    isWatchingScreenSaver_ = screenSaver->isWatching();
    // Installed on the application, the filter sees the events of its objects; with no application
    // yet, taps light nothing.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

void DisplayWatcher::systemMessage(const QString& message, const QVariantList& args)
{
    if (message == QLatin1String(kSetBlankMessage) && args.size() == 1)
        announce(args.first().toInt());
}

void DisplayWatcher::screenSaverActiveChanged(bool active)
{
    announce(active ? 1 : 0);
}

void DisplayWatcher::announce(int state)
{
    // Set before sending, so a receiver that asks isDisplayOff() gets the new state. Any non-zero
    // value counts as off, yet goes out unchanged: a request of 2 announces 2.
    isDisplayOff_ = state != 0;
    MessageChannel::sendLocal(QLatin1String(SystemChannel), QLatin1String(kBlankChangedMessage), { state });
}

bool DisplayWatcher::eventFilter(QObject* watched, QEvent* event)
{
    // The end of a tap, seen once, at the window the window system sent it to.
    const bool tapEnds = event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::TouchEnd;
    // A widget gets the same tap again after its window; counting windows only keeps it one tap.
    if (tapEnds && isDisplayOff_ && !isLightingPosted_ && watched && watched->isWindowType()) {
        isLightingPosted_ = true;
        // Queued, so the tap is handled while the display still counts as off. The state is
        // checked again then, as something else may have lit it meanwhile.
        QMetaObject::invokeMethod(
            this,
            [this] {
                isLightingPosted_ = false;
                if (isDisplayOff_)
                    announce(0);
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace platform
