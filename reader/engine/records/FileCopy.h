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

// Copies `source` to `target` in blocks of 512 bytes. False when either cannot be opened, a block
// cannot be read or written, or the target cannot be closed; the target is then removed and,
// except for an open failure without warnWhenUnopened, "空き容量が不足しています。" is shown.
bool copyFile(const char* target, const char* source, const CopyOptions& options);

// A name that does not exist yet: prefix + the time of day as HHMMSS + a counter 000..998 +
// suffix, the first free one. False when all 999 are taken.
bool makeBackupName(const std::string& prefix, const std::string& suffix, std::string& out);

// The clock makeBackupName reads (null: the system clock); for tests.
using BackupClock = std::time_t (*)();
void setBackupClock(BackupClock clock);
