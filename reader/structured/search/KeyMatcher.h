// Finds a search key in text that arrives one character at a time, in runs from several text
// nodes: the characters that match the key so far are kept with their places, and after a
// mismatch the longest tail of them that still begins the key is kept, so that no occurrence is
// missed ("aab" is found in "aaab").
#pragma once

#include <cstdint>
#include <deque>
#include <string>

// Where a character lies: the text offset of its run in the entry and its index in the run.
struct TextPlace {
    std::uint32_t textOffset = 0;
    std::uint32_t index = 0;
};

class KeyMatcher {
public:
    explicit KeyMatcher(std::u16string key);

    // Feeds the next character; true when the key is complete with it (matchStart tells where
    // the match began). The key must not be empty.
    bool feed(std::uint16_t unit, TextPlace place);
    TextPlace matchStart() const { return places_.front(); }
    // Goes on after a complete match, so that a match overlapping it is found too.
    void passMatch();
    void reset();

private:
    void dropFirst();

    std::u16string key_;
    std::u16string matched_; // always a beginning of the key
    std::deque<TextPlace> places_; // of the matched characters
};
