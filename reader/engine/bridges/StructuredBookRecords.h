// Records of the open structured book that the per-book files store and restore: bookmarks, entry
// records with their object states, the book's own display values and the book-information
// texts of a container. The structured-book engine owns them; the reading engine reaches them
// through BookRecords.
#pragma once

#include "reader/engine/state/SettingsRecord.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One two-state object of an entry or of the volume.
struct ObjectState {
    std::uint8_t kind = 0; // 2 a two-state object whose state is saved; 0 reset on entering
    std::int32_t initialValue = 0;
    std::int32_t currentValue = 0;
    std::string name;
};
using ObjectStateList = std::vector<ObjectState>;

inline constexpr int kEntryIdentifierLength = 6;

struct EntryRecord {
    char identifier[kEntryIdentifierLength] = {}; // not terminated
    std::uint8_t overrideByte = 0;
    // The font-name list the entry's text asks for (Shift_JIS, comma-separated); empty when none.
    // Not stored: the text gives it again whenever the entry is laid out.
    std::string fontList;
    // Each text is the entry's own copy; none when unset.
    std::optional<std::string> currentText;
    std::optional<std::string> initialText;
    ObjectStateList objectStates;
};

inline constexpr int kDateStampLength = 19; // "%04d-%02d-%02dT%02d:%02d:%02d"

// A bookmark: a position laid out like a jump slot (offset -1 empty), the user's title (user
// bookmarks only) and the time it was set.
struct BookmarkRecord {
    JumpSlot position;
    std::optional<QString> title;
    char dateStamp[kDateStampLength + 1] = {};
};

inline constexpr int kAutoBookmarkCount = 2;
inline constexpr int kMaxUserBookmarks = 30;
inline constexpr int kMaxBookmarks = kAutoBookmarkCount + kMaxUserBookmarks;

// Records 0 and 1 are the automatic bookmarks, 2 and up the user's.
struct BookmarkTable {
    std::uint16_t count = 0; // at most kMaxBookmarks
    std::array<BookmarkRecord, kMaxBookmarks> records;
};

// The book's own layer of display values; each is stored plus 1, 0 meaning unset.
struct BookDisplayLayer {
    std::uint8_t portraitHolding = 0;
    std::uint8_t verticalWriting = 0;
    std::uint8_t margin = 0;
    std::uint8_t lineSpacing = 0;
    std::uint8_t charSpacing = 0;
    std::uint8_t bold = 0;
    std::uint8_t fontSize = 0;
    std::uint8_t fontFlag = 0;
    std::string fontName; // empty when unset
};

// The book-information texts of a container, UTF-8; title and author first. (The container
// reader's own, fuller record has a name of its own; both live in one program.)
struct BvfBookTexts {
    std::array<std::string, 4> texts;
};
