// Copying a file whole (a book to another folder, a per-book file aside) and finding a free
// backup name beside it. UI thread: the copy shows its busy text and its messages through the
// front-end bridge.
#pragma once

#include <ctime>
#include <string>

struct CopyOptions {
    bool moving = false; // the busy text says the file is being moved rather than copied
    bool quiet = false; // no copy-caution notice before the copy
    bool warnWhenUnopened = true; // "空き容量が不足しています。" when either file cannot be opened
};

// Copies `source` (a regular file) to `target`: into a fresh file in the target's folder, which
// takes the target's name (replacing a file there) only once every byte of the source was read,
// written, flushed to the medium and the file closed. False when either cannot be opened, a read
// or a write fails, fewer bytes arrive than the source holds, or the close or the rename fails;
// nothing of the copy is then left and a file already at `target` is as it was. Except for an
// open failure without warnWhenUnopened, a failure shows "空き容量が不足しています。".
bool copyFile(const char* target, const char* source, const CopyOptions& options);

// A name that does not exist yet: prefix + the time of day as HHMMSS + a counter 000..998 +
// suffix, the first free one. False when all 999 are taken.
bool makeBackupName(const std::string& prefix, const std::string& suffix, std::string& out);

// The clock makeBackupName reads (null: the system clock); for tests.
using BackupClock = std::time_t (*)();
void setBackupClock(BackupClock clock);
