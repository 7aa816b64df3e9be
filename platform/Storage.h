// Storage of the handheld on a desktop: the internal storage (the home folder), the two card
// slots and other mounted media. The handheld's fixed mount points map here:
//   "/mnt/card" (SD) -> PLATFORM_SD_CARD,  "/mnt/cf" (CF) -> PLATFORM_CF_CARD
// and their "NotAvailable" markers to "<root>/NotAvailable". A card is usable when its root is
// configured, exists as a folder, holds no marker, and is a mount point of the mount table
// (platform::mountTablePath(); a test points PLATFORM_MOUNT_TABLE at a file it rewrites).
// Other media are the mount points directly under "/mnt", or under "/media/<user>" and
// "/run/media/<user>" (where desktops mount removable media), named by their last component.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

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

// Maps a handheld path to this desktop: "/usr/mnt.rom/..." is the same medium as "/mnt/...";
// "/mnt/card..." and "/mnt/cf..." move to the configured card roots. Any other path, and a card
// path whose slot is not configured, is returned unchanged.
QString mapDevicePath(const QString& path);

} // namespace platform
