// The media browser's widgets, list modes, caches, activation and navigation.
#include "player/ui/browser/MediaSelector.h"

#include "player/core/DamagedFileNotice.h"
#include "player/core/DlgError.h"
#include "player/core/EventMsg.h"
#include "player/core/GlobalObj.h"
#include "player/core/KeyActionDispatcher.h"
#include "player/core/KeyTable.h"
#include "player/core/LibraryServices.h"
#include "player/core/MainWindowInterface.h"
#include "player/core/PlayControl.h"
#include "player/core/PlayerTypes.h"
#include "player/core/SystemHelpers.h"
#include "player/library/LibrarySources.h"
#include "player/library/PlaylistFiles.h"
#include "player/ui/browser/MediaListBuilder.h"
#include "player/ui/browser/MediaListItem.h"
#include "player/ui/browser/MediaListView.h"
#include "player/ui/window/PlayerPixmaps.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// "You must select at least one column." in the message table.
constexpr int kOneColumnMessage = 2;

// The width of the bar's two small buttons at the device's resolution.
constexpr int kBarButtonWidth = 23;

// Indexed by the library view. The texts are only marked here and translated at the point of use,
// which has to name the same "MediaSelector" context.
const char* const kViewNames[LibraryViewCount] = { QT_TRANSLATE_NOOP("MediaSelector", "Library"),
    QT_TRANSLATE_NOOP("MediaSelector", "Library All"), QT_TRANSLATE_NOOP("MediaSelector", "Artist"),
    QT_TRANSLATE_NOOP("MediaSelector", "Album"), QT_TRANSLATE_NOOP("MediaSelector", "Genre") };

void updateMenuState(const GlobalObj& global)
{
    if (global.mainWindow)
        global.mainWindow->updateMenuState();
}

} // namespace

// The browser's widgets and state. The widgets are Qt children of the selector and held by plain
// pointers, while the builder, the key dispatcher and the parked rows are owned here.
struct MediaSelector::Private {
    MediaListView* list = nullptr;
    QComboBox* combo = nullptr;
    QPushButton* folderUp = nullptr;
    QPushButton* columns = nullptr;
    std::unique_ptr<MediaListBuilder> builder;
    // The list mode whose rows are on screen, -1 for none. Setting it to -1 makes the next
    // setListMode() build even the same mode again, without parking the rows on screen.
    int shownMode = -1;
    // The combo index chosen in file mode, handed from comboSelected() to showStorageRoot().
    int pendingRoot = 0;
    ListItemCache fileCache;
    ListItemCache playlistCache;
    // Kept apart from the caches because a list without rows can be parked too: an empty cache
    // alone would not tell "parked, no rows" from "never parked".
    bool isFileListParked = false;
    bool isPlaylistParked = false;
    bool isLoading = false;
    bool columnButtons = false;
    int focusIndex = 0;
    // When set, it receives the commands in place of the play control.
    std::function<void(int, int)> playCommand;
    std::unique_ptr<KeyActionDispatcher> keys;
    // The row an open key was pressed on, while its open waits for the event loop.
    QPersistentModelIndex openRow;
    bool isOpenPending = false;

    // Rows and flag go together: a flag left up over an emptied cache would make setListMode()
    // restore an empty list instead of building one. Modes without a cache, such as the library,
    // are passed over.
    void dropCache(int mode)
    {
        if (mode == ListModeFile) {
            fileCache.clear();
            isFileListParked = false;
        } else if (mode == ListModePlaylist) {
            playlistCache.clear();
            isPlaylistParked = false;
        }
    }
};

