// The one-line input dialog.
#include "player/ui/DlgInput.h"

#include "player/core/GlobalObj.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Asks for one line of text in a modal dialog, with a check box below it when a check text is
// given. The edit starts with the caller's text. OK runs accept(), which alone stores the edited
// line in text_; Cancel runs reject() and leaves text_ as it was.
DlgInput::DlgInput(
    const QString& caption, const QString& label, QString& text, const QString& checkText, QWidget* parent)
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
    edit_ = new QLineEdit(text, this);
    layout->addWidget(edit_);
    if (!checkText.isEmpty()) {
        check_ = new QCheckBox(checkText, this);
        layout->addWidget(check_);
    }
    // The handheld's dialogs had OK in their title bar; a desktop window needs the buttons.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &DlgInput::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DlgInput::reject);
    layout->addWidget(buttons);
}

void DlgInput::setMaxLength(int length)
{
    edit_->setMaxLength(length);
}

bool DlgInput::isChecked() const
{
    // The box is created only for a non-empty check text, hence the pointer test first.
    return check_ && check_->isChecked();
}

void DlgInput::accept()
{
    // OK on an empty line does nothing and the dialog stays open, so an accepted text has at least
    // one character; blanks count.
    if (edit_->text().isEmpty())
        return;
    text_ = edit_->text();
    QDialog::accept();
}
