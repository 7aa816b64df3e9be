// Window activation to "appForeground(QString)".
#include "platform/ForegroundWatcher.h"

#include "platform/MessageChannel.h"

#include <QGuiApplication>

namespace platform {

ForegroundWatcher::ForegroundWatcher(const QString& appName, QObject* parent)
    : QObject(parent)
    , appName_(appName)
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { stateChanged(static_cast<int>(state)); });
    }
}

void ForegroundWatcher::stateChanged(int state)
{
    const bool active = state == Qt::ApplicationActive;
    if (active == isActive_)
        return;
    isActive_ = active;
    MessageChannel::sendLocal(
        QStringLiteral("QPE/System"), QLatin1String(kForegroundMessage), { active ? appName_ : QString() });
}

} // namespace platform
