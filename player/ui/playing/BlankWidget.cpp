// The display-off cover's keys.
#include "player/ui/playing/BlankWidget.h"
#include "player/ui/playing/PlayingSkin.h"

#include "player/core/GlobalObj.h"
#include "player/core/KeyTable.h"

#include <QKeyEvent>
#include <QPainter>

BlankWidget::BlankWidget(GlobalObj& global)
    : QAbstractButton(nullptr)
    , global_(&global)
    , keys_(ViewDisplayOff, [this](int command) { playing::sendCommand(*global_, command); })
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
    // A key the cover has no use for goes on to the window under it.
    if (!keys_.dispatch(event, pressed))
        event->ignore();
}

void BlankWidget::doAction(int action)
{
    keys_.run(action);
}
