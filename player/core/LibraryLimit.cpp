// The library limit record.
#include "player/core/LibraryLimit.h"

LibraryLimit::LibraryLimit()
{
    conditions_[0].item = 2; // title
}

void LibraryLimit::setCondition(int n, int item, const QString& text, int matchType)
{
    if (n < 0 || n >= ConditionCount)
        return;
    conditions_[n] = Condition { item, text, matchType };
}

LibraryLimit::Condition LibraryLimit::condition(int n) const
{
    if (n < 0 || n >= ConditionCount)
        return Condition();
    return conditions_[n];
}

void LibraryLimit::condition(int n, int& item, QString& text, int& matchType) const
{
    const Condition c = condition(n);
    item = c.item;
    text = c.text;
    matchType = c.matchType;
}
