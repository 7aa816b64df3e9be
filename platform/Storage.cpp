/*
 * Turns the text of the mount table into a numbered list of storages and answers questions about
 * them by id. The table's bytes are read and split into mount points; these decide which card
 * slots are usable and which other media exist, and storages() joins both behind the home folder.
 * No list is kept between calls: a lookup by index, or by an id other than the internal one, reads
 * the table again, so its answer follows mounts made meanwhile. Path mapping uses only the
 * configured card roots, not the table.
 */
#include "platform/Storage.h"

#include "platform/PlatformPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace platform {
namespace {

constexpr qint64 kMountTableLimitBytes = 4 * 1024 * 1024;
// A real table is a few KiB: it is read a piece at a time so that a read does not reserve the
// whole limit.
constexpr qint64 kMountTablePieceBytes = 16 * 1024;

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

// Undoes the kernel's escapes of blanks, tabs, newlines and backslashes ("\040", "\011", ...).
QByteArray unescapeMountField(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        // The length test keeps the look-ahead inside the field. A backslash without three octal
        // digits after it is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2])
            && isOctal(field[i + 3])) {
            // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank. Three digits can reach 511, so the
            // mask keeps the low byte.
            const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            out.append(static_cast<char>(value & 0xFF));
            // Skips the three digits; the loop's own step passes the backslash.
            i += 3;
        } else {
            out.append(field[i]);
        }
    }
    return out;
}

QString cleanRoot(const QString& root)
{
    if (root.isEmpty())
        return {};
    return QDir::cleanPath(root);
}

bool sameFolder(const QString& a, const QString& b)
{
    // The comparison of the texts comes first because it also works for folders that do not exist.
    if (QDir::cleanPath(a) == QDir::cleanPath(b))
        return true;
    // Resolves symbolic links. The canonical path is empty for a missing file, so two missing
    // folders with different names must not count as equal.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

QStringList parseMountPoints(const QByteArray& table)
{
    QStringList points;
    for (const QByteArray& line : table.split('\n')) {
        // Splitting comes before unescaping: a blank inside a name is still "\040" here and cannot
        // cut the field. "/dev/sdb1 /mnt/MY\040CARD vfat" yields "/mnt/MY CARD".
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2 || fields[1].isEmpty())
            continue;
        points.append(QString::fromLocal8Bit(unescapeMountField(fields[1])));
    }
    return points;
}

