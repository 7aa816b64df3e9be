// Testing a library tune against the library limit: each used condition builds the tune's text
// for its item (a tag of the library entry, the file name, or an attribute of the tune's record)
// and compares it with the condition's value.
#include "player/core/LibraryLimit.h"

#include "player/core/TuneAttrStore.h"
#include "player/library/LibraryFile.h"
#include "player/library/TuneAttributes.h"
#include "plugins/api/MediaInfo.h"

namespace {

// One tune as the conditions see it. Its tags are split and its attribute record looked up on the
// first condition that needs them, and only once.
class LimitTune {
public:
    LimitTune(const QString& path, const QString& entryText, const TuneRecordLookup& records,
        const QString& unknownText)
        : path_(path)
        , entryText_(entryText)
        , records_(records)
        , unknownText_(unknownText)
    {
    }

    const MusicInfo* record()
    {
        if (!hasLookedUp_) {
            record_ = records_ ? records_(path_) : nullptr;
            hasLookedUp_ = true;
        }
        return record_;
    }

    QString text(int item)
    {
        switch (item) {
        case LimitItemFileName:
            return path_.mid(path_.lastIndexOf(QLatin1Char('/')) + 1);
        case LimitItemTitle:
            return tags().title;
        case LimitItemArtist:
            return orUnknown(tags().artist);
        case LimitItemAlbum:
            return orUnknown(tags().album);
        case LimitItemGenre:
            return orUnknown(tags().genre);
        case LimitItemComment:
            return record() ? record()->comment : QString();
        case LimitItemPlayCount:
            // Nine digits, as the condition's value is held, so that text order is numeric order.
            return QString::asprintf("%09d", record() ? record()->playCount : 0);
        case LimitItemLastPlay:
            return record() ? dateText(*record()) : QString();
        case LimitItemRate:
            return QString::number(record() ? int(record()->rate) : 0);
        default:
            return QString();
        }
    }

private:
    const MediaInfo& tags()
    {
        if (!hasTags_) {
            parseLibraryTags(entryText_, tags_);
            hasTags_ = true;
        }
        return tags_;
    }
    QString orUnknown(const QString& tag) const { return tag.isEmpty() ? unknownText_ : tag; }

    const QString& path_;
    const QString& entryText_;
    const TuneRecordLookup& records_;
    const QString& unknownText_;
    MediaInfo tags_;
    bool hasTags_ = false;
    const MusicInfo* record_ = nullptr;
    bool hasLookedUp_ = false;
};

bool holds(const QString& text, const QString& value, int matchType)
{
    switch (matchType) {
    case LimitMatchContain:
        return text.contains(value);
    case LimitMatchEqual:
        return text == value;
    case LimitMatchBegin:
        return text.startsWith(value);
    case LimitMatchOut:
        return !text.contains(value);
    case LimitMatchBefore:
    case LimitMatchFollow:
        return QString::compare(text, value, Qt::CaseSensitive) <= 0;
    case LimitMatchAfter:
    case LimitMatchFormer:
        return QString::compare(text, value, Qt::CaseSensitive) >= 0;
    default:
        return false;
    }
}

} // namespace

bool LibraryLimit::matches(const QString& path, const QString& entryText, const TuneAttrStore& store,
    const QString& unknownText) const
{
    const TuneRecordLookup records
        = [&store](const QString& tune) -> const MusicInfo* { return store.get(tune); };
    return matches(path, entryText, records, unknownText);
}

bool LibraryLimit::matches(const QString& path, const QString& entryText, const TuneRecordLookup& records,
    const QString& unknownText) const
{
    LimitTune tune(path, entryText, records, unknownText);
    for (const LibraryCondition& condition : conditions_) {
        if (condition.item == LimitItemNothing)
            continue;
        // A tune never played through the library has no date to compare: it is left out
        // whatever the join, unless an earlier condition already let it in.
        if (condition.item == LimitItemLastPlay && !tune.record())
            return false;
        const bool held = holds(tune.text(condition.item), condition.value, condition.matchType);
        // AND ends at the first condition that fails, OR at the first that holds.
        if (held == isAny_)
            return held;
    }
    return !isAny_;
}
