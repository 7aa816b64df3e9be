// The listing of one folder of the book library: its sub-folders and the books ".TXT", ".TLF"
// and ".TLK" in it, each row with a title, an author, a size and a date; the folders of internal
// storage and of the cards; the sort orders; and the titles the user has hidden. The main window
// owns one BookLibrary; the book list widget shows its rows. GUI thread only.
//
// Paths are QStrings that keep every byte of the name (platform::decodeFileName): a name that is
// not UTF-8, such as a Shift_JIS name on a card, is listed and opens. Their bytes
// (platform::encodeFileName) are what the length limits and the hidden-title file count, and what
// the engine is handed; platform::displayFileName gives the text to show.
#pragma once

#include "reader/ui/library/HiddenTitleList.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

inline constexpr int kMaxListRows = 512;
// The longest folder + name, in local 8-bit bytes, that a listed path may have (with the "/" and
// the terminating 0 this fills the 255 bytes a book path may take).
inline constexpr int kMaxListedPathBytes = 253;
// Below this many characters folder + name cannot pass the byte limit, so it is not counted.
inline constexpr int kPathCharsSafe = 64;
// The longest book path, in local 8-bit bytes, that the engine accepts.
inline constexpr int kMaxBookPathBytes = 255;
// Title and author are cut to this many bytes of Shift_JIS.
inline constexpr int kHeaderFieldBytes = 127;
// Bytes of a plain-text book read for its title and author.
inline constexpr int kHeaderReadBytes = 255;

inline constexpr char kBookNameFilters[] = "*.TXT;*.TLF;*.TLK";
inline constexpr char kFolderAuthor[] = "フォルダ";
inline constexpr char kParentAuthor[] = "親フォルダ";
inline constexpr char kParentTitle[] = "<..>";
inline constexpr char kParentName[] = "..";

// Sort keys (the settings' bookListSort).
enum BookListSort : int {
    kSortByName = 0,
    kSortByTime = 1, // newest first
    kSortBySize = 2, // largest first
    kSortByTitle = 3,
    kSortByAuthor = 4,
};

enum BookListEntryFlag : unsigned {
    kEntryIsFolder = 1u << 0, // a folder or the parent row
    kEntryInfoRead = 1u << 1, // the book's title and author were read
    kEntryHasReadingRecord = 1u << 2, // the book is in the recent-book list (or has user data)
};

struct BookListEntry {
    QString path; // folder + "/" + name; empty for the parent row
    QString title; // "<name>" for a folder, "<..>" for the parent row, else the book's title
    QString author; // "フォルダ", "親フォルダ", or the book's author
    std::uint32_t sizeBytes = 0; // 0 for folders
    QString dateLabel; // "YYYY/MM/DD hh:mm" of the last modification; empty for folders
    unsigned flags = 0;
    // The row's name (file or folder name, ".." for the parent), with all its bytes
    // (platform::displayFileName shows it). Kept in the row so that it moves with it when the
    // rows are sorted by title or author.
    QString displayName;
    // The header was looked for (whether or not it could be read), so that it is read once.
    bool headerTried = false;

    bool isFolder() const { return (flags & kEntryIsFolder) != 0; }
};

// The fixed book folders: the home folder (HOME), its "Documents" and "Documents/Book_Files".
struct BookFolders {
    static QString home();
    static QString documents();
    static QString bookFiles();
};

// The title and author of a plain-text book from its first bytes (Shift_JIS). Each is at most
// kHeaderFieldBytes bytes, never ends inside a double-byte character, and is " " when empty.
struct PlainBookHeader {
    QByteArray title;
    QByteArray author;
};
PlainBookHeader parsePlainBookHeader(QByteArray head);

// Where a book or folder name may be listed: folder + "/" + name within the byte limit.
bool fitsListedPath(const QString& folder, const QString& name);
// folder + "/" + name, without a doubled "/" under the root.
QString joinPath(const QString& folder, const QString& name);

class BookLibrary {
public:
    BookLibrary();

    // The folder listed, a local path without a final "/" ("/" itself for the root).
    QString currentFolder;
    // When set, hidden titles are listed too.
    bool showHiddenTitles = false;
    HiddenTitleList hiddenTitles;

    const std::vector<BookListEntry>& entries() const { return entries_; }
    std::vector<BookListEntry>& entries() { return entries_; }
    int rowCount() const { return static_cast<int>(entries_.size()); }
    void clearEntries() { entries_.clear(); }

    // Creates the missing Book_Files folders (internal storage, and cards that have Documents),
    // then moves currentFolder off an unusable card and upward out of folders that no longer
    // exist, ending at the internal book folder.
    void prepareCurrentFolder();

    // Rebuilds the rows for currentFolder: folders (parent row first), then the books (regular
    // files only; hidden names left out) in the order of `sortKey`; keys 3 and 4 read the headers
    // and sort the books by title or author, folders first, equal keys keeping their order.
    void list(int sortKey);
    void listFolders();
    void listFiles(int sortKey);
    void sortEntries(int sortKey);

    // Whether currentFolder (or `folder`) may go one folder up.
    bool canGoUp() const { return canGoUp(currentFolder); }
    bool canGoUp(const QString& folder) const;
    // The folder one up from `folder`: "/" stays, a folder with one "/" becomes "/".
    static QString folderUp(const QString& folder);
    // True when `path` is one of the six storage folders (Documents and Book_Files of the
    // internal storage and of each card), which the file operations leave alone.
    static bool isStorageRoot(const QString& path);

    bool isHiddenTitle(const QString& path) const;
    int findHiddenTitle(const QString& path) const;

    // Fills the row's title, author and reading-record flag from the book (see the .cpp).
    static bool readBookHeader(const QString& path, BookListEntry& entry);
    static bool isStructuredPath(const QString& path);
    // The path compared ignoring ASCII case with the settings' recent-book list.
    static bool isInRecentBooks(const QString& path);

    // The row to select after a listing: the first row from 1 on whose path equals
    // `pathToSelect` or `recordedPath` less its last character; 0 otherwise.
    int rowToSelect(const QString& pathToSelect, const QByteArray& recordedPath, bool resortInProgress) const;

    // The hidden-title file: $HOME/lumenReaderH.
    static QString hiddenTitlePath();

private:
    void appendFolderRow(const QString& name);

    std::vector<BookListEntry> entries_;
};
