/*
 * Builds the parts that input dialogs share, in two steps: the first function sets up the window
 * and prompt and returns the layout, the caller adds its own fields to it, and the second puts OK
 * and Cancel below them.
 */
#include "player/ui/dialogs/InputDialogFrame.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

QVBoxLayout* beginInputDialog(
    QDialog& dialog, const QString& caption, const QString& label, int resolutionScale)
{
    dialog.setModal(true);
    dialog.setWindowTitle(caption);
    const int scale = qMax(1, resolutionScale);
    dialog.resize(220 * scale, 50 * scale);

    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(20, 20, 20, 20);
    auto* prompt = new QLabel(label, &dialog);
    prompt->setTextFormat(Qt::PlainText);
    layout->addWidget(prompt);
    return layout;
}

void endInputDialog(QDialog& dialog, QVBoxLayout& layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // accept() is virtual, so a derived dialog's override runs when OK is pressed.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout.addWidget(buttons);
}