MediaSelector::MediaSelector(GlobalObj& global, QWidget* parent)
    : QWidget(parent)
    , global_(&global)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("MediaSelector"));
    d->keys
        = std::make_unique<KeyActionDispatcher>(ViewList, [this](int command) { playCommand(command, -1); });
    // The browser's own actions are handled here; the function given to the dispatcher above sends
    // commands to the player.
    d->keys->setHandler(ActionOpen, [this] { requestOpen(); });
    d->keys->setHandler(ActionParentFolder, [this] { goUp(); });
    d->keys->setHandler(ActionStop, [this] { stopOrClose(); });
    d->keys->setHandler(ActionFocusBackward, [this] { focusCycle(false); });
    d->keys->setHandler(ActionChangeFocus, [this] { focusCycle(true); });
    d->keys->setHandler(ActionSwitchList, [this] { switchList(); });
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    column->addLayout(bar);

    d->combo = new QComboBox(this);
    d->combo->setObjectName(QStringLiteral("locationCombo"));
    // This keeps clicks and Qt's own Tab order from moving the focus here. focusCycle() can still
    // do it, as setFocus() does not depend on the policy.
    d->combo->setFocusPolicy(Qt::NoFocus);
    d->combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // activated() is sent for a choice by the user and not for changes made in code, so refilling
    // the combo does not start a navigation.
    connect(d->combo, qOverload<int>(&QComboBox::activated), this, &MediaSelector::slotComboBoxChanged);
    bar->addWidget(d->combo);

    d->folderUp = new QPushButton(loadPlayerIcon(QStringLiteral("folderup")), QString(), this);
    d->folderUp->setObjectName(QStringLiteral("folderUpButton"));
    d->folderUp->setFocusPolicy(Qt::NoFocus);
    d->folderUp->setFixedWidth(kBarButtonWidth);
    connect(d->folderUp, &QPushButton::clicked, this, &MediaSelector::slotBtnParentClicked);
    bar->addWidget(d->folderUp);

    d->columns = new QPushButton(QStringLiteral("+"), this);
    d->columns->setObjectName(QStringLiteral("columnButton"));
    d->columns->setFocusPolicy(Qt::NoFocus);
    d->columns->setFixedWidth(kBarButtonWidth);
    connect(d->columns, &QPushButton::clicked, this, &MediaSelector::slotBtnColumnClicked);
    bar->addWidget(d->columns);

    d->list = new MediaListView(global_, this, "medialist");
    column->addWidget(d->list);
    // Keys arrive at the list and mouse presses at its viewport, so eventFilter() has to watch
    // both.
    d->list->installEventFilter(this);
    d->list->viewport()->installEventFilter(this);
    connect(d->list, &QTreeWidget::itemClicked, this,
        [this](QTreeWidgetItem* item, int) { slotFileClicked(item); });
    connect(d->list, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem* item, QTreeWidgetItem*) { slotSelectionChanged(item); });
    // A right press (or the menu key) on the list: the row under it, null on empty space.
    d->list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(d->list, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QTreeWidgetItem* item = d->list->itemAt(at);
        emit rightPressed(item, d->list->viewport()->mapToGlobal(at), item ? d->list->columnAt(at.x()) : -1);
    });

    d->builder = std::make_unique<MediaListBuilder>(*global_, d->list);
    d->builder->clearViewCache = [this](int mode) { d->dropCache(mode); };
    // The builder's wish for another mode goes out through the event bus; the browser itself
    // follows when EvListMode comes back to slotEventMsg().
    d->builder->setListMode = [this](int mode) {
        if (global_->eventMsg())
            global_->eventMsg()->setListMode(mode);
    };
    d->builder->askQuestion = [this](int question) { return DlgError::askQuestion(question, false, this); };
    d->builder->waitOwner = window();

    setColumnButtonsVisible(global_ ? global_->displayColumn != 0 : true);
}

MediaSelector::~MediaSelector()
{
    // Done first, because the layout is read from the header of the list that is deleted below.
    saveColumnLayout();
    // The list clears itself when it goes and would report a selection change to a browser that
    // is half gone: it goes first, without its connections.
    d->list->disconnect(this);
    // Deleting a child takes it off its parent's list, so QWidget's destructor does not delete it
    // again.
    delete d->list;
    // Another browser may have registered itself meanwhile; its entry is left in place.
    if (global_->mediaSelector == this)
        global_->mediaSelector = nullptr;
}

int MediaSelector::currentPlayableIndex()
{
    // The play control addresses the list that collectFilePaths gives: the same walk, the same
    // rows passed over.
    int tunesAbove = 0;
    for (int row = 0; row < d->list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* treeItem = d->list->topLevelItem(row);
        MediaListItem* item = d->list->mediaItem(row);
        const bool isTune = item && !item->isFolder();
        // The selection decides, not the current row. With the rows folder, tune A, tune B and B
        // selected, only A is counted and the result is 1; with the folder selected it is -1.
        if (treeItem->isSelected())
            return isTune ? tunesAbove : -1;
        if (isTune)
            ++tunesAbove;
    }
    return -1;
}

// Gives the tunes in the order shown, without the folders, and false when there are none. It is
// also how an edited playlist is read back: the rows are the newest state, and `files` is then the
// global playlist itself.
bool MediaSelector::collectFilePaths(QStringList& files)
{
    files.clear();
    for (int row = 0; row < d->list->topLevelItemCount(); ++row) {
        MediaListItem* item = d->list->mediaItem(row);
        if (item && !item->isFolder())
            files << item->filePath();
    }
    return !files.isEmpty();
}

// The list calls this at both ends of a fill, through the owner.
void MediaSelector::setLoading(bool loading)
{
    d->isLoading = loading;
}

bool MediaSelector::isLoading() const
{
    return d->isLoading;
}

void MediaSelector::resetFocus()
{
    // The list is entry 0 of the cycle in focusCycle(); index and real focus are set together so
    // that the next step starts from here.
    d->focusIndex = 0;
    d->list->setFocus();
}

void MediaSelector::setColumnButtonsVisible(bool visible)
{
    d->columnButtons = visible;
    // Hidden is the opposite of visible, so two unequal values mean that the header is already as
    // asked: visible true and hidden false return here.
    if (d->list->isHeaderHidden() != visible)
        return;
    d->list->setHeaderHidden(!visible);
    QTimer::singleShot(0, d->list, &MediaListView::slotColumnWidthUpdate);
}

// Drops what is parked for both modes, so each is built anew when next shown; the rows on screen
// are not touched.
void MediaSelector::clearViewCaches()
{
    d->dropCache(ListModeFile);
    d->dropCache(ListModePlaylist);
}

void MediaSelector::reselectCurrentItem()
{
    if (QTreeWidgetItem* current = d->list->currentItem())
        d->list->selectItem(current);
}

bool MediaSelector::refreshItem(const QString& path)
{
    if (global_->currentView != 0)
        return false;
    // Only the attribute columns change when a tune is counted.
    const int* layout = global_->columnLayout;
    const bool attributeShown = std::any_of(layout, layout + GlobalObj::ColumnSlots, [](int id) {
        return id == ColumnPlayCount || id == ColumnLastPlayDate || id == ColumnComment
            || id == ColumnUserRating;
    });
    // With none of these columns in the layout the row would look the same, so the search is
    // spared.
    if (!attributeShown)
        return false;
    for (int row = 0; row < d->list->topLevelItemCount(); ++row) {
        MediaListItem* item = d->list->mediaItem(row);
        if (item && item->filePath() == path) {
            // Only a repaint is requested: the view asks the item for its texts again when it
            // draws the row.
            d->list->viewport()->update(d->list->visualItemRect(item));
            return true;
        }
    }
    return false;
}

