// The names of the temporaries an output is written into before it takes the target's place:
// "<target>.XXXXXX", six letters and digits, never all of them lower-case letters, so that a
// "<name>.backup" or "<name>.broken" beside a file is never taken for the leftover of a cut write
// (platform::removeInterruptedSaves removes those by this rule). Any thread.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// "XXXXXX" of a temporary's name.
constexpr std::size_t kTemporarySuffixChars = 6;

// A fresh suffix, random and of the form above.
std::string freshTemporarySuffix();
// Whether `suffix` (the text after the last '.') is of the form above.
bool isTemporarySuffix(const char* suffix);

} // namespace platform
