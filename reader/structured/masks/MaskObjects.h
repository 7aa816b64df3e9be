// Mask objects: a mask covers a char_id span with a coloured block while a variable of the book
// (global) or of the current entry is non-zero; a tap flips that variable. The variables are the
// entry's and the book's saved object states. UI thread.
#pragma once

#include "reader/structured/document/DocumentModel.h"

// The book's global variables (`global`) or those of entry n; null when there are none.
VariableList* pageObjectData(bool global, int entryIndex);

// Without `toggle`: true when the mask's variable is non-zero. With `toggle`: flips the variable
// when the mask's toggle byte is 1, and returns false. False when the variable is not found.
bool toggleVariable(bool global, const MaskNode& mask, bool toggle);

// With `toggle` flips the mask's variable; without it sets the page's mask state for the span
// about to be drawn: masked, in the mask's colour (the page text colour when it has none), while
// the variable is non-zero.
void applyMaskObject(const MaskNode& mask, bool toggle);

// The current entry's first mask whose second id equals `id`; null when none.
const MaskNode* findMaskObjectById(const DocId& id);
