/*
 * Gives the screen size, from PLATFORM_SCREEN_SIZE when it holds a valid one, else from Qt's
 * primary screen.
 */
#include "platform/ScreenInfo.h"

#include <QGuiApplication>
#include <QScreen>
#include <QString>

namespace platform {

QSize parseScreenSize(const QString& text)
{
    const int cross = text.indexOf(QLatin1Char('x'), 0, Qt::CaseInsensitive);
    // An "x" at position 0 leaves no width; "640x480" has it at 3 and splits into 640 and 480.
    if (cross <= 0)
        return {};
    bool widthOk = false;
    bool heightOk = false;
    const int width = text.left(cross).trimmed().toInt(&widthOk);
    const int height = text.mid(cross + 1).trimmed().toInt(&heightOk);
    if (!widthOk || !heightOk || width <= 0 || height <= 0 || width > 65535 || height > 65535)
        return {};
    return { width, height };
}

QSize deviceScreenSize()
{
    const QSize forced = parseScreenSize(qEnvironmentVariable("PLATFORM_SCREEN_SIZE"));
    if (forced.isValid())
        return forced;
    // Without a GUI application there is no screen to ask, and the result is 0 by 0.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return screen->size();
    }
    return { 0, 0 };
}

} // namespace platform
