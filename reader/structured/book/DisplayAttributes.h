// The layers of display values while a structured book is open: the user's own (taken from the
// settings at open), the book's defaults (and the per-book choices its option file brings), and
// the effective set merged from them, which is what the settings hold while the book is shown.
// The user's layer goes back into the settings at close, so the book's values never reach the
// user's saved settings. Font selection from a layer's font list comes with the page layout.
// UI thread.
#pragma once

#include "reader/engine/bridges/StructuredBookRecords.h"

#include <cstdint>
#include <string>
#include <vector>

struct DisplayAttributeLayers {
    BookDisplayLayer settingsLayer; // every byte given
    BookDisplayLayer bookLayer; // 0 = not given; holding and direction may carry bit 7 (fixed)
    BookDisplayLayer effective;
    bool userLayerTaken = false; // the user's layer holds the settings of the open
};

// The settings' layout mode for a holding and a writing direction: portrait vertical 0,
// landscape horizontal 1, landscape vertical 2, portrait horizontal 3.
int layoutModeFor(bool portrait, bool vertical);
// Whether a given holding or direction byte (1 or 2, bit 7 the fixed mark) means portrait or
// vertical.
bool layerMeansSecondChoice(std::uint8_t byte);

// Fills the user's layer from the settings.
void initDisplayAttributes(DisplayAttributeLayers& layers);
// Writes a layer's given values into the settings; unless `skipRecompute`, the page geometry is
// recomputed.
void applyDisplayAttributes(const BookDisplayLayer& layer, bool skipRecompute);
// Puts the user's layer back into the settings (nothing before it was taken).
void restoreUserDisplayAttributes(const DisplayAttributeLayers& layers, bool skipRecompute);
// Merges the user's and the book's layers (a given book value wins), then the current entry's
// writing direction (`entryDirection`, 0 = none) and font-name list (empty = none), and applies
// the result. With the view rotated and the holding fixed by the book, the holding is exchanged.
void applyEffectiveDisplayAttributes(DisplayAttributeLayers& layers, bool skipRecompute,
    std::uint8_t entryDirection = 0, const std::string& entryFontList = std::string());
// The font-name list of an entry's text (UTF-8, null: none) becomes the entry's, unless it has
// one already; cut to 255 bytes of Shift_JIS.
void takeEntryFontList(std::string* entryFontList, const char* utf8);

// The user changed a display value in the settings: it goes into the user's layer, and into the
// book's layer where the book gives that value without fixing it, so that the user's change wins
// in the next merge. A fixed holding or direction (bit 7) is never overwritten.
enum class DisplayValue { LineSpacing, CharSpacing, Bold, Margin, Font, Direction };
void takeUserDisplayValue(DisplayAttributeLayers& layers, DisplayValue value, std::uint8_t* entryDirection);

// The `baseline` of an entry's text (null: absent). Changes the settings' layout mode to the
// writing direction it names, sets the entry's direction byte when it has none, and answers
// whether the direction is now fixed; `fixedByBook` is the answer when it is absent.
bool applyBaselineValue(const char* value, bool fixedByBook, std::uint8_t* entryDirection);

// A registered display font: its name and character size.
struct DisplayFontChoice {
    std::string name;
    int charSize = 0;
};
// The first font, name by name along the comma-separated `list`, whose size is `charSize` and
// whose name begins with the listed name: its index + 1; 0 when none. An empty name in the list
// matches nothing.
int selectFontFromList(const std::string& list, int charSize, const std::vector<DisplayFontChoice>& fonts);
