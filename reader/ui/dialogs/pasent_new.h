// The percent-jump dialog: a position in percent, 0 to 100, that the launcher then jumps to.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// Reads a percentage; false unless the text is a finite number from 0 to 100.
bool parsePercentText(const QString& text, float* value);

class pasent_new : public QDialog {
    Q_OBJECT
public:
    pasent_new(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
        Qt::WindowFlags flags = {});
    ~pasent_new() override;

    QLineEdit* percentEdit = nullptr;
    QLabel* percentLabel = nullptr;
    float percent = 0.0f;
    QString percentText;

public slots:
    void accept() override;
};
