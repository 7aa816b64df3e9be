// The bookmark dialog: the two automatic bookmarks ("自動１", "自動２", grey while they hold no
// position) and up to 30 named ones. Jump to one, add one here, save here under a new name, delete
// a named one. The table belongs to the structured-book engine; whether an automatic bookmark is
// set comes from the open book's recent entry.
#pragma once

#include <QDialog>
#include <QListWidgetItem>

class QLineEdit;
class QListWidget;
class QPushButton;
struct BookmarkTable;

// The first "しおり N" (N from 1 to 32) that none of `taken` carries; empty when all do.
QString freeBookmarkName(const QStringList& taken);

// An automatic bookmark's row: grey while unset.
class SioriListItem : public QListWidgetItem {
public:
    SioriListItem(int kind, const QString& text, bool isSet);
    int kind;
    bool isSet;
};

class SioriDialog : public QDialog {
    Q_OBJECT
public:
    SioriDialog(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
        Qt::WindowFlags flags = {});
    ~SioriDialog() override;

    QListWidget* markList = nullptr;
    QLineEdit* nameEdit = nullptr;
    QPushButton* moveButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* deleteButton = nullptr;
    bool autoMark1Set = false;
    bool autoMark2Set = false;
    SioriListItem* autoItem1 = nullptr;
    SioriListItem* autoItem2 = nullptr;
    int chosenRow = 0;
    QString shownName;

public slots:
    void Move();
    void Add();
    void Delete();
    void Save();
    void Select();
    void Selc();
    void accept() override;

private:
    void rebuildList();
    void setBookmarkHere(int record);
    QStringList namedRows() const;
    BookmarkTable* table_ = nullptr;
};
