// A named settings file of one program, kept group by group and key by key. Stored as an INI
// file "<name>.conf" in the XDG config folder ($XDG_CONFIG_HOME, else $HOME/.config) in
// QSettings' INI form, which QSettings reads; group and key names are kept exactly as given (keys
// such as "0", "0w" or "LimitItem0" round-trip). Values are written as text: numbers in decimal,
// booleans as "true"/"false" (reading also accepts "1"/"0").
// Reads see what was written earlier through the same object; write() saves the whole file
// through replaceFileContents (platform/LocalFiles.h), so a failed save keeps the old file.
// A damaged file is reported (platform/DamagedFiles.h: its copy kept as "<name>.conf.broken", or
// the next free "<name>.conf.broken-N") and replaced at once by what could be read of it, so that
// writing still works: one that cannot be parsed gives the values QSettings reads of it; one whose
// last line has no line feed (a save cut short) gives the lines before it; one with bytes of no
// INI form after its last setting gives the settings before them; one larger than
// kMaxConfigFileBytes is read no further than that and gives its whole settings before it. When
// no copy can be kept, the file is left as it is and write() fails.
// A file that exists but cannot be read (no permission, an I/O error) is never written over:
// the object runs on defaults, write() fails, and it is reported as unreadable.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <cstdint>

namespace platform {

// The largest settings file read: a few hundred values, each at most a path's length, come to a
// small part of this; past it a file is no settings file of ours.
inline constexpr std::uint64_t kMaxConfigFileBytes = 1u << 20;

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
    // Adds the values QSettings reads of the file; true when it met a line it cannot parse.
    bool parseFile(const QString& path);
    // The same for the given lines of this file.
    bool parseWholeLines(const QByteArray& lines);

    QString name_;
    QString path_;
    QString group_;
    QMap<QString, QString> values_; // "group/key" -> text
    bool isDirty_ = false;
    bool isUnreadable_ = false;
    bool isKept_ = false; // damaged, and no copy of it could be kept
    QString error_;
};

} // namespace platform
