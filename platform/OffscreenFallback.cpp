// The offscreen platform for drawing programs run where there is no display.
#include "platform/OffscreenFallback.h"

#include <QByteArray>
#include <QtGlobal>

namespace platform {

bool useOffscreenWithoutDisplay()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    return qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
}

} // namespace platform
