// The layers of display values while a structured book is open: the user's own (taken from the
// settings at open), the book's defaults (and the per-book choices its option file brings), and
// the effective set merged from them, which is what the settings hold while the book is shown.
// The user's layer goes back into the settings at close, so the book's values never reach the
// user's saved settings. Font selection from a layer's font list comes with the page layout.
// UI thread.
#pragma once

#include "reader/engine/bridges/StructuredBookRecords.h"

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
// Merges the user's and the book's layers (a given book value wins) and applies the result.
void applyEffectiveDisplayAttributes(DisplayAttributeLayers& layers, bool skipRecompute);
