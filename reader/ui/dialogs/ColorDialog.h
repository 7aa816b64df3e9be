// The colour dialog: text, background and link colours and whether links are underlined.
#pragma once

#include "reader/ui/dialogs/DialogButtons.h"

#include <QDialog>

#include <cstdint>

class QComboBox;

// reverse 0: the RGB of index `value` in the text (isText) or the background table (the first
// entry for an index outside it); reverse not 0: the lowest index whose RGB is `value`, 0 when none.
std::uint32_t colourLookup(std::uint32_t value, bool isText, int reverse);

class ColorDialog : public QDialog {
    Q_OBJECT
public:
    ColorDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
        Qt::WindowFlags flags = {});
    ~ColorDialog() override;

    QComboBox* textBox = nullptr;
    QComboBox* backgroundBox = nullptr;
    QComboBox* linkBox = nullptr;
    QComboBox* underlineBox = nullptr;
    DialogButtons buttons;

public slots:
    void accept() override;

protected:
    // Return takes the choices, as OK does.
    void keyPressEvent(QKeyEvent* event) override;
};
