// The display-font family and its size table: which family the page uses (`fontFamilyName`), the
// registered bitmap family offered beside the outline families, and the font sizes the size
// commands step through. Sizes are pixels everywhere here; only a glyph request to the TEC font
// library turns a pixel size into a size code. GUI thread only.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

// The display font family (an outline family, "lcfont", or the registered bitmap family).

inline constexpr char kDefaultFontFamily[] = "lcfont";
// Entries of the size table, the last one always the 0 terminator.
inline constexpr int kFontSizeTableEntries = 32;

// Appends the registered family (the first catalogue entry's name) when a display font is
// registered: 1, else 0.
int fontFamilyCatalog(QStringList& list);
bool isRegisteredFontFamily(const QString& family);
// Appends the native size of every display font of `family`, in list order; returns how many.
int registeredFontSizes(const QString& family, QList<int>& sizes);
// The 1-based number of the first registered font of native size `size`; 0 when none.
int registeredFontIndexOfSize(int size);

// Fills `table` (kFontSizeTableEntries entries) with the pixel sizes of `family`, ascending, at
// most 31 of them, and ends it with 0; returns how many.
int collectFontSizes(const QString& family, std::uint16_t* table);
// The size table of `fontFamilyName`, refilled first when empty or `refresh` is set.
const std::uint16_t* fontSizeTable(bool refresh = false);
// Makes `family` current with its size table when it offers `size`: 1, else 0 and no change.
int selectFamilyWithSize(const QString& family, int size);
// Changes the settings' font size within the table: 0 cycle, 1 smaller, 2 larger.
void stepFontSize(int direction);
// The largest table size not above `size`; the first entry when all are larger; 0 when empty.
int fontSizeAtMost(int size);

// Makes `fontFamilyName` agree with the settings: the selected registered font's family, else the
// outline family named in the settings' font-name field, else "lcfont". Copies the result into the
// settings' font-name field.
void applyFontFamily();
void setFontFamily(const QString& name);
// The family in the local 8-bit encoding, NUL-terminated and cut to fit `capacity` bytes.
void fontFamilyLocal(char* buffer, std::size_t capacity);
// The family as a newly allocated Shift_JIS string (free with std::free), or null.
char* fontFamilySjis();
