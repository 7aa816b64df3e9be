// The one-line input dialog.
#include "player/ui/dialogs/DlgInput.h"
#include "player/ui/dialogs/InputDialogFrame.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>

DlgInput::DlgInput(const QString& caption, const QString& label, QString& text, const QString& checkText,
    int resolutionScale, QWidget* parent)
    : QDialog(parent)
    , text_(text)
{
    QVBoxLayout* layout = beginInputDialog(*this, caption, label, resolutionScale);
    edit_ = new QLineEdit(text, this);
    layout->addWidget(edit_);
    if (!checkText.isEmpty()) {
        check_ = new QCheckBox(checkText, this);
        layout->addWidget(check_);
    }
    // This comes last so that the buttons sit under the edit and the optional check box.
    endInputDialog(*this, *layout);
}

void DlgInput::setMaxLength(int length)
{
    edit_->setMaxLength(length);
}

bool DlgInput::isChecked() const
{
    // check_ stays null when the constructor got an empty check text, so the pointer is tested
    // before the box is asked.
    return check_ && check_->isChecked();
}

void DlgInput::accept()
{
    // Returning without QDialog::accept() keeps the dialog open and leaves the caller's string
    // untouched.
    if (edit_->text().isEmpty())
        return;
    text_ = edit_->text();
    QDialog::accept();
}
