// The search dialog: the text to look for and the direction (next hit, previous hit) or a search
// on the internet. It leaves the text in the view state's searchKey (Shift_JIS, cut on a character
// boundary to fit) and the choice in dialogResult: 1 next, 2 previous, 5 internet.
#pragma once

#include "reader/ui/dialogs/SearchKey.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class kensaku_new : public QDialog {
    Q_OBJECT
public:
    kensaku_new(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
        Qt::WindowFlags flags = {});
    ~kensaku_new() override;

    QLineEdit* searchEdit = nullptr;
    QPushButton* netButton = nullptr;
    QPushButton* nextButton = nullptr;
    QPushButton* agoButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QString searchString;

public slots:
    void Dict();
    void Net();
    void Next();
    void Ago();
    // Return in the dialog searches forward.
    void accept() override;

private:
    void finish(int result, bool refuseEmpty);
};
