// The contents dialog: the open structured book's contents titles, one row each. A tap on the row
// already chosen (row 0 from the start) accepts it, and so do Return, Enter and Select on the
// highlighted row, as they choose in the book list; the launcher then jumps there.
#pragma once

#include <QDialog>

class QListWidget;

class MokujiDialog : public QDialog {
    Q_OBJECT
public:
    MokujiDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
        Qt::WindowFlags flags = {});
    ~MokujiDialog() override;

    QListWidget* tocList = nullptr;
    int chosenRow = 0;

public slots:
    void Select();
    void SelChg();
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
