// Message boxes of the numbered messages.
#include "player/ui/dialogs/MessageBoxPresenter.h"

#include "player/core/GlobalObj.h"
#include "player/core/MainWindowInterface.h"
#include "platform/widgets/MessageBoxes.h"

#include <QWidget>

// Routes DlgError's numbered messages to modal boxes: present() chooses between a yes/no question
// and a warning by the box's kind, over the window that boxParent() finds.
MessageBoxPresenter::MessageBoxPresenter(GlobalObj& global)
    : global_(global)
{
    DlgError::setPresenter(this, &global);
}

MessageBoxPresenter::~MessageBoxPresenter()
{
    DlgError::setPresenter(nullptr);
}

QWidget* MessageBoxPresenter::boxParent(QWidget* parent) const
{
    if (parent)
        return parent;
    // The cast gives null when no main window is recorded or it is not a widget; the box then has
    // no parent.
    return dynamic_cast<QWidget*>(global_.mainWindow);
}

bool MessageBoxPresenter::present(const DlgError::Shown& box)
{
    QWidget* parent = boxParent(box.parent);
    if (box.kind == DlgError::Box::Question)
        return platform::askYesNo(parent, box.caption, box.text, box.isYesDefault);
    platform::showWarningMessage(parent, box.caption, box.text);
    return false;
}
