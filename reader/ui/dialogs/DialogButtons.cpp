// OK and Cancel for the settings dialogs.
#include "reader/ui/dialogs/DialogButtons.h"

#include "reader/engine/EngineView.h"

#include <QDialog>
#include <QPushButton>

DialogButtons addOkCancel(QDialog* dialog, QPoint at, QSize size)
{
    DialogButtons buttons;
    buttons.ok = new QPushButton(QStringLiteral("OK"), dialog);
    buttons.ok->setGeometry(QRect(at, size));
    buttons.ok->setDefault(true);
    buttons.cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    buttons.cancel->setGeometry(QRect(at + QPoint(size.width() + 10, 0), size));
    // accept() and reject() are virtual: the dialog's own accept() stores its choices.
    QObject::connect(buttons.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}
