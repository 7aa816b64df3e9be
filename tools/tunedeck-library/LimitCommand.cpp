// tunedeck-library limit: the library limit without windows. Conditions are typed as
// ITEM:MATCH:VALUE with the words the library-limit dialog shows, checked as the dialog checks
// them, and applied as the library views apply them.
#include "LimitCommand.h"

#include "platform/LocalFiles.h"
#include "player/core/LibraryLimit.h"
#include "player/core/TuneAttrStore.h"
#include "player/library/LibraryFile.h"
#include "player/library/LibraryLimitInput.h"
#include "player/library/TuneAttributes.h"
#include "plugins/api/MediaInfo.h"
#include "tools/support/qtargs/QtCommandLine.h"

#include <QCoreApplication>
#include <QMap>
#include <QTextStream>

#include <cstdio>
#include <optional>
#include <utility>

namespace {

// Turns typed conditions into a LibraryLimit and runs it over the tunes of a library file.
// runLimitCommand() drives it all: it reads the options, sends each operand after the library path
// through parseCondition(), which takes its words and value checks from limitinput, and only then
// opens the library and attribute files. A refused argument therefore ends the run before either
// file is read, and an unreadable file ends it before a path is printed.
const char usageText[] = "usage: tunedeck-library limit [--or] [--attributes FILE] LIBRARY CONDITION...\n";

// Typed by hand, while the refusal messages take their words from the limitinput tables: a changed
// item or match word has to be changed here too.
const char helpText[] = R"(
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

const toolargs::Usage kUsage { "tunedeck-library limit", usageText, helpText };

// Only the first group.count slots of the group are read. For the rate item the refusal then lists
// "equal, former, follow".
QString joinedWords(const limitinput::MatchGroup& group)
{
    QStringList words;
    for (int i = 0; i < group.count; ++i)
        words << QLatin1String(group.words[i].word);
    return words.join(QStringLiteral(", "));
}

// Each phrase completes the "is not ..." refusal in parseCondition(), hence the leading article.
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
    // Only the first two colons separate: "title:contain:a:b" has them at 5 and 13, so the match
    // is the 7 characters between and the value is "a:b". A missing first colon also leaves
    // secondColon at -1, so one test covers both cases.
    const int firstColon = argument.indexOf(QLatin1Char(':'));
    const int secondColon = firstColon < 0 ? -1 : argument.indexOf(QLatin1Char(':'), firstColon + 1);
    if (secondColon < 0) {
        error = QStringLiteral("condition \"%1\": expected ITEM:MATCH:VALUE").arg(argument);
        return false;
    }
    const QString itemWord = argument.left(firstColon);
    const QString matchWord = argument.mid(firstColon + 1, secondColon - firstColon - 1);
    // Not const, because normaliseValue() below works on this string and the condition stores what
    // it leaves there.
    QString value = argument.mid(secondColon + 1);

    const int item = limitinput::itemOfWord(itemWord);
    if (item <= LimitItemNothing) {
        QStringList items;
        // Relies on the item values running without a gap from LimitItemFileName up to
        // LimitItemCount.
        for (int i = LimitItemFileName; i < LimitItemCount; ++i)
            items << QLatin1String(limitinput::itemWord(i));
        // One arg() call with all three texts replaces the markers in a single pass, so a "%2"
        // typed by the user is not taken for a marker, as it would be with chained calls.
        error = QStringLiteral("condition \"%1\": unknown item \"%2\" (expected one of %3)")
                    .arg(argument, itemWord, items.join(QStringLiteral(", ")));
        return false;
    }
    const limitinput::MatchGroup group = limitinput::matchGroup(item);
    // -1 stands for "no word matched", so match types have to be 0 or more. The comparison is
    // exact: "Equal" is refused.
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
    // Tested ahead of the item's own check, so an empty value gets the same message for every
    // item, texts included.
    if (value.isEmpty()) {
        error = QStringLiteral("condition \"%1\": the value is empty").arg(argument);
        return false;
    }
    if (!limitinput::normaliseValue(item, value)) {
        error = QStringLiteral("condition \"%1\": \"%2\" is not %3")
                    .arg(argument, value, valueExpectation(item));
        return false;
    }
    // Assigned only once all checks have passed; a refusal leaves the caller's condition
    // untouched.
    condition = LibraryCondition { item, value, matchType };
    return true;
}

