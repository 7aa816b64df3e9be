// Config: parsed by QSettings (INI), kept in memory, written whole through replaceFileContents. See
// Config.h for the file's place, value forms and the save rules.
#include "platform/Config.h"

#include "platform/DamagedFiles.h"
#include "platform/LocalFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSettings>
#include <QStringDecoder>
#include <QStringList>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>

#include <unistd.h>

namespace platform {

Q_LOGGING_CATEGORY(lcConfig, "lumen.platform.config", QtWarningMsg)

namespace {

// ---- The INI text, as QSettings writes it ------------------------------------------------

bool isHexDigit(char16_t ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// A section or key name: letters, digits, '_', '-' and '.' as they are; '/' (a nested group) as
// '\'; any other character as %XX (up to U+00FF) or %UXXXX.
void appendEscapedName(const QString& name, QByteArray& out)
{
    static const char hex[] = "0123456789ABCDEF";
    for (const QChar qch : name) {
        const char16_t ch = qch.unicode();
        if (ch == '/') {
            out += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')
            || ch == '_' || ch == '-' || ch == '.') {
            out += char(ch);
        } else if (ch <= 0xff) {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 0xf];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(ch >> shift) & 0xf];
        }
    }
}

// A value: a leading '@' doubled (a single one marks a typed value); backslash, quote and control
// characters escaped (a hex escape also escapes a hex digit right after it, which would otherwise
// extend it); other characters in UTF-8. Quoted when it holds ';', ',' or '=' or begins or ends
// with a blank, so that it reads back as one string.
void appendEscapedValue(const QString& value, QByteArray& out)
{
    const QString text = value.startsWith(QLatin1Char('@')) ? QLatin1Char('@') + value : value;
    const qsizetype start = out.size();
    bool needsQuotes = false;
    bool escapeNextIfHexDigit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text.at(i).unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        if (escapeNextIfHexDigit && isHexDigit(ch)) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfHexDigit = false;
        switch (ch) {
        case '\0':
            out += "\\0";
            escapeNextIfHexDigit = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += char(ch);
            break;
        default:
            if (ch <= 0x1f) {
                out += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfHexDigit = true;
            } else if (ch < 0x80) {
                out += char(ch);
            } else if (text.at(i).isHighSurrogate() && i + 1 < text.size()
                && text.at(i + 1).isLowSurrogate()) {
                out += text.mid(i, 2).toUtf8();
                ++i;
            } else if (text.at(i).isSurrogate()) {
                // A lone surrogate has no UTF-8: a name's byte that is not UTF-8 stands as one
                // (decodeFileName), and the escape gives it back as it was.
                out += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfHexDigit = true;
            } else {
                out += QString(text.at(i)).toUtf8();
            }
        }
    }
    if (needsQuotes || (out.size() > start && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// ---- Reading -------------------------------------------------------------------------------

// Whether a line (without its LF) is one of an INI file: empty, a section "[...]", a comment, or
// "key=value", as text without control characters but TAB and a CR before the LF. Bytes of
// another kind (random bytes, a binary file's) are none.
bool isIniLine(QByteArrayView line, bool isWhole)
{
    for (char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t' && c != '\r') || byte == 0x7F)
            return false;
    }
    QStringDecoder decoder(QStringConverter::Utf8); // a character the end of a cut line cut is no error
    const QString text = QString(decoder.decode(line)).trimmed();
    if (decoder.hasError())
        return false;
    // What a cut line began as cannot be told further.
    if (!isWhole || text.isEmpty())
        return true;
    return text.startsWith(QLatin1Char('[')) || text.startsWith(QLatin1Char(';'))
        || text.indexOf(QLatin1Char('=')) > 0;
}

// Where the settings lines of `bytes` end: after the last INI line that only lines of no INI
// form (and a last line of none, without LF) follow. `junkAfter` tells whether any follow;
// `cutLine`, whether the bytes end in a line without LF that begins as an INI line.
qsizetype settingsEnd(const QByteArray& bytes, bool& junkAfter, bool& cutLine)
{
    qsizetype end = 0;
    junkAfter = false;
    cutLine = false;
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype lf = bytes.indexOf('\n', start);
        const bool isWhole = lf >= 0;
        const qsizetype stop = isWhole ? lf : bytes.size();
        const QByteArrayView line = QByteArrayView(bytes).sliced(start, stop - start);
        if (!isIniLine(line, isWhole)) {
            junkAfter = true;
        } else if (!isWhole) {
            cutLine = !junkAfter;
        } else if (!line.trimmed().isEmpty()) {
            end = stop + 1;
            junkAfter = false;
        }
        start = stop + 1;
    }
    return end;
}

} // namespace

// ---- Config ------------------------------------------------------------------------------

QString configDir()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty())
        return xdg;
    return qEnvironmentVariable("HOME") + QStringLiteral("/.config");
}

