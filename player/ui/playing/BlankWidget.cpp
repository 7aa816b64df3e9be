// The display-off cover's keys.
#include "player/ui/playing/BlankWidget.h"
#include "player/ui/playing/PlayingSkin.h"

#include "player/core/GlobalObj.h"
#include "player/core/KeyTable.h"
#include "player/core/PlayerLog.h"

#include <QKeyEvent>
#include <QPainter>

BlankWidget::BlankWidget()
    : QAbstractButton(nullptr)
{
    setObjectName(QStringLiteral("BlankWidget"));
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void BlankWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

void BlankWidget::keyPressEvent(QKeyEvent* event)
{
    handleKey(event, true);
}

void BlankWidget::keyReleaseEvent(QKeyEvent* event)
{
    handleKey(event, false);
}

void BlankWidget::handleKey(QKeyEvent* event, bool pressed)
{
    const int action = keyToAction(ViewDisplayOff, fromQtKey(event->key()), pressed, event->isAutoRepeat(),
        fromQtModifiers(int(event->modifiers())));
    if (action == ActionNotMapped) {
        event->ignore();
        return;
    }
    doAction(action);
    event->accept();
}

void BlankWidget::doAction(int action)
{
    switch (action) {
    case ActionNone:
        break;
    case ActionPlayPause:
    case ActionVolumeUp:
    case ActionVolumeDown:
    case ActionPrevious:
    case ActionNext:
    case ActionFastForward:
    case ActionRewind:
    // The release of a held previous or next key ends the seek phase its hold opened.
    case ActionEndSeek:
        playing::sendCommand(action);
        break;
    default:
        qCDebug(lcPlayer, "Blank::Unexpected action(%d)", action);
        break;
    }
}
