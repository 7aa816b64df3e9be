// The percent-jump dialog.
#include "reader/ui/dialogs/pasent_new.h"

#include "reader/engine/EngineView.h"
#include "reader/ui/dialogs/DialogFont.h"

#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/navigation/Navigation.h"

#include <QLabel>
#include <QLineEdit>

#include <cmath>

// Asks for a place in the book as a percentage. The field starts with the current position, and
// accept() runs its text through the parser. A refused text brings a warning and keeps the dialog
// open; a valid one is left in percent for the caller, as nothing here jumps.
bool parsePercentText(const QString& text, float* value)
{
    bool ok = false;
    const float read = text.toFloat(&ok);
    // The float reader takes "nan" and "inf"; neither is a place in the book.
    if (!ok || !std::isfinite(read) || read < 0.0f || read > 100.0f)
        return false;
    // A null value pointer just tests the text. The target is written only on success.
    if (value)
        *value = read;
    return true;
}

pasent_new::pasent_new(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QString::fromUtf8(name ? name : "pasentBase"));
    setModal(modal);
    setFont(japaneseFont(font()));
    setFixedSize(221, 68);
    percentLabel = new QLabel(QString::fromUtf8("％"), this);
    percentLabel->setGeometry(187, 20, 25, 20);
    percentEdit = new QLineEdit(this);
    percentEdit->setGeometry(68, 17, 102, 34);
    // Both this formatting and the parser use a point as decimal sign whatever the locale, so the
    // untouched text, such as "12.500", reads back correctly.
    percentEdit->setText(QString::number(static_cast<double>(currentPercent()), 'f', 3));
    // Return is the dialog's OK.
    connect(percentEdit, &QLineEdit::returnPressed, this, &pasent_new::accept);
}

pasent_new::~pasent_new() = default;

void pasent_new::accept()
{
    // percentText takes the text even if it is refused, while percent changes only for a valid
    // one.
    percentText = percentEdit->text();
    float value = 0.0f;
    if (!parsePercentText(percentText, &value)) {
        frontEnd().showWarningUnlessSilent(QString::fromUtf8("0以上100以下の数値を入れてください"), 0);
        return;
    }
    percent = value;
    QDialog::accept();
}
