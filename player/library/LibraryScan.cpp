#include "player/library/LibraryScan.h"

#include "player/core/DlgError.h"
#include "player/core/GlobalObj.h"
#include "player/core/MediaInfoFill.h"
#include "player/core/MainWindowInterface.h"
#include "player/core/PlayerLog.h"
#include "player/library/LibrarySources.h"
#include "player/library/MediaLookup.h"
#include "player/library/MusicFolderWalk.h"
#include "platform/LocalFiles.h"
#include "plugins/api/MediaInfo.h"

#include <QSet>

#include <array>

namespace {

// The file's modification time as local time, as the stamp counts it.
QDateTime modificationTime(const platform::FileStatus& file)
{
    return QDateTime::fromSecsSinceEpoch(file.modifiedSecs);
}

// The sources in scan order.
constexpr LibrarySource kScanOrder[]
    = { LibrarySourceInternal, LibrarySourceWmp, LibrarySourceCF, LibrarySourceSD, LibrarySourceOther };

// Cuts a text to `length` characters without splitting a surrogate pair.
void cutText(QString& text, int length)
{
    if (length > 0 && length < text.size() && text.at(length - 1).isHighSurrogate())
        --length;
    text.truncate(length);
}

// The entry of the record, its tag texts shortened longest first until the path's line fits.
LibraryEntry fittedEntry(const QString& path, MediaInfo info, const QDateTime& modified)
{
    const int pathBytes = int(platform::encodeFileName(path).size()) + 1;
    for (;;) {
        const LibraryEntry entry = makeLibraryEntry(info, modified);
        const int excess = pathBytes + int(entry.toUtf8().size()) - kMaxLibraryLineBytes;
        if (excess <= 0)
            return entry;
        // The title keeps one character at least: an entry always has one.
        const std::array<std::pair<QString*, int>, 4> fields
            = { { { &info.title, 1 }, { &info.artist, 0 }, { &info.album, 0 }, { &info.genre, 0 } } };
        QString* longest = nullptr;
        int floor = 0;
        for (const auto& [text, minimum] : fields) {
            if (text->size() > minimum && (!longest || text->size() > longest->size())) {
                longest = text;
                floor = minimum;
            }
        }
        if (!longest)
            return LibraryEntry();
        // A character takes one UTF-8 byte at least, so this removes `excess` bytes or empties it.
        cutText(*longest, qMax(floor, int(longest->size()) - excess));
    }
}

class LibraryScanner {
public:
    LibraryScanner(PluginManager* plugins, QStringList& keys, QMap<QString, LibraryEntry>& entries,
        LibraryScanReport* report)
        : plugins_(plugins)
        , keys_(keys)
        , entries_(entries)
        , report_(report)
        , index_(keys.cbegin(), keys.cend())
    {
    }

    void scan(const QString& folder)
    {
        walkMusicFolder(
            folder, plugins_,
            [this](const QString& path, const platform::FileStatus& file) { visit(path, file); },
            [this](const QString& path, const platform::FileStatus&) {
                leaveOut(path, &LibraryScanReport::unstorablePaths,
                    "the library file cannot hold a path with a TAB or a line break");
            });
    }

private:
    // A tune the library file cannot hold: named, so that its absence is explained.
    void leaveOut(const QString& path, QStringList LibraryScanReport::*list, const char* why)
    {
        if (report_)
            (report_->*list) << path;
        else // Quoted, with its TABs and line breaks written as escapes.
            qCWarning(lcPlayer).nospace() << "left out of the library (" << why << "): " << path;
    }

    void visit(const QString& path, const platform::FileStatus& file)
    {
        const QDateTime modified = modificationTime(file);
        if (!index_.contains(path)) {
            const LibraryEntry entry = read(path, modified);
            if (entry.isEmpty()) {
                leaveOut(path, &LibraryScanReport::overlongLines,
                    "its line would be longer than the library file holds");
                return;
            }
            keys_.append(path);
            index_.insert(path);
            entries_.insert(path, entry);
            return;
        }
        auto stored = entries_.find(path);
        const quint32 stamp = quint32(secondsToEpoch(modified));
        if (stored != entries_.end() && entryStamp(*stored) == stamp)
            return;
        const LibraryEntry entry = read(path, modified);
        if (!entry.isEmpty())
            entries_.insert(path, entry);
    }

