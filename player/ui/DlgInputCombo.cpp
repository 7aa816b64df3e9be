// The input dialog with a list of choices.
#include "player/ui/DlgInputCombo.h"

#include "player/core/GlobalObj.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

// Asks for a text in a modal dialog whose editable combo box offers choices but also takes free
// typing. OK runs accept(), which stores the box's current text in text_; Cancel runs reject() and
// leaves text_ unchanged.
DlgInputCombo::DlgInputCombo(
    const QString& caption, const QString& label, QString& text, const QStringList& choices, QWidget* parent)
    : QDialog(parent)
    , text_(text)
{
    setModal(true);
    setWindowTitle(caption);
    const int scale = gGlobal ? qMax(1, gGlobal->resolutionScale) : 1;
    resize(220 * scale, 50 * scale);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    auto* prompt = new QLabel(label, this);
    prompt->setTextFormat(Qt::PlainText);
    layout->addWidget(prompt);
    combo_ = new QComboBox(this);
    combo_->setEditable(true);
    combo_->addItems(choices);
    // Adding items to the empty box makes the first one current and puts its text in the edit;
    // clearing it here, after addItems, lets the field start blank.
    combo_->setEditText(QString());
    layout->addWidget(combo_);
    // The handheld's dialogs had OK in their title bar; a desktop window needs the buttons.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &DlgInputCombo::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DlgInputCombo::reject);
    layout->addWidget(buttons);
}

void DlgInputCombo::accept()
{
    // An empty entry is accepted too, so the caller must be ready for one.
    text_ = combo_->currentText();
    QDialog::accept();
}
