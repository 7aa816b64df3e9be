/*
 * Turns a picture name into an icon by testing for its PNG file before loading the pixmap.
 */
#include "player/ui/window/PlayerPixmaps.h"

#include "platform/PlatformPaths.h"

#include <QFileInfo>
#include <QPixmap>

QIcon loadPlayerIcon(const QString& name)
{
    const QString path = platform::picsDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!QFileInfo::exists(path))
        return {};
    return QIcon(QPixmap(path));
}
