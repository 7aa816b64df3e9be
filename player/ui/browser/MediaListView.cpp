// The media list widget: columns, sort recording, the fill, selection, parking and keys.
#include "player/ui/browser/MediaListView.h"

#include "platform/LocalFiles.h"
#include "platform/widgets/BusyDialog.h"
#include "player/core/GlobalObj.h"
#include "player/core/KeyTable.h"
#include "player/core/MainWindowInterface.h"
#include "player/core/MediaSelectorInterface.h"
#include "player/core/SystemHelpers.h"
#include "player/library/LibraryFile.h"
#include "player/library/MediaLookup.h"
#include "player/ui/browser/MediaListItem.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSet>
#include <QTimer>

#include <optional>

namespace {

// Above this many paths a fill shows the busy dialog.
constexpr int kBusyDialogPaths = 15;
// While a long fill reads tags, the window is redrawn at least this often.
constexpr qint64 kRepaintIntervalMs = 100;

// The kind is worked out once per fill by fillKind(), so the rows of one list never mix kinds. The
// three library kinds come up only when there is an owner, which is why their branches in fill()
// dereference it without a check.
enum class FillKind { ViewList, CategoryValues, CategoryTunes, Plain };

FillKind fillKind(const GlobalObj* global)
{
    if (!global || global->listMode != ListModeLibrary)
        return FillKind::Plain;
    switch (global->libraryMode) {
    case LibraryViewLibrary:
        return FillKind::ViewList;
    case LibraryViewArtist:
    case LibraryViewAlbum:
    case LibraryViewGenre:
        // These views have two levels: with no value open the list holds the distinct artists,
        // albums or genres, and with one open it holds the tunes of that value.
        return global->currentLibrary.isEmpty() ? FillKind::CategoryValues : FillKind::CategoryTunes;
    default:
        return FillKind::Plain;
    }
}

// The library entry field of the view's category: artist, album or genre.
QString categoryValue(const GlobalObj& global, const QString& entry)
{
    // Indexed by the library view; the first two views have no category and keep kind 0.
    static const int fieldOfView[LibraryViewCount] = { 0, 0, 3, 4, 6 };
    const int view = global.libraryMode;
    // A view outside the table reads kind 0 instead of indexing past its end.
    const int kind = view >= 0 && view < LibraryViewCount ? fieldOfView[view] : 0;
    const QString value = libraryFieldForKind(entry, kind);
    // Tunes without a value share the unknown text, so they form one row, and opening that row
    // finds them again by comparing with the same text.
    return value.isEmpty() ? global.unknownText : value;
}

// A limit that is not enabled passes everything, and the attribute store is then not asked for.
bool passesLimit(GlobalObj& global, const QString& path, const QString& entry)
{
    return !global.libraryLimit.isEnabled()
        || global.libraryLimit.matches(path, entry, global.attrStore(), global.unknownText);
}

// False without an owner, so a list without a player fills without the busy dialog.
bool isApplicationRaised(const GlobalObj* global)
{
    return global && global->isRaised;
}

void setBrowserLoading(const GlobalObj* global, bool loading)
{
    if (global && global->mediaSelector)
        global->mediaSelector->setLoading(loading);
}

} // namespace

