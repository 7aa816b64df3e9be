#include "reader/ui/library/BookFileOperations.h"

#include "reader/engine/EngineView.h"
#include "reader/ui/library/BookLibrary.h"

#include "reader/engine/bridges/FrontEndBridge.h"
#include "reader/engine/records/FileCopy.h"
#include "reader/engine/records/UserDataFile.h"
#include "reader/engine/records/BookOptionsFile.h"
#include "reader/engine/settings/ViewerSettings.h"
#include "reader/engine/state/EngineState.h"
#include "reader/engine/text/TextConversion.h"

#include "platform/widgets/MessageBoxes.h"
#include "platform/LocalFiles.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

QByteArray local(const QString& path)
{
    return platform::encodeFileName(path);
}

bool exists(const std::string& path)
{
    return platform::fileStatus(path.c_str()).kind != platform::FileKind::Missing;
}

QString fileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The extension of a file name with its ".", or ".DOC" when it has none.
std::string extensionOf(const QByteArray& fileName)
{
    const int dot = fileName.lastIndexOf('.');
    return dot < 0 ? std::string(".DOC") : fileName.mid(dot).toStdString();
}

// The files a move has copied so far; removed again unless the move completes.
class CopiedFiles {
public:
    ~CopiedFiles()
    {
        for (const std::string& path : paths_)
            ::unlink(path.c_str());
    }
    void add(std::string path) { paths_.push_back(std::move(path)); }
    void keep() { paths_.clear(); }

private:
    std::vector<std::string> paths_;
};

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

// Gives the copy at `target` the modification time of `source` (to the nanosecond), so that a
// moved book keeps its place in a list sorted by date and the date the list shows. The copy stays
// a good copy when the medium cannot store the time: false then, and nothing else changes.
bool keepFileTime(const char* target, const char* source)
{
    struct stat from { };
    if (::stat(source, &from) != 0)
        return false;
    const timespec times[2] = { from.st_atim, from.st_mtim };
    return ::utimensat(AT_FDCWD, target, times, 0) == 0;
}

// The folder of a move target ("/" at its end dropped), as the listing names its folders.
QString listedFolder(const QString& targetFolder)
{
    return targetFolder.size() > 1 && targetFolder.endsWith(QLatin1Char('/')) ? targetFolder.chopped(1)
                                                                              : targetFolder;
}

} // namespace

bool removeHiddenTitle(HiddenTitleList& list, const QString& path)
{
    const int index = list.find(local(path));
    if (index < 0)
        return false;
    list.removeAt(index);
    return true;
}

QString titleQuestion(const QString& title, const char* question)
{
    return u("｢") + title + u("｣\n") + u(question);
}

BookFileOperations::BookFileOperations(BookLibrary& library, PendingMove& pending, QWidget* parent,
    std::function<void(const QString& select)> refreshList)
    : library_(library)
    , pending_(pending)
    , parent_(parent)
    , refreshList_(std::move(refreshList))
{
}

void BookFileOperations::warn(const QString& text)
{
    frontEnd().showWarningUnlessSilent(text, 0);
}

void BookFileOperations::cautionMessage()
{
    warn(u(kCopyCaution));
}

bool BookFileOperations::removeBookFile(const QString& path)
{
    const QByteArray bytes = local(path);
    if (bytes.isEmpty() || ::unlink(bytes.constData()) != 0) {
        warn(u(kCannotDeleteMessage));
        return false;
    }
    deleteUserData(bytes.constData());
    removeHiddenTitle(library_.hiddenTitles, path);
    forgetRecentBook(bytes, false);
    return true;
}

bool BookFileOperations::deleteTitle(bool confirm, QString book, QString title)
{
    if (confirm && !platform::askYesNo(parent_, u(kDeleteCaption), titleQuestion(title, "を削除しますか？")))
        return false;
    if (!removeBookFile(book))
        return false;
    if (book == pending_.pendingPath)
        pending_.pendingPath.clear();
    if (refreshList_)
        refreshList_(QString());
    return true;
}

