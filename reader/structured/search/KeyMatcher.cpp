#include "reader/structured/search/KeyMatcher.h"

#include <utility>

KeyMatcher::KeyMatcher(std::u16string key)
    : key_(std::move(key))
{
}

bool KeyMatcher::feed(std::uint16_t unit, TextPlace place)
{
    if (key_.empty())
        return false;
    while (!matched_.empty() && key_[matched_.size()] != unit)
        dropFirst();
    if (key_[matched_.size()] != unit)
        return false;
    matched_.push_back(static_cast<char16_t>(unit));
    places_.push_back(place);
    return matched_.size() == key_.size();
}

void KeyMatcher::passMatch()
{
    if (!matched_.empty())
        dropFirst();
}

void KeyMatcher::reset()
{
    matched_.clear();
    places_.clear();
}

// Drops the first matched character, then as many more as it takes for the rest to begin the key
// again.
void KeyMatcher::dropFirst()
{
    do {
        matched_.erase(0, 1);
        places_.pop_front();
    } while (!matched_.empty() && key_.compare(0, matched_.size(), matched_) != 0);
}