MediaListView::MediaListView(GlobalObj* global, QWidget* parent, const char* name)
    : QTreeWidget(parent)
    , global_(global)
{
    setObjectName(QString::fromLatin1(name));
    setAllColumnsShowFocus(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setColumns();
    header()->setSortIndicatorShown(true);
    header()->setSectionsClickable(true);
    // Pairs with the release in the destructor; without an owner the pictures are asked for at
    // scale 1.
    acquireListPixmaps(global_ ? global_->resolutionScale : 1);
    connect(header(), &QHeaderView::sectionClicked, this, &MediaListView::slotChangeSortColumn);
}

MediaListView::~MediaListView()
{
    // The items ask the owner for their texts while they go; take them out first.
    clear();
    releaseListPixmaps();
}

// Builds the header from the layout's used slots. Slots out of range are skipped, so list column n
// is the n-th used slot and not slot n: a layout starting 4, -1, 2 gives column 0 the id 4 and
// column 1 the id 2.
void MediaListView::setColumns()
{
    QStringList titles;
    QList<int> ids;
    QList<int> widths;
    for (int position = 0; position < ColumnCount; ++position) {
        const int id = global_ ? global_->columnLayout[position] : position;
        if (id < 0 || id >= ColumnCount)
            continue;
        titles << tr(columnTitles[id]);
        ids << id;
        widths << (global_ ? global_->columnWidths[position] : 0);
    }
    setColumnCount(titles.size());
    setHeaderLabels(titles);
    for (int column = 0; column < ids.size(); ++column) {
        header()->setSectionResizeMode(column, QHeaderView::Interactive);
        // A width of 0 means that none is recorded, as for a column just added; no width is set
        // then.
        if (widths[column] > 0)
            setColumnWidth(column, widths[column]);
        headerItem()->setTextAlignment(column, columnAlignments[ids[column]] | Qt::AlignVCenter);
    }
}

// Switching on applies the recorded column and direction and sorts at once; switching off leaves
// the rows in the order they have. Without an owner there is nothing recorded, so only the
// indicator is shown.
void MediaListView::setSortIndicator(bool on)
{
    if (on && global_) {
        const Qt::SortOrder order = global_->ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
        // The indicator is set before sorting is enabled, because enabling it sorts straight away
        // by whatever the header shows.
        header()->setSortIndicator(global_->sortColumn, order);
        setSortingEnabled(true);
        sortByColumn(global_->sortColumn, order);
    } else {
        setSortingEnabled(false);
    }
    header()->setSortIndicatorShown(on);
}

bool MediaListView::isSortIndicatorShown() const
{
    return header()->isSortIndicatorShown();
}

void MediaListView::slotChangeSortColumn(int section)
{
    // A hidden indicator marks a list whose order is not to be changed by clicks, so the record is
    // left alone.
    if (section < 0 || !isSortIndicatorShown() || !global_)
        return;
    // 1 - ascending flips between 1 and 0: a second click on the same column turns 1 into 0, while
    // a click on another column starts at 1 again. The former column is needed for this test, so
    // it is replaced only afterwards.
    global_->ascending = section == global_->sortColumn ? 1 - global_->ascending : 1;
    global_->sortColumn = section;
    // The header has flipped its own indicator already; make it agree with what was recorded.
    header()->setSortIndicator(section, global_->ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// All three colour groups are set, so the background stays the same when the window loses the
// focus or the list is disabled.
void MediaListView::setListColor(const QColor& color)
{
    QPalette colors = palette();
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Disabled, QPalette::Inactive }) {
        colors.setColor(group, QPalette::Window, color);
        colors.setColor(group, QPalette::Base, color);
    }
    setPalette(colors);
}

void MediaListView::collectCategoryTunes(const QString& value, QStringList& out) const
{
    if (!global_)
        return;
    for (const QString& key : std::as_const(global_->libraryKeys)) {
        const QString entry = global_->libraryEntries.value(key);
        // The same two tests as in the category-tunes fill, so a value gathers its tunes by the
        // rule that opening it uses.
        if (categoryValue(*global_, entry) == value && passesLimit(*global_, key, entry))
            out << key;
    }
}

// The kinds of fill, chosen by the list mode, the library view and its open value:
//   view list        (library, view "Library"): each path is a view name;
//   category values  (library, Artist/Album/Genre, nothing open): one row per distinct value, in
//                    the order first met, of the tunes that pass the limit;
//   category tunes   (library, a value open): the tunes of that value that pass the limit;
//   plain            (everything else): one row per path; "Library All" applies the limit.
void MediaListView::fill(const QStringList& paths, const QString& focusPath, bool storageRoots,
    const QMap<QString, QString>* entries)
{
    // The loading flag stays up until the last line. There is no return in between; one added
    // later would have to lower it too.
    setBrowserLoading(global_, true);
    const bool wasSorting = isSortingEnabled();
    // The rows go in unsorted, in the order of the paths, and are sorted once at the end.
    setSortingEnabled(false);
    clear();

    std::optional<platform::BusyDialog> busy;
    // 15 paths fill without the dialog and 16 show it, provided the list is visible and the window
    // raised.
    if (isVisible() && paths.size() > kBusyDialogPaths && isApplicationRaised(global_))
        busy.emplace(this, tr("Please wait..."));
    QElapsedTimer sinceRepaint;
    sinceRepaint.start();

    const FillKind kind = fillKind(global_);
    const bool applyLimit = kind == FillKind::Plain && global_ && global_->listMode == ListModeLibrary
        && global_->libraryMode == LibraryViewAll && global_->libraryLimit.isEnabled();
    QSet<QString> valuesShown;
    QList<QTreeWidgetItem*> items;
    items.reserve(paths.size());
    QTreeWidgetItem* focusItem = nullptr;

    for (const QString& path : paths) {
        const QString entry = entries ? entries->value(path) : QString();
        // The pointer owns the item until it joins the list of rows, so each `continue` below
        // frees a rejected item.
        auto item = std::make_unique<MediaListItem>(global_);
        switch (kind) {
        case FillKind::ViewList:
            // The view name is stored as if it were a path: filePath() gives it back, and
            // focusPath can then select the row by name.
            item->info.fileInfo.setFile(path);
            item->info.title = path;
            item->info.isFolder = true;
            item->storageId = LibraryItemId;
            break;
        case FillKind::CategoryValues: {
            const QString value = categoryValue(*global_, entry);
            // A value is remembered only when a row is made for it. If its first tune fails the
            // limit, a later one that passes still brings the row.
            if (valuesShown.contains(value) || !passesLimit(*global_, path, entry))
                continue;
            valuesShown.insert(value);
            item->info.fileInfo.setFile(value);
            item->info.title = value;
            item->info.isFolder = true;
            item->storageId = LibraryItemId;
            break;
        }
        case FillKind::CategoryTunes:
            if (categoryValue(*global_, entry) != global_->currentLibrary
                || !passesLimit(*global_, path, entry))
                continue;
            item->info.fileInfo.setFile(path);
            parseLibraryEntry(entry, item->info);
            // Set after the entry is parsed, so the answer of the file system is the one that
            // stands.
            item->info.isFolder = platform::fileStatus(path).kind == platform::FileKind::Folder;
            break;
        case FillKind::Plain: {
            if (applyLimit && !passesLimit(*global_, path, entry))
                continue;
            item->info.fileInfo.setFile(path);
            const QString name = item->info.fileInfo.fileName();
            // The file name is tested as well as the path, so "/music/.." is dropped like a bare
            // "..".
            if (path == QLatin1String(".") || path == QLatin1String("..") || name == QLatin1String(".")
                || name == QLatin1String(".."))
                continue;
            item->info.isFolder = platform::fileStatus(path).kind == platform::FileKind::Folder;
            if (storageRoots) {
                item->storageId = storageIdOfPath(path);
                item->displayName = storageDisplayName(item->storageId);
            } else if (!entry.isEmpty() && global_ && global_->listMode != ListModeFile) {
                // The entry text takes the place of fillMediaInfoWith() for this row; in file mode
                // the second way is taken even when there is an entry.
                parseLibraryEntry(entry, item->info);
            } else {
                fillMediaInfoWith(global_ ? global_->pluginManager() : nullptr, item->info, false);
            }
            break;
        }
        }
        // With a path listed twice, as a playlist may have it, the first row wins. The pointer
        // stays good after release(), since the tree takes over the item itself.
        if (!focusItem && item->filePath() == focusPath)
            focusItem = item.get();
        items << item.release();
        if (busy && sinceRepaint.elapsed() >= kRepaintIntervalMs) {
            busy->pump();
            sinceRepaint.restart();
        }
    }
    addTopLevelItems(items);
    // Sorting happens here, before a first row is looked up below, so that topLevelItem(0) is the
    // first row as displayed and not the first path.
    if (wasSorting)
        setSortingEnabled(true);

    if (focusItem) {
        selectItem(focusItem);
    } else if (topLevelItemCount() > 0) {
        setCurrentItem(topLevelItem(0));
        // With null, selectItem() takes the row just made current, selects it and queues the
        // scroll.
        selectItem(nullptr);
    }
    setBrowserLoading(global_, false);
}

void MediaListView::selectItem(QTreeWidgetItem* item)
{
    if (item)
        setCurrentItem(item);
    else
        item = currentItem() ? currentItem() : topLevelItem(0);
    if (!item)
        return;
    item->setSelected(true);
    // Queued, because a list just filled is not laid out yet. The slot looks up the current item
    // itself, so no pointer is carried across the wait.
    QTimer::singleShot(0, this, &MediaListView::slotEnsureVisible);
}

void MediaListView::slotEnsureVisible()
{
    if (QTreeWidgetItem* item = currentItem())
        scrollToItem(item);
}

void MediaListView::slotColumnWidthUpdate()
{
    viewport()->update();
    if (columnCount() > 0)
        header()->setSectionResizeMode(columnCount() - 1, QHeaderView::Interactive);
}

void MediaListView::takeAllItems(ListItemCache& cache)
{
    cache.clear();
    // Noted first, since taking the rows out changes the current item.
    cache.current = currentItem();
    const bool wasSorting = isSortingEnabled();
    setSortingEnabled(false);
    // takeChildren() detaches the rows without deleting them; from the loop below on, the cache is
    // their owner.
    const QList<QTreeWidgetItem*> taken = invisibleRootItem()->takeChildren();
    cache.items.reserve(taken.size());
    for (QTreeWidgetItem* item : taken)
        cache.items.emplace_back(item);
    if (wasSorting)
        setSortingEnabled(true);
}

void MediaListView::restoreItems(ListItemCache& cache)
{
    clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(int(cache.items.size()));
    for (auto& item : cache.items)
        items << item.release();
    // Copied before the cache is cleared, which resets it. The holders in the cache are empty by
    // then, so clearing deletes no row.
    QTreeWidgetItem* current = cache.current;
    cache.clear();
    addTopLevelItems(items);
    selectItem(current);
}

// A row out of range and an item of another type both give null; the type check is what makes the
// cast valid.
MediaListItem* MediaListView::mediaItem(int row) const
{
    QTreeWidgetItem* item = topLevelItem(row);
    return item && item->type() == MediaListItem::ItemType ? static_cast<MediaListItem*>(item) : nullptr;
}

bool MediaListView::event(QEvent* event)
{
    // Tab belongs to the browser's focus cycle, not to the widget focus chain.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Caught here because QWidget::event() would turn Tab into a focus change before
            // keyPressEvent() is reached. Ignored, the event goes on to the parent widget.
            key->ignore();
            return false;
        }
    }
    return QTreeWidget::event(event);
}

