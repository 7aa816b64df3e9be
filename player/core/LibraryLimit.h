// The library limit: up to three conditions on library entries (item, text, match type), joined
// by "and" or "or", and a switch that enables them. Held by value in GlobalObj and stored in the
// configuration ("LimitEnabled", "LimitAndOr", "LimitItem<n>", "LimitStr<n>",
// "LimitMatchType<n>"). Matching tunes against it is the music library's business.
#pragma once

#include <QString>

class LibraryLimit {
public:
    static constexpr int ConditionCount = 3;

    struct Condition {
        int item = 0; // library field: 2 title, 3 artist, 4 album, 6 genre
        QString text;
        int matchType = 0;
    };

    LibraryLimit();

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    void setAndOr(int andOr) { andOr_ = andOr; }
    int andOr() const { return andOr_; }

    // n outside 0..2 is ignored (setter) or gives an empty condition (getters).
    void setCondition(int n, int item, const QString& text, int matchType);
    Condition condition(int n) const;
    void condition(int n, int& item, QString& text, int& matchType) const;

private:
    bool enabled_ = false;
    int andOr_ = 0;
    Condition conditions_[ConditionCount];
};
