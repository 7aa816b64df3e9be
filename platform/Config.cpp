// Config over QSettings in INI format; see Config.h for the file's place and value forms.
#include "platform/Config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QSettings>
#include <QStringList>

namespace platform {

QString configDir()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty())
        return xdg;
    return qEnvironmentVariable("HOME") + QStringLiteral("/.config");
}

Config::Config(const QString& name)
    : name_(name)
    , settings_(std::make_unique<QSettings>(
          configDir() + QLatin1Char('/') + name + QStringLiteral(".conf"), QSettings::IniFormat))
{
    // QSettings never writes over a file it could not parse (a line without "=", say), which
    // would lose every later change. Keep what it could read, move the damaged file aside as
    // "<name>.conf.broken" and start a clean one. The file is parsed on first use, so the
    // status is known only after a read.
    const QStringList keys = settings_->allKeys();
    if (settings_->status() != QSettings::FormatError)
        return;
    const QString path = settings_->fileName();
    QList<QPair<QString, QVariant>> entries;
    for (const QString& key : keys)
        entries.append({ key, settings_->value(key) });
    settings_.reset();
    QFile::remove(path + QStringLiteral(".broken"));
    QFile::rename(path, path + QStringLiteral(".broken"));
    settings_ = std::make_unique<QSettings>(path, QSettings::IniFormat);
    for (const auto& entry : entries)
        settings_->setValue(entry.first, entry.second);
}

Config::~Config()
{
    write();
}

QString Config::filePath() const
{
    return settings_->fileName();
}

void Config::setGroup(const QString& group)
{
    group_ = group;
}

QString Config::group() const
{
    return group_;
}

QString Config::qualified(const QString& key) const
{
    return group_.isEmpty() ? key : group_ + QLatin1Char('/') + key;
}

bool Config::hasKey(const QString& key) const
{
    return settings_->contains(qualified(key));
}

// A hand-written value with unquoted commas comes back from QSettings as a list; keep its text.
static QString valueText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

int Config::readNumEntry(const QString& key, int defaultValue) const
{
    const QVariant value = settings_->value(qualified(key));
    if (!value.isValid())
        return defaultValue;
    bool ok = false;
    const int number = valueText(value).trimmed().toInt(&ok);
    return ok ? number : defaultValue;
}

bool Config::readBoolEntry(const QString& key, bool defaultValue) const
{
    const QVariant value = settings_->value(qualified(key));
    if (!value.isValid())
        return defaultValue;
    const QString text = valueText(value).trimmed().toLower();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    bool ok = false;
    const int number = text.toInt(&ok);
    return ok ? number != 0 : defaultValue;
}

QString Config::readEntry(const QString& key, const QString& defaultValue) const
{
    const QVariant value = settings_->value(qualified(key));
    if (!value.isValid())
        return defaultValue;
    QString text = valueText(value);
    if (text.isNull())
        text = QLatin1String("");
    return text;
}

void Config::writeEntry(const QString& key, int value)
{
    settings_->setValue(qualified(key), QString::number(value));
}

void Config::writeEntry(const QString& key, bool value)
{
    settings_->setValue(qualified(key), value ? QStringLiteral("true") : QStringLiteral("false"));
}

void Config::writeEntry(const QString& key, const QString& value)
{
    settings_->setValue(qualified(key), value.isNull() ? QLatin1String("") : value);
}

void Config::writeEntry(const QString& key, const char* value)
{
    writeEntry(key, QString::fromUtf8(value));
}

void Config::removeEntry(const QString& key)
{
    settings_->remove(qualified(key));
}

bool Config::write()
{
    QDir().mkpath(QFileInfo(settings_->fileName()).absolutePath());
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

} // namespace platform