MediaListItem* MediaSelector::currentItem() const
{
    QTreeWidgetItem* current = d->list->currentItem();
    return current && current->type() == MediaListItem::ItemType ? static_cast<MediaListItem*>(current)
                                                                 : nullptr;
}

// Empty for a folder as well as for no current row, so callers need only one test.
QString MediaSelector::currentFilePath() const
{
    const MediaListItem* item = currentItem();
    return item && !item->isFolder() ? item->filePath() : QString();
}

void MediaSelector::selectNextItem()
{
    QTreeWidgetItem* current = d->list->currentItem();
    if (!current)
        return;
    // Below the last row topLevelItem() gives null, and the selection stays where it is.
    if (QTreeWidgetItem* below = d->list->topLevelItem(d->list->indexOfTopLevelItem(current) + 1))
        d->list->selectItem(below);
}

void MediaSelector::removeCurrentItem()
{
    QTreeWidgetItem* current = d->list->currentItem();
    // Only the playlist is edited through its rows. The global playlist and the file follow later,
    // when the rows are read back with collectFilePaths().
    if (d->shownMode != ListModePlaylist || !current)
        return;
    // Deleting the item also takes it out of the tree, and the view moves its current row to a
    // neighbour if there is one. That row is then selected, because currentPlayableIndex() goes by
    // the selection.
    delete current;
    if (QTreeWidgetItem* next = d->list->currentItem())
        next->setSelected(true);
    QTimer::singleShot(0, d->list, &MediaListView::slotEnsureVisible);
}

void MediaSelector::moveItemUp()
{
    QTreeWidgetItem* current = d->list->currentItem();
    if (d->shownMode != ListModePlaylist || !current)
        return;
    // With the rows A, B, C and C current, row is 2: B is taken out at 1, which moves C up to 1,
    // and goes back in at 2, giving A, C, B.
    const int row = d->list->indexOfTopLevelItem(current);
    if (row <= 0)
        return;
    // The neighbour moves, not the current row: the cursor and the selection stay where they are.
    d->list->insertTopLevelItem(row, d->list->takeTopLevelItem(row - 1));
    QTimer::singleShot(0, d->list, &MediaListView::slotEnsureVisible);
}

void MediaSelector::moveItemDown()
{
    QTreeWidgetItem* current = d->list->currentItem();
    if (d->shownMode != ListModePlaylist || !current)
        return;
    const int row = d->list->indexOfTopLevelItem(current);
    if (row < 0 || row + 1 >= d->list->topLevelItemCount())
        return;
    // With the rows A, B, C and A current, row is 0: B is taken out at 1 and put in at 0, which
    // pushes A to 1 and gives B, A, C.
    d->list->insertTopLevelItem(row, d->list->takeTopLevelItem(row + 1));
    QTimer::singleShot(0, d->list, &MediaListView::slotEnsureVisible);
}

void MediaSelector::clearPlaylistView()
{
    if (d->shownMode == ListModePlaylist)
        d->list->clear();
}

void MediaSelector::clearViewCache(int listMode)
{
    d->dropCache(listMode);
}

// Yields the paths of the tunes that have the value; whether it is read as artist, album or genre
// follows from the library view.
void MediaSelector::libraryCategoryValues(const QString& value, QStringList& out) const
{
    d->list->collectCategoryTunes(value, out);
}

// Changes the list in a fixed order: the rows on screen are parked, shownMode changes, the builder
// sets up the new mode, parked rows go back in, and the bar and menus follow. Library rows are not
// parked, so the library is always left to the builder.
void MediaSelector::setListMode(int mode)
{
    // To have the same mode built again, a caller first resets shownMode, as relistFiles() does.
    if (mode == d->shownMode)
        return;
    resetFocus();
    if (d->shownMode == ListModeFile) {
        d->list->takeAllItems(d->fileCache);
        d->isFileListParked = true;
    } else if (d->shownMode == ListModePlaylist) {
        // The playlist is edited in the list: take it back before its items are parked.
        if (!global_->isDelayedLoadPending)
            collectFilePaths(global_->currentPlaylistFiles);
        // Parking empties the list, so the tunes have to be read off the rows before this.
        d->list->takeAllItems(d->playlistCache);
        d->isPlaylistParked = true;
    }
    // Changed before the new rows arrive, because slotSelectionChanged() files each cursor change
    // during the fill under the mode shown.
    d->shownMode = mode;
    // In playlist mode this button renames the playlist instead of going up, hence the other
    // picture.
    d->folderUp->setIcon(
        loadPlayerIcon(mode == ListModePlaylist ? QStringLiteral("edit") : QStringLiteral("folderup")));

    const bool parked
        = (mode == ListModeFile && d->isFileListParked) || (mode == ListModePlaylist && d->isPlaylistParked);
    d->builder->showListMode(mode, parked);
    if (parked) {
        ListItemCache& cache = mode == ListModeFile ? d->fileCache : d->playlistCache;
        // Comes after the builder, since restoring clears whatever the list holds at that moment.
        d->list->restoreItems(cache);
        // The cache is empty already; this lowers its parked flag as well.
        d->dropCache(mode);
    }
    syncBar();
    updateMenuState(*global_);
}

