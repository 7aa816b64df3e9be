// The touch assignment dialog: the action of each of the page's eight areas, four down each half.
#pragma once

#include "reader/ui/dialogs/DialogButtons.h"

#include <QDialog>

class QComboBox;

class TouchDialog : public QDialog {
    Q_OBJECT
public:
    TouchDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
        Qt::WindowFlags flags = {});
    ~TouchDialog() override;

    // Area n: column n / 4, row n % 4.
    QComboBox* boxes[8] = {};
    DialogButtons buttons;

public slots:
    void accept() override;

protected:
    // Return takes the choices, as OK does.
    void keyPressEvent(QKeyEvent* event) override;
};
