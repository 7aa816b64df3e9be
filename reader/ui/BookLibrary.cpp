// Folders, listing, sorting and the folder rules of the book library.
#include "reader/ui/BookLibrary.h"

#include "reader/engine/state/EngineState.h"

#include "platform/PlatformPaths.h"
#include "platform/Storage.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace {

// Without settings the answer is no, so canGoUp applies its limits.
bool freeBrowsingOn()
{
    return theSettings && theSettings->freeBrowsing != 0;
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

// Tells whether a folder and name can be listed: the name must survive the local 8-bit encoding,
// and the path must not be too long in bytes.
bool fitsListedPath(const QString& folder, const QString& name)
{
    const QByteArray localName = name.toLocal8Bit();
    // A name that comes back changed from the local encoding could not be matched by its bytes,
    // which is how findHiddenTitle looks paths up.
    if (QString::fromLocal8Bit(localName) != name)
        return false;
    // The character count is the cheap test; the folder is encoded and the bytes are counted for
    // longer paths alone.
    if (folder.size() + name.size() < kPathCharsSafe)
        return true;
    return folder.toLocal8Bit().size() + localName.size() <= kMaxListedPathBytes;
}

QString joinPath(const QString& folder, const QString& name)
{
    // The root already ends in its separator: "/" and "mnt" give "/mnt", not "//mnt".
    if (folder == QLatin1String("/"))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

BookLibrary::BookLibrary()
{
    entries_.reserve(kMaxListRows);
}

QString BookLibrary::hiddenTitlePath()
{
    // Joined without joinPath, so any separator has to come from one of the two parts.
    return BookFolders::home() + QLatin1String(kHiddenTitleFileName);
}

// Creates the book folders first, because the local one is the fallback for currentFolder, then
// changes currentFolder until it names a directory that exists.
void BookLibrary::prepareCurrentFolder()
{
    const QString bookFiles = BookFolders::bookFiles();
    if (!QFileInfo(bookFiles).isDir())
        QDir().mkpath(bookFiles);
    const QStringList mounts = platform::parseMountPoints(platform::readMountTable());
    for (int card : { platform::kSdCard, platform::kCfCard }) {
        const QString documents = platform::documentsDir(platform::cardRoot(card));
        const QString cardBookFiles = platform::bookFilesDir(platform::cardRoot(card));
        // A card gets a book folder when it already has a documents folder; one without is left as
        // it is.
        if (platform::isCardAvailable(card, mounts) && QFileInfo(documents).isDir()
            && !QFileInfo(cardBookFiles).exists())
            QDir().mkdir(cardBookFiles);
    }

    // Paths are compared as strings and cut at their last '/', so trailing ones must go: folderUp
    // of "/a/b/" would give "/a/b". The size test keeps "/" itself.
    while (currentFolder.size() > 1 && currentFolder.endsWith(QLatin1Char('/')))
        currentFolder.chop(1);
    // The mount point of an absent card can remain as an ordinary directory, which the loop below
    // would accept, so this case is settled first.
    for (int card : { platform::kSdCard, platform::kCfCard }) {
        if (platform::isPathUnder(currentFolder, platform::cardRoot(card))
            && !platform::isCardAvailable(card, mounts))
            currentFolder = bookFiles;
    }
    // Climbs to the nearest existing parent. If "/gone/x" and "/gone" are both missing, the path
    // shrinks to "/gone" and then to an empty string, which has no '/' left, and the book folder
    // is taken instead of "/".
    while (!QFileInfo(currentFolder).isDir()) {
        const int cut = currentFolder.lastIndexOf(QLatin1Char('/'));
        if (cut < 0) {
            currentFolder = bookFiles;
            break;
        }
        currentFolder.truncate(cut);
    }
}

// The order matters: sortEntries expects the folder rows in front of the books, and listFiles has
// already put the books in order for the time and size keys.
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
    entry.path = joinPath(currentFolder, name);
    entry.title = QLatin1Char('<') + name + QLatin1Char('>');
    entry.author = QString::fromUtf8(kFolderAuthor);
    entry.flags = kEntryIsFolder;
    entry.displayName = name;
    entries_.push_back(std::move(entry));
}

void BookLibrary::listFolders()
{
    const QDir dir(currentFolder);
    const QFileInfoList folders
        = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    // The parent row keeps an empty path, by which rowToSelect knows to pass over it. It counts
    // towards kMaxListRows like the other rows.
    if (canGoUp() && currentFolder != QLatin1String("/") && rowCount() < kMaxListRows) {
        BookListEntry parent;
        parent.title = QString::fromUtf8(kParentTitle);
        parent.author = QString::fromUtf8(kParentAuthor);
        parent.flags = kEntryIsFolder;
        parent.displayName = QString::fromUtf8(kParentName);
        entries_.push_back(std::move(parent));
    }
    for (const QFileInfo& info : folders) {
        if (rowCount() >= kMaxListRows)
            break;
        const QString name = info.fileName();
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        if (!fitsListedPath(currentFolder, name) || isHiddenTitle(joinPath(currentFolder, name)))
            continue;
        appendFolderRow(name);
    }
}

// QDir does the sorting by time (newest first) and by size (largest first). For title and author
// the files come in name order, which the later stable sort keeps among equal keys.
void BookLibrary::listFiles(int sortKey)
{
    QDir::SortFlags order = QDir::Name | QDir::IgnoreCase;
    if (sortKey == kSortByTime)
        order = QDir::Time;
    else if (sortKey == kSortBySize)
        order = QDir::Size;
    const QStringList filters = QString::fromLatin1(kBookNameFilters).split(QLatin1Char(';'));
    const QFileInfoList files = QDir(currentFolder).entryInfoList(filters, QDir::Files, order);
    for (const QFileInfo& info : files) {
        // Folder rows have used up part of the limit already. Files past it are dropped in listing
        // order, so under the title and author keys the cut is made by file name, before
        // sortEntries runs.
        if (rowCount() >= kMaxListRows)
            break;
        const QString name = info.fileName();
        if (!fitsListedPath(currentFolder, name))
            continue;
        const QString path = joinPath(currentFolder, name);
        if (isHiddenTitle(path))
            continue;
        BookListEntry entry;
        entry.path = path;
        entry.dateLabel = dateLabelOf(info.lastModified());
        // Clamped rather than cast alone: a file of 5 GiB is recorded as 4294967295 bytes, where a
        // plain cast would wrap to 1 GiB.
        entry.sizeBytes = static_cast<std::uint32_t>(
            std::min<qint64>(info.size(), std::numeric_limits<std::uint32_t>::max()));
        entry.displayName = name;
        entries_.push_back(std::move(entry));
    }
}

void BookLibrary::sortEntries(int sortKey)
{
    if (sortKey != kSortByTitle && sortKey != kSortByAuthor)
        return;
    for (BookListEntry& entry : entries_) {
        // Folder rows have a title, so they are not opened as books. A row already marked
        // headerTried is not read again.
        if (entry.title.isEmpty() && entry.author.isEmpty() && !entry.headerTried)
            readBookHeader(entry.path, entry);
    }
    // Sorting starts at the first book, so the parent row and the folders stay on top in their own
    // order.
    auto books = std::find_if(
        entries_.begin(), entries_.end(), [](const BookListEntry& e) { return !e.isFolder(); });
    // Stable, so that books with equal keys keep their listing order.
    std::stable_sort(books, entries_.end(), [sortKey](const BookListEntry& a, const BookListEntry& b) {
        // QString's own comparison goes by character code, so case counts here, unlike in the name
        // order. Books without the key come first.
        return sortKey == kSortByTitle ? a.title < b.title : a.author < b.author;
    });
}

// The tests run from the firmest rule to the loosest: the root has no parent, free browsing lifts
// the remaining limits, and then the documents folder, cards and other media each stop the climb.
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
    // The mount table is read just for paths in the usual places for media, which spares the read
    // for other folders.
    if (folder.startsWith(QLatin1String("/mnt/")) || folder.startsWith(QLatin1String("/media/"))
        || folder.startsWith(QLatin1String("/run/media/"))) {
        for (const platform::MediaMount& medium :
            platform::otherMedia(platform::parseMountPoints(platform::readMountTable()))) {
            if (folder == medium.root)
                return false;
        }
    }
    // Searching from the sixth byte asks for some depth: "/home/user" has a '/' at index 5 and may
    // go up, while "/home" and "/usr/lib" have none from there on and may not.
    return folder.toLocal8Bit().indexOf('/', 5) >= 0;
}

