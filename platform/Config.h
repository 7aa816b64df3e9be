// A named settings file of one program, kept group by group and key by key. Stored as an INI
// file "<name>.conf" in the XDG config folder ($XDG_CONFIG_HOME, else $HOME/.config) in
// QSettings' INI form, which QSettings reads; group and key names are kept exactly as given (keys
// such as "0", "0w" or "LimitItem0" round-trip). Values are written as text: numbers in decimal,
// booleans as "true"/"false" (reading also accepts "1"/"0").
// Reads see what was written earlier through the same object; write() saves the whole file
// through saveFile() below, so a failed save keeps the old file. A file that cannot be parsed is
// kept as "<name>.conf.broken" and replaced by what could be read of it, so that writing still
// works. A file that exists but cannot be read (no permission, an I/O error) is never written
// over: the object runs on defaults and write() fails.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace platform {

// The folder that holds every Config file: $XDG_CONFIG_HOME, else $HOME/.config.
QString configDir();

class Config {
public:
    // Opens (without creating) "<configDir()>/<name>.conf", after removing what interrupted
    // saves of it left behind.
    explicit Config(const QString& name);
    ~Config(); // saves pending writes, as write() does, unless a write() already failed
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    QString filePath() const { return path_; }
    // The file exists but could not be read: the values are the defaults and write() fails.
    bool isUnreadable() const { return isUnreadable_; }

    // Selects the group that the following reads and writes use.
    void setGroup(const QString& group);
    QString group() const;

    bool hasKey(const QString& key) const;
    // A missing key, or a value that is not a whole decimal number, gives the default.
    int readNumEntry(const QString& key, int defaultValue = 0) const;
    bool readBoolEntry(const QString& key, bool defaultValue = false) const;
    // A missing key gives the default (a null QString when none is given); a key written with an
    // empty value reads as an empty, non-null string.
    QString readEntry(const QString& key, const QString& defaultValue = QString()) const;

    void writeEntry(const QString& key, int value);
    void writeEntry(const QString& key, bool value);
    void writeEntry(const QString& key, const QString& value);
    void writeEntry(const QString& key, const char* value);
    void removeEntry(const QString& key);

    // Saves pending writes; false when the file could not be written (the old file is then
    // kept as it was) or was unreadable. Nothing to save is success.
    bool write();
    // Why the last write() failed; empty after a success.
    QString errorString() const { return error_; }

    // The file's text for these values, as QSettings writes INI files: "[group]" sections (keys
    // outside a group under "[General]"), names escaped, values quoted and escaped where needed.
    static QByteArray iniText(const QMap<QString, QString>& values);

private:
    QString qualified(const QString& key) const;
    void load();

    QString name_;
    QString path_;
    QString group_;
    QMap<QString, QString> values_; // "group/key" -> text
    bool isDirty_ = false;
    bool isUnreadable_ = false;
    QString error_;
};

// ---- Saving files ------------------------------------------------------------------------
// Settings and lists are saved whole: the new contents go to a fresh file beside the target,
// named "<target>.XXXXXX" (six letters and digits), which is written, flushed to the disk and
// closed with every result checked, then renamed over the target. Any failure (a full disk, a
// file-size limit, an I/O error) removes the fresh file and leaves the target as it was, so a
// reader sees the old file or the whole new one, never a part.
// - A target that is a symbolic link is saved through it: the file it points to is replaced and
//   the link stays.
// - The new file keeps the mode of the file it replaces (a new one gets 0666 less the umask).
// - Its modification time is later than the replaced file's, to the millisecond, even for two
//   saves within one clock tick: readers that cache a file by its size and time see the change.
// - A file-size limit (RLIMIT_FSIZE) would end the process with SIGXFSZ at the first write past
//   it; the first save sets that signal to be ignored (unless the program handles it), so the
//   write fails and is reported instead.
// Returns false, with the reason in `errorText` when given, when the target was not replaced.
bool saveFile(const QString& path, const QByteArray& contents, QString* errorText = nullptr);

// Removes from `folder` the fresh files that interrupted saves left: "<target>.XXXXXX" where
// <target> matches `targetPattern` (a regular expression for the whole target name) and XXXXXX
// are six letters and digits, not all of them lower-case letters (so that "broken" or "backup"
// next to a target are never taken for one). Returns how many were removed.
int removeSaveLeftovers(const QString& folder, const QString& targetPattern);

} // namespace platform