QByteArray readMountTable()
{
    QFile file(mountTablePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The kernel's tables report a size of 0: read until the end, within the limit.
    QByteArray table;
    while (table.size() < kMountTableLimitBytes) {
        // The last piece is cut to what is left, so the table never exceeds the limit.
        const QByteArray piece = file.read(qMin(kMountTablePieceBytes, kMountTableLimitBytes - table.size()));
        // The end of the file and a read error both end the loop; what was read until then is
        // returned.
        if (piece.isEmpty())
            break;
        table += piece;
    }
    return table;
}

QString cardRoot(int card)
{
    if (card == kSdCard)
        return cleanRoot(sdCardRoot());
    if (card == kCfCard)
        return cleanRoot(cfCardRoot());
    return {};
}

bool isCardAvailable(int card, const QStringList& mountPoints)
{
    const QString root = cardRoot(card);
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return false;
    // The marker overrides the mount table: a mounted card that holds it is still not available.
    if (QFileInfo::exists(root + QLatin1Char('/') + QLatin1String(kCardMarkerName)))
        return false;
    for (const QString& point : mountPoints) {
        if (sameFolder(point, root))
            return true;
    }
    return false;
}

bool isCardAvailable(int card)
{
    return isCardAvailable(card, parseMountPoints(readMountTable()));
}

QList<MediaMount> otherMedia(const QStringList& mountPoints)
{
    QList<MediaMount> media;
    const QString sd = cardRoot(kSdCard);
    const QString cf = cardRoot(kCfCard);
    for (const QString& raw : mountPoints) {
        const QString point = QDir::cleanPath(raw);
        const QStringList parts = point.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // The depth must match exactly: "/mnt/usb" has 2 parts, "/media/user/STICK" 3 and
        // "/run/media/user/STICK" 4. "/media/STICK" and anything deeper are passed over.
        const bool underMnt = parts.size() == 2 && parts[0] == QLatin1String("mnt");
        const bool underMedia = parts.size() == 3 && parts[0] == QLatin1String("media");
        const bool underRunMedia
            = parts.size() == 4 && parts[0] == QLatin1String("run") && parts[1] == QLatin1String("media");
        if (!underMnt && !underMedia && !underRunMedia)
            continue;
        // A card root may itself lie under "/mnt" or "/media"; it already has its slot's entry and
        // would otherwise be listed twice.
        if ((!sd.isEmpty() && sameFolder(point, sd)) || (!cf.isEmpty() && sameFolder(point, cf)))
            continue;
        // A table can name one mount point several times, for example when file systems are
        // stacked on it; the first one keeps its place.
        bool duplicate = false;
        for (const MediaMount& known : media)
            duplicate = duplicate || known.root == point;
        if (!duplicate)
            media.append({ parts.last(), point });
    }
    return media;
}

bool isPathUnder(const QString& path, const QString& root)
{
    if (root.isEmpty() || path.isEmpty())
        return false;
    // The root folder ends in its own slash, so the separator test below would look at the "m" of
    // "/mnt" and fail.
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    if (!path.startsWith(root))
        return false;
    // Expects `root` without a trailing slash. After startsWith() the path is at least as long as
    // the root, so at() stays in range when the sizes differ.
    return path.size() == root.size() || path.at(root.size()) == QLatin1Char('/');
}

QList<StorageEntry> storages(const QStringList& mountPoints)
{
    QList<StorageEntry> list;
    const QString home = homeDir();
    // The internal storage must stay first: storageById() takes the first entry for its id.
    list.append({ kStorageIdInternal, QCoreApplication::translate("platform::Storage", "Internal storage"),
        QStringLiteral("storage-internal"), home, !home.isEmpty() && QFileInfo(home).isDir() });
    list.append({ kStorageIdSd, QCoreApplication::translate("platform::Storage", "SD card"),
        QStringLiteral("storage-sd"), cardRoot(kSdCard), isCardAvailable(kSdCard, mountPoints) });
    list.append({ kStorageIdCf, QCoreApplication::translate("platform::Storage", "CF card"),
        QStringLiteral("storage-cf"), cardRoot(kCfCard), isCardAvailable(kCfCard, mountPoints) });
    // Ids follow the position in the list: when the medium at 0x30001 is unmounted, the one at
    // 0x30002 moves down to 0x30001.
    int id = kStorageIdFirstMedium;
    for (const MediaMount& medium : otherMedia(mountPoints))
        list.append({ id++, medium.name, QStringLiteral("storage-media"), medium.root, true });
    return list;
}

QList<StorageEntry> storages()
{
    return storages(parseMountPoints(readMountTable()));
}

namespace {

StorageEntry storageById(int id)
{
    // The fixed ids need no mount table unless they are cards or media.
    if (id == kStorageIdInternal)
        return storages(QStringList()).first();
    for (const StorageEntry& entry : storages()) {
        if (entry.id == id)
            return entry;
    }
    // The default entry supplies the callers' answers for an unknown id: empty texts, not
    // available.
    return {};
}

} // namespace

int storageCount()
{
    return int(storages().size());
}

int storageIdAt(int index)
{
    const QList<StorageEntry> list = storages();
    // The table may have changed since the caller asked for the count, so the index is checked
    // against the fresh list.
    return index >= 0 && index < list.size() ? list.at(index).id : 0;
}

bool isStorageAvailable(int id)
{
    return storageById(id).isAvailable;
}

QString storageName(int id)
{
    return storageById(id).name;
}

QString storageRoot(int id)
{
    return storageById(id).root;
}

std::int64_t storageFreeKiB(int id)
{
    const StorageEntry entry = storageById(id);
    // A configured card folder with nothing mounted on it belongs to another file system, whose
    // free space would be reported for the card.
    return entry.isAvailable ? freeKiBAt(entry.root) : 0;
}

std::int64_t freeKiBAt(const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return 0;
    const QStorageInfo info(path);
    if (!info.isValid())
        return 0;
    const qint64 bytes = info.bytesAvailable();
    // Rounds down, so fewer than 1024 free bytes count as 0.
    return bytes > 0 ? std::int64_t(bytes / 1024) : 0;
}

QString mapDevicePath(const QString& path)
{
    QString mapped = path;
    // Done before the slots are matched, so that ROM paths reach them too. The 11 characters after
    // the first slash are "usr/mnt.rom": "/usr/mnt.rom/card/a" becomes "/mnt/card/a".
    if (mapped.startsWith(QLatin1String("/usr/mnt.rom/")))
        mapped.replace(1, 11, QStringLiteral("mnt"));
    static const struct {
        const char* devicePrefix;
        int card;
    } cardSlots[] = { { "/mnt/card", kSdCard }, { "/mnt/cf", kCfCard } };
    for (const auto& slot : cardSlots) {
        const QString prefix = QLatin1String(slot.devicePrefix);
        const QString root = cardRoot(slot.card);
        // With the SD root "/home/sd", "/mnt/card/a" loses its 9-character prefix and becomes
        // "/home/sd/a". "/mnt/card2" does not match, since whole components are compared.
        if (!root.isEmpty() && isPathUnder(mapped, prefix))
            return root + mapped.mid(prefix.size());
    }
    return mapped;
}

} // namespace platform
