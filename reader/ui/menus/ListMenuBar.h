// The menu bar above the book list: the menus 編集 (file operations), 設定 (list size, sort order,
// hidden titles) and その他 (information), a button that goes one folder up, a button that cycles
// the list size, and the storage choice (internal storage, SD card, CF card, other media).
// Created by the main window in list mode and deleted when a book is shown. GUI thread only.
#pragma once

#include <QComboBox>
#include <QList>
#include <QMenuBar>
#include <QString>
#include <QStringList>

class BookFileOperations;
class BookListHost;
struct BookListEntry;
class Listbook;
class QAction;
class QMenu;
class QPushButton;

// Set by the sort entries around the rebuild of the list, which then keeps the first row current.
extern bool resortInProgress;

inline constexpr char kInternalStorageLabel[] = "本体";
inline constexpr char kSdCardLabel[] = "SDカード";
inline constexpr char kCfCardLabel[] = "CFカード";

// One entry of the storage choice: what it shows and the folder it lists.
struct StorageChoice {
    QString label;
    QString folder; // listed when chosen
    QString root; // the storage's root: the entry is current while the listed folder is under it
};
// The storages to offer against the given mount points: internal storage always first, then the
// usable cards and the other media, by their device name ignoring case ("card", "cf", ...).
QList<StorageChoice> storageChoices(const QStringList& mountPoints);
// Index of the choice the folder lies on (the most specific root), 0 when none.
int storageIndexOf(const QList<StorageChoice>& choices, const QString& folder);

// The storage choice; its popup can be opened from the book list (Tab).
class FolderComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void popup() { showPopup(); }
};

class ListMenuBar : public QMenuBar {
    Q_OBJECT
public:
    ListMenuBar(BookListHost* host, Listbook* list, QWidget* parent = nullptr);
    ~ListMenuBar() override;

    // Refills the storage choice from the cards and media now present.
    void fillStorageCombo();
    // The listing has at least one row (set by the main window after every listing).
    void setListNotEmpty(bool notEmpty);
    void setUpEnabled(bool enabled);

    FolderComboBox* folderCombo = nullptr;
    QPushButton* upButton = nullptr;
    QPushButton* sizeButton = nullptr;

    bool notInInternal = false;
    bool notInCf = false;
    bool notInSd = false;
    bool cfAvailable = false;
    bool sdAvailable = false;
    bool listNotEmpty = false;
    bool pendingOutsideFolder = false;
    bool pastingNewText = false;

    // Entries tests and the main window look at.
    QAction* deleteMenuAction = nullptr;
    QAction* moveMenuAction = nullptr;
    QAction* pasteAction = nullptr;
    QAction* hiddenMenuAction = nullptr;
    QAction* deleteTitleAction = nullptr;
    QAction* deleteBookmarkAction = nullptr;
    QAction* moveHardAction = nullptr;
    QAction* moveCfAction = nullptr;
    QAction* moveSdAction = nullptr;
    QAction* moveLaterAction = nullptr;
    QAction* hideTitleAction = nullptr;
    QAction* showTitleAction = nullptr;
    QAction* sortName = nullptr;
    QAction* sortTime = nullptr;
    QAction* sortSize = nullptr;
    QAction* sortTitle = nullptr;
    QAction* sortAuthor = nullptr;
    QAction* sizeSmall = nullptr;
    QAction* sizeMedium = nullptr;
    QAction* sizeLarge = nullptr;
    QMenu* editMenu = nullptr;
    QMenu* settingsMenu = nullptr;
    QMenu* otherMenu = nullptr;
    QMenu* sortMenu = nullptr;
    QMenu* sizeMenu = nullptr;

public slots:
    // その他 ▸ メモリー情報 and バージョン情報.
    void Memory();
    void Version();
    void popupshow();
    void popupshow2();
    void SetCheck();
    void SetChange();
    void RootS();
    void Change();
    void curmove(const QString& name);
    void SortName();
    void SortTime();
    void SortSize();
    void SortTitle();
    void SortAu();
    void ChangeS();
    void ChangeM();
    void ChangeL();
    // 編集: the file operations on the current row's book.
    void deldel();
    void delsiori();
    void MoveHard();
    void MoveCFCard();
    void MoveSDCard();
    void MoveLater();
    void Paste();
    void cautionMessage();
    // 設定 ▸ 非表示.
    void titleHidden();
    void Hiddenshow();
    void titleshow();
    void allshow();
    void Hiddenclear();

private:
    BookFileOperations operations();
    // The current row's entry; null when the list is empty.
    const BookListEntry* currentEntry() const;
    void moveSelectedTo(int card);
    void sortBy(int key);
    void setListSize(int size);
    void chooseStorage(int index);

    BookListHost* host_;
    Listbook* list_;
    QList<StorageChoice> choices_;
};
