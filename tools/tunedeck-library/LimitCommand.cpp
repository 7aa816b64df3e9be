// tunedeck-library limit: the library limit without windows. Conditions are typed as
// ITEM:MATCH:VALUE with the words the library-limit dialog shows, checked as the dialog checks
// them, and applied as the library views apply them.
#include "LimitCommand.h"

#include "player/core/LibraryLimit.h"
#include "player/library/LibraryLimitInput.h"
#include "plugins/api/MediaInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>

namespace {

const char usageText[] = R"(usage: tunedeck-library limit [--or] [--attributes FILE] LIBRARY CONDITION...

Prints the path of every tune of the library file LIBRARY that passes the conditions, one per line,
in library order.

  CONDITION         ITEM:MATCH:VALUE, one to three of them; the value may hold ":".
  --or              a tune passes when one condition holds (default: all must hold)
  --attributes FILE the tunes' attribute file (default: LIBRARY.attr2; without one, no tune has
                    play counts, dates, rates or comments)

  ITEM       MATCH                        VALUE
  filename   contain, equal, begin, out   text (the file name without its folder)
  title      contain, equal, begin, out   text
  artist     contain, equal, begin, out   text ("Unknown" matches an empty tag)
  album      contain, equal, begin, out   text ("Unknown" matches an empty tag)
  comment    contain, equal, begin, out   text
  genre      contain, equal, begin, out   text ("Unknown" matches an empty tag)
  repeat     equal, former, follow        play count, 0 or more (former: this or more)
  lastplay   equal, before, after         date yyyy/m/d from 1970/1/1 (both ends included)
  rate       equal, former, follow        0 to 5 (follow: this or less)

Text matches are case-sensitive. A tune without an attribute record never passes a lastplay
condition. Exit status: 0 done, 1 a file could not be read, 2 the arguments were refused.
)";

// Attribute records by path, as read from the attribute file.
using AttributeRecords = QHash<QString, MusicInfo>;

// Each line of a text file without its LF; a last line without LF counts whole.
bool readLines(const QString& path, QList<QByteArray>& lines, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return true;
}

// The library file: UTF-8 lines of path TAB entry; lines without a TAB are skipped.
bool readLibrary(const QString& path, QStringList& keys, QHash<QString, QString>& entries, QString& error)
{
    QList<QByteArray> lines;
    if (!readLines(path, lines, error))
        return false;
    for (const QByteArray& line : lines) {
        const int tab = line.indexOf('\t');
        if (tab < 0)
            continue;
        const QString key = QString::fromUtf8(line.left(tab));
        if (!entries.contains(key))
            keys << key;
        entries.insert(key, QString::fromUtf8(line.mid(tab + 1)));
    }
    return true;
}

// The attribute file: a header line (the storage snapshot, not needed here), then lines of path
// TAB play count TAB last play date TAB rate TAB comment TAB. Missing or unreadable numbers read
// as 0; rates are held to 0..5.
bool readAttributes(const QString& path, AttributeRecords& records, QString& error)
{
    QList<QByteArray> lines;
    if (!readLines(path, lines, error))
        return false;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList fields = QString::fromUtf8(lines[i]).split(QLatin1Char('\t'));
        if (fields[0].isEmpty())
            continue;
        MusicInfo info;
        info.playCount = fields.value(1).toInt();
        info.lastPlayDate = fields.value(2).toUInt();
        info.rate = static_cast<unsigned char>(qBound(0, fields.value(3).toInt(), 5));
        info.comment = fields.value(4);
        records.insert(fields[0], info);
    }
    return true;
}

QString joinedWords(const limitinput::MatchGroup& group)
{
    QStringList words;
    for (int i = 0; i < group.count; ++i)
        words << QLatin1String(group.words[i].word);
    return words.join(QStringLiteral(", "));
}

QString valueExpectation(int item)
{
    switch (item) {
    case LimitItemPlayCount:
        return QStringLiteral("a play count, 0 or more");
    case LimitItemRate:
        return QStringLiteral("a rate from 0 to 5");
    case LimitItemLastPlay:
        return QStringLiteral("a date yyyy/m/d from 1970/1/1");
    default:
        return QStringLiteral("a text");
    }
}