void MediaSelector::setSortIndicator(bool on)
{
    d->list->setSortIndicator(on);
}

int MediaSelector::shownMode() const
{
    return d->shownMode;
}

// Copies the builder's combo entries and state to the widgets. The builder does not touch them
// itself, so each call that may change its entries has to be followed by this one.
void MediaSelector::syncBar()
{
    const MediaListBuilder& builder = *d->builder;
    // Clearing and refilling move the current index; nobody is to hear of these steps.
    const QSignalBlocker block(d->combo);
    d->combo->clear();
    for (const LocationComboEntry& entry : builder.comboEntries) {
        if (entry.pictureName.isEmpty())
            d->combo->addItem(entry.text);
        else
            d->combo->addItem(loadPlayerIcon(entry.pictureName), entry.text);
    }
    d->combo->setCurrentIndex(builder.comboIndex);
    d->combo->setEnabled(builder.isComboEnabled);
    bool folderUp = builder.isFolderUpEnabled;
    // In the library the view state decides instead of the builder: only the view list itself,
    // with no value open, has nothing above it.
    if (d->shownMode == ListModeLibrary)
        folderUp = global_->libraryMode != LibraryViewLibrary || !global_->currentLibrary.isEmpty();
    d->folderUp->setEnabled(folderUp);
    // A button that goes grey under the keyboard focus hands it on.
    if (!folderUp && d->focusIndex == 2)
        focusCycle(true);
}

void MediaSelector::relistFiles()
{
    // Both steps are needed for a fresh listing: without the cache there is nothing to restore,
    // and with shownMode at -1 setListMode() neither returns early nor parks the outdated rows.
    d->dropCache(ListModeFile);
    d->shownMode = -1;
    setListMode(ListModeFile);
}

void MediaSelector::slotEventMsg(int id, int value, int)
{
    if (id == EvListMode) {
        setListMode(value);
        return;
    }
    if (id != EvMediaChanged)
        return;
    // Remembered because shownMode is reset below and the same mode has to come back.
    const int former = d->shownMode;
    if (former == ListModePlaylist && !global_->isDelayedLoadPending) {
        // The edits live in the rows, which are about to be rebuilt, so they are read back and
        // written first. The modified mark goes only when the write succeeded.
        collectFilePaths(global_->currentPlaylistFiles);
        if (global_->libraryServices().writePlaylistFile(
                global_->currentPlaylist, global_->currentPlaylistFiles))
            global_->libraryServices().setPlaylistModified(false);
    }
    d->shownMode = -1;
    // The documents folder's list is kept: a tune copied in is shown when the folder is listed.
    if (!(former == ListModeFile && d->builder->rootIndex == 1))
        clearViewCaches();
    else
        debugTrace("skip reload");
    // -1 means that no list has been shown yet, so there is none to bring back.
    if (former >= 0)
        setListMode(former);
    if (global_->mainWindow)
        global_->mainWindow->setFocusToCurrentView();
    // Once the library is known to be outdated, the check is not repeated here.
    if (!global_->libraryNeedsUpdate) {
        global_->libraryNeedsUpdate = isLibraryOutdated(*global_, global_->attrStore());
        if (global_->libraryNeedsUpdate && former == ListModeLibrary && global_->mainWindow)
            global_->mainWindow->updateLibraryIcon();
    }
}

void MediaSelector::slotFileClicked()
{
    slotFileClicked(d->list->currentItem());
}

void MediaSelector::requestOpen()
{
    // The open runs from the event loop, after the key's own handling, but it is the open of the
    // row the key was pressed on: on a busy machine the keys typed after it may already wait in
    // the queue, and a Down there must not turn the open of this folder into the next one's.
    // An open still waiting (a second open key came first to the browser) runs first, in order.
    runPendingOpen();
    // A persistent index follows its row when others are inserted or removed above it, and turns
    // invalid when the row itself goes.
    d->openRow = QPersistentModelIndex(d->list->currentIndex());
    d->isOpenPending = true;
    QTimer::singleShot(0, this, &MediaSelector::runPendingOpen);
}

void MediaSelector::runPendingOpen()
{
    // The timer, the event filter or a second open key may get here first; the later calls find
    // nothing pending and do nothing.
    if (!d->isOpenPending)
        return;
    // Lowered before the open, so that a call arriving while it runs does not open the row a
    // second time.
    d->isOpenPending = false;
    const QModelIndex row = d->openRow;
    d->openRow = QPersistentModelIndex();
    // A row that has gone meanwhile (the list was rebuilt) opens nothing.
    QTreeWidgetItem* item
        = row.isValid() && !row.parent().isValid() ? d->list->topLevelItem(row.row()) : nullptr;
    slotFileClicked(item);
}

bool MediaSelector::eventFilter(QObject* watched, QEvent* event)
{
    // A key or a tap that reaches the list while an open waits acts after it, on the list the open
    // shows, as it was typed.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        runPendingOpen();
        break;
    default:
        break;
    }
    // The event is not consumed: the list still gets it, after the open has run.
    return QWidget::eventFilter(watched, event);
}

