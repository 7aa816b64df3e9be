// Folders, listing, sorting and the folder rules of the book library.
#include "reader/ui/library/BookLibrary.h"

#include "reader/engine/EngineView.h"
#include "reader/engine/state/EngineState.h"

#include "platform/LocalFiles.h"
#include "platform/PlatformPaths.h"
#include "platform/Storage.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Without settings this answers false, so the ordinary limits of canGoUp() hold until
// viewerSettings() returns something.
bool freeBrowsingOn()
{
    return viewerSettings() && viewerSettings()->freeBrowsing != 0;
}

bool isFolder(const QString& path)
{
    return platform::fileStatus(platform::encodeFileName(path).constData()).kind
        == platform::FileKind::Folder;
}

// The entries of `folder` of one kind, hidden ones (a name beginning with '.') left out, each
// name kept with all its bytes (Qt's own listing drops names that are not UTF-8).
std::vector<platform::FolderEntry> entriesOfKind(const QString& folder, platform::FileKind kind)
{
    // Entries are filtered by the status that came with the listing, so no file is looked up
    // again. The dot test also drops "." and ".." if the listing reports them.
    std::vector<platform::FolderEntry> all;
    platform::listFolder(platform::encodeFileName(folder).constData(), all);
    std::vector<platform::FolderEntry> kept;
    for (platform::FolderEntry& entry : all)
        if (entry.status.kind == kind && !entry.name.startsWith('.'))
            kept.push_back(std::move(entry));
    return kept;
}

