// The book list of the library screen: one row per entry of the main window's listing (a folder,
// the parent folder "..", or a book), with title and author and, at the two smaller list sizes,
// a line with size, date and file name. Keys and taps move the current row; choosing a folder
// lists it, choosing a book opens it in the viewer frame. GUI thread only.
#pragma once

#include <QListWidget>
#include <QListWidgetItem>
#include <QString>

class BookLibrary;
struct PendingMove;
class QFont;
class QKeyEvent;
class QResizeEvent;
struct BookListEntry;

// What the list asks of the window that owns it (the main window; tests give a fake).
class BookListHost {
public:
    virtual ~BookListHost() = default;
    virtual BookLibrary& library() = 0;
    // Lists the library's current folder again and refills the list.
    virtual void refreshList() = 0;
    // Opens a book in the viewer frame; false when it could not be opened.
    virtual bool openInViewer(const QString& path) = 0;
    // List mode (list and its menu bar) or book mode (viewer frame and the book's menu bar).
    virtual void switchMenuBar(bool listMode) = 0;
    virtual void setCaption(const QString& caption) = 0;
    // After a book opened: switches to full screen when that was pending.
    virtual void restorePendingFullScreen() = 0;
    // Tab: opens the storage choice of the menu bar. Backspace: one folder up.
    virtual void openStorageChoice() = 0;
    virtual void goUpFolder() = 0;
    // Escape: closes the program's top-level window.
    virtual void closeProgram() = 0;
    // The book waiting for 貼込; null where nothing can wait (the file operations then stop).
    virtual PendingMove* pendingMove() { return nullptr; }
};

// List sizes (the settings' listFontSize) and their point sizes of "lcfont".
inline constexpr int kListFontPoints[3] = { 12, 16, 24 };
// The settings value may come from an old or damaged file: anything else counts as the smallest.
int clampListFontSize(int listFontSize);
QFont listFont(int listFontSize);
// "%dKB " padded to 7 characters, the date without its first two characters, padded to 22, then
// the file name: the third line of a book row.
QString bookRowDetailLine(std::uint32_t sizeBytes, const QString& dateLabel, const QString& fileName);
// Row height in pixels for a list size on a screen that is (not) landscape.
int bookRowHeight(int listFontSize, bool landscapeScreen);

class BookListItem : public QListWidgetItem {
public:
    BookListItem(const QString& title, const QString& author, const QString& fileName, int row,
        bool hasBookmarkInfo, bool isHiddenRow);

    QString title;
    QString author;
    QString fileName;
    int row;
    bool hasBookmarkInfo;
    bool isHiddenRow;
};

class Listbook : public QListWidget {
    Q_OBJECT
public:
    Listbook(BookListHost* host, QWidget* parent = nullptr);
    ~Listbook() override;

    BookListHost* host() const { return host_; }

    int currentRow = 0;
    QString selectedFolderPath;
    QString selectedBookPath;
    // The row to select after the next listing (a book just left, or one handed over).
    QString pathToSelect;

    // Fills the list from the library's rows (hidden-marked rows drawn in blue) and selects `row`.
    void fill(int row);
    BookListItem* itemAtRow(int row) const;

    // Choosing a row: by key (at once) or by tap (the first tap selects, the second opens).
    void activateCurrent();
    void activateBook(const QString& path, bool needRepeat);
    void enterFolder(const QString& path, bool needRepeat);
    // The folder that the current folder row leads to.
    QString folderPathOfRow();
    void updateSelectedPaths();
    // Opens a book; `row` is its entry row, or negative for a book not chosen from the list.
    bool openBook(const QString& path, int row);
    // Empties the listing and the list.
    void clearEntries();
    // Applies listFontSize to the font (after it changed).
    void applyListFont();

    // True when the last folder path built from a row came from the ".." row.
    static bool parentRowChosen;

public slots:
    void sel();
    void itemClicked(QListWidgetItem* item);
    void itemDoubleClicked(QListWidgetItem* item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void makeCurrent();
    void chooseByTap(QListWidgetItem* item);
    const BookListEntry* currentEntry() const;
    void stepListFont(int delta);

    BookListHost* host_;
    // The widget this list was made for; its key presses come to the list while it is shown.
    QObject* filtered_ = nullptr;
};
