// Window activation to "appForeground(QString)".
#include "platform/ForegroundWatcher.h"

#include "platform/MessageChannel.h"

#include <QGuiApplication>

namespace platform {

namespace {
constexpr int SettleMs = 250;
} // namespace

ForegroundWatcher::ForegroundWatcher(const QString& appName, QObject* parent)
    : QObject(parent)
    , appName_(appName)
{
    settle_.setSingleShot(true);
    settle_.setInterval(SettleMs);
    // The state is asked for again when the wait ends.
    connect(&settle_, &QTimer::timeout, this, [this] {
        if (QGuiApplication::applicationState() != Qt::ApplicationActive)
            announce(false);
    });
    // Under a plain QCoreApplication the cast gives null, and nothing is ever announced.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { stateChanged(static_cast<int>(state)); });
    }
}

void ForegroundWatcher::stateChanged(int state)
{
    if (state == Qt::ApplicationActive) {
        settle_.stop();
        announce(true);
    } else if (isActive_ && !settle_.isActive()) {
        // A running wait is not restarted: inactive at 0 ms and hidden at 100 ms still ends at 250
        // ms.
        settle_.start();
    }
}

void ForegroundWatcher::announce(bool active)
{
    // Only changes go out, so a front lost and regained within the wait sends neither message.
    if (active == isActive_)
        return;
    isActive_ = active;
    MessageChannel::sendLocal(
        QStringLiteral("QPE/System"), QLatin1String(kForegroundMessage), { active ? appName_ : QString() });
}

} // namespace platform