// Clicks and open keys both end here. The cases are tested in order: a storage root, a library
// name, a tune, and last a folder. Each case returns, so a later one may rely on the earlier ones
// not applying.
void MediaSelector::slotFileClicked(QTreeWidgetItem* treeItem)
{
    auto* item = treeItem && treeItem->type() == MediaListItem::ItemType
        ? static_cast<MediaListItem*>(treeItem)
        : nullptr;
    // Without a row, as when it went while its open was waiting, nothing is opened and the current
    // row is selected again.
    if (!item) {
        reselectCurrentItem();
        return;
    }
    if (d->shownMode == ListModeFile && d->builder->comboIndex == 0) {
        // A storage root: the internal storage's row opens the documents folder. A card that is
        // not mounted leaves the roots on screen (the builder checks its marker).
        QString folder = item->filePath();
        if (folder == d->builder->rootPaths.value(1))
            folder = documentsDir();
        global_->currentDir = folder;
        relistFiles();
        return;
    }
    // Rows of "Library All" and of an open value are tunes and pass on to the cases below; the
    // other library rows are names, which the builder opens by their title.
    if (d->shownMode == ListModeLibrary && global_->libraryMode != LibraryViewAll
        && global_->currentLibrary.isEmpty()) {
        d->builder->loadLibraryOnFirstNeed();
        // The builder turns a view-list row into its view and a value into its tunes.
        d->builder->reloadLibraryView(item->info.title);
        syncBar();
        updateMenuState(*global_);
        return;
    }
    if (!item->isFolder()) {
        // The command carries no path: currentPlayableIndex() and collectFilePaths() tell which
        // tune of which list is meant.
        playCommand(CmdPlaySelection, -1);
        return;
    }
    global_->currentDir = item->filePath();
    relistFiles();
}

void MediaSelector::slotSelectionChanged(QTreeWidgetItem* treeItem)
{
    auto* item = treeItem && treeItem->type() == MediaListItem::ItemType
        ? static_cast<MediaListItem*>(treeItem)
        : nullptr;
    // Emptying the list can report a null row. Returning here keeps the focus recorded before, so
    // that a rebuilt list can find its place again.
    if (!item)
        return;
    const QString path = item->filePath();
    if (d->shownMode == ListModeFile) {
        // A focus at or below this row is kept: with "/sd/rock/a.mp3" recorded, moving onto
        // "/sd/rock" changes nothing, while "/sd/jazz" replaces it. The deeper place is thus still
        // known when the folder is opened.
        if (!global_->lastFocus.startsWith(path) && path != d->builder->rootPaths.value(1))
            global_->lastFocus = path;
    } else if (d->shownMode == ListModeLibrary) {
        global_->lastFocusLibrary = path;
    } else {
        // Kept so that the next start selects the same entry of the playlist.
        if (d->shownMode == ListModePlaylist)
            global_->lastPlaylistFocus = path;
        return;
    }
    updateMenuState(*global_);
}

void MediaSelector::slotBtnParentClicked()
{
    if (d->shownMode == ListModePlaylist) {
        if (global_->mainWindow)
            global_->mainWindow->renamePlaylist();
        return;
    }
    goUp();
}

void MediaSelector::slotComboBoxChanged(int index)
{
    comboSelected(index);
}

// One step up: in the library from a value's tunes to the values and on to the view list, in the
// file list from a folder to its parent and on to the storage roots. What was left is recorded as
// the focus for the level above.
void MediaSelector::goUp()
{
    if (d->shownMode == ListModeLibrary) {
        if (global_->libraryMode == LibraryViewLibrary)
            return;
        // The former focus moves to the second record before the open value takes its place.
        global_->lastFocusLibrary2 = global_->lastFocusLibrary;
        global_->lastFocusLibrary = global_->currentLibrary;
        if (global_->currentLibrary.isEmpty()) {
            const int view = global_->libraryMode;
            // With no value open the step leads from a view to the view list, where the row to
            // come back to is the view's translated name. "Library All" is below LibraryViewArtist
            // and so takes index 1.
            global_->lastFocusLibrary = QCoreApplication::translate(
                "MediaSelector", kViewNames[view >= LibraryViewArtist && view < LibraryViewCount ? view : 1]);
            global_->libraryMode = LibraryViewLibrary;
        } else {
            // The view stays; closing the value brings back its list of values, with the value
            // just left as the focus.
            global_->currentLibrary.clear();
        }
        d->builder->reloadLibraryView(global_->currentLibrary);
        syncBar();
        return;
    }
    if (d->shownMode != ListModeFile || d->builder->comboIndex == 0)
        return;
    // At the top folder of a storage the next step up is entry 0, the storage roots.
    if (d->builder->comboIndex == d->builder->rootIndex) {
        comboSelected(0);
        return;
    }
    const QString left = global_->currentDir;
    // The parent stands right before the current folder in the combo: from entry 3 the step leads
    // to entry 2 and its path. Entry 1 is the documents folder and takes its path from
    // documentsDir().
    const int above = d->builder->comboIndex - 1;
    global_->currentDir = above == 1 ? documentsDir() : d->builder->rootPaths.value(above);
    // The folder that was left is the row selected in its parent.
    if (!MediaListBuilder::focusInFolder(left, global_->lastFocus).isEmpty() || global_->lastFocus.isEmpty())
        global_->lastFocus = global_->lastFocus.isEmpty() ? left : global_->lastFocus;
    else
        global_->lastFocus = left;
    relistFiles();
}

