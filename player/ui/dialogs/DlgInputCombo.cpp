// The input dialog with a list of choices.
#include "player/ui/dialogs/DlgInputCombo.h"
#include "player/ui/dialogs/InputDialogFrame.h"

#include <QComboBox>
#include <QVBoxLayout>

DlgInputCombo::DlgInputCombo(const QString& caption, const QString& label, QString& text,
    const QStringList& choices, int resolutionScale, QWidget* parent)
    : QDialog(parent)
    , text_(text)
{
    QVBoxLayout* layout = beginInputDialog(*this, caption, label, resolutionScale);
    combo_ = new QComboBox(this);
    combo_->setEditable(true);
    combo_->addItems(choices);
    // Adding items to an empty combo box makes the first one current and shows it in the edit.
    // Clearing the edit means that OK without typing yields an empty string, not the first choice.
    combo_->setEditText(QString());
    layout->addWidget(combo_);
    endInputDialog(*this, *layout);
}

void DlgInputCombo::accept()
{
    text_ = combo_->currentText();
    QDialog::accept();
}