// Returns the exit status 1, so that callers can report and leave in one statement. The reason is
// optional because loadLibrary() supplies one and readAttributeFile() does not.
int failToRead(const QString& path, const QString& why = QString())
{
    const QString text = why.isEmpty() ? path : path + QStringLiteral(": ") + why;
    std::fprintf(
        stderr, "tunedeck-library limit: cannot read %s\n", platform::encodeFileName(text).constData());
    return 1;
}

} // namespace

int runLimitCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    // A value here means the run is already over, and it is the exit status.
    if (const std::optional<int> done
        = toolargs::readCommandLine(parser, { { "--or" }, { "--attributes", "a file" } }, arguments, kUsage))
        return *done;
    const bool isAny = parser.isSet(QStringLiteral("or"));
    QString attributesPath = parser.value(QStringLiteral("attributes"));
    const QStringList operands = parser.positionalArguments();
    if (operands.isEmpty())
        return toolargs::refuse(kUsage, QStringLiteral("missing LIBRARY"));
    const QString libraryPath = operands.first();
    if (operands.size() == 1)
        return toolargs::refuse(kUsage, QStringLiteral("missing CONDITION"));
    // The first operand is the library, so it is not counted. The check also keeps the index given
    // to setCondition() below ConditionCount.
    if (operands.size() - 1 > LibraryLimit::ConditionCount)
        return toolargs::refuse(
            kUsage, QStringLiteral("at most %1 conditions").arg(LibraryLimit::ConditionCount));
    QList<LibraryCondition> conditions;
    for (const QString& argument : operands.mid(1)) {
        LibraryCondition condition;
        QString error;
        if (!parseCondition(argument, condition, error))
            return toolargs::refuse(kUsage, error);
        conditions << condition;
    }

    LibraryLimit limit;
    for (int n = 0; n < conditions.size(); ++n)
        limit.setCondition(n, conditions[n].item, conditions[n].value, conditions[n].matchType);
    limit.setAndOr(isAny);

    QStringList keys;
    QMap<QString, LibraryEntry> entries;
    QString why;
    if (!loadLibrary(libraryPath, keys, entries, &why))
        return failToRead(libraryPath, why);
    TuneAttrStore records;
    // Noted before the default path is filled in, since afterwards the two cases look alike. An
    // empty option value counts as not named.
    const bool isNamed = !attributesPath.isEmpty();
    if (!isNamed)
        attributesPath = attributeFilePath(libraryPath);
    // Without a file beside the library no tune has attributes; a named file must be there.
    if ((isNamed || platform::fileStatus(attributesPath).kind != platform::FileKind::Missing)
        && readAttributeFile(attributesPath, records) != AttributeRead::Read)
        return failToRead(attributesPath);

    // The text shown for an empty artist, album or genre, which a condition may name.
    const QString unknownText = QCoreApplication::translate("GlobalObj", "Unknown");
    // The lambda holds the store by reference, so records has to outlive the lookup. std::as_const
    // keeps a lookup from changing the store.
    const TuneRecordLookup lookup
        = [&records](const QString& path) -> const MusicInfo* { return std::as_const(records).get(path); };
    QTextStream out(stdout);
    // The order comes from keys; entries is a QMap, which would run through the tunes sorted by
    // path instead.
    for (const QString& key : keys) {
        if (limit.matches(key, entries.value(key), lookup, unknownText))
            out << key << '\n';
    }
    return 0;
}
