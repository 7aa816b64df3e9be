// Words and value checks of library-limit conditions. The words are translated in the context
// "DlgLimLibrary", where the dialog shows them.
#include "player/library/LibraryLimitInput.h"

#include "player/core/LibraryLimit.h"

#include <QDate>
#include <QtGlobal>

#include <climits>
#include <iterator>

namespace limitinput {

namespace {

const char* const itemWords[LimitItemCount] = {
    QT_TRANSLATE_NOOP("DlgLimLibrary", "nothing"),
    QT_TRANSLATE_NOOP("DlgLimLibrary", "filename"),
    QT_TRANSLATE_NOOP("DlgLimLibrary", "title"),
    QT_TRANSLATE_NOOP("DlgLimLibrary", "artist"),
    QT_TRANSLATE_NOOP("DlgLimLibrary", "album"),
    QT_TRANSLATE_NOOP("DlgLimLibrary", "comment"),
    QT_TRANSLATE_NOOP("DlgLimLibrary", "genre"),
    QT_TRANSLATE_NOOP("DlgLimLibrary", "repeat"),
    QT_TRANSLATE_NOOP("DlgLimLibrary", "lastplay"),
    QT_TRANSLATE_NOOP("DlgLimLibrary", "rate"),
};

const MatchWord textWords[] = {
    { QT_TRANSLATE_NOOP("DlgLimLibrary", "contain"), LimitMatchContain },
    { QT_TRANSLATE_NOOP("DlgLimLibrary", "equal"), LimitMatchEqual },
    { QT_TRANSLATE_NOOP("DlgLimLibrary", "begin"), LimitMatchBegin },
    { QT_TRANSLATE_NOOP("DlgLimLibrary", "out"), LimitMatchOut },
};
const MatchWord dateWords[] = {
    { QT_TRANSLATE_NOOP("DlgLimLibrary", "equal"), LimitMatchEqual },
    { QT_TRANSLATE_NOOP("DlgLimLibrary", "before"), LimitMatchBefore },
    { QT_TRANSLATE_NOOP("DlgLimLibrary", "after"), LimitMatchAfter },
};
const MatchWord numberWords[] = {
    { QT_TRANSLATE_NOOP("DlgLimLibrary", "equal"), LimitMatchEqual },
    { QT_TRANSLATE_NOOP("DlgLimLibrary", "former"), LimitMatchFormer },
    { QT_TRANSLATE_NOOP("DlgLimLibrary", "follow"), LimitMatchFollow },
};

const MatchGroup groupsInLookupOrder[] = {
    { textWords, int(std::size(textWords)) },
    { dateWords, int(std::size(dateWords)) },
    { numberWords, int(std::size(numberWords)) },
};

// Dates from 1970/01/01 up: the joined digits yyyymmdd less 19700101 lie in 0..80299898.
constexpr qint64 FirstDateDigits = 19700101;
constexpr qint64 DateDigitsSpan = 80299898;

bool isAsciiDigits(const QString& text)
{
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QString padToTwo(const QString& text)
{
    return text.size() == 1 ? QLatin1Char('0') + text : text;
}

bool readsAsIntegerIn(const QString& text, int low, int high)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok && value >= low && value <= high;
}

// "yyyy/m/d" with its first "/" at index 4, a second one after it, and a month and day of one or
// two digits; the joined digits must be a date from 1970/01/01 that the calendar has. Only ASCII digits
// count, so that a blank or a sign never slips into the text the limit compares.
bool normaliseDate(QString& value)
{
    if (value.indexOf(QLatin1Char('/')) != 4)
        return false;
    const int secondSlash = value.indexOf(QLatin1Char('/'), 5);
    if (secondSlash < 0)
        return false;
    const QString year = value.left(4);
    const QString month = padToTwo(value.mid(5, secondSlash - 5));
    const QString day = padToTwo(value.mid(secondSlash + 1));
    // Two digits each once padded: a longer month or day ("0778/012/4") would shift the joined
    // digits so that a year before 1970 passes the range check and the text no longer sorts as
    // the dates the limit compares.
    if (month.size() != 2 || day.size() != 2)
        return false;
    const QString digits = year + month + day;
    if (!isAsciiDigits(digits))
        return false;
    bool ok = false;
    const qint64 joined = digits.toLongLong(&ok, 10);
    if (!ok || joined - FirstDateDigits < 0 || joined - FirstDateDigits > DateDigitsSpan)
        return false;
    if (!QDate::isValid(year.toInt(), month.toInt(), day.toInt()))
        return false;
    value = year + QLatin1Char('/') + month + QLatin1Char('/') + day;
    return true;
}

} // namespace

const char* itemWord(int item)
{
    return item >= 0 && item < LimitItemCount ? itemWords[item] : nullptr;
}

int itemOfWord(const QString& word)
{
    for (int item = 0; item < LimitItemCount; ++item) {
        if (word == QLatin1String(itemWords[item]))
            return item;
    }
    return -1;
}

MatchGroup matchGroup(int item)
{
    switch (item) {
    case LimitItemFileName:
    case LimitItemTitle:
    case LimitItemArtist:
    case LimitItemAlbum:
    case LimitItemComment:
    case LimitItemGenre:
        return groupsInLookupOrder[0];
    case LimitItemLastPlay:
        return groupsInLookupOrder[1];
    case LimitItemPlayCount:
    case LimitItemRate:
        return groupsInLookupOrder[2];
    default:
        return { nullptr, 0 };
    }
}

int matchTypeOfWord(const QString& word)
{
    for (const MatchGroup& group : groupsInLookupOrder) {
        for (int i = 0; i < group.count; ++i) {
            if (word == QLatin1String(group.words[i].word))
                return group.words[i].matchType;
        }
    }
    return -1;
}

const char* matchWord(int matchType)
{
    for (const MatchGroup& group : groupsInLookupOrder) {
        for (int i = 0; i < group.count; ++i) {
            if (group.words[i].matchType == matchType)
                return group.words[i].word;
        }
    }
    return nullptr;
}

bool normaliseValue(int item, QString& value)
{
    if (value.isEmpty())
        return item == LimitItemNothing;
    switch (item) {
    case LimitItemPlayCount:
        return readsAsIntegerIn(value, 0, INT_MAX);
    case LimitItemRate:
        return readsAsIntegerIn(value, 0, 5);
    case LimitItemLastPlay:
        return normaliseDate(value);
    default:
        return true;
    }
}

} // namespace limitinput
