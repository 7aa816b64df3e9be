// The "Library limited" dialog: three condition rows (item, value, match type) and the AND/OR
// join of the library limit. It knows nothing of the limit itself: the caller loads each row
// (setRow, setSelectedId), runs it and, when it was accepted, reads the rows back (getRow,
// selectedId). OK checks the rows and shows a numbered message (DlgError) for the first fault.
#pragma once

#include <QDialog>
#include <QString>

class QButtonGroup;
class QComboBox;
class QLineEdit;

class DlgLimLibrary : public QDialog {
    Q_OBJECT
public:
    static constexpr int RowCount = 3;
    static constexpr int MaxValueLength = 128;
    enum JoinId { AndId = 0, OrId = 1 };

    // `resolutionScale` is the screen's (below 1 reads as 1).
    explicit DlgLimLibrary(int resolutionScale, QWidget* parent = nullptr);

    // Row 0 to 2: the item (0 to 9; other numbers show "nothing"), the value, and the match type
    // (the first one the item offers when it offers none of that number).
    void setRow(int row, int item, const QString& value, int matchType);
    // The item shown, the value typed, and the match type of the chosen word (-1 when the row
    // offers none, as for "nothing").
    void getRow(int row, int& item, QString& value, int& matchType) const;

    int selectedId() const;
    void setSelectedId(int id);

    // The widgets, for tests.
    QComboBox* itemCombo(int row) const { return rows_[row].item; }
    QLineEdit* valueEdit(int row) const { return rows_[row].value; }
    QComboBox* matchCombo(int row) const { return rows_[row].match; }
    QButtonGroup* joinGroup() const { return joinGroup_; }

public slots:
    // Closes with acceptance only when every row passes its checks; otherwise shows the message
    // of the first fault and stays open. A last-play date is rewritten as "yyyy/mm/dd".
    void accept() override;
    // The item of row 0, 1 or 2 changed: its match combo offers that item's match types. The
    // typed value stays.
    void dlgchange1(int item);
    void dlgchange2(int item);
    void dlgchange3(int item);

private:
    void fillMatchCombo(int row, int item);

    struct Row {
        QComboBox* item = nullptr;
        QLineEdit* value = nullptr;
        QComboBox* match = nullptr;
    };
    Row rows_[RowCount];
    QButtonGroup* joinGroup_ = nullptr;
};
