// Driving the viewer's modal dialogs from a test: a launcher's exec() blocks the test's call, so
// what the user would do is queued on the event loop and runs once the dialog is up, within a
// deadline. Also finds a menu entry by its label, through the submenus.
#pragma once

#include "tests/support/modal/ModalWatch.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QList>
#include <QMenu>
#include <QString>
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
// every `intervalMs`. `what` names the dialog in the failure that follows when none comes within
// the deadline, or when it stays open after `act` (modaltest::watchModal); setting `cancelled` on
// the returned state stops the search.
inline std::shared_ptr<modaltest::WatchState> whenModal(
    const QString& what, std::function<void(QDialog&)> act, int intervalMs = 20)
{
    return modaltest::watchModal(
        what, [] { return static_cast<QWidget*>(shownModalDialog()); },
        [act](QWidget& dialog) { act(static_cast<QDialog&>(dialog)); }, intervalMs);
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
