// Mask objects: a mask covers a char_id span with a coloured block while a variable of the book
// (global) or of the current entry is non-zero; a tap flips that variable. The variables are the
// entry's and the book's saved object states. UI thread.
#pragma once

#include "reader/structured/document/DocumentModel.h"

#include <cstdint>
#include <optional>

// The book's global variables (`global`) or those of entry n; null when there are none.
VariableList* pageObjectData(bool global, int entryIndex);

// Without `toggle`: true when the mask's variable is non-zero. With `toggle`: flips the variable
// when the mask's toggle byte is 1, and returns false. False when the variable is not found.
bool toggleVariable(bool global, const MaskNode& mask, bool toggle);

// Flips the mask's variable (when its toggle byte is 1).
void toggleMaskObject(const MaskNode& mask);
// The colour of the cells the mask hides its text with while its variable is non-zero (its own
// colour, else `pageTextColour`); none while the text shows.
std::optional<std::uint32_t> maskCellColour(const MaskNode& mask, std::uint32_t pageTextColour);

// The current entry's first mask whose second id equals `id`; null when none.
const MaskNode* findMaskObjectById(const DocId& id);
