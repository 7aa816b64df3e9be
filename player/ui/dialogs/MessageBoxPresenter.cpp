// Message boxes of the numbered messages.
#include "player/ui/dialogs/MessageBoxPresenter.h"

#include "player/core/GlobalObj.h"
#include "player/core/MainWindowInterface.h"
#include "platform/widgets/MessageBoxes.h"

#include <QWidget>

MessageBoxPresenter::MessageBoxPresenter()
{
    DlgError::setPresenter(this);
}

MessageBoxPresenter::~MessageBoxPresenter()
{
    DlgError::setPresenter(nullptr);
}

QWidget* MessageBoxPresenter::boxParent(QWidget* parent)
{
    if (parent)
        return parent;
    return gGlobal ? dynamic_cast<QWidget*>(gGlobal->mainWindow) : nullptr;
}

bool MessageBoxPresenter::present(const DlgError::Shown& box)
{
    QWidget* parent = boxParent(box.parent);
    if (box.kind == DlgError::Box::Question)
        return platform::askYesNo(parent, box.caption, box.text, box.isYesDefault);
    platform::showWarningMessage(parent, box.caption, box.text);
    return false;
}
