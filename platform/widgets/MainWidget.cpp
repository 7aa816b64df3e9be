/*
 * Installs the fitting filter before showing, so that a widget shown unmaximised is itself fitted;
 * an invalid or empty device size leaves its size alone.
 */
#include "platform/widgets/MainWidget.h"

#include "platform/ScreenInfo.h"
#include "platform/widgets/ScreenFit.h"

#include <QWidget>

namespace platform {

void showAtDeviceSize(QWidget* widget, bool noMaximize)
{
    fitWindowsToScreen();
    const QSize screen = deviceScreenSize();
    if (screen.isValid() && !screen.isEmpty())
        widget->resize(screen);
    if (noMaximize)
        widget->show();
    else
        widget->showMaximized();
}

} // namespace platform
