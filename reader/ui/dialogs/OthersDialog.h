// The other-settings dialog: image enlargement (pictures and character spacing at double scale)
// and fit mode. A change throws away the decoded page images, redraws the page and applies the
// character spacing again at the new scale.
#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

// The enlargement and fit values the page is laid out with now; 0 until first taken.
extern int appliedEnlarge;
extern int appliedFit;

class OthersDialog : public QDialog {
    Q_OBJECT
public:
    OthersDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
        Qt::WindowFlags flags = {});
    ~OthersDialog() override;

    QCheckBox* enlargeBox = nullptr;
    QCheckBox* fitBox = nullptr;
    QPushButton* okButton = nullptr;

public slots:
    void check();
    void accept() override;
};
