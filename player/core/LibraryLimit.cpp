// The library limit record: its slots and the held form of a play-count value.
#include "player/core/LibraryLimit.h"

namespace {

bool isSlot(int n)
{
    return n >= 0 && n < LibraryLimit::ConditionCount;
}

// The base-10 integer reading of a text; 0 when it is none (or out of the int range).
int integerReading(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

void LibraryLimit::setCondition(int n, int item, const QString& value, int matchType)
{
    if (!isSlot(n))
        return;
    LibraryCondition& slot = conditions_[n];
    slot.item = item;
    slot.value = item == LimitItemPlayCount ? QString::asprintf("%09d", integerReading(value)) : value;
    slot.matchType = matchType;
}

LibraryCondition LibraryLimit::condition(int n) const
{
    if (!isSlot(n))
        return LibraryCondition();
    LibraryCondition shown = conditions_[n];
    if (shown.item == LimitItemPlayCount)
        shown.value = QString::number(integerReading(shown.value));
    return shown;
}

void LibraryLimit::condition(int n, int& item, QString& value, int& matchType) const
{
    const LibraryCondition shown = condition(n);
    item = shown.item;
    value = shown.value;
    matchType = shown.matchType;
}
