// Deleting every effect-picture index of the storages: the files "*.snq" inside folders named
// "snq", and those folders once they are empty. Nothing else is touched: a "snq" folder that holds
// other files stays, and an index outside such a folder stays. Folders and files whose names start
// with "." are skipped, and so are symbolically linked folders (a link loop would never end, and
// a link may lead out of the storage). Qt thread only.
#pragma once

#include <QString>
#include <QStringList>

// Purges below `folder`; `isInsideSnq` when the folder itself is a "snq" folder. An empty
// folder name purges nothing (it must never mean the current folder). On a file that cannot be
// deleted: message 17 with its path, and false at once.
bool purgeSnq(const QString& folder, bool isInsideSnq);
// The folders purgeAllSnq goes through, in order: the documents folder, the music folder when it
// exists, then the CF and the SD card roots when the card is there.
QStringList snqPurgeRoots();
// purgeSnq on each root in turn; false at the first failure.
bool purgeAllSnq();
