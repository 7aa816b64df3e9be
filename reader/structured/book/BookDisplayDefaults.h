// The book's display record turned into the book's defaults: its layer of display values, the
// fixed holding and writing direction, the settings the book asks for and its line-break sets.
// UI thread.
#pragma once

#include "reader/structured/book/StructuredBookState.h"

// Reads the state's display record (its strings are dropped afterwards) into the book layer
// (cleared first), the book's defaults and the settings, then recomputes the page geometry.
void applyBookDisplayDefaults(StructuredBookState& state);
