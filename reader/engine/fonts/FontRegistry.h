// The registered fonts: up to 9 display fonts from the font folder (platform::fontsDir(), taken in
// the byte order of their file names and then ordered by size), followed by the external-character
// fonts a structured book writes into the book folder as "MPCT%02d.TEC". The list lives in
// ViewState (fontCount, displayFontCount, fontHandles, fontNativeSizes, fontCatalogue); a font file
// is loaded into the TEC font library only when first needed. GUI thread only.
#pragma once

#include "reader/engine/fonts/TecFont.h"

#include <QString>

// Rebuilds the list from the display-font folder (loaded fonts are unloaded first).
void scanDisplayFonts();
// Orders the first 9 valid entries of a scan by size (equal sizes keep folder order) and copies
// them into the view state; returns how many.
int sortDisplayFonts(TecCatalogEntry* catalogue);
// Loads registered font `index` (1-based): 1 when this call loaded it, else 0. A failure is shown
// once with its code and path, and the font is not tried again until the list is rebuilt.
int loadExternalCharFont(int index, int showWait);
// Drops display fonts whose files are gone, or rescans when the list is empty; returns 1.
int reloadExternalCharFonts();
// Appends the book folder's "MPCT" font files (at most up to 32 registered fonts); returns the
// registered font count.
int registerBookFonts();
void unloadAllExternalFonts();
// Unloads, forgets and deletes the book's font files.
void deleteBookFontFiles();
// Deletes every "MPCT*.TEC" file of the book folder; returns true.
bool removeExternalCharFontFiles();

// The folder whose "MPCT" files are book fonts: the book folder of the home folder
// (platform::bookFilesDir()).
QString bookFontFolder();
