// OK and Cancel for the settings dialogs: the handheld offered them in every window's caption
// bar, which a desktop window manager does not; on a desktop they are buttons of the dialog.
#pragma once

#include <QPoint>
#include <QSize>

class QDialog;
class QPushButton;

struct DialogButtons {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

// "OK" at `at` (the default button: it accepts the dialog through its own accept()) and "Cancel"
// beside it, `size` each, 10 pixels apart.
DialogButtons addOkCancel(QDialog* dialog, QPoint at, QSize size);
