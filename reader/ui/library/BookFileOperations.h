// The file operations of the library screen: deleting a book or only its bookmark information,
// moving a book (with its user-data and option files) to internal storage or a card, moving it
// later by cut and paste, pasting the clipboard's text as a new text book, and hiding titles.
// A deleted or moved-away book takes its per-book files, its recent-book entries and its
// hidden-title entry with it. Questions and warnings are modal boxes over `parent`
// (platform::askYesNo; warnings through the front-end bridge). GUI thread only.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class BookLibrary;
class HiddenTitleList;
class QWidget;
struct ViewerSettings;

inline constexpr char kDeleteCaption[] = "削除";
inline constexpr char kMoveCaption[] = "移動";
inline constexpr char kCannotDeleteMessage[] = "タイトルを削除できません";
inline constexpr char kNoSpaceMessage[] = "空き容量が不足しています。";
inline constexpr char kNameClashQuestion[] = "同名のタイトルが存在します。\n別名で保存しますか？";
inline constexpr char kNoFreeNameMessage[] = "別名を取得できませんでした";
inline constexpr char kCopyCaution[] = "          ＜ご注意＞\n作品の全部または一部を無断で\n"
                                       "複製することは禁じられています。\n個人利用の目的以外で複製しますと\n"
                                       "著作権法等で処罰されますので\nご注意ください。";
inline constexpr char kPathTooLongMessage[] = "ファイル名が長すぎます";

// The book waiting for 貼込 (or the text book 貼込 is creating); nothing waits while pendingPath is
// empty.
struct PendingMove {
    QString pendingPath;
    QString pendingName; // "/" and the pending book's file name
    QString pendingTitle;
};

// Removes the recent-book entries whose path is `localPath`, byte for byte (another book whose
// path merely begins the same, or differs only in case, keeps its entry). The entries after a
// removed one move up, the last place is cleared, and the entry that moved up is tested again.
// With `firstOnly` only the first match goes. Returns how many were removed.

// Takes `path` out of the hidden titles; false when it was not there.
bool removeHiddenTitle(HiddenTitleList& list, const QString& path);

// "<title>" in the corner brackets, a line break, then `question`.
QString titleQuestion(const QString& title, const char* question);

// The paths and titles are taken by value: the listing they may come from is rebuilt on the way.
class BookFileOperations {
public:
    // `refreshList` lists the current folder again, with the row of `select` current when it
    // names one (an empty `select` leaves the choice to the listing).
    BookFileOperations(BookLibrary& library, PendingMove& pending, QWidget* parent,
        std::function<void(const QString& select)> refreshList);

    // Deletes `book` (asking first with `confirm`), its per-book files and entries, then lists
    // the folder again. False when it was not deleted.
    bool deleteTitle(bool confirm, QString book, QString title);
    // Unlinks the book ("タイトルを削除できません" when it cannot be), then its per-book files, its
    // hidden-title entry and its recent-book entries. False when the book stays.
    bool removeBookFile(const QString& path);
    // Moves `source` into `targetFolder` (ending in "/"): asks, shows the copy caution, offers a
    // free name on a clash, copies the book and its per-book files, and only when all arrived
    // removes the source. A failure removes every file it copied and leaves the source as it
    // was; a source or target that cannot be opened ends the move silently. The book and its
    // per-book files keep their file times. Once the book arrived, the listing shows the target
    // folder (the storage choice follows) with the book as its current row. `fromList`: the busy
    // text says "moving" (a move from the list) rather than "copying" (a paste). True when the
    // book arrived.
    bool moveBook(QString source, QString title, QString targetFolder, bool fromList);
    // The copy caution before a move.
    void cautionMessage();
    // Deletes the bookmark information of `book` (its first recent-book entry and its per-book
    // files) after asking; the book stays.
    bool deleteBookmarkInfo(QString book, QString title);
    // Writes `text` as Shift_JIS, whole or not at all, into a new file `path`; warns and leaves no
    // file when that failed.
    bool writePastedText(const QString& path, const QString& text);

    // Hides `path`; false when it is hidden already or 128 titles are, and false after the warning
    // "ファイル名が長すぎます" when its path is longer than a record of the list holds.
    bool hideTitle(const QString& path);

private:
    void warn(const QString& text);

    BookLibrary& library_;
    PendingMove& pending_;
    QWidget* parent_;
    std::function<void(const QString& select)> refreshList_;
};
