// The player's pictures by name ("tunedeck/change_view"): PNG files under the installation's
// pics folder (platform::picsDir()), drawn by tools/tunedeck-pics at build time. A missing
// picture gives an empty icon, and the entry shows its text only.
#pragma once

#include <QIcon>
#include <QString>

QIcon loadPlayerIcon(const QString& name);
