// The "Random option" dialog: edits the Smartplay limit (off, a number of tunes, minutes, a time
// of day) and the last file (none, the stored one, the tune selected in the browser). The caller
// reads getValues() after exec() accepted and applies them.
#pragma once

#include <QDialog>
#include <QString>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;
class GlobalObj;
struct MediaInfo;

class DlgRandomOpt : public QDialog {
    Q_OBJECT
public:
    // The controls come from the owner's Smartplay state; its play order and play state decide
    // whether they can change. `selected` is the tune selected in the browser (may be null). The
    // owner must outlive the dialog.
    DlgRandomOpt(const GlobalObj& global, const MediaInfo* selected, QWidget* parent = nullptr);

    void getValues(int* type, int* number, int* lastFileChoice) const;

    // The widgets, for tests.
    QButtonGroup* limitGroup() const { return limitGroup_; }
    QButtonGroup* lastFileGroup() const { return lastFileGroup_; }
    QLineEdit* tunesEdit() const { return tunesEdit_; }
    QLineEdit* minutesEdit() const { return minutesEdit_; }
    QLineEdit* hourEdit() const { return hourEdit_; }
    QLineEdit* hourMinutesEdit() const { return hourMinutesEdit_; }
    bool isReadOnly() const { return isReadOnly_; }

public slots:
    void accept() override;
    void attention();
    void updateLastFileEnable(int limitId);

private:
    // Checks the chosen limit; shows the message and returns false when it is refused.
    bool validate(int* number);

    const GlobalObj& global_;
    QButtonGroup* limitGroup_ = nullptr;
    QButtonGroup* lastFileGroup_ = nullptr;
    QLineEdit* tunesEdit_ = nullptr;
    QLineEdit* minutesEdit_ = nullptr;
    QLineEdit* hourEdit_ = nullptr;
    QLineEdit* hourMinutesEdit_ = nullptr;
    bool isReadOnly_ = false;
    int number_ = 0;
};