// Reads ITEM:MATCH:VALUE into a condition; false with the reason when it is refused.
bool parseCondition(const QString& argument, LibraryCondition& condition, QString& error)
{
    const int firstColon = argument.indexOf(QLatin1Char(':'));
    const int secondColon = firstColon < 0 ? -1 : argument.indexOf(QLatin1Char(':'), firstColon + 1);
    if (secondColon < 0) {
        error = QStringLiteral("condition \"%1\": expected ITEM:MATCH:VALUE").arg(argument);
        return false;
    }
    const QString itemWord = argument.left(firstColon);
    const QString matchWord = argument.mid(firstColon + 1, secondColon - firstColon - 1);
    QString value = argument.mid(secondColon + 1);

    const int item = limitinput::itemOfWord(itemWord);
    if (item <= LimitItemNothing) {
        QStringList items;
        for (int i = LimitItemFileName; i < LimitItemCount; ++i)
            items << QLatin1String(limitinput::itemWord(i));
        error = QStringLiteral("condition \"%1\": unknown item \"%2\" (expected one of %3)")
                    .arg(argument, itemWord, items.join(QStringLiteral(", ")));
        return false;
    }
    const limitinput::MatchGroup group = limitinput::matchGroup(item);
    int matchType = -1;
    for (int i = 0; i < group.count; ++i) {
        if (matchWord == QLatin1String(group.words[i].word))
            matchType = group.words[i].matchType;
    }
    if (matchType < 0) {
        error = QStringLiteral("condition \"%1\": %2 takes the match %3, not \"%4\"")
                    .arg(argument, itemWord, joinedWords(group), matchWord);
        return false;
    }
    if (value.isEmpty()) {
        error = QStringLiteral("condition \"%1\": the value is empty").arg(argument);
        return false;
    }
    if (!limitinput::normaliseValue(item, value)) {
        error = QStringLiteral("condition \"%1\": \"%2\" is not %3")
                    .arg(argument, value, valueExpectation(item));
        return false;
    }
    condition = LibraryCondition { item, value, matchType };
    return true;
}

int refuse(const QString& reason)
{
    QTextStream err(stderr);
    err << "tunedeck-library limit: " << reason << "\n"
        << "(tunedeck-library limit --help shows the usage)\n";
    return 2;
}

int failToRead(const QString& reason)
{
    QTextStream err(stderr);
    err << "tunedeck-library limit: cannot read " << reason << "\n";
    return 1;
}

} // namespace

int runLimitCommand(const QStringList& arguments)
{
    bool isAny = false;
    QString libraryPath;
    QString attributesPath;
    QList<LibraryCondition> conditions;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            QTextStream(stdout) << usageText;
            return 0;
        }
        if (argument == QLatin1String("--or")) {
            isAny = true;
        } else if (argument == QLatin1String("--attributes")) {
            if (i + 1 >= arguments.size())
                return refuse(QStringLiteral("--attributes needs a file"));
            attributesPath = arguments[++i];
        } else if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            return refuse(QStringLiteral("unknown option %1").arg(argument));
        } else if (libraryPath.isEmpty()) {
            libraryPath = argument;
        } else {
            if (conditions.size() == LibraryLimit::ConditionCount)
                return refuse(QStringLiteral("at most %1 conditions").arg(LibraryLimit::ConditionCount));
            LibraryCondition condition;
            QString error;
            if (!parseCondition(argument, condition, error))
                return refuse(error);
            conditions << condition;
        }
    }
    if (libraryPath.isEmpty())
        return refuse(QStringLiteral("missing LIBRARY"));
    if (conditions.isEmpty())
        return refuse(QStringLiteral("missing CONDITION"));

    LibraryLimit limit;
    for (int n = 0; n < conditions.size(); ++n)
        limit.setCondition(n, conditions[n].item, conditions[n].value, conditions[n].matchType);
    limit.setAndOr(isAny);

    QStringList keys;
    QHash<QString, QString> entries;
    QString error;
    if (!readLibrary(libraryPath, keys, entries, error))
        return failToRead(error);
    AttributeRecords records;
    if (attributesPath.isEmpty()) {
        const QString beside = libraryPath + QStringLiteral(".attr2");
        if (QFileInfo::exists(beside) && !readAttributes(beside, records, error))
            return failToRead(error);
    } else if (!readAttributes(attributesPath, records, error)) {
        return failToRead(error);
    }

    // The text shown for an empty artist, album or genre, which a condition may name.
    const QString unknownText = QCoreApplication::translate("GlobalObj", "Unknown");
    const TuneRecordLookup lookup = [&records](const QString& path) -> const MusicInfo* {
        auto it = records.constFind(path);
        return it == records.constEnd() ? nullptr : &it.value();
    };
    QTextStream out(stdout);
    for (const QString& key : keys) {
        if (limit.matches(key, entries.value(key), lookup, unknownText))
            out << key << '\n';
    }
    return 0;
}
