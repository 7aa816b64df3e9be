#include "player/library/LibrarySources.h"

#include "platform/PlatformPaths.h"
#include "platform/Storage.h"
#include "player/core/GlobalObj.h"
#include "player/core/SystemHelpers.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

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
    const QString root = platform::cardRoot(card);
    return root.isEmpty() ? QString() : cleanFolder(root + relative);
}

// Compared as the signed difference of the sizes' low 32 bits: right whenever the true
// difference is small, however large the sizes, and also against a snapshot that kept only the
// low 32 bits of a size.
bool freeSizeChanged(quint64 stored, quint64 live)
{
    const qint64 difference = qint32(quint32(stored) - quint32(live));
    return std::llabs(difference) > kFreeSizeToleranceKiB;
}

quint64 freeKiB(int storageId)
{
    return quint64(std::max<std::int64_t>(0, platform::storageFreeKiB(storageId)));
}

} // namespace

QString musicRootPath(LibrarySource source)
{
    switch (source) {
    case LibrarySourceInternal:
        return cleanFolder(platform::musicFilesDir());
    case LibrarySourceCF:
        return gGlobal ? cardMusicRoot(platform::kCfCard, gGlobal->cfDir) : QString();
    case LibrarySourceSD:
        return gGlobal ? cardMusicRoot(platform::kSdCard, gGlobal->sdDir) : QString();
    case LibrarySourceWmp:
        return cleanFolder(musicFolder());
    case LibrarySourceOther:
        return gGlobal ? cleanFolder(gGlobal->otherDir) : QString();
    default:
        return QString();
    }
}

bool isLibrarySourceEnabled(LibrarySource source)
{
    if (!gGlobal)
        return false;
    switch (source) {
    case LibrarySourceInternal:
        return gGlobal->useInternalDir;
    case LibrarySourceCF:
        return gGlobal->useCF;
    case LibrarySourceSD:
        return gGlobal->useSD;
    case LibrarySourceWmp:
        return gGlobal->useWmpDir;
    case LibrarySourceOther:
        return gGlobal->useOther;
    default:
        return false;
    }
}

bool isLibrarySourcePresent(LibrarySource source)
{
    const QString root = musicRootPath(source);
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return false;
    if (source == LibrarySourceCF)
        return platform::isCardAvailable(platform::kCfCard);
    if (source == LibrarySourceSD)
        return platform::isCardAvailable(platform::kSdCard);
    return true;
}

int librarySourceOfPath(const QString& path)
{
    for (LibrarySource source : kSourceOrder) {
        if (isLibrarySourceEnabled(source) && platform::isPathUnder(path, musicRootPath(source)))
            return source;
    }
    return -1;
}

bool isOutsideLibrarySources(const QString& path)
{
    return librarySourceOfPath(path) < 0;
}

void setCardMusicDir(LibrarySource source, const QString& folder)
{
    if (!gGlobal || (source != LibrarySourceCF && source != LibrarySourceSD))
        return;
    const QString root
        = platform::cardRoot(source == LibrarySourceCF ? platform::kCfCard : platform::kSdCard);
    const QString chosen = cleanFolder(folder);
    if (!platform::isPathUnder(chosen, root))
        return;
    (source == LibrarySourceCF ? gGlobal->cfDir : gGlobal->sdDir) = chosen.mid(root.size());
}

int countDirEntries(const QString& path)
{
    if (path.isEmpty())
        return 0;
    return int(QDir(path).entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot).size());
}

StorageSnapshot observeStorage(const StorageSnapshot& previous)
{
    StorageSnapshot live = previous;
    if (isLibrarySourceEnabled(LibrarySourceInternal)) {
        live.countInternal = countDirEntries(musicRootPath(LibrarySourceInternal));
        live.freeInternal = freeKiB(platform::kStorageIdInternal);
    }
    if (isLibrarySourceEnabled(LibrarySourceWmp))
        live.countWmp = countDirEntries(musicRootPath(LibrarySourceWmp));
    if (isLibrarySourceEnabled(LibrarySourceCF)) {
        live.isCfPresent = isLibrarySourcePresent(LibrarySourceCF);
        live.countCf = live.isCfPresent ? countDirEntries(musicRootPath(LibrarySourceCF)) : 0;
        if (live.isCfPresent)
            live.freeCf = freeKiB(platform::kStorageIdCf);
    }
    if (isLibrarySourceEnabled(LibrarySourceSD)) {
        live.isSdPresent = isLibrarySourcePresent(LibrarySourceSD);
        live.countSd = live.isSdPresent ? countDirEntries(musicRootPath(LibrarySourceSD)) : 0;
        if (live.isSdPresent)
            live.freeSd = freeKiB(platform::kStorageIdSd);
    }
    const QString other = musicRootPath(LibrarySourceOther);
    if (isLibrarySourceEnabled(LibrarySourceOther) && !other.isEmpty())
        live.countOther = countDirEntries(other);
    return live;
}

bool differsFromSnapshot(const StorageSnapshot& stored, const StorageSnapshot& live)
{
    if (isLibrarySourceEnabled(LibrarySourceInternal)
        && (stored.countInternal != live.countInternal
            || freeSizeChanged(stored.freeInternal, live.freeInternal)))
        return true;
    if (isLibrarySourceEnabled(LibrarySourceWmp) && stored.countWmp != live.countWmp)
        return true;
    if (isLibrarySourceEnabled(LibrarySourceCF)
        && (stored.isCfPresent != live.isCfPresent || stored.countCf != live.countCf
            || freeSizeChanged(stored.freeCf, live.freeCf)))
        return true;
    if (isLibrarySourceEnabled(LibrarySourceSD)
        && (stored.isSdPresent != live.isSdPresent || stored.countSd != live.countSd
            || freeSizeChanged(stored.freeSd, live.freeSd)))
        return true;
    if (isLibrarySourceEnabled(LibrarySourceOther) && !musicRootPath(LibrarySourceOther).isEmpty()
        && stored.countOther != live.countOther)
        return true;
    return false;
}

bool isLibraryOutdated()
{
    if (!gGlobal)
        return false;
    const StorageSnapshot& stored = gGlobal->attrStore().snapshot();
    return differsFromSnapshot(stored, observeStorage(stored));
}
