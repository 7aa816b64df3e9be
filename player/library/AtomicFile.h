// Whole-file writes that either replace a file or leave the old one as it was. The bytes go to a
// temporary file beside the target (".<name>.XXXXXX", hidden, same folder so the rename stays on
// one file system); every write, the flush to disk and the close are checked, and only then is
// the temporary renamed over the target. A crash, a full disk or a file-size limit therefore
// never leaves a torn or empty file: the target holds either all of the old bytes or all of the
// new ones. Any thread; writes to one path must not overlap.
#pragma once

#include <QByteArray>
#include <QString>

// True when `path` now holds exactly `content`. On false the old file (or its absence) is left
// untouched, no temporary remains, and `error` (when given) holds the system's reason. A target
// that is a symbolic link is written through: the link stays and its target is replaced. A new
// file gets mode 0644; a replaced one keeps its mode.
bool writeFileAtomically(const QString& path, const QByteArray& content, QString* error = nullptr);