// Names ignoring case, then exactly (so that the order never depends on the file system's).
bool nameBefore(const QString& a, const QString& b)
{
    // Example: "a.txt" and "A.TXT" tie when case is ignored, and the exact comparison then puts
    // "A.TXT" first.
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

// A book name: ends in ".TXT", ".TLF" or ".TLK" in any case.
bool hasBookExtension(const QByteArray& name)
{
    for (const QByteArray& pattern : QByteArray(kBookNameFilters).split(';')) {
        const QByteArray suffix = pattern.mid(1); // "*.TXT" -> ".TXT"
        // The name must be longer than the suffix, so a file called just ".TXT" is no book.
        if (name.size() > suffix.size()
            && name.right(suffix.size()).compare(suffix, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString dateLabelOf(const QDateTime& time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    return QString::asprintf(
        "%4d/%02d/%02d %02d:%02d", date.year(), date.month(), date.day(), clock.hour(), clock.minute());
}

} // namespace

QString BookFolders::home()
{
    return platform::homeDir();
}

QString BookFolders::documents()
{
    return platform::documentsDir(home());
}

QString BookFolders::bookFiles()
{
    return platform::bookFilesDir(home());
}

bool fitsListedPath(const QString& folder, const QString& name)
{
    // Even at three UTF-8 bytes per UTF-16 unit, 63 units make 189 bytes, well under 253, so the
    // encoding work is spent only on longer paths.
    if (folder.size() + name.size() < kPathCharsSafe)
        return true;
    return platform::encodeFileName(folder).size() + platform::encodeFileName(name).size()
        <= kMaxListedPathBytes;
}

QString joinPath(const QString& folder, const QString& name)
{
    if (folder == QLatin1String("/"))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

BookLibrary::BookLibrary()
{
    // Listing stops at kMaxListRows rows, so the vector does not reallocate while it is filled.
    entries_.reserve(kMaxListRows);
}

QString BookLibrary::hiddenTitlePath()
{
    // The two parts are joined without a separator, so the "/" between them has to come from one
    // of them.
    return BookFolders::home() + QLatin1String(kHiddenTitleFileName);
}

// Call this before list(), which takes currentFolder as it stands. The internal book folder is
// created first because both fallbacks below lead to it.
void BookLibrary::prepareCurrentFolder()
{
    const QString bookFiles = BookFolders::bookFiles();
    if (!isFolder(bookFiles))
        QDir().mkpath(bookFiles);
    const QStringList mounts = platform::parseMountPoints(platform::readMountTable());
    for (int card : { platform::kSdCard, platform::kCfCard }) {
        const QString documents = platform::documentsDir(platform::cardRoot(card));
        const QString cardBookFiles = platform::bookFilesDir(platform::cardRoot(card));
        // Only a missing name is created: a file or anything else already called that is left as
        // it is. A card without a Documents folder gets nothing written to it.
        if (platform::isCardAvailable(card, mounts) && isFolder(documents)
            && platform::fileStatus(platform::encodeFileName(cardBookFiles).constData()).kind
                == platform::FileKind::Missing)
            QDir().mkdir(cardBookFiles);
    }

    // canGoUp() and folderUp() compare and cut the path as text, so a final "/" would defeat them.
    // The size test keeps the root "/" whole.
    while (currentFolder.size() > 1 && currentFolder.endsWith(QLatin1Char('/')))
        currentFolder.chop(1);
    // The mount point of a removed card can remain as an empty folder, which the existence check
    // below would accept, so cards are tested by availability first.
    for (int card : { platform::kSdCard, platform::kCfCard }) {
        if (platform::isPathUnder(currentFolder, platform::cardRoot(card))
            && !platform::isCardAvailable(card, mounts))
            currentFolder = bookFiles;
    }
    // Climbs to the nearest folder that exists: with "/a/b/c" and "/a/b" gone it stops at "/a". If
    // "/a" is gone too, the cut at 0 leaves an empty path, the next search finds no "/", and the
    // book folder is taken. The break ends the loop even if that folder could not be created.
    while (!isFolder(currentFolder)) {
        const int cut = currentFolder.lastIndexOf(QLatin1Char('/'));
        if (cut < 0) {
            currentFolder = bookFiles;
            break;
        }
        currentFolder.truncate(cut);
    }
}

// The order matters: sortEntries() expects the folder rows in front of the books. The row limit
// applies before the title or author sort, so in an overfull folder that sort arranges only the
// books that came first by name.
void BookLibrary::list(int sortKey)
{
    entries_.clear();
    listFolders();
    listFiles(sortKey);
    sortEntries(sortKey);
}

void BookLibrary::appendFolderRow(const QString& name)
{
    BookListEntry entry;
    // The path and displayName keep the name's own bytes so the folder can be opened; only the
    // title uses the readable form.
    entry.path = joinPath(currentFolder, name);
    entry.title = QLatin1Char('<') + platform::displayFileName(name) + QLatin1Char('>');
    entry.author = QString::fromUtf8(kFolderAuthor);
    entry.flags = kEntryIsFolder;
    entry.displayName = name;
    entries_.push_back(std::move(entry));
}

void BookLibrary::listFolders()
{
    std::vector<QString> folders;
    for (const platform::FolderEntry& entry : entriesOfKind(currentFolder, platform::FileKind::Folder))
        folders.push_back(platform::decodeFileName(entry.name));
    std::sort(folders.begin(), folders.end(), nameBefore);
    // The parent row counts towards the row limit and keeps an empty path, which rowToSelect()
    // skips.
    if (canGoUp() && currentFolder != QLatin1String("/") && rowCount() < kMaxListRows) {
        BookListEntry parent;
        parent.title = QString::fromUtf8(kParentTitle);
        parent.author = QString::fromUtf8(kParentAuthor);
        parent.flags = kEntryIsFolder;
        parent.displayName = QString::fromUtf8(kParentName);
        entries_.push_back(std::move(parent));
    }
    for (const QString& name : folders) {
        if (rowCount() >= kMaxListRows)
            break;
        // Names left out here do not use up a row, so later folders can still fill the list.
        if (!fitsListedPath(currentFolder, name) || isHiddenTitle(joinPath(currentFolder, name)))
            continue;
        appendFolderRow(name);
    }
}

void BookLibrary::listFiles(int sortKey)
{
    struct Book {
        QString name;
        platform::FileStatus status;
    };
    // Only regular files are books: a FIFO or device named like one is never listed (opening it
    // would block).
    std::vector<Book> books;
    for (const platform::FolderEntry& entry : entriesOfKind(currentFolder, platform::FileKind::Regular))
        if (hasBookExtension(entry.name))
            books.push_back({ platform::decodeFileName(entry.name), entry.status });
    // Newest or largest first; equal ones, and the name order, by name.
    std::sort(books.begin(), books.end(), [sortKey](const Book& a, const Book& b) {
        // Title and author keys fall through to the name order, which the stable sort in
        // sortEntries() then keeps for equal keys.
        if (sortKey == kSortByTime && a.status.modifiedSecs != b.status.modifiedSecs)
            return a.status.modifiedSecs > b.status.modifiedSecs;
        if (sortKey == kSortBySize && a.status.sizeBytes != b.status.sizeBytes)
            return a.status.sizeBytes > b.status.sizeBytes;
        return nameBefore(a.name, b.name);
    });
    for (const Book& book : books) {
        if (rowCount() >= kMaxListRows)
            break;
        if (!fitsListedPath(currentFolder, book.name))
            continue;
        const QString path = joinPath(currentFolder, book.name);
        if (isHiddenTitle(path))
            continue;
        BookListEntry entry;
        entry.path = path;
        entry.dateLabel = dateLabelOf(QDateTime::fromSecsSinceEpoch(book.status.modifiedSecs));
        // Sizes beyond 32 bits stick at the maximum: a 5 GiB file gives 4294967295 instead of
        // wrapping to 1 GiB. Title and author stay empty, which marks the row for sortEntries() to
        // read.
        entry.sizeBytes = static_cast<std::uint32_t>(
            std::clamp<std::int64_t>(book.status.sizeBytes, 0, std::numeric_limits<std::uint32_t>::max()));
        entry.displayName = book.name;
        entries_.push_back(std::move(entry));
    }
}

void BookLibrary::sortEntries(int sortKey)
{
    if (sortKey != kSortByTitle && sortKey != kSortByAuthor)
        return;
    for (BookListEntry& entry : entries_) {
        // Folder rows have a title and are passed over. A book whose header could not be read is
        // not tried again; its empty keys sort it ahead of the other books.
        if (entry.title.isEmpty() && entry.author.isEmpty() && !entry.headerTried)
            readBookHeader(entry.path, entry);
    }
    // Everything from the first book on is sorted, which keeps folders on top only because they
    // were listed first. Without books the range is empty.
    auto books = std::find_if(
        entries_.begin(), entries_.end(), [](const BookListEntry& e) { return !e.isFolder(); });
    // Stable, so that books with equal keys keep their listing order.
    std::stable_sort(books, entries_.end(), [sortKey](const BookListEntry& a, const BookListEntry& b) {
        return sortKey == kSortByTitle ? a.title < b.title : a.author < b.author;
    });
}

// The checks run from general to special: the root stops everyone, free browsing lifts all other
// limits, then come the fixed stopping folders.
bool BookLibrary::canGoUp(const QString& folder) const
{
    if (folder == QLatin1String("/"))
        return false;
    if (freeBrowsingOn())
        return true;
    if (folder == BookFolders::documents())
        return false;
    // A card or medium is as far up as the user may go.
    for (int card : { platform::kSdCard, platform::kCfCard }) {
        const QString root = platform::cardRoot(card);
        if (!root.isEmpty() && folder == root)
            return false;
    }
    // The mount table is read only for folders under these prefixes, sparing other folders the
    // work.
    if (folder.startsWith(QLatin1String("/mnt/")) || folder.startsWith(QLatin1String("/media/"))
        || folder.startsWith(QLatin1String("/run/media/"))) {
        for (const platform::MediaMount& medium :
            platform::otherMedia(platform::parseMountPoints(platform::readMountTable()))) {
            if (folder == medium.root)
                return false;
        }
    }
    // Looks for a "/" from byte 5 on, which keeps the user below the top levels: "/home" and
    // "/mnt/x" have none and stop, while "/home/user" (at 5) and "/mnt/x/y" (at 6) may go up.
    return platform::encodeFileName(folder).indexOf('/', 5) >= 0;
}

// Pure text work that does not ask canGoUp(); a caller that must respect the limits checks that
// first. "/a/b" gives "/a", and a name without any "/" gives "/".
QString BookLibrary::folderUp(const QString& folder)
{
    if (folder == QLatin1String("/"))
        return folder;
    const int cut = folder.lastIndexOf(QLatin1Char('/'));
    if (cut <= 0)
        return QStringLiteral("/");
    return folder.left(cut);
}

bool BookLibrary::isStorageRoot(const QString& path)
{
    if (path.isEmpty())
        return false;
    QStringList roots = { BookFolders::documents(), BookFolders::bookFiles() };
    for (int card : { platform::kSdCard, platform::kCfCard }) {
        const QString root = platform::cardRoot(card);
        // A card without a root is skipped, so no folder built from an empty root gets into the
        // list. The match is exact: a path with a final "/" is not recognised.
        if (!root.isEmpty())
            roots << platform::documentsDir(root) << platform::bookFilesDir(root);
    }
    return roots.contains(path);
}

int BookLibrary::findHiddenTitle(const QString& path) const
{
    // The list is searched by the name's bytes, and a negative result means not hidden. Unlike
    // isHiddenTitle(), this finds the entry even while hidden titles are being shown.
    return hiddenTitles.find(platform::encodeFileName(path));
}

bool BookLibrary::isHiddenTitle(const QString& path) const
{
    return !showHiddenTitles && findHiddenTitle(path) >= 0;
}

int BookLibrary::rowToSelect(
    const QString& pathToSelect, const QByteArray& recordedPath, bool resortInProgress) const
{
    if (rowCount() < 2 || resortInProgress)
        return 0;
    // The recorded path names a folder by its final "/": without it, it is the folder's row.
    QByteArray shortened = recordedPath;
    if (!shortened.isEmpty())
        shortened.chop(1);
    const QString recordedRow = platform::decodeFileName(shortened);
    // Row 0 is the fallback result, so the search starts after it. Both paths count equally: the
    // first row matching either one wins.
    for (int i = 1; i < rowCount(); ++i) {
        const QString& path = entries_[static_cast<std::size_t>(i)].path;
        // An empty pathToSelect or record must not match a row that has no path.
        if (path.isEmpty())
            continue;
        if (path == pathToSelect || path == recordedRow)
            return i;
    }
    return 0;
}
