// Listing locations in the media browser, the library load on first need and the rebuild.
#include "player/ui/browser/MediaListBuilder.h"

#include "platform/LocalFiles.h"
#include "platform/Storage.h"
#include "platform/widgets/BusyDialog.h"
#include "player/core/DamagedFileNotice.h"
#include "player/core/GlobalObj.h"
#include "player/core/LibraryServices.h"
#include "player/core/MainWindowInterface.h"
#include "player/core/MediaSelectorInterface.h"
#include "player/core/PluginManager.h"
#include "player/core/SystemHelpers.h"
#include "player/library/LibraryFile.h"
#include "player/library/LibraryScan.h"
#include "player/library/LibrarySources.h"
#include "player/library/TuneAttributes.h"
#include "player/ui/browser/MediaListItem.h"
#include "player/ui/browser/MediaListView.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <optional>

namespace {

// The question of the message table asked before the library is rebuilt.
constexpr int kRebuildLibraryQuestion = 20;

// Uses the context the view names below are marked with; under another context the lookup would
// find no translation and give back the source text.
QString tr(const char* text)
{
    return QCoreApplication::translate("MediaSelector", text);
}

// Indexed by library view, so the order must follow the view constants. The texts are only marked
// here and translated at use. The same translated text serves as combo entry, as row of the view
// list and as the key libraryViewOfName compares with.
const char* const kViewNames[LibraryViewCount] = { QT_TRANSLATE_NOOP("MediaSelector", "Library"),
    QT_TRANSLATE_NOOP("MediaSelector", "Library All"), QT_TRANSLATE_NOOP("MediaSelector", "Artist"),
    QT_TRANSLATE_NOOP("MediaSelector", "Album"), QT_TRANSLATE_NOOP("MediaSelector", "Genre") };

// Storage roots and folders are compared as plain text, so both must come without the final slash.
// "/card/" and "/card//" become "/card"; the size test keeps "/" itself from turning into an empty
// text.
QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Looked at by its bytes: QFileInfo cannot reach a folder whose name is not UTF-8.
bool isFolder(const QString& path)
{
    return platform::fileStatus(path).kind == platform::FileKind::Folder;
}

// The folder part of an absolute path ("/" for a name at the top).
QString folderOf(const QString& path)
{
    // Index 0 is a name directly under the root and -1 a text without any slash; both give "/".
    // "/card/a.mid" gives "/card".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

bool isUnderOrAt(const QString& path, const QString& root)
{
    // The slash added to the root keeps "/card2/x" from counting as a folder under "/card".
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

void updateMenuState(const GlobalObj& global)
{
    if (global.mainWindow)
        global.mainWindow->updateMenuState();
}

} // namespace

MediaListBuilder::MediaListBuilder(GlobalObj& global, MediaListView* list)
    : global_(&global)
    , list_(list)
{
}

bool MediaListBuilder::loadLibraryOnFirstNeed()
{
    // Empty keys are the sign of "not loaded yet". A library file that yields no keys is therefore
    // read again at the next call, while a filled library makes repeated calls cheap, so callers
    // need not check first.
    if (!global_->libraryKeys.isEmpty())
        return false;
    if (global_->mediaSelector)
        global_->mediaSelector->setLoading(true);
    // Held in an optional for two reasons: the dialog is only made while the owner window is
    // visible, and it can be taken down before the function ends.
    std::optional<platform::BusyDialog> busy;
    if (waitOwner && waitOwner->isVisible())
        busy.emplace(nullptr, tr("Please wait..."));
    const QString library = libraryFilePath();
    // The age of the library is only judged once the attribute file has been read, since the check
    // works on that store. A flag that is already set stays set.
    if (readAttributeFile(attributeFilePath(library), global_->attrStore(), *global_)) {
        if (!global_->libraryNeedsUpdate)
            global_->libraryNeedsUpdate = isLibraryOutdated(*global_, global_->attrStore());
        if (global_->mainWindow)
            global_->mainWindow->updateLibraryIcon();
    }
    loadSavedLibrary(library, global_->libraryKeys, global_->libraryEntries);
    // The flag covers the load only: a fill that follows sets it again for its own time, and when
    // none follows (the document's folder is shown already, the library file is empty) a flag
    // left set would hold back the delayed start of playback for good.
    if (global_->mediaSelector)
        global_->mediaSelector->setLoading(false);
    // The busy dialog goes first, so that it does not stand over a notice about a damaged file.
    busy.reset();
    DamagedFileNotice::showWaiting();
    return true;
}

void MediaListBuilder::buildStorageCombo()
{
    // Both lists are emptied and then filled in pairs. An index into one must name the same place
    // in the other, because addFolderLevels and showStorageRoots look up paths by combo position.
    comboEntries.clear();
    rootPaths.clear();
    comboEntries << LocationComboEntry { tr("My Tavrin"), QStringLiteral("mytavrin") };
    rootPaths << QStringLiteral(".");
    for (const platform::StorageEntry& storage : platform::storages()) {
        // The handheld's built-in disk (id 2) has no place in the list.
        if (!storage.isAvailable || storage.id == 2)
            continue;
        comboEntries << LocationComboEntry { QLatin1Char(' ') + storage.name, storage.pictureName };
        rootPaths << withoutTrailingSlash(storage.root);
    }
    const QString musicRoot = rootPathOfStorage(StorageMusicFolder);
    if (isFolder(musicRoot)) {
        comboEntries << LocationComboEntry { QLatin1Char(' ') + tr("WMP Synchronous folder"),
            QStringLiteral("vxfolder") };
        rootPaths << withoutTrailingSlash(musicRoot);
    }
    // Taken before any folder level is inserted: addFolderLevels searches only the entries counted
    // here for the storage that holds a folder.
    storageEntryCount = comboEntries.size();
    comboIndex = rootIndex = deepestIndex = 0;
}

// Needs the entries of a fresh buildStorageCombo, since it inserts into them. With the roots ".",
// "/int", "/card" and the folder "/card/a/b", entry 2 matches, "a" is inserted at 3 and "b" at 4.
// comboIndex and deepestIndex end at 4, rootIndex stays 2 and "/card/a/b" is returned.
QString MediaListBuilder::addFolderLevels(const QString& requested)
{
    const QString folder = withoutTrailingSlash(platform::absoluteFileName(requested));
    // A card that is not mounted keeps a marker file in its empty mount folder.
    if (!isFolder(folder)
        || platform::fileStatus(folder + QLatin1Char('/') + platform::kCardMarkerName).kind
            != platform::FileKind::Missing) {
        comboIndex = 0;
        return QStringLiteral(".");
    }
    // Entry 0 is "." and holds no real path, so the search starts at 1. The first root that
    // contains the folder wins.
    for (int i = 1; i < storageEntryCount; ++i) {
        // The internal storage's entry stands for the documents folder.
        const QString root = withoutTrailingSlash(i == 1 ? documentsDir() : rootPaths.at(i));
        if (!isUnderOrAt(folder, root))
            continue;
        comboIndex = rootIndex = deepestIndex = i;
        QString reached = root;
        // The part below the root, cut into names. A folder that is the root itself gives no
        // parts, so no level is added and the storage entry stays current.
        const QStringList parts = folder.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (int level = 0; level < parts.size(); ++level) {
            const QString next = reached + QLatin1Char('/') + parts.at(level);
            if (!isFolder(next))
                break;
            reached = next;
            ++comboIndex;
            ++deepestIndex;
            // comboIndex has already moved on, so the new level lands directly below its parent,
            // and entries of later storages shift down. The path is inserted at the same index to
            // keep the two lists parallel. The indent grows with the depth: five blanks for the
            // first level, six for the second.
            comboEntries.insert(comboIndex,
                LocationComboEntry {
                    QString(5 + level, QLatin1Char(' ')) + platform::displayFileName(parts.at(level)),
                    QStringLiteral("vxfolder") });
            rootPaths.insert(comboIndex, reached);
        }
        return reached;
    }
    // Kept apart from the "." above, so that a caller can tell an existing folder outside the
    // listed storages from a missing one.
    return QString();
}

void MediaListBuilder::buildLibraryCombo()
{
    comboEntries.clear();
    rootPaths.clear();
    storageEntryCount = 0;
    // A mode outside the known views is brought to the nearest one before it serves as an index.
    const int view = qBound(0, global_->libraryMode, LibraryViewCount - 1);
    comboIndex = view;
    for (int i = 0; i < LibraryViewCount; ++i) {
        comboEntries << LocationComboEntry { (i == 0 ? QString() : QStringLiteral(" ")) + tr(kViewNames[i]),
            QString() };
        // The open value goes directly under its view and becomes current. With view 2 ("Artist")
        // and the value "Foo" the entries are Library, Library All, Artist, Foo, Album, Genre, and
        // comboIndex is 3. Without an open value it stays 2.
        if (i == view && !global_->currentLibrary.isEmpty()) {
            comboEntries << LocationComboEntry { QStringLiteral("  ") + global_->currentLibrary, QString() };
            comboIndex = i + 1;
        }
    }
}

void MediaListBuilder::buildPlaylistCombo()
{
    comboEntries.clear();
    rootPaths.clear();
    storageEntryCount = 0;
    comboIndex = 0;
    const QDir dir(playlistDir());
    if (!dir.exists()) {
        debugTrace("Playlist is NULL!");
        isComboEnabled = true;
        return;
    }
    // Playlists are matched by base name, without folder or extension. If none matches, comboIndex
    // keeps the 0 set above and the first playlist is current.
    const QString current = baseNameOf(global_->currentPlaylist);
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files) {
        // QDir::Hidden lets names with a leading dot into the listing on Unix, so they are dropped
        // here. The suffix is what follows the last dot: "a.b.M3U" counts as a playlist.
        if (file.fileName().startsWith(QLatin1Char('.')) || file.suffix().toLower() != QLatin1String("m3u"))
            continue;
        const QString name = baseNameOf(file.absoluteFilePath());
        // Read before the entry is appended, so the size is the index this entry is about to get.
        if (name == current)
            comboIndex = comboEntries.size();
        comboEntries << LocationComboEntry { name, QString() };
        rootPaths << file.absoluteFilePath();
    }
    // With a single playlist there is nothing to choose, so the combo is disabled though it still
    // holds that entry.
    isComboEnabled = comboEntries.size() > 1;
}

void MediaListBuilder::showListMode(int mode, bool itemsParked)
{
    // Set before anything is listed, because reloadLibraryView and finishShow decide by the mode.
    // The enabled state is reset here too, as buildPlaylistCombo may have turned it off on an
    // earlier switch.
    listMode = mode;
    isComboEnabled = true;
    switch (mode) {
    case ListModePlaylist:
        list_->setSortIndicator(global_->playlistSort != 0);
        list_->setListColor(QColor(239, 251, 139));
        buildPlaylistCombo();
        if (!itemsParked
            && platform::fileStatus(global_->currentPlaylist).kind == platform::FileKind::Regular)
            reloadLibraryView(global_->currentPlaylist);
        // Set by hand: the playlist branch of reloadLibraryView returns before finishShow, and
        // with parked items or a missing playlist file nothing is reloaded at all.
        isFolderUpEnabled = true;
        break;
    case ListModeLibrary:
        list_->setSortIndicator(true);
        list_->setListColor(QColor(128, 128, 255));
        loadLibraryOnFirstNeed();
        // No combo builder is called in this case, because showLibraryValue, reached from here,
        // builds the entries once it has settled which view and value are open.
        reloadLibraryView(global_->currentLibrary);
        break;
    default: {
        list_->setSortIndicator(true);
        list_->setListColor(Qt::white);
        // The order matters: the storage entries must exist before the folder levels are put among
        // them, and currentDir must hold the corrected folder before the list is filled from it.
        buildStorageCombo();
        const QString folder = addFolderLevels(global_->currentDir);
        global_->currentDir = folder.isEmpty() ? QStringLiteral(".") : folder;
        if (folder.isEmpty())
            comboIndex = 0;
        if (!itemsParked)
            reloadLibraryView(global_->currentDir);
        // With parked items no reload has run, so the folder-up state still has to be derived from
        // the comboIndex just found. After a reload this only repeats the same result.
        finishShow();
        break;
    }
    }
    updateMenuState(*global_);
}

QStringList MediaListBuilder::folderEntries(const PluginManager* plugins, const QString& folder, bool* listed)
{
    // By the names' bytes (platform/LocalFiles.h): Qt's listing leaves out a name that is not
    // UTF-8, as a card written on the handheld holds in Shift_JIS.
    std::vector<platform::NamedFolderEntry> entries;
    const QString absolute = platform::absoluteFileName(folder);
    // Both steps must succeed. The result is reported apart from the paths, because an empty list
    // alone could also mean a readable folder with nothing to show.
    const bool isListed = platform::isListableFolder(absolute) && platform::listFolder(absolute, entries);
    if (listed)
        *listed = isListed;
    QStringList paths;
    if (!isListed)
        return paths;
    const QString prefix = absolute.endsWith(QLatin1Char('/')) ? absolute : absolute + QLatin1Char('/');
    for (const platform::NamedFolderEntry& entry : entries) {
        if (entry.name.startsWith(QLatin1Char('.')))
            continue;
        // Folders pass whatever they are called. A file is judged by the suffix after its last
        // dot, and without a plug-in manager the test fails for each file.
        if (entry.status.kind != platform::FileKind::Folder
            && !(plugins && plugins->isSupportedExtension(QFileInfo(entry.name).suffix())))
            continue;
        paths << prefix + entry.name;
    }
    return paths;
}

QString MediaListBuilder::focusInFolder(const QString& folder, const QString& lastFocus)
{
    // The slash at the end of the prefix makes sure that lastFocus lies inside the folder. For the
    // folder "/m", "/m/a/b.mid" is cut at the next slash and gives "/m/a", while "/m/b.mid" has no
    // further slash and is returned whole.
    const QString prefix = withoutTrailingSlash(folder) + QLatin1Char('/');
    if (!lastFocus.startsWith(prefix))
        return QString();
    const int slash = lastFocus.indexOf(QLatin1Char('/'), prefix.size());
    return slash < 0 ? lastFocus : lastFocus.left(slash);
}

int MediaListBuilder::libraryViewOfName(const QString& name)
{
    // Compared with the translated texts, the same ones showLibraryTopLevel puts into the rows.
    // The indented combo texts would not match.
    for (int i = 0; i < LibraryViewCount; ++i) {
        if (name == tr(kViewNames[i]))
            return i;
    }
    return -1;
}

// Layout positions and list columns differ when the layout has gaps, since an id outside the valid
// range takes no list column. With Name, a gap, Size and Track, Track stands at position 3 but the
// result is 2.
int MediaListBuilder::ensureTrackColumn()
{
    int column = 0;
    int freePosition = -1;
    for (int position = 0; position < ColumnCount; ++position) {
        const int id = global_->columnLayout[position];
        if (id == ColumnTrack)
            return column;
        if (id >= 0 && id < ColumnCount)
            ++column;
        else if (freePosition < 0)
            freePosition = position;
    }
    if (freePosition < 0)
        return -1;
    // With Name, Title, a gap and Size, Track takes position 2 and becomes list column 2, which
    // moves Size to column 3. The change is made in the shared layout, so the caller must have the
    // list set up its columns again.
    global_->columnLayout[freePosition] = ColumnTrack;
    global_->columnWidths[freePosition] = 0;
    int trackColumn = 0;
    for (int position = 0; position < freePosition; ++position) {
        const int id = global_->columnLayout[position];
        if (id >= 0 && id < ColumnCount)
            ++trackColumn;
    }
    return trackColumn;
}

void MediaListBuilder::showStorageRoots()
{
    if (rootPaths.isEmpty())
        buildStorageCombo();
    // Read before currentDir is overwritten below. Coming up from a folder, the storage that held
    // it gets the focus; when the roots are shown already, lastFocus decides.
    const QString from = global_->currentDir == QLatin1String(".") ? global_->lastFocus : global_->currentDir;
    int id = storageIdOfPath(from);
    // Id 0 means the path belongs to no storage; the first entry after "." is then taken. value()
    // gives an empty text instead of failing when there is no such entry.
    if (id == 0)
        id = storageIdOfPath(rootPaths.value(1));
    const QString focus = rootPathOfStorage(id);
    global_->currentDir = QStringLiteral(".");
    shownPaths = rootPaths.mid(0, storageEntryCount > 0 ? storageEntryCount : rootPaths.size());
    if (clearViewCache)
        clearViewCache(ListModeFile);
    // The focus must be written as the paths in rootPaths are, without a final slash, to equal one
    // of them.
    list_->fill(shownPaths, withoutTrailingSlash(focus), true, nullptr);
}

bool MediaListBuilder::showFolder(const QString& folder)
{
    shownPaths.clear();
    bool listed = false;
    const QStringList entries = folderEntries(global_->pluginManager(), folder, &listed);
    // Tested on the listing result and not on the number of entries, so an empty but readable
    // folder is shown as empty.
    if (!listed) {
        // A folder that cannot be read: back to the storage roots.
        comboIndex = 0;
        showStorageRoots();
        shownLocation = QStringLiteral(".");
        return false;
    }
    // Only set once the listing has worked. In the failing case above, showStorageRoots still
    // finds the earlier folder there and picks the focus from it.
    global_->currentDir = folder;
    shownPaths = entries;
    if (clearViewCache)
        clearViewCache(ListModeFile);
    list_->fill(shownPaths, focusInFolder(folder, global_->lastFocus), false, nullptr);
    return true;
}

void MediaListBuilder::showLibraryTopLevel()
{
    list_->setSortIndicator(false);
    QStringList names;
    // View 0 is this top level itself, so the rows begin with view 1.
    for (int i = 1; i < LibraryViewCount; ++i)
        names << tr(kViewNames[i]);
    buildLibraryCombo();
    list_->fill(names, global_->lastFocusLibrary, false, nullptr);
}

// The meaning of the value depends on the open view. At the top level "Artist" names a view: the
// mode becomes 2 and the value is cleared. In that view "Foo" is an artist and stays in
// currentLibrary. An empty value at the top level shows the view list again.
void MediaListBuilder::showLibraryValue(const QString& value)
{
    global_->currentLibrary = value;
    if (global_->libraryMode == LibraryViewLibrary && !value.isEmpty()) {
        // A row of the view list was opened: it names the view. Anything else goes back to the
        // top level, so the view list never shows library paths as view names.
        global_->libraryMode = qMax(0, libraryViewOfName(value));
        // The text was a view name; left in place, buildLibraryCombo would show it as an open
        // value below the view.
        global_->currentLibrary.clear();
    }
    if (global_->libraryMode == LibraryViewLibrary) {
        showLibraryTopLevel();
        return;
    }
    // An album's tunes are ordered by track: the Track column is shown and sorted on.
    if (global_->libraryMode == LibraryViewAlbum && !global_->currentLibrary.isEmpty()) {
        // Must be found out before ensureTrackColumn, which may put Track into the layout. The
        // columns are set up again only if it was not there.
        const bool wasShown
            = std::find(std::begin(global_->columnLayout), std::end(global_->columnLayout), int(ColumnTrack))
            != std::end(global_->columnLayout);
        const int trackColumn = ensureTrackColumn();
        if (trackColumn >= 0) {
            if (!wasShown)
                list_->setColumns();
            // A list column and not a layout position, as ensureTrackColumn returns it. It is
            // stored before the list is filled below.
            global_->sortColumn = trackColumn;
            global_->ascending = 1;
        }
    }
    list_->setSortIndicator(true);
    buildLibraryCombo();
    list_->fill(global_->libraryKeys, global_->lastFocusLibrary, false, &global_->libraryEntries);
}

void MediaListBuilder::finishShow()
{
    // Index 0 is the storage roots in the file list and the view list in the library, the two
    // places with nothing above them. comboIndex must therefore be final before this runs.
    isFolderUpEnabled = listMode == ListModePlaylist || comboIndex != 0;
}

bool MediaListBuilder::reloadLibraryView(const QString& location)
{
    loadLibraryOnFirstNeed();
    const platform::FileKind kind = platform::fileStatus(location).kind;
    const bool isAbsolute = QDir::isAbsolutePath(location);
    // In the library every location is a value: an artist may be called ".".
    if (listMode == ListModeLibrary) {
        showLibraryValue(location);
    } else if (location == QLatin1String(".")) {
        showStorageRoots();
        shownLocation = location;
    } else if (isAbsolute && kind == platform::FileKind::Folder) {
        // On failure showFolder has already listed the storage roots and recorded "." as shown,
        // which must not be overwritten. The result is still true, because something was listed.
        if (showFolder(withoutTrailingSlash(location)))
            shownLocation = location;
    } else if (isAbsolute && kind == platform::FileKind::Regular) {
        if (clearViewCache)
            clearViewCache(ListModePlaylist);
        // The rows come from the playlist held in memory; the file named by the location only
        // selects this branch and is not read here.
        list_->fill(
            global_->currentPlaylistFiles, global_->lastPlaylistFocus, false, &global_->libraryEntries);
        shownLocation = location;
        updateMenuState(*global_);
        return true;
    } else {
        return false;
    }
    finishShow();
    updateMenuState(*global_);
    return true;
}

void MediaListBuilder::showDocument(const QString& path)
{
    const QString folder = folderOf(platform::absoluteFileName(path));
    if (listMode != ListModeFile) {
        // Stored before the switch, because showListMode lists whatever folder currentDir names.
        global_->currentDir = folder;
        if (setListMode)
            setListMode(ListModeFile);
        return;
    }
    if (folder != global_->currentDir) {
        buildStorageCombo();
        const QString shown = addFolderLevels(folder);
        if (!shown.isEmpty())
            global_->currentDir = shown;
        // Must be set before the reload: showFolder hands it to focusInFolder, which returns the
        // file itself when it lies directly in the folder, and so the new list opens on it.
        global_->lastFocus = path;
        loadLibraryOnFirstNeed();
        reloadLibraryView(global_->currentDir);
        return;
    }
    // The right folder is current but nothing is listed yet, so there is no row to select and the
    // list is filled with the file as focus.
    if (list_->topLevelItemCount() == 0) {
        global_->lastFocus = path;
        loadLibraryOnFirstNeed();
        reloadLibraryView(global_->currentDir);
        return;
    }
    // The folder is already listed, so only the selection moves. If no row has this path, the
    // selection stays as it was.
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        MediaListItem* item = list_->mediaItem(row);
        if (item && item->filePath() == path) {
            list_->selectItem(item);
            return;
        }
    }
}

bool MediaListBuilder::updateLibrary(bool force)
{
    if (global_->currentView == 1 || listMode != ListModeLibrary)
        return false;
    // Without force the rebuild is only offered for an empty library and while no dialog is open.
    // Force skips both tests but not the question.
    if (!force && (!global_->libraryKeys.isEmpty() || global_->isDialogOpen))
        return false;
    // A browser that has set no callback counts as answering no.
    if (!askQuestion || !askQuestion(kRebuildLibraryQuestion))
        return false;
    // Lives to the end of the function, so the dialog covers the scan and the refill of the list.
    platform::BusyDialog busy(list_, tr("Please wait..."));
    rescanLibrary(*global_, libraryFilePath(), global_->libraryKeys, global_->libraryEntries);
    // Parked library rows were made from the old entries and would bring them back at the next
    // switch of mode.
    if (clearViewCache)
        clearViewCache(ListModeLibrary);
    reloadLibraryView(QString());
    return true;
}