// The same combo means a folder in file mode, a playlist in playlist mode and a view in the
// library, so the mode shown decides what an index stands for.
void MediaSelector::comboSelected(int index)
{
    if (index < 0 || index >= d->builder->comboEntries.size())
        return;
    if (d->shownMode == ListModeFile) {
        d->pendingRoot = index;
        showStorageRoot();
        return;
    }
    if (d->shownMode == ListModePlaylist) {
        const QString chosen = d->builder->rootPaths.value(index);
        // Choosing the playlist that is already open must not read it again, as that would discard
        // the edits in the list.
        if (chosen.isEmpty() || chosen == global_->currentPlaylist)
            return;
        // The edited playlist is saved before another replaces it; when it cannot be saved the
        // browser stays on it, so no edit is lost.
        if (!saveCurrentPlaylist()) {
            // The combo already shows the name that was chosen; this puts it back on the playlist
            // still open.
            syncBar();
            return;
        }
        openPlaylist(chosen);
        return;
    }
    if (d->shownMode != ListModeLibrary)
        return;
    const QList<LocationComboEntry>& entries = d->builder->comboEntries;
    // An entry indented by two spaces is the open value below its view. It is on screen already,
    // so choosing it changes nothing.
    if (entries.at(index).text.startsWith(QLatin1String("  ")))
        return;
    const int was = d->builder->comboIndex;
    int valueEntry = -1;
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).text.startsWith(QLatin1String("  ")))
            valueEntry = i;
    }
    global_->lastFocusLibrary2 = global_->lastFocusLibrary;
    // When an open value is left for the view list, the row to select there is its view, which
    // stands just before the value; in the other cases it is the entry that was left.
    const int left = was == valueEntry && index == 0 ? was - 1 : was;
    global_->lastFocusLibrary = entries.value(left).text.trimmed();
    // The value's entry is not a view, so entries after it count one less: with the value at 3,
    // entry 4 is view 3, while entry 2 stays view 2.
    global_->libraryMode = index - (valueEntry >= 0 && valueEntry < index ? 1 : 0);
    global_->currentLibrary.clear();
    d->builder->reloadLibraryView(QString());
    syncBar();
}

void MediaSelector::showStorageRoot()
{
    const int index = d->pendingRoot;
    if (index == d->builder->comboIndex)
        return;
    // Entry 0 writes "." as the current directory, which here stands for the list of storage
    // roots.
    global_->currentDir = index == 0 ? QStringLiteral(".")
        : index == 1                 ? documentsDir()
                                     : d->builder->rootPaths.value(index);
    relistFiles();
}

// False means that the write failed; comboSelected() and createPlaylist() then stop before the
// playlist is replaced. Having no playlist open counts as saved. The modified mark is cleared only
// after a successful write.
bool MediaSelector::saveCurrentPlaylist()
{
    if (global_->currentPlaylist.isEmpty())
        return true;
    // Elsewhere the list shows something else; the tunes added from there are in the list kept
    // in the global state already.
    if (d->shownMode == ListModePlaylist)
        collectFilePaths(global_->currentPlaylistFiles);
    // The writer tells the user when the file could not be saved.
    if (!global_->libraryServices().writePlaylistFile(
            global_->currentPlaylist, global_->currentPlaylistFiles))
        return false;
    global_->libraryServices().setPlaylistModified(false);
    return true;
}

void MediaSelector::saveColumnLayout()
{
    // The list's columns stand for the used layout positions in order; the user may have dragged
    // them, so the layout is written back in the header's visual order with the shown widths.
    QList<int> shownIds;
    for (int position = 0; position < GlobalObj::ColumnSlots; ++position) {
        const int id = global_->columnLayout[position];
        if (id >= 0 && id < ColumnCount)
            shownIds << id;
    }
    const int columns = d->list->columnCount();
    // The list then shows other columns than the layout describes, and sections could not be
    // matched to ids, so the recorded layout stays.
    if (columns != shownIds.size())
        return;
    QHeaderView* header = d->list->header();
    for (int visual = 0; visual < GlobalObj::ColumnSlots; ++visual) {
        // Sections keep their numbers when dragged. With the ids 5, 8, 2 and the last column
        // dragged to the front, visual 0 is section 2, and the layout becomes 2, 5, 8. The ids
        // come from the copy, because the loop overwrites the layout they were read from.
        const int section = visual < columns ? header->logicalIndex(visual) : -1;
        const bool used = section >= 0 && section < columns;
        global_->columnLayout[visual] = used ? shownIds.at(section) : int(ColumnNone);
        global_->columnWidths[visual] = used ? d->list->columnWidth(section) : 0;
    }
}

// Hides the column when it is shown and shows it when it is not. Returns true only when the layout
// has changed.
bool MediaSelector::toggleColumn(int id)
{
    if (id < 0 || id >= ColumnCount)
        return false;
    int* layout = global_->columnLayout;
    int* widths = global_->columnWidths;
    int shown = 0;
    int at = -1;
    // One pass finds the column's slot, the number of columns shown and the first free slot; -1
    // stands for not found.
    int firstFree = -1;
    for (int position = 0; position < GlobalObj::ColumnSlots; ++position) {
        if (layout[position] == id)
            at = position;
        if (layout[position] >= 0 && layout[position] < ColumnCount)
            ++shown;
        else if (firstFree < 0)
            firstFree = position;
    }
    if (at < 0) {
        if (firstFree < 0)
            return false;
        // A new column takes the first free slot, with width 0 for "none recorded".
        layout[firstFree] = id;
        widths[firstFree] = 0;
    } else if (shown > 1) {
        // The later columns move one position forward.
        for (int position = at; position + 1 < GlobalObj::ColumnSlots; ++position) {
            layout[position] = layout[position + 1];
            widths[position] = widths[position + 1];
        }
        // The shift leaves the last slot doubled, so it is emptied: with three slots, 5, 8, 2
        // without 8 first becomes 5, 2, 2 and then 5, 2, none.
        layout[GlobalObj::ColumnSlots - 1] = ColumnNone;
        widths[GlobalObj::ColumnSlots - 1] = 0;
    } else {
        // The last column cannot be hidden; the layout is left as it was and the user is told.
        DlgError::showError(kOneColumnMessage, this);
        return false;
    }
    d->list->setColumns();
    QTimer::singleShot(0, d->list, &MediaListView::slotColumnWidthUpdate);
    return true;
}

