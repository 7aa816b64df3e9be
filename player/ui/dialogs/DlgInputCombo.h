// Asks for a text with an editable combo box of the caller's choices; the edit starts empty. OK
// puts the combo box's text (empty allowed) into the caller's string; Cancel leaves it.
// Qt thread only; one exec() per dialog.
#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;

class DlgInputCombo : public QDialog {
    Q_OBJECT
public:
    // `text` receives the answer and must outlive the dialog. `resolutionScale` is the screen's.
    DlgInputCombo(const QString& caption, const QString& label, QString& text, const QStringList& choices,
        int resolutionScale, QWidget* parent = nullptr);

    void accept() override;

private:
    QString& text_;
    QComboBox* combo_;
};
