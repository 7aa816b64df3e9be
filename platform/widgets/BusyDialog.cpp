// The busy dialog over QProgressDialog.
#include "platform/widgets/BusyDialog.h"

#include "platform/MessageChannel.h"

#include <QCoreApplication>
#include <QtWidgets/QProgressDialog>

namespace platform {

BusyDialog::BusyDialog(QWidget* parent, const QString& text)
    : dialog_(std::make_unique<QProgressDialog>(text, QString(), 0, 0, parent))
{
    dialog_->setWindowTitle(QString());
    dialog_->setMinimumDuration(0);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setValue(0);
    dialog_->show();
    pump();
}

BusyDialog::~BusyDialog()
{
    dialog_->close();
}

void BusyDialog::pump()
{
    // The dialog shows work in progress, which a message must not enter: a card change or a tune
    // handed over waits until the work is done.
    const MessageChannel::DeliveryHold hold;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool BusyDialog::isShown() const
{
    return dialog_->isVisible();
}

void flashBusyDialog(QWidget* parent, const QString& text)
{
    BusyDialog dialog(parent, text);
}

} // namespace platform
