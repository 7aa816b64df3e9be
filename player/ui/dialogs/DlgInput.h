// Asks for one line of text, with an optional check box under it. OK with an empty line does
// nothing (the dialog stays open); otherwise the text goes into the caller's string. Cancel leaves
// the string as it was. Qt thread only; one exec() per dialog.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

class DlgInput : public QDialog {
    Q_OBJECT
public:
    // `text` is the initial text and receives the answer; it must outlive the dialog. No check
    // box when `checkText` is empty. `resolutionScale` is the screen's.
    DlgInput(const QString& caption, const QString& label, QString& text, const QString& checkText,
        int resolutionScale, QWidget* parent = nullptr);

    void setMaxLength(int length);
    // False when the dialog has no check box.
    bool isChecked() const;

    void accept() override;

private:
    QString& text_;
    QLineEdit* edit_;
    QCheckBox* check_ = nullptr;
};