Config::Config(const QString& name)
    : name_(name)
    , path_(configDir() + QLatin1Char('/') + name + QStringLiteral(".conf"))
{
    removeInterruptedSaves(configDir(), QRegularExpression::escape(name + QStringLiteral(".conf")));
    load();
}

Config::~Config()
{
    // A save that already failed was reported to its caller; it is not tried again unseen.
    if (isDirty_ && error_.isEmpty())
        write();
}

void Config::load()
{
    const QByteArray encoded = encodeFileName(path_);
    FileStatus status;
    QByteArray bytes;
    // Read no further than a settings file can be.
    if (!readRegularFile(encoded.constData(), kMaxConfigFileBytes, bytes, &status)) {
        if (status.kind == FileKind::Missing)
            return;
        // QSettings reads an unreadable file as an empty one; then the defaults would be saved
        // over the user's settings. Such a file is kept out of every save.
        isUnreadable_ = true;
        reportDamagedFile(path_, Damage::Unreadable);
        return;
    }
    // Every line a save writes ends with a line feed: a last line without one was cut, and only
    // the lines before it are whole. Bytes of no INI form after the last setting are bytes after
    // the file's end (what was whole of it is used). A file larger than any settings file is read
    // no further: its whole settings before that are taken.
    std::optional<Damage> damage;
    bool junkAfter = false;
    bool cutLine = false;
    const qsizetype end = settingsEnd(bytes, junkAfter, cutLine);
    if (static_cast<std::uint64_t>(status.sizeBytes) > kMaxConfigFileBytes) {
        damage = Damage::TooLarge;
        bytes.truncate(end);
    } else if (junkAfter) {
        damage = Damage::JunkAfter;
        bytes.truncate(end);
    } else if (cutLine) {
        damage = Damage::Cut;
        bytes.truncate(bytes.lastIndexOf('\n') + 1);
    }

    const bool isFormatError = damage ? parseWholeLines(bytes) : parseFile(path_);
    // A line QSettings cannot parse says more than a missing last line feed or bytes after it.
    if (isFormatError && damage != Damage::TooLarge)
        damage = Damage::NotItsFormat;
    if (!damage)
        return;
    // Keep a copy of the damaged file and save a clean one of what could be read, so that writing
    // still works; without a copy the file stays as it is.
    if (reportDamagedFile(path_, *damage, static_cast<int>(values_.size())).mustStay()) {
        isKept_ = true;
        return;
    }
    isDirty_ = true;
    write();
}

bool Config::parseFile(const QString& path)
{
    QSettings settings(path, QSettings::IniFormat);
    const QStringList keys = settings.allKeys();
    for (const QString& key : keys) {
        // A hand-written value with unquoted commas comes back as a list; keep its text.
        const QVariant value = settings.value(key);
        values_.insert(key,
            value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(','))
                                                     : value.toString());
    }
    return settings.status() == QSettings::FormatError;
}