QString BookLibrary::folderUp(const QString& folder)
{
    if (folder == QLatin1String("/"))
        return folder;
    const int cut = folder.lastIndexOf(QLatin1Char('/'));
    // "/a/b" gives "/a"; for "/a" the cut is 0 and the answer is "/", as it is for a path without
    // any '/'.
    if (cut <= 0)
        return QStringLiteral("/");
    return folder.left(cut);
}

// The match is on the exact string, so a path with a trailing '/' differs from the same path
// without one.
bool BookLibrary::isStorageRoot(const QString& path)
{
    if (path.isEmpty())
        return false;
    QStringList roots = { BookFolders::documents(), BookFolders::bookFiles() };
    for (int card : { platform::kSdCard, platform::kCfCard }) {
        const QString root = platform::cardRoot(card);
        if (!root.isEmpty())
            roots << platform::documentsDir(root) << platform::bookFilesDir(root);
    }
    return roots.contains(path);
}

// The hidden titles are looked up by path in the local 8-bit encoding; a negative result means
// that the path is not among them.
int BookLibrary::findHiddenTitle(const QString& path) const
{
    return hiddenTitles.find(path.toLocal8Bit());
}

bool BookLibrary::isHiddenTitle(const QString& path) const
{
    return !showHiddenTitles && findHiddenTitle(path) >= 0;
}

// Row 0 is the answer when nothing matches, so the search can start at row 1. The first row that
// fits either path wins.
int BookLibrary::rowToSelect(
    const QString& pathToSelect, const QByteArray& recordedPath, bool resortInProgress) const
{
    if (rowCount() < 2 || resortInProgress)
        return 0;
    // The recorded path names a folder by its final "/": without it, it is the folder's row.
    QByteArray shortened = recordedPath;
    // "/books/novels/" becomes "/books/novels", the form in which appendFolderRow stores a
    // folder's path.
    if (!shortened.isEmpty())
        shortened.chop(1);
    const QString recordedRow = QString::fromLocal8Bit(shortened);
    for (int i = 1; i < rowCount(); ++i) {
        const QString& path = entries_[static_cast<std::size_t>(i)].path;
        // Without this test an empty path to select would match a row that has no path.
        if (path.isEmpty())
            continue;
        if (path == pathToSelect || path == recordedRow)
            return i;
    }
    return 0;
}
