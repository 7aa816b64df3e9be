// What the user types for a library-limit condition: the words of the items and match types
// (untranslated; the dialog translates them in its own context) and the check of a typed value,
// shared by the library-limit dialog and the command-line driver.
#pragma once

#include <QString>

namespace limitinput {

// The word of a LimitItem (0 to 9): "nothing", "filename", ...; null outside that range.
const char* itemWord(int item);
// The item of a word, -1 for none.
int itemOfWord(const QString& word);

struct MatchWord {
    const char* word;
    int matchType; // LimitMatch
};

// The match types offered for an item, in the order they are offered: text items 1 to 6
// ("contain", "equal", "begin", "out"), the last-play date 8 ("equal", "before", "after"), the
// numbers 7 and 9 ("equal", "former", "follow"); none for item 0 or other numbers.
struct MatchGroup {
    const MatchWord* words;
    int count;
};
MatchGroup matchGroup(int item);
// The match types by word, looked up through the text, date and number groups in that order, so
// that "equal" is always 1; -1 for none.
int matchTypeOfWord(const QString& word);
// The word of a match type (0 to 7); null outside that range.
const char* matchWord(int matchType);

// Checks a typed value for an item, as the limit will compare it:
//  - play count (7): a base-10 integer, 0 or more;
//  - rate (9): a base-10 integer from 0 to 5;
//  - last play (8): a date year/month/day with a four-digit year and a month and day of one or
//    two digits, 1970/01/01 to 9999/12/31; a one-digit month or day gains a leading zero, and
//    `value` is rewritten to "yyyy/mm/dd", the form the limit compares;
//  - every other item: anything but the empty text, which only item 0 may have.
// Returns false, with `value` untouched, when the value is refused.
bool normaliseValue(int item, QString& value);

} // namespace limitinput
