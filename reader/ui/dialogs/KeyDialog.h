// The key assignment dialog: the action of OK, the four cursor keys, Cancel and Space.
#pragma once

#include "reader/ui/dialogs/DialogButtons.h"

#include <QDialog>

class QComboBox;

class KeyDialog : public QDialog {
    Q_OBJECT
public:
    KeyDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
        Qt::WindowFlags flags = {});
    ~KeyDialog() override;

    // In order: OK, 上, 下, 左, 右, Cancel, Space.
    QComboBox* boxes[7] = {};
    DialogButtons buttons;

public slots:
    void accept() override;

protected:
    // Return takes the choices, as OK does.
    void keyPressEvent(QKeyEvent* event) override;
};