bool Config::parseWholeLines(const QByteArray& lines)
{
    if (lines.isEmpty())
        return false;
    // QSettings reads only files: the whole lines go to a fresh file beside this one, which is
    // removed after (or at the next start, in the form of a save cut short).
    std::string tempPath;
    const int fd = createSaveTemporary(encodeFileName(path_).constData(), tempPath);
    if (fd < 0)
        return true;
    bool written = true;
    for (qsizetype done = 0; written && done < lines.size();) {
        const ssize_t n
            = ::write(fd, lines.constData() + done, static_cast<std::size_t>(lines.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        done += n > 0 ? n : 0;
    }
    written = ::close(fd) == 0 && written;
    const bool isFormatError = !written || parseFile(decodeFileName(QByteArray::fromStdString(tempPath)));
    ::unlink(tempPath.c_str());
    return isFormatError;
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
    return values_.contains(qualified(key));
}

int Config::readNumEntry(const QString& key, int defaultValue) const
{
    const auto it = values_.constFind(qualified(key));
    if (it == values_.constEnd())
        return defaultValue;
    bool ok = false;
    const int number = it.value().trimmed().toInt(&ok);
    return ok ? number : defaultValue;
}

bool Config::readBoolEntry(const QString& key, bool defaultValue) const
{
    const auto it = values_.constFind(qualified(key));
    if (it == values_.constEnd())
        return defaultValue;
    const QString text = it.value().trimmed().toLower();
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
    const auto it = values_.constFind(qualified(key));
    if (it == values_.constEnd())
        return defaultValue;
    return it.value().isNull() ? QLatin1String("") : it.value();
}

void Config::writeEntry(const QString& key, int value)
{
    writeEntry(key, QString::number(value));
}

void Config::writeEntry(const QString& key, bool value)
{
    writeEntry(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void Config::writeEntry(const QString& key, const QString& value)
{
    const QString text = value.isNull() ? QLatin1String("") : value;
    auto it = values_.find(qualified(key));
    if (it != values_.end() && it.value() == text)
        return;
    values_.insert(qualified(key), text);
    isDirty_ = true;
}

void Config::writeEntry(const QString& key, const char* value)
{
    writeEntry(key, QString::fromUtf8(value));
}

void Config::removeEntry(const QString& key)
{
    // The key and the keys of the group it names, as QSettings removes them.
    const QString name = qualified(key);
    const QString children = name + QLatin1Char('/');
    for (auto it = values_.begin(); it != values_.end();) {
        if (it.key() == name || it.key().startsWith(children)) {
            it = values_.erase(it);
            isDirty_ = true;
        } else {
            ++it;
        }
    }
}

bool Config::write()
{
    if (isUnreadable_) {
        error_ = path_ + QStringLiteral(" could not be read, so it is not written over");
        return false;
    }
    if (isKept_) {
        error_ = path_
            + QStringLiteral(" is damaged and no copy of it could be kept, so it is not written over");
        return false;
    }
    if (!isDirty_) {
        error_.clear();
        return true;
    }
    QDir().mkpath(QFileInfo(path_).absolutePath());
    if (!replaceFileContents(path_, iniText(values_), &error_)) {
        qCWarning(lcConfig, "%s", qUtf8Printable(error_));
        return false;
    }
    error_.clear();
    isDirty_ = false;
    return true;
}

QByteArray Config::iniText(const QMap<QString, QString>& values)
{
    // Section -> "key=value" lines; a key's section is the part before its first '/'.
    QMap<QString, QByteArray> sections;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        const QString section = slash < 0 ? QString() : it.key().left(slash);
        QByteArray& lines = sections[section];
        appendEscapedName(slash < 0 ? it.key() : it.key().mid(slash + 1), lines);
        lines += '=';
        appendEscapedValue(it.value(), lines);
        lines += '\n';
    }
    QByteArray text;
    for (auto it = sections.constBegin(); it != sections.constEnd(); ++it) {
        if (!text.isEmpty())
            text += '\n';
        text += '[';
        if (it.key().isEmpty())
            text += "General";
        else if (it.key().compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
            text += '%' + it.key().toLatin1();
        else
            appendEscapedName(it.key(), text);
        text += "]\n";
        text += it.value();
    }
    return text;
}

} // namespace platform
