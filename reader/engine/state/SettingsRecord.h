// The user's settings record: one fixed-size record of 11396 bytes, little-endian,
// "RUD2.2" magic, at $HOME/lumenReader. The record is kept as named fields; the file image is
// encoded and decoded field by field at the offsets beside each field. Bytes of the file that
// belong to no field are kept in `fileImage` and written back unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr int kSettingsFileSize = 11396;
inline constexpr int kRecentBookCount = 32;
inline constexpr int kPresetCount = 6;
inline constexpr int kTextColourCount = 14;
inline constexpr int kBackgroundColourCount = 10;
inline constexpr char kSettingsMagic[] = "RUD2.2";
inline constexpr char kSettingsFileName[] = "/lumenReader";
// The link colour a repair falls back to when it would not stand out: "ブルー".
inline constexpr int kRepairLinkColour = 10;

// A reading position: entry index, node or line, character offset. For a plain-text book the
// offset is the byte offset of the page from `textStart`. offset -1 marks an empty slot.
struct JumpSlot {
    std::int32_t entry = 0;
    std::int32_t node = 0;
    std::int32_t offset = -1;
};

// 316 bytes in the file.
struct RecentBookEntry {
    char path[256] = {}; // @0, NUL-terminated
    std::int32_t bookWords[3] = {}; // @256: textStart, bookSize, textLength
    JumpSlot jumpSlots[4]; // @268: auto bookmark 1, auto bookmark 2, bookmark 1, bookmark 2
};
inline constexpr int kRecentBookEntrySize = 316;

// 24 bytes in the file.
struct Preset {
    std::int32_t fontSize = 0; // @0
    std::int32_t backgroundColour = 0; // @4
    std::int32_t textColour = 0; // @8
    std::uint8_t lineSpacing = 0; // @12
    std::uint8_t charSpacing = 0; // @13
    std::uint8_t lineFeedMode = 0; // @14
    std::uint8_t bold = 0; // @15
    std::uint8_t margin = 0; // @16
    std::uint8_t rubyMode = 0; // @17
    std::uint8_t layoutMode = 0; // @18
    std::uint8_t fontOption = 0; // @19
    std::uint8_t markColour = 0; // @20
    std::uint8_t fontChoice = 0; // @21
    std::uint8_t linkColour = 0; // @22, only repaired
    std::uint8_t unused = 0; // @23
};
inline constexpr int kPresetSize = 24;

struct ViewerSettings {
    char magic[8] = {}; // @0
    std::int32_t fontSize = 0; // @8, pixels
    std::int32_t lineSpacing = 0; // @12, level 0..4
    std::int32_t charSpacing = 0; // @16, pixels added per character step
    std::int32_t lineFeedMode = 0; // @20
    std::int32_t bold = 0; // @24
    char bookPath[256] = {}; // @28
    std::uint16_t touchCommands[8] = {}; // @284
    std::int32_t fontOption = 0; // @300
    std::int32_t autoPlayInterval = 0; // @304, ms
    std::uint16_t enterKeyCommand = 0; // @308
    std::uint16_t escapeKeyCommand = 0; // @310
    std::uint16_t cursorKeyCommands[4] = {}; // @312
    std::uint8_t fontChoice = 0; // @323, 0 built-in, 1..9 registered display font
    std::uint8_t linkColour = 0; // @325, index into textColourTable
    std::uint8_t settingsLoaded = 0; // @326
    std::int32_t markColour = 0; // @328
    std::int32_t textColour = 0; // @332
    std::int32_t scrollBarShown = 0; // @336
    std::int32_t searchMode = 0; // @340
    std::int32_t margin = 0; // @344
    std::int32_t backgroundColour = 0; // @348
    std::int32_t bookListSort = 0; // @352
    std::int32_t textStart = 0; // @356
    std::int32_t bookSize = 0; // @360
    std::int32_t textLength = 0; // @364
    std::int32_t bookPosition[3] = {}; // @368
    std::int32_t rubyMode = 0; // @380
    std::int32_t layoutMode = 0; // @384, 0..3
    std::int32_t listFontSize = 0; // @388
    RecentBookEntry recentBooks[kRecentBookCount]; // @392
    Preset presets[kPresetCount]; // @10504
    char savedAt[20] = {}; // @10905
    std::int32_t fullScreen = 0; // @10928
    std::uint8_t linkUnderlineOff = 0; // @10932
    std::int32_t freeBrowsing = 0; // @10936
    std::uint16_t spaceKeyCommand = 0; // @10940
    char fontFamily[64] = {}; // @10942, local 8-bit encoding
    char presetFontFamilies[kPresetCount][64] = {}; // @11006
    std::uint16_t imageEnlarge = 0; // @11390, 1 off, 2 on
    std::uint16_t fitMode = 0; // @11392, 1 off, 2 on

    // The file image as last read or written; bytes outside the fields above are carried here.
    std::array<std::uint8_t, kSettingsFileSize> fileImage {};
};
