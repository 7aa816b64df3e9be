// Driving the viewer's modal dialogs from a test: a launcher's exec() blocks the test's call, so
// what the user would do is queued on the event loop and runs once the dialog is up. Also finds a
// menu entry by its label, through the submenus.
#pragma once

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QList>
#include <QMenu>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// The visible modal dialog, or null.
inline QDialog* shownModalDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible() && dialog->isModal())
            return dialog;
    return nullptr;
}

// Runs `act` once on the modal dialog as soon as one is up (its exec() is running then), looking
// every `intervalMs`. With a `waiting` flag the caller can stop the search (set it false); the flag
// is false once `act` ran.
inline void whenModal(
    std::function<void(QDialog&)> act, std::shared_ptr<bool> waiting = {}, int intervalMs = 20)
{
    if (!waiting)
        waiting = std::make_shared<bool>(true);
    QTimer::singleShot(intervalMs, [act, waiting, intervalMs] {
        if (!*waiting)
            return;
        if (QDialog* dialog = shownModalDialog()) {
            *waiting = false;
            act(*dialog);
        } else {
            whenModal(act, waiting, intervalMs);
        }
    });
}

// The entry labelled `label` among `actions` or their submenus, or null.
inline QAction* findMenuEntry(const QList<QAction*>& actions, const QString& label)
{
    for (QAction* action : actions) {
        if (action->text() == label)
            return action;
        if (action->menu())
            if (QAction* inner = findMenuEntry(action->menu()->actions(), label))
                return inner;
    }
    return nullptr;
}
