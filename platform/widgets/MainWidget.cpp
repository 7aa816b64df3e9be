#include "platform/widgets/MainWidget.h"

#include "platform/ScreenInfo.h"

#include <QWidget>

namespace platform {

void showAtDeviceSize(QWidget* widget, bool noMaximize)
{
    const QSize screen = deviceScreenSize();
    if (screen.isValid() && !screen.isEmpty())
        widget->resize(screen);
    if (noMaximize)
        widget->show();
    else
        widget->showMaximized();
}

} // namespace platform
