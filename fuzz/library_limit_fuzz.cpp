// The library limit's outside texts: values typed in its dialog or read from the configuration,
// library entries from the library file and attribute records, all from the input. The typed value
// check must keep its promises (a date that passes is "yyyy/mm/dd" from 1970 and passes again
// unchanged; counts and rates in range), the held play count must come back as its number, and a
// tune must be tested without fault.
//
// Input: byte 0 picks the join and the record's presence, bytes 1-6 the three items and match
// types (any number, in range or not), bytes 7-10 the play count, 11-14 the date, 15 the rate;
// then NUL-separated texts: the three values, the path, the entry, the comment.
#include "support/FuzzCheck.h"
#include "player/core/LibraryLimit.h"
#include "player/library/LibraryLimitInput.h"
#include "plugins/api/MediaInfo.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

quint32 readLe32(const uint8_t* bytes)
{
    return quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
}

// Item numbers from a byte: mostly 0 to 9, sometimes one outside.
int smallNumber(uint8_t byte)
{
    return int(byte % 14) - 2;
}

void checkTypedValue(int item, const QString& typed)
{
    QString value = typed;
    if (!limitinput::normaliseValue(item, value)) {
        CHECK(value == typed);
        return;
    }
    if (item == LimitItemLastPlay) {
        static const QRegularExpression dateForm(QStringLiteral("^[0-9]{4}/[0-9]{2}/[0-9]{2}$"));
        CHECK(dateForm.match(value).hasMatch());
        CHECK(value >= QStringLiteral("1970/01/01"));
        QString again = value;
        CHECK(limitinput::normaliseValue(item, again) && again == value);
    } else {
        CHECK(value == typed);
    }
    if (item == LimitItemRate)
        CHECK(value.toInt() >= 0 && value.toInt() <= 5);
    if (item == LimitItemPlayCount)
        CHECK(value.toInt() >= 0);
    CHECK(!value.isEmpty() || item == LimitItemNothing);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t HeaderBytes = 16;
    if (size < HeaderBytes)
        return 0;
    const QList<QByteArray> texts
        = QByteArray(reinterpret_cast<const char*>(data + HeaderBytes), qsizetype(size - HeaderBytes))
              .split('\0');
    auto text = [&texts](int i) { return i < texts.size() ? QString::fromUtf8(texts[i]) : QString(); };

    LibraryLimit limit;
    limit.setAndOr(data[0] & 1);
    for (int n = 0; n < LibraryLimit::ConditionCount; ++n) {
        const int item = smallNumber(data[1 + 2 * n]);
        const int matchType = smallNumber(data[2 + 2 * n]);
        const QString value = text(n);
        for (int typedItem = 0; typedItem < LimitItemCount; ++typedItem)
            checkTypedValue(typedItem, value);
        limit.setCondition(n, item, value, matchType);
        const LibraryCondition shown = limit.condition(n);
        CHECK(shown.item == item && shown.matchType == matchType);
        if (item == LimitItemPlayCount) {
            bool ok = false;
            const int number = value.toInt(&ok, 10);
            CHECK(shown.value == QString::number(ok ? number : 0));
        } else {
            CHECK(shown.value == value);
        }
    }

    const bool hasRecord = data[0] & 2;
    MusicInfo info;
    info.playCount = int(readLe32(data + 7));
    info.lastPlayDate = readLe32(data + 11);
    info.rate = data[15];
    info.comment = text(5);
    int lookups = 0;
    const TuneRecordLookup records = [&](const QString&) -> const MusicInfo* {
        ++lookups;
        return hasRecord ? &info : nullptr;
    };
    const QString unknown = QStringLiteral("Unknown");
    const bool first = limit.matches(text(3), text(4), records, unknown);
    CHECK(lookups <= 1);
    CHECK(limit.matches(text(3), text(4), records, unknown) == first);
    return 0;
}
