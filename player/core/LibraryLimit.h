// The library limit: up to three conditions on a library tune, joined so that all must hold or
// one suffices, and a switch that applies them to the library views. Held by value in GlobalObj
// and stored in the configuration ("LimitEnabled", "LimitAndOr", "LimitItem<n>", "LimitStr<n>",
// "LimitMatchType<n>"). Testing a tune (matches) is the music library's: it knows the fields of a
// library entry and the texts of the attribute records. Qt thread only.
#pragma once

#include <QString>

#include <functional>

class TuneAttrStore;
struct MusicInfo;

// The attribute record of a tune by its path; null when the tune has none.
using TuneRecordLookup = std::function<const MusicInfo*(const QString& path)>;

// What a condition compares: a property of the tune, as text.
enum LimitItem {
    LimitItemNothing = 0, // the condition is off
    LimitItemFileName = 1, // the path after its last "/"
    LimitItemTitle = 2,
    LimitItemArtist = 3, // empty: the "Unknown" text
    LimitItemAlbum = 4, // empty: the "Unknown" text
    LimitItemComment = 5,
    LimitItemGenre = 6, // empty: the "Unknown" text
    LimitItemPlayCount = 7, // nine digits, so that text order is numeric order
    LimitItemLastPlay = 8, // "yyyy/mm/dd" of the local date; empty when never played
    LimitItemRate = 9, // one digit, 0 to 5
    LimitItemCount = 10
};

// How the tune's text is compared with the condition's value. The order comparisons are ordinal
// over UTF-16 code units; each pair includes equality.
enum LimitMatch {
    LimitMatchContain = 0,
    LimitMatchEqual = 1,
    LimitMatchBegin = 2,
    LimitMatchOut = 3, // does not contain
    LimitMatchBefore = 4, // text <= value (dates)
    LimitMatchAfter = 5, // text >= value (dates)
    LimitMatchFormer = 6, // text >= value (play counts, rates)
    LimitMatchFollow = 7, // text <= value (play counts, rates)
    LimitMatchCount = 8
};

struct LibraryCondition {
    int item = LimitItemNothing; // LimitItem; other numbers compare the empty text
    QString value;
    int matchType = LimitMatchContain; // LimitMatch; other numbers never hold
};

class LibraryLimit {
public:
    static constexpr int ConditionCount = 3;

    // Three conditions that are off, AND, not enabled.
    LibraryLimit() = default;

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // false: every used condition must hold (AND); true: one suffices (OR).
    void setAndOr(bool isAny) { isAny_ = isAny; }
    bool andOr() const { return isAny_; }

    // Slot n (0 to 2; other slots are ignored). A play-count value is held as nine digits of its
    // integer reading (a text that is no number reads as 0), so that "12" and "000000012" are the
    // same condition; every other value is held as given.
    void setCondition(int n, int item, const QString& value, int matchType);
    // Slot n as it is stored and shown (a fresh condition for other slots): a play count comes
    // back without leading zeros.
    LibraryCondition condition(int n) const;
    void condition(int n, int& item, QString& value, int& matchType) const;

    // Whether the tune passes the conditions; the enabled flag is not consulted (callers test
    // isEnabled first). `entryText` is the tune's library entry (title, artist, album, genre, ...
    // each followed by a TAB). The tune's attribute record comes from the attribute store and an
    // empty artist, album or genre reads as the "Unknown" text, as the library views show it.
    // Defined by the music library.
    bool matches(const QString& path, const QString& entryText, const TuneAttrStore& store,
        const QString& unknownText) const;
    // The same with the records and the "Unknown" text given: `records` is asked at most once,
    // and only when a condition needs the tune's record.
    bool matches(const QString& path, const QString& entryText, const TuneRecordLookup& records,
        const QString& unknownText) const;

private:
    bool enabled_ = false;
    bool isAny_ = false;
    LibraryCondition conditions_[ConditionCount];
};
