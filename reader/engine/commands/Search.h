// Finding text: the search dialog (forward, backward, or the web browser), the search keys once a
// key is set, the contents of a structured book, and the text selected on a plain-text page.
// A plain-text book is searched in its own bytes, 6144 bytes at a time (whatever the block size of
// the page); a structured book is
// searched by the structured-book engine. GUI thread only.
//
// The key (`searchKey` of the view state) is Shift_JIS, at most 127 bytes and 0-terminated, cut on
// a character boundary. A hit counts only where a character begins, so a key never matches the
// second byte of a two-byte character.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kSearchBlockBytes = 6144;
inline constexpr int kSearchKeyMaxBytes = 127;

// Commands 67 and 85: runs the search dialog and acts on its choice.
void searchCommand(std::intptr_t context);
// Runs the contents dialog of a structured book and opens the chosen item.
void contentsDialog();

// Plain text: from the end of the page shown (`fromPage`) or from the contents-search start;
// moves the page to the line of the hit (true) or keeps the page and says "見つかりません。".
bool searchForward(bool fromPage);
// Plain text: backward from the start of the page shown.
bool searchBackward();
// Where the search from the contents page starts (null: none); kept as a text offset, so that
// paging in between does not move it.
void setContentsSearchStart(const std::uint8_t* position);

// Stores `length` bytes of Shift_JIS text as the search key, cut to at most 127 bytes on a
// character boundary and 0-terminated. Empty text clears the key.
void setSearchKey(const char* text, std::size_t length);
// The longest prefix of `text` not above `limit` bytes that ends on a character boundary.
std::size_t sjisPrefixLength(const std::uint8_t* text, std::size_t length, std::size_t limit);

// Within `text` (`length` bytes, whose byte 0 begins a character unless `startAligned` is false,
// in which case the characters are found from the first byte that cannot be a lead byte): the
// first or last place where `key` begins on a character boundary; -1 when none. `skipped`, when
// given, receives how many leading bytes could not be placed on a boundary.
std::ptrdiff_t findFirst(const std::uint8_t* text, std::size_t length, const std::uint8_t* key,
    std::size_t keyLength, bool startAligned = true);
std::ptrdiff_t findLast(const std::uint8_t* text, std::size_t length, const std::uint8_t* key,
    std::size_t keyLength, bool startAligned = true, std::size_t* skipped = nullptr);

// The text selection on a plain-text page, in layout coordinates (across, along). Lines are
// counted from the page's far edge by the line step and clamped to the lines of the page.
int selectionLineAt(int across);
// Press point and current point: highlights the characters from the one under (or after) the
// press point to the one under (or before) the current point, as the layout places them: the
// rest of the first line, the lines between and the start of the last line. False, with the
// highlight removed, when the extent does not run forward.
bool updatePlainSelection(int pressAcross, int pressAlong, int across, int along);
// Removes the highlight and returns exactly the highlighted characters into `out` (line ends
// within the selection as LF; at most `capacity` - 1 bytes of whole characters, 0-terminated);
// the number of bytes.
std::size_t finishPlainSelection(char* out, std::size_t capacity);
// Drops the highlight and the selection without taking text.
void clearPlainSelection();
