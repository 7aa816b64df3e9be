/*
 * Turns the settings into root folders, finds the source a path belongs to, and compares what the
 * sources hold with a recorded snapshot. The presence test, the path look-up and the counting take
 * their folders from musicRootPath(), so a root has one form in all of them. For the outdated
 * test, observeStorage() copies the stored snapshot and overwrites what it measures, then
 * differsFromSnapshot() compares the two under the same switches. No state is kept between calls.
 */
#include "player/library/LibrarySources.h"

#include "platform/LocalFiles.h"
#include "platform/PlatformPaths.h"
#include "platform/Storage.h"
#include "player/core/PlayerSettings.h"
#include "player/core/SystemHelpers.h"

#include <QDir>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The order in which sources are scanned, tested for holding a path, and compared.
constexpr LibrarySource kSourceOrder[]
    = { LibrarySourceInternal, LibrarySourceWmp, LibrarySourceCF, LibrarySourceSD, LibrarySourceOther };

QString cleanFolder(const QString& folder)
{
    return folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

QString cardMusicRoot(int card, const QString& relative)
{
    // An unconfigured slot must end here: with an empty root, a relative part such as "/Music"
    // would name a folder of the system itself. The two parts are joined as they stand, so one of
    // them has to bring the separator: "/card" and "/Music/" give "/card/Music".
    const QString root = platform::cardRoot(card);
    return root.isEmpty() ? QString() : cleanFolder(root + relative);
}

// Compared as the signed difference of the sizes' low 32 bits: right whenever the true
// difference is small, however large the sizes, and also against a snapshot that kept only the
// low 32 bits of a size.
bool freeSizeChanged(quint64 stored, quint64 live)
{
    // Unsigned subtraction wraps and the signed reading undoes it: 4294967301 against 4294967290
    // leaves 5 and 4294967290 as low halves, whose difference is 11. Widening before llabs() keeps
    // the lowest 32-bit value from overflowing. A difference of exactly 2048 still counts as
    // unchanged.
    const qint64 difference = qint32(quint32(stored) - quint32(live));
    return std::llabs(difference) > kFreeSizeToleranceKiB;
}

quint64 freeKiB(int storageId)
{
    // A negative answer becomes 0 first; cast directly, -1 would turn into the largest 64-bit
    // number.
    return quint64(std::max<std::int64_t>(0, platform::storageFreeKiB(storageId)));
}

} // namespace

QString fixedMusicRootPath(LibrarySource source)
{
    switch (source) {
    case LibrarySourceInternal:
        return cleanFolder(platform::musicFilesDir());
    case LibrarySourceWmp:
        return cleanFolder(musicFolder());
    default:
        return QString();
    }
}

QString musicRootPath(const PlayerSettings& settings, LibrarySource source)
{
    switch (source) {
    case LibrarySourceInternal:
    case LibrarySourceWmp:
        return fixedMusicRootPath(source);
    case LibrarySourceCF:
        return cardMusicRoot(platform::kCfCard, settings.cfDir);
    case LibrarySourceSD:
        return cardMusicRoot(platform::kSdCard, settings.sdDir);
    case LibrarySourceOther:
        return cleanFolder(settings.otherDir);
    default:
        return QString();
    }
}

bool isLibrarySourceEnabled(const PlayerSettings& settings, LibrarySource source)
{
    switch (source) {
    case LibrarySourceInternal:
        return settings.useInternalDir;
    case LibrarySourceCF:
        return settings.useCF;
    case LibrarySourceSD:
        return settings.useSD;
    case LibrarySourceWmp:
        return settings.useWmpDir;
    case LibrarySourceOther:
        return settings.useOther;
    default:
        return false;
    }
}

bool isLibrarySourcePresent(const PlayerSettings& settings, LibrarySource source)
{
    const QString root = musicRootPath(settings, source);
    if (root.isEmpty() || platform::fileStatus(root).kind != platform::FileKind::Folder)
        return false;
    // The folder alone does not prove that the card is in, since a mount point can exist without
    // it, so the slot is asked too.
    if (source == LibrarySourceCF)
        return platform::isCardAvailable(platform::kCfCard);
    if (source == LibrarySourceSD)
        return platform::isCardAvailable(platform::kSdCard);
    return true;
}

int librarySourceOfPath(const PlayerSettings& settings, const QString& path)
{
    // The first match wins: with Other set to a folder inside Internal, a file there belongs to
    // Internal while that is enabled, and to Other once Internal is switched off.
    for (LibrarySource source : kSourceOrder) {
        if (isLibrarySourceEnabled(settings, source)
            && platform::isPathUnder(path, musicRootPath(settings, source)))
            return source;
    }
    return -1;
}

bool isOutsideLibrarySources(const PlayerSettings& settings, const QString& path)
{
    return librarySourceOfPath(settings, path) < 0;
}

