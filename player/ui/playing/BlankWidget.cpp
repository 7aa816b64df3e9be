// The display-off cover's keys.
#include "player/ui/playing/BlankWidget.h"
#include "player/ui/playing/PlayingSkin.h"

#include "player/core/GlobalObj.h"
#include "player/core/KeyTable.h"
#include "player/core/SystemHelpers.h"

#include <QCloseEvent>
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

namespace {

// A modifier alone is no key a user presses for itself: it begins a combination, and one the
// window manager takes (Alt+F4 closing the cover) must find the cover still there.
bool isModifier(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

} // namespace

void BlankWidget::handleKey(QKeyEvent* event, bool pressed)
{
    const bool lightsDisplay = pressed && !event->isAutoRepeat() && !isModifier(event->key())
        && assignedAction(ViewDisplayOff, fromQtKey(event->key())) <= ActionNone;
    // A key the cover has no use for goes on to the window under it.
    if (!keys_.dispatch(event, pressed))
        event->ignore();
    if (lightsDisplay)
        setBlankLCD(0);
}

// A cover the window manager closed would leave the display off with nothing to show it, and
// turning it off again would change nothing.
void BlankWidget::closeEvent(QCloseEvent* event)
{
    QAbstractButton::closeEvent(event);
    setBlankLCD(0);
}

void BlankWidget::doAction(int action)
{
    keys_.run(action);
}
