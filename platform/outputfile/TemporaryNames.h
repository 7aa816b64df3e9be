// The names of the temporaries an output is written into before it takes the target's place:
// "<target>.XXXXXX", six letters and digits, never all of them lower-case letters, so that a
// "<name>.backup" or "<name>.broken" beside a file is never taken for the leftover of a cut write
// (platform::removeInterruptedSaves removes those by this rule). A target whose name leaves no
// room for seven bytes more in a folder entry (a name of 249 to 255 bytes) is written into a
// hidden one instead, ".<its first 244 to 247 bytes>.XXXXXX": the name is cut before a UTF-8
// sequence rather than inside one, so that a file system that checks names takes it. Any thread.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// "XXXXXX" of a temporary's name.
constexpr std::size_t kTemporarySuffixChars = 6;
// The longest name of a folder entry (the file systems' common limit, in bytes).
constexpr std::size_t kMaxEntryNameBytes = 255;
// The most bytes of a long target's name its hidden temporary keeps: the dot before them and the
// ".XXXXXX" after them fill the entry up to kMaxEntryNameBytes.
constexpr std::size_t kCutStemBytes = kMaxEntryNameBytes - 2 - kTemporarySuffixChars;
// The fewest it keeps: a UTF-8 sequence is at most four bytes, so at most three are given back.
constexpr std::size_t kShortestCutStemBytes = kCutStemBytes - 3;

// A fresh suffix, random and of the form above.
std::string freshTemporarySuffix();
// Whether `suffix` (the text after the last '.') is of the form above.
bool isTemporarySuffix(const char* suffix);

// A fresh temporary's path for an output whose file is `target` (a path): in the same folder,
// under one of the two forms above.
std::string freshTemporaryPath(const std::string& target);
// The target's name a folder entry named `name` is the temporary of, in the first form; empty
// when it is not of that form.
std::string temporaryStem(const std::string& name);
// The first bytes of the target's name a folder entry named `name` is the temporary of, in the
// hidden form of a long name; empty when it is not of that form.
std::string cutTemporaryStem(const std::string& name);

} // namespace platform