void setCardMusicDir(PlayerSettings& settings, LibrarySource source, const QString& folder)
{
    if ((source != LibrarySourceCF && source != LibrarySourceSD))
        return;
    const QString root
        = platform::cardRoot(source == LibrarySourceCF ? platform::kCfCard : platform::kSdCard);
    // Cleaned before it is cut, and the rest keeps its leading "/", which cardMusicRoot() needs to
    // join the two again: with the root "/card", "/card/Music/" is stored as "/Music".
    const QString chosen = cleanFolder(folder);
    if (!platform::isPathUnder(chosen, root))
        return;
    (source == LibrarySourceCF ? settings.cfDir : settings.sdDir) = chosen.mid(root.size());
}

int countDirEntries(const QString& path)
{
    // By the names' bytes: a name that is not UTF-8 (Shift_JIS from a card) counts like any other.
    std::vector<platform::FolderEntry> entries;
    // A failed listing counts as 0, so callers cannot tell it from an empty folder.
    if (path.isEmpty() || !platform::listFolder(platform::encodeFileName(path).constData(), entries))
        return 0;
    return int(std::count_if(entries.begin(), entries.end(), [](const platform::FolderEntry& entry) {
        return !entry.name.startsWith('.')
            && (entry.status.kind == platform::FileKind::Folder
                || entry.status.kind == platform::FileKind::Regular);
    }));
}

StorageSnapshot observeStorage(const PlayerSettings& settings, const StorageSnapshot& previous)
{
    // Whatever is not measured below stays equal to the snapshot and so cannot look like a change
    // later.
    StorageSnapshot live = previous;
    if (isLibrarySourceEnabled(settings, LibrarySourceInternal)) {
        live.countInternal = countDirEntries(musicRootPath(settings, LibrarySourceInternal));
        live.freeInternal = freeKiB(platform::kStorageIdInternal);
    }
    if (isLibrarySourceEnabled(settings, LibrarySourceWmp))
        live.countWmp = countDirEntries(musicRootPath(settings, LibrarySourceWmp));
    if (isLibrarySourceEnabled(settings, LibrarySourceCF)) {
        live.isCfPresent = isLibrarySourcePresent(settings, LibrarySourceCF);
        live.countCf = live.isCfPresent ? countDirEntries(musicRootPath(settings, LibrarySourceCF)) : 0;
        // The free size of an absent card keeps its previous value, so a removed card shows
        // through its presence and count, not through a size of 0.
        if (live.isCfPresent)
            live.freeCf = freeKiB(platform::kStorageIdCf);
    }
    if (isLibrarySourceEnabled(settings, LibrarySourceSD)) {
        live.isSdPresent = isLibrarySourcePresent(settings, LibrarySourceSD);
        live.countSd = live.isSdPresent ? countDirEntries(musicRootPath(settings, LibrarySourceSD)) : 0;
        if (live.isSdPresent)
            live.freeSd = freeKiB(platform::kStorageIdSd);
    }
    const QString other = musicRootPath(settings, LibrarySourceOther);
    if (isLibrarySourceEnabled(settings, LibrarySourceOther) && !other.isEmpty())
        live.countOther = countDirEntries(other);
    return live;
}

bool differsFromSnapshot(
    const PlayerSettings& settings, const StorageSnapshot& stored, const StorageSnapshot& live)
{
    // The count covers the top level alone; files added deeper show through the free size, once it
    // moves by more than the tolerance.
    if (isLibrarySourceEnabled(settings, LibrarySourceInternal)
        && (stored.countInternal != live.countInternal
            || freeSizeChanged(stored.freeInternal, live.freeInternal)))
        return true;
    if (isLibrarySourceEnabled(settings, LibrarySourceWmp) && stored.countWmp != live.countWmp)
        return true;
    if (isLibrarySourceEnabled(settings, LibrarySourceCF)
        && (stored.isCfPresent != live.isCfPresent || stored.countCf != live.countCf
            || freeSizeChanged(stored.freeCf, live.freeCf)))
        return true;
    if (isLibrarySourceEnabled(settings, LibrarySourceSD)
        && (stored.isSdPresent != live.isSdPresent || stored.countSd != live.countSd
            || freeSizeChanged(stored.freeSd, live.freeSd)))
        return true;
    // The same condition as in observeStorage(): without a folder the count was carried over, not
    // measured.
    if (isLibrarySourceEnabled(settings, LibrarySourceOther)
        && !musicRootPath(settings, LibrarySourceOther).isEmpty() && stored.countOther != live.countOther)
        return true;
    return false;
}

bool isLibraryOutdated(const PlayerSettings& settings, const TuneAttrStore& store)
{
    // The stored snapshot is both the starting point and the yardstick. The store is only read
    // here, so asking does not reset the answer.
    const StorageSnapshot& stored = store.snapshot();
    return differsFromSnapshot(settings, stored, observeStorage(settings, stored));
}
