// The application object's Escape watch: every event that reaches a window (the window system's
// events) tells whether it was an Escape key.
#include "player/ui/QPEAppCustom.h"

#include <QKeyEvent>

QPEAppCustom::QPEAppCustom(int& argc, char** argv)
    : QApplication(argc, argv)
{
    installEventFilter(this);
}

bool QPEAppCustom::eventFilter(QObject* watched, QEvent* event)
{
    if (watched && watched->isWindowType()) {
        const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        const bool isEscape = isKey && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        emit escKeyPressed(isEscape);
    }
    return QApplication::eventFilter(watched, event);
}