bool MediaListView::isBrowserKey(QKeyEvent* event, bool pressed) const
{
    const int key = fromQtKey(event->key());
    switch (key) {
    case KeySpace:
    case KeyEscape:
    case KeyTab:
    case KeyBackspace:
    case KeyReturn:
    case KeyDelete:
    case KeyLeft:
    case KeyRight:
        return true;
    case KeyUp:
    case KeyDown: {
        const int state = event->modifiers().testFlag(Qt::ShiftModifier) ? KeyStateShift : 0;
        // Up and Down belong to the browser only where the key table maps them for this press,
        // release or repeat; otherwise the widget moves its own cursor.
        return keyToAction(ViewList, key, pressed, event->isAutoRepeat(), state) != ActionNotMapped;
    }
    default:
        return false;
    }
}

void MediaListView::keyPressEvent(QKeyEvent* event)
{
    // An ignored key event travels up to the parent widget, which for the browser's list is the
    // MediaSelector with its key handling.
    if (isBrowserKey(event, true))
        event->ignore();
    else
        QTreeWidget::keyPressEvent(event);
}

void MediaListView::keyReleaseEvent(QKeyEvent* event)
{
    if (isBrowserKey(event, false))
        event->ignore();
    else
        QWidget::keyReleaseEvent(event);
}