void MediaSelector::slotBtnColumnClicked()
{
    QMenu menu(d->columns);
    for (int id = 0; id < ColumnCount; ++id) {
        // The titles are looked up in the context of MediaListView, whose tr() makes the header,
        // so menu and header show the same words.
        QAction* entry = menu.addAction(
            QLatin1Char(' ') + QCoreApplication::translate("MediaListView", columnTitles[id]));
        entry->setData(id);
        entry->setCheckable(true);
        entry->setChecked(std::find(global_->columnLayout, global_->columnLayout + GlobalObj::ColumnSlots, id)
            != global_->columnLayout + GlobalObj::ColumnSlots);
    }
    // exec() gives null when the menu is closed without a choice.
    if (QAction* chosen = menu.exec(d->columns->mapToGlobal(QPoint(0, 0))))
        toggleColumn(chosen->data().toInt());
}

// Replaces the current playlist without saving it. Callers save, or have removed the file,
// beforehand. An empty path leaves no playlist open.
void MediaSelector::openPlaylist(const QString& path)
{
    global_->currentPlaylist = path;
    global_->currentPlaylistFiles.clear();
    if (!path.isEmpty())
        global_->libraryServices().readPlaylistFile(path, global_->currentPlaylistFiles);
    global_->libraryServices().setPlaylistModified(false);
    DamagedFileNotice::showWaiting();
    // The parked rows belong to the playlist that was just replaced.
    d->dropCache(ListModePlaylist);
    // In the other modes the global state is enough; the rows are built when the playlist is next
    // shown.
    if (d->shownMode != ListModePlaylist)
        return;
    d->builder->buildPlaylistCombo();
    // When nothing could be shown, the rows of the former playlist must not stay on screen.
    if (!d->builder->reloadLibraryView(path))
        d->list->clear();
    syncBar();
    updateMenuState(*global_);
}

bool MediaSelector::createPlaylist(const QString& name, const QStringList& paths)
{
    // The playlist left behind keeps its edits, whichever list is shown.
    if (!saveCurrentPlaylist())
        return false;
    const QString path = createPlaylistFile(name);
    // The file could not be created: the former playlist stays open, saved already.
    if (path.isEmpty())
        return false;
    openPlaylist(path);
    if (paths.isEmpty())
        return true;
    // Added after openPlaylist(), which empties the list of tunes and clears the modified mark.
    // The new tunes are not in the file yet, so the mark is set again.
    global_->currentPlaylistFiles += paths;
    global_->libraryServices().setPlaylistModified(true);
    if (d->shownMode == ListModePlaylist) {
        d->builder->reloadLibraryView(path);
        syncBar();
        selectNextItem();
    }
    d->dropCache(ListModePlaylist);
    return true;
}

bool MediaSelector::removePlaylist()
{
    // When the file cannot be removed, the playlist stays open with its edits and its mark.
    if (!removePlaylistFile(global_->currentPlaylist))
        return false;
    // Only now are the edits gone with their file.
    global_->libraryServices().setPlaylistModified(false);
    // A builder of its own lists the playlists that are left, so the combo state of the browser's
    // builder, which may be showing another mode, is not disturbed.
    MediaListBuilder listing(*global_, d->list);
    listing.buildPlaylistCombo();
    // The first playlist left is opened; with none left value(0) is empty, and so is the playlist.
    openPlaylist(listing.rootPaths.value(0));
    return true;
}

bool MediaSelector::renamePlaylist(const QString& newName)
{
    if (d->shownMode == ListModePlaylist)
        collectFilePaths(global_->currentPlaylistFiles);
    // Written under the old name first, so that the renamed file holds the edits; openPlaylist()
    // below reads the tunes back from it.
    if (!global_->libraryServices().writePlaylistFile(
            global_->currentPlaylist, global_->currentPlaylistFiles))
        return false;
    global_->libraryServices().setPlaylistModified(false);
    const QString path = renamePlaylistFile(global_->currentPlaylist, newName);
    if (path.isEmpty())
        return false;
    openPlaylist(path);
    return true;
}

int MediaSelector::itemCount() const
{
    return d->list->topLevelItemCount();
}

bool MediaSelector::isCurrentTune() const
{
    QTreeWidgetItem* current = d->list->currentItem();
    if (!current || current->type() != MediaListItem::ItemType)
        return false;
    const auto* item = static_cast<MediaListItem*>(current);
    // Storage roots and library names carry a storage id other than 0. Folders have 0 like tunes,
    // so their flag is tested too.
    return !item->isFolder() && item->storageId == 0;
}

