// Storage of the handheld on a desktop: the internal storage (the home folder), the two card
// slots and other mounted media. The handheld's fixed mount points map here:
//   "/mnt/card" (SD) -> PLATFORM_SD_CARD,  "/mnt/cf" (CF) -> PLATFORM_CF_CARD
// and their "NotAvailable" markers to "<root>/NotAvailable". A card is usable when its root is
// configured, exists as a folder, holds no marker, and is a mount point of the mount table
// (platform::mountTablePath(); a test points PLATFORM_MOUNT_TABLE at a file it rewrites).
// Other media are the mount points directly under "/mnt", or under "/media/<user>" and
// "/run/media/<user>" (where desktops mount removable media), named by their last component.
//
// The storages are also numbered as the handheld numbered them, so that callers can list them and
// ask for a root or free space by id: 1 the internal storage (the home folder), 0x10001 the SD
// slot, 0x20001 the CF slot, and 0x30001, 0x30002, ... the other media in mount-table order. The
// handheld's id 2 (its built-in disk) has no desktop counterpart and is never listed.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace platform {

inline constexpr int kSdCard = 0;
inline constexpr int kCfCard = 1;
inline constexpr char kCardMarkerName[] = "NotAvailable";

// Mount points of a mount table text: the second blank-separated field of each line, with the
// octal escapes of the kernel's format ("\040" for a blank) undone. Lines without one are skipped.
QStringList parseMountPoints(const QByteArray& table);
// The mount table's text (at most 4 MiB); empty when it cannot be read.
QByteArray readMountTable();

// The root of card slot 0 (SD) or 1 (CF), cleaned; empty when not configured or another slot.
QString cardRoot(int card);
// Whether the card in slot `card` can be used, judged against the given mount points.
bool isCardAvailable(int card, const QStringList& mountPoints);
// The same against the current mount table.
bool isCardAvailable(int card);

struct MediaMount {
    QString name; // what the user sees: the mount point's last component
    QString root; // the mount point
};
// Mounted media other than the card slots, in the order of the mount table, without duplicates.
QList<MediaMount> otherMedia(const QStringList& mountPoints);

// True when `path` is `root` or lies below it (component-wise: "/a/bc" is not under "/a/b").
bool isPathUnder(const QString& path, const QString& root);

inline constexpr int kStorageIdInternal = 1;
inline constexpr int kStorageIdSd = 0x10001;
inline constexpr int kStorageIdCf = 0x20001;
inline constexpr int kStorageIdFirstMedium = 0x30001;

// One storage as the lists show it. `pictureName` names the picture a front end shows for the
// kind of storage ("storage-internal", "storage-sd", "storage-cf", "storage-media"); the platform
// draws nothing itself.
struct StorageEntry {
    int id = 0;
    QString name;
    QString pictureName;
    QString root; // empty for a card slot that is not configured
    bool isAvailable = false;
};

// Every storage, in id order: internal, SD, CF (listed even when empty or not configured, then
// not available), then the other media of the given mount points (always available).
QList<StorageEntry> storages(const QStringList& mountPoints);
// The same against the current mount table (read once per call).
QList<StorageEntry> storages();

// Count and id by index of storages(); 0 for an index out of range.
int storageCount();
int storageIdAt(int index);
// By id; an unknown id gives an empty text, false, and 0.
bool isStorageAvailable(int id);
QString storageName(int id);
QString storageRoot(int id);
// Free space of the file system that holds the storage's root, in KiB (1024 bytes), as much as
// an unprivileged user may write; 64 bits, so large disks never wrap. 0 when the storage is not
// available or its root cannot be queried.
std::int64_t storageFreeKiB(int id);
// Free space in KiB of the file system holding `path`; 0 when the path is empty, does not exist
// or cannot be queried.
std::int64_t freeKiBAt(const QString& path);

// Maps a handheld path to this desktop: "/usr/mnt.rom/..." is the same medium as "/mnt/...";
// "/mnt/card..." and "/mnt/cf..." move to the configured card roots. Any other path, and a card
// path whose slot is not configured, is returned unchanged.
QString mapDevicePath(const QString& path);

} // namespace platform
