// Every fixed path of the handheld resolved in one place. Each root can be redirected by an
// environment variable so that tests run the real code on a temporary tree:
//   HOME                    the user's home folder (settings files, Documents/Book_Files)
//   PLATFORM_INSTALL_DIR    the installation folder (default: the running executable's folder)
//   PLATFORM_FONT_DIR       the display-font folder (default: <install>/lib/fonts)
//   PLATFORM_SD_CARD, PLATFORM_CF_CARD   mount points of the two card slots (absent when unset)
//   PLATFORM_MOUNT_TABLE    the mount table (default: /proc/self/mounts)
#pragma once

#include <QString>

namespace platform {

// The user's home folder: HOME, else the account's home from the password database (so that
// settings never land in the root folder), else empty.
QString homeDir();

// The handheld's document folders under a storage root (the home folder by default; a card's
// mount point for a card): "<root>/Documents", "<root>/Documents/Book_Files" (the viewer's
// books) and "<root>/Documents/Music_Files" (the player's music).
QString documentsDir(const QString& root = homeDir());
QString bookFilesDir(const QString& root = homeDir());
QString musicFilesDir(const QString& root = homeDir());

// A path stored by the handheld under its user folders ("/home/tavrin/...", "/home/root/...")
// mapped to the same place under homeDir(); any other path is returned as it is.
QString handheldToLocalPath(const QString& path);

// The installation folder, laid out as fonts in lib/fonts, plug-ins in plugins/music, pictures
// in pics and the programs' help pages in help.
QString installDir();
QString fontsDir();
QString pluginsDir();
QString picsDir();
QString helpDir();

// Card slot roots; empty when the slot is not configured.
QString sdCardRoot();
QString cfCardRoot();

QString mountTablePath();

} // namespace platform
