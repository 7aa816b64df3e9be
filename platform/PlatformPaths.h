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

// The user's home folder, empty when HOME is not set.
QString homeDir();

// The installation folder, laid out as fonts in lib/fonts, plug-ins in plugins/music and
// pictures in pics.
QString installDir();
QString fontsDir();
QString pluginsDir();
QString picsDir();

// Card slot roots; empty when the slot is not configured.
QString sdCardRoot();
QString cfCardRoot();

QString mountTablePath();

} // namespace platform