    LibraryEntry read(const QString& path, const QDateTime& modified)
    {
        const LibraryEntry entry = libraryEntryText(plugins_, path, modified);
        if (report_)
            report_->tagsRead << path;
        return entry;
    }

    PluginManager* plugins_;
    QStringList& keys_;
    QMap<QString, LibraryEntry>& entries_;
    LibraryScanReport* report_;
    QSet<QString> index_;
};

// Step 2 of the rescan: keeps the entries of tunes that are still in an enabled source whose
// storage is there. A tune outside every enabled source, or gone from a storage that is there,
// loses its attribute record as well; one of a card that is out keeps it for the card's return.
void dropGoneEntries(
    GlobalObj& global, QStringList& keys, QMap<QString, LibraryEntry>& entries, LibraryScanReport* report)
{
    bool isPresent[LibrarySourceCount] = {};
    for (int source = 0; source < LibrarySourceCount; ++source)
        isPresent[source] = isLibrarySourcePresent(global, LibrarySource(source));
    QStringList kept;
    kept.reserve(keys.size());
    for (const QString& key : keys) {
        const int source = librarySourceOfPath(global, key);
        const bool isReachable = source >= 0 && isPresent[source];
        if (isReachable && platform::fileStatus(key).kind == platform::FileKind::Regular) {
            kept << key;
            continue;
        }
        entries.remove(key);
        if (report)
            report->dropped << key;
        if (source >= 0 && !isReachable)
            continue;
        global.attrStore().remove(key);
        if (report)
            report->attributesRemoved << key;
    }
    keys = kept;
}

} // namespace

LibraryEntry libraryEntryText(PluginManager* plugins, const QString& path, const QDateTime& modified)
{
    // The listing's modification time is reused: asking the file system again costs a call per
    // tune. QFileInfo serves the decoder as a name only: it cannot look at a name that is not UTF-8.
    MediaInfo info;
    info.fileInfo = QFileInfo(path);
    fillMediaInfoWith(plugins, info, false);
    return fittedEntry(path, info, modified);
}

LibraryEntry libraryEntryText(PluginManager* plugins, const QString& path)
{
    return libraryEntryText(plugins, path, modificationTime(platform::fileStatus(path)));
}

bool scanStorageRoot(
    PluginManager* plugins, const QString& folder, QStringList& keys, QMap<QString, LibraryEntry>& entries)
{
    LibraryScanner(plugins, keys, entries, nullptr).scan(folder);
    return true;
}

bool rescanLibrary(GlobalObj& global, const QString& savePath, QStringList& keys,
    QMap<QString, LibraryEntry>& entries, LibraryScanReport* report)
{
    loadSavedLibrary(savePath, keys, entries);
    dropGoneEntries(global, keys, entries, report);

    LibraryScanner scanner(global.pluginManager(), keys, entries, report);
    for (LibrarySource source : kScanOrder) {
        // A card that is out is not walked: its empty mount point holds nothing of it.
        if (isLibrarySourceEnabled(global, source) && isLibrarySourcePresent(global, source))
            scanner.scan(musicRootPath(global, source));
    }
    TuneAttrStore& store = global.attrStore();
    store.snapshot() = observeStorage(global, store.snapshot());

    const bool isSaved = saveLibrary(savePath, keys, entries);
    if (report)
        report->isSaved = isSaved;
    if (!isSaved)
        DlgError::showErrorArg(DlgError::UnableToSave, savePath);

    global.libraryNeedsUpdate = false;
    if (global.mainWindow)
        global.mainWindow->updateLibraryIcon();
    return true;
}