bool BookFileOperations::moveBook(QString source, QString title, QString targetFolder, bool fromList)
{
    if (!platform::askYesNo(parent_, u(kMoveCaption), titleQuestion(title, "を移動しますか？")))
        return false;
    cautionMessage();
    const QByteArray sourceBytes = local(source);
    const QByteArray folderBytes = local(targetFolder);
    std::string target = (folderBytes + local(fileNameOf(source))).toStdString();
    if (exists(target)) {
        if (!platform::askYesNo(parent_, QString(), u(kNameClashQuestion)))
            return false;
        if (!makeBackupName(folderBytes.toStdString(), extensionOf(local(fileNameOf(source))), target)) {
            warn(u(kNoFreeNameMessage));
            return false;
        }
    }
    // The engine takes book paths of at most this many bytes; a book moved where it could not be
    // opened again would be lost to the reader.
    if (static_cast<int>(target.size()) > kMaxBookPathBytes) {
        warn(u(kPathTooLongMessage));
        return false;
    }

    CopyOptions bookCopy;
    bookCopy.moving = fromList;
    bookCopy.quiet = true;
    bookCopy.warnWhenUnopened = false;
    if (!copyFile(target.c_str(), sourceBytes.constData(), bookCopy))
        return false;
    CopiedFiles copied;
    copied.add(target);
    keepFileTime(target.c_str(), sourceBytes.constData());

    // The per-book files follow the book; the source goes only when all of them arrived.
    CopyOptions sideCopy = bookCopy;
    sideCopy.moving = false;
    using PathOf = bool (*)(const char*, std::string&);
    for (PathOf pathOf : { static_cast<PathOf>(userDataPath), static_cast<PathOf>(optionsFilePath) }) {
        std::string from;
        std::string to;
        if (!pathOf(target.c_str(), to) || !pathOf(sourceBytes.constData(), from) || !exists(from))
            continue;
        if (!copyFile(to.c_str(), from.c_str(), sideCopy))
            return false;
        copied.add(to);
        keepFileTime(to.c_str(), from.c_str());
    }
    copied.keep();

    // The source goes with its per-book files and entries; the listing then follows the book to
    // its folder (the storage choice with it), the book the current row.
    if (removeBookFile(source) && source == pending_.pendingPath)
        pending_.pendingPath.clear();
    library_.currentFolder = listedFolder(targetFolder);
    if (refreshList_)
        refreshList_(platform::decodeFileName(QByteArray::fromStdString(target)));
    return true;
}

bool BookFileOperations::deleteBookmarkInfo(QString book, QString title)
{
    if (!platform::askYesNo(parent_, u(kDeleteCaption), titleQuestion(title, "のしおり情報を削除しますか？")))
        return false;
    const QByteArray bytes = local(book);
    forgetRecentBook(bytes, true);
    deleteUserData(bytes.constData());
    for (BookListEntry& entry : library_.entries())
        if (entry.path == book)
            entry.flags &= ~kEntryHasReadingRecord;
    if (refreshList_)
        refreshList_(QString());
    return true;
}

bool BookFileOperations::writePastedText(const QString& path, const QString& text)
{
    const std::unique_ptr<char, FreeDeleter> sjis(stringToSjis(text));
    const QByteArray bytes(sjis ? sjis.get() : "");
    if (platform::replaceFileContents(path, bytes))
        return true;
    warn(u(kNoSpaceMessage));
    return false;
}

bool BookFileOperations::hideTitle(const QString& path)
{
    const QByteArray bytes = local(path);
    if (bytes.isEmpty() || library_.hiddenTitles.count() >= kHiddenTitleCapacity
        || library_.hiddenTitles.find(bytes) >= 0)
        return false;
    if (!library_.hiddenTitles.add(bytes)) {
        // The list's records hold 256 bytes of path; the title stays shown.
        warn(u(kPathTooLongMessage));
        return false;
    }
    return true;
}
