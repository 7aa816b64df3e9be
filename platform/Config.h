// A named settings file of one program, kept group by group and key by key. Stored as an INI
// file "<name>.conf" in the XDG config folder ($XDG_CONFIG_HOME, else $HOME/.config), through
// QSettings; group and key names are kept exactly as given (keys such as "0", "0w" or
// "LimitItem0" round-trip). Values are written as text: numbers in decimal, booleans as
// "true"/"false" (reading also accepts "1"/"0").
// Reads see what was written earlier through the same object; write() commits atomically
// (QSettings writes a temporary file and renames it). A file that cannot be parsed is kept as
// "<name>.conf.broken" and replaced by what could be read of it, so that writing still works.
#pragma once

#include <QString>

#include <memory>

class QSettings;

namespace platform {

// The folder that holds every Config file: $XDG_CONFIG_HOME, else $HOME/.config.
QString configDir();

class Config {
public:
    // Opens (without creating) "<configDir()>/<name>.conf".
    explicit Config(const QString& name);
    ~Config(); // commits pending writes, as write() does
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    QString filePath() const;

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

    // Commits pending writes to the file; false when the file could not be written.
    bool write();

private:
    QString qualified(const QString& key) const;

    QString name_;
    QString group_;
    std::unique_ptr<QSettings> settings_;
};

} // namespace platform