int MediaSelector::comboItemCount() const
{
    if (d->shownMode == ListModePlaylist)
        return d->combo->count();
    // Outside playlist mode the combo holds folders or views, so the playlists are counted with a
    // temporary builder.
    MediaListBuilder probe(*global_, d->list);
    probe.buildPlaylistCombo();
    return int(probe.comboEntries.size());
}

bool MediaSelector::columnButtonsVisible() const
{
    return d->columnButtons;
}

void MediaSelector::showDocument(const QString& path)
{
    if (d->shownMode != ListModeFile) {
        global_->currentDir = QFileInfo(path).absolutePath();
        global_->lastFocus = path;
        if (global_->eventMsg())
            global_->eventMsg()->setListMode(ListModeFile);
        // The event bus may have switched the browser already, through slotEventMsg(); if it has
        // not, the switch is made here.
        if (d->shownMode != ListModeFile)
            setListMode(ListModeFile);
        return;
    }
    d->builder->showDocument(path);
    syncBar();
}

bool MediaSelector::updateLibrary(bool force)
{
    const bool rebuilt = d->builder->updateLibrary(force);
    if (rebuilt)
        syncBar();
    return rebuilt;
}

bool MediaSelector::reloadLibraryView(const QString& location)
{
    const bool shown = d->builder->reloadLibraryView(location);
    syncBar();
    updateMenuState(*global_);
    return shown;
}

// An installed function replaces the play control altogether; with neither of them the command is
// dropped.
void MediaSelector::playCommand(int command, int argument)
{
    if (d->playCommand)
        d->playCommand(command, argument);
    else if (global_->playControl)
        global_->playControl->control(command, argument);
}

void MediaSelector::keyPressEvent(QKeyEvent* event)
{
    handleKey(event, true);
}

void MediaSelector::keyReleaseEvent(QKeyEvent* event)
{
    handleKey(event, false);
}

// Keys come here from the children: the list ignores those that isBrowserKey() names, and Qt
// passes them up. The event is accepted only when it is mapped, so the others can travel further.
void MediaSelector::handleKey(QKeyEvent* event, bool pressed)
{
    const int action = d->keys->actionFor(*event, pressed);
    // The combo box keeps its keys, except those that move the focus on.
    if (d->combo->hasFocus() && action != ActionFocusBackward && action != ActionChangeFocus) {
        event->ignore();
        return;
    }
    if (action == ActionNotMapped) {
        if (pressed)
            QWidget::keyPressEvent(event);
        else
            QWidget::keyReleaseEvent(event);
        return;
    }
    // A release of a mapped key (action 0) is taken too, so that it travels no further.
    d->keys->run(action);
    event->accept();
}

// Runs an action as its key would, through the same handlers.
void MediaSelector::doAction(int action)
{
    d->keys->run(action);
}

void MediaSelector::stopOrClose()
{
    // One action with two steps: the first press ends a playing or paused tune, and with nothing
    // left to stop the next closes the window.
    if (global_->playState == PlayStatePlaying || global_->playState == PlayStatePaused)
        playCommand(CmdStop, -1);
    else
        global_->closeMainWindow();
}

void MediaSelector::switchList()
{
    // File list, library, playlist, file list.
    const int mode = global_->listMode == ListModeFile ? ListModeLibrary
        : global_->listMode == ListModeLibrary         ? ListModePlaylist
                                                       : ListModeFile;
    // With a bus the change is announced to all listeners, otherwise only recorded. If the
    // announcement has already reached the browser, the setListMode() below finds the mode shown
    // and returns at once.
    if (global_->eventMsg())
        global_->eventMsg()->setListMode(mode);
    else
        global_->listMode = mode;
    // Without a bus connection (or before it) the browser follows by itself.
    setListMode(global_->listMode);
    updateLibrary(false);
}

void MediaSelector::focusCycle(bool forward)
{
    // The order gives focusIndex its meaning: syncBar() tests for 2, the folder-up button, and
    // resetFocus() sets 0, the list.
    QWidget* const cycle[] = { d->list, d->combo, d->folderUp, d->columns };
    constexpr int count = int(sizeof cycle / sizeof cycle[0]);
    // A click may have put the focus elsewhere in the cycle: the step starts from there.
    for (int i = 0; i < count; ++i) {
        if (cycle[i]->hasFocus())
            d->focusIndex = i;
    }
    // The index moves on over disabled widgets; after a full turn it is back where it began.
    for (int step = 0; step < count; ++step) {
        // A step back adds count - 1 = 3 instead of subtracting, so the remainder is never
        // negative: from 0 it gives 3, from 2 it gives 5 % 4 = 1.
        d->focusIndex = (d->focusIndex + (forward ? 1 : count - 1)) % count;
        QWidget* next = cycle[d->focusIndex];
        if (next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

int MediaSelector::focusIndex() const
{
    return d->focusIndex;
}

// An empty function hands the commands back to the play control.
void MediaSelector::setPlayCommand(std::function<void(int, int)> playCommand)
{
    d->playCommand = std::move(playCommand);
}

// The browser keeps ownership of this widget and deletes it in its destructor, so callers must not
// hold the pointer longer than the browser lives.
MediaListView* MediaSelector::list() const
{
    return d->list;
}

QComboBox* MediaSelector::comboBox() const
{
    return d->combo;
}

QPushButton* MediaSelector::folderUpButton() const
{
    return d->folderUp;
}

QPushButton* MediaSelector::columnButton() const
{
    return d->columns;
}
