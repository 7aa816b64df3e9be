// The application object's event watch (Escape, main-widget showing) and system messages.
#include "player/ui/window/QPEAppCustom.h"

#include "platform/DisplayWatcher.h"
#include "platform/ForegroundWatcher.h"
#include "platform/KeyRepeat.h"
#include "platform/MessageChannel.h"
#include "platform/MountWatcher.h"
#include "platform/SleepWatcher.h"
#include "platform/widgets/MainWidget.h"

#include <QKeyEvent>
#include <QWidget>

namespace {
const char SystemChannel[] = "QPE/System";
} // namespace

QPEAppCustom::QPEAppCustom(int& argc, char** argv)
    : QApplication(argc, argv)
{
    installEventFilter(this);
    systemChannel_ = new platform::MessageChannel(QString::fromLatin1(SystemChannel), this);
    connect(systemChannel_, &platform::MessageChannel::receivedArgs, this, &QPEAppCustom::systemMessage);
    // The system's messages that a desktop gives no program by itself: cards coming and going,
    // this program's windows coming to the front, the display going off and on (its own request
    // or the screen saver), and the machine sleeping and waking.
    new platform::MountWatcher(this);
    new platform::ForegroundWatcher(QString::fromLatin1(AppName), this);
    new platform::DisplayWatcher(this);
    new platform::SleepWatcher(this);
    // Installed after this object's own filter, so that it runs first: the Escape watch and
    // every view then see a held key's repeats as repeats.
    new platform::KeyRepeatFilter(this);
}

void QPEAppCustom::showMainDocumentWidget(QWidget* widget, bool noMaximize)
{
    if (mainWidget_ != widget) {
        mainWidget_ = widget;
        isMainWidgetShown_ = widget->isVisible();
    }
    platform::showAtDeviceSize(widget, noMaximize);
}

void QPEAppCustom::systemMessage(const QString& message, const QVariantList& args)
{
    if (message == QLatin1String("volumeChange(bool)") && args.size() == 1)
        emit volumeChanged(args.first().toBool());
    else if (message == QLatin1String("powerOff()"))
        emit powerOff();
}

bool QPEAppCustom::isMainWidget(QObject* watched)
{
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!mainWidget_ && widget->windowType() == Qt::Window && !widget->parentWidget()) {
        mainWidget_ = widget;
        isMainWidgetShown_ = false;
    }
    return widget == mainWidget_;
}

bool QPEAppCustom::eventFilter(QObject* watched, QEvent* event)
{
    if (watched && watched->isWindowType()) {
        const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        const bool isEscape = isKey && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        emit escKeyPressed(isEscape);
    }
    if (watched && event->type() == QEvent::Hide && watched == mainWidget_)
        isMainWidgetShown_ = false;
    if (watched && event->type() == QEvent::Show && !isMainWidgetShown_ && isMainWidget(watched)) {
        isMainWidgetShown_ = true;
        // After the show has finished, so that the receiver finds the window on screen; not for
        // a window that has gone or been hidden again meanwhile.
        QPointer<QWidget> shown = mainWidget_;
        QMetaObject::invokeMethod(
            this,
            [this, shown] {
                if (shown && shown == mainWidget_ && shown->isVisible())
                    emit appRaised(QString::fromLatin1(AppName));
            },
            Qt::QueuedConnection);
    }
    return QApplication::eventFilter(watched, event);
}
